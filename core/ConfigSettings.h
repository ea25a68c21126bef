#pragma once
// The engine's tunable settings: plain globals that hold their built-in
// defaults from program start. The configuration ("config.cfg") overwrites the
// ones it names; every other part of the engine only reads them.

#include <array>
#include <cstddef>
#include <cstdint>

extern std::int32_t g_ScreenWidth;  // "screenWidth", 640
extern std::int32_t g_ScreenHeight; // "screenHeight", 480
extern std::int32_t g_ScreenBPP;    // "screenBPP", 16
extern std::int32_t g_FullScreen;   // "fullScreen", 0
// "weight_div", 0: the divisor of every physical mass. The default 0 is kept as
// it is; the physics code deals with a divisor of 0.
extern std::int32_t g_WeightDiv;
extern std::int32_t g_Static;     // "static", 0
extern std::int32_t g_Rolling;    // "rolling", 0
extern std::int32_t g_TexLod;     // "texlod", -1
extern std::int32_t g_QuadLevels; // "quadlevels", 0: depth of the level quadtree
extern std::int32_t g_BBoxes;     // "bboxes", 0
extern std::int32_t g_Channels;   // "channels", 2
extern std::int32_t g_Frequency;  // "frequency", 22050
extern std::int32_t g_BitRate;    // "bitrate", 8
extern float g_SoundVolume;       // "soundVolume", 0.5
extern float g_MusicVolume;       // "musicVolume", 0.5
extern float g_Mouse;             // "mouse", 0
extern float g_Plane;             // "plane", 0.5: the brightness
extern std::int32_t g_CamSpeed;   // "cam_speed", 0: the difficulty
extern std::int32_t g_Distance;   // "distance", 200: the view distance
extern std::int32_t g_StartMenu;  // "startmenu", 1
extern float g_Friction;          // "friction", 0.2
extern float g_Restitution;       // "restitution", 0
extern std::int32_t g_Shadows;    // "shadows", 1
extern std::int32_t g_Bloom;      // "bloom", 1
extern std::int32_t g_LensFlare;  // "lensflare", 1
extern std::int32_t g_Dust;       // "dust", 1
extern std::int32_t g_Wheel;      // "wheel", 1
extern std::int32_t g_PSystems;   // "psystems", 25
extern std::int32_t g_Weather;    // "weather", 1
extern std::int32_t g_Blur;       // "blur", 1
extern std::int32_t g_Contrast;   // "contrast", 1
extern float g_Aniso;             // "aniso", 0

inline constexpr std::size_t kConfigSettingCount = 32;

// One setting: its key, its variable (an integer or a float) and its default.
struct ConfigSetting
{
    const char* key;
    std::int32_t* intVariable; // null for a float setting
    float* floatVariable;      // null for an integer setting
    std::int32_t intDefault;
    float floatDefault;
};

// The settings in the order the configuration registers their keys.
const std::array<ConfigSetting, kConfigSettingCount>& ConfigSettings();

// Puts every setting back to its default.
void ResetConfigSettings();
