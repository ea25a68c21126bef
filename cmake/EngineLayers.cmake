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
