# The layers of the engine, bottom up: the one table that the per-folder
# libraries follow and that scripts/check_layers.cmake checks the includes
# against. Each entry is one layer, its folders separated by spaces; the
# folders of one layer may include each other, and a folder includes nothing
# of a higher layer. "platform" stands for every folder under platform/.
set(ENGINE_LAYERS
    "platform"
    "core"
    "career Sound world"
    "Render"
    "DynamicSky gui"
    "car level weapons"
    "script"
)

# check_engine_library_layers(): fails the configure step when an engine
# library (engine_<folder in lower case>) links a library of a higher layer.
function(check_engine_library_layers)
    set(number 0)
    set(libraries)
    foreach(layer IN LISTS ENGINE_LAYERS)
        string(REPLACE " " ";" folders "${layer}")
        foreach(folder IN LISTS folders)
            string(TOLOWER "engine_${folder}" library)
            set(layer_of_${library} ${number})
            if(TARGET ${library})
                list(APPEND libraries ${library})
            endif()
        endforeach()
        math(EXPR number "${number} + 1")
    endforeach()
    foreach(library IN LISTS libraries)
        get_target_property(links ${library} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(DEFINED layer_of_${link} AND layer_of_${link} GREATER layer_of_${library})
                message(FATAL_ERROR "${library} links ${link}, a library of a higher layer")
            endif()
        endforeach()
    endforeach()
endfunction()
