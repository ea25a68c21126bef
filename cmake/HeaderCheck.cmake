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
#
# add_public_header_check(<library> <folder>...): the same for the headers that
# other libraries include, compiled with only what the library offers its users
# (no PRIVATE dependency), so a public header that pulls in a private
# dependency's headers fails the build.
function(add_header_check library)
    set(check ${library}_header_check)
    header_check_sources(${check} sources ${ARGN})
    add_library(${check} OBJECT ${sources})
    target_include_directories(${check} PRIVATE
        $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${check} PRIVATE
        $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>)
    target_link_libraries(${check} PRIVATE $<TARGET_PROPERTY:${library},LINK_LIBRARIES>)
endfunction()

function(add_public_header_check library)
    set(check ${library}_public_header_check)
    header_check_sources(${check} sources ${ARGN})
    add_library(${check} OBJECT ${sources})
    target_link_libraries(${check} PRIVATE ${library})
endfunction()

# header_check_sources(<check> <out-var> <folder>...): one generated source per header.
function(header_check_sources check out_var)
    set(sources_dir ${CMAKE_CURRENT_BINARY_DIR}/header_check/${check})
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

    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
