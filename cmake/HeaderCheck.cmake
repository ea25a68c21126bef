# add_header_check(<library> <folder>...): compiles every header of the folders
# (paths from the current source folder) on its own, so a header that leans on
# what its includers happened to include first fails the build.
#
# Each header gets a source of one line in the build folder, `#include "<path>"`
# with the header's path from the project folder, as the project includes it.
# The sources form the OBJECT library <library>_header_check, which is part of
# the default build and compiles with the library's include directories,
# definitions and options and links what the library links (PUBLIC and
# PRIVATE), for their usage requirements. The folders are globbed again at each
# build, so a new header is checked without touching the call.
function(add_header_check library)
    set(check ${library}_header_check)
    set(sources_dir ${CMAKE_CURRENT_BINARY_DIR}/header_check/${library})
    set(sources)
    foreach(folder IN LISTS ARGN)
        file(GLOB headers CONFIGURE_DEPENDS
             RELATIVE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
        foreach(header IN LISTS headers)
            set(source ${sources_dir}/${header}.cpp)
            file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
            list(APPEND sources ${source})
        endforeach()
    endforeach()

    add_library(${check} OBJECT ${sources})
    target_include_directories(${check} PRIVATE
        $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${check} PRIVATE
        $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>)
    target_link_libraries(${check} PRIVATE $<TARGET_PROPERTY:${library},LINK_LIBRARIES>)
endfunction()
