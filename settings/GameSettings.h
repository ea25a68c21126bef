#pragma once
// The four settings that the settings tool edits in "setup.ini". Check box
// states are 0 (clear), 1 (checked) or 2 (grey).

enum class TextureQuality
{
    None, // no option selected: the texture line is kept as it is
    High,
    Medium,
    Low,
};

struct GameSettings
{
    unsigned dynamicLighting = 0;
    unsigned postProcessing = 0;
    unsigned logFiles = 0;
    TextureQuality texture = TextureQuality::None;
};
