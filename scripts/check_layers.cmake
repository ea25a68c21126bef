# Fails when a file of a layer includes a header of a higher layer, naming
# each such include. The layers are those of cmake/EngineLayers.cmake.
#
#   cmake -DSOURCE_DIR=<project folder> -P scripts/check_layers.cmake
#
# The build runs it at configure time and as the test "layer_includes".
if(NOT DEFINED SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${SOURCE_DIR}/cmake/EngineLayers.cmake")

# The layer number of every folder.
set(number 0)
set(folders)
foreach(layer IN LISTS ENGINE_LAYERS)
    string(REPLACE " " ";" layer_folders "${layer}")
    foreach(folder IN LISTS layer_folders)
        set(layer_of_${folder} ${number})
        list(APPEND folders ${folder})
    endforeach()
    math(EXPR number "${number} + 1")
endforeach()

set(upward)
foreach(folder IN LISTS folders)
    if(folder STREQUAL "platform")
        file(GLOB_RECURSE files "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp")
    else()
        file(GLOB files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    endif()
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([A-Za-z]+)/.*" "\\1" target
                                 "${line}")
            if(DEFINED layer_of_${target} AND layer_of_${target} GREATER layer_of_${folder})
                file(RELATIVE_PATH path "${SOURCE_DIR}" "${file}")
                string(STRIP "${line}" line)
                list(APPEND upward "${path}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(upward)
    list(JOIN upward "\n  " report)
    message(FATAL_ERROR "Includes that run up the engine's layers "
                        "(cmake/EngineLayers.cmake):\n  ${report}")
endif()
