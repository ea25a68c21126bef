/*
 * Expands one macro list several times, so that the count, the global variables and the table of
 * keys and defaults cannot drift apart. Each expansion passes in its own pair of macros for
 * integer and float settings. ResetConfigSettings then walks the finished table and writes through
 * its pointers, without naming a single setting.
 */
#include "core/ConfigSettings.h"

// Each setting once: kind, variable, key, default.
#define ENGINE_CONFIG_SETTINGS(INT, FLOAT)                                                         \
    INT(g_ScreenWidth, "screenWidth", 640)                                                         \
    INT(g_ScreenHeight, "screenHeight", 480)                                                       \
    INT(g_ScreenBPP, "screenBPP", 16)                                                              \
    INT(g_FullScreen, "fullScreen", 0)                                                             \
    INT(g_WeightDiv, "weight_div", 0)                                                              \
    INT(g_Static, "static", 0)                                                                     \
    INT(g_Rolling, "rolling", 0)                                                                   \
    INT(g_TexLod, "texlod", -1)                                                                    \
    INT(g_QuadLevels, "quadlevels", 0)                                                             \
    INT(g_BBoxes, "bboxes", 0)                                                                     \
    INT(g_Channels, "channels", 2)                                                                 \
    INT(g_Frequency, "frequency", 22050)                                                           \
    INT(g_BitRate, "bitrate", 8)                                                                   \
    FLOAT(g_SoundVolume, "soundVolume", 0.5f)                                                      \
    FLOAT(g_MusicVolume, "musicVolume", 0.5f)                                                      \
    FLOAT(g_Mouse, "mouse", 0.0f)                                                                  \
    FLOAT(g_Plane, "plane", 0.5f)                                                                  \
    INT(g_CamSpeed, "cam_speed", 0)                                                                \
    INT(g_Distance, "distance", 200)                                                               \
    INT(g_StartMenu, "startmenu", 1)                                                               \
    FLOAT(g_Friction, "friction", 0.2f)                                                            \
    FLOAT(g_Restitution, "restitution", 0.0f)                                                      \
    INT(g_Shadows, "shadows", 1)                                                                   \
    INT(g_Bloom, "bloom", 1)                                                                       \
    INT(g_LensFlare, "lensflare", 1)                                                               \
    INT(g_Dust, "dust", 1)                                                                         \
    INT(g_Wheel, "wheel", 1)                                                                       \
    INT(g_PSystems, "psystems", 25)                                                                \
    INT(g_Weather, "weather", 1)                                                                   \
    INT(g_Blur, "blur", 1)                                                                         \
    INT(g_Contrast, "contrast", 1)                                                                 \
    FLOAT(g_Aniso, "aniso", 0.0f)

// Each setting becomes "+1", so a list of three would expand to 0 +1 +1 +1, which is 3.
#define COUNT_ONE(variable, key, value) +1
// Stops the build when a setting is added without raising kConfigSettingCount. If the count were
// too high, the array would end in entries with two null pointers, and ResetConfigSettings would
// write through one of them.
static_assert(0 ENGINE_CONFIG_SETTINGS(COUNT_ONE, COUNT_ONE) == kConfigSettingCount);
#undef COUNT_ONE

#define DEFINE_INT(variable, key, value) std::int32_t variable = value;
#define DEFINE_FLOAT(variable, key, value) float variable = value;
// Defines the globals with their defaults. The header's extern declarations must agree in type, so
// moving a setting between INT and FLOAT means changing both places.
ENGINE_CONFIG_SETTINGS(DEFINE_INT, DEFINE_FLOAT)
#undef DEFINE_INT
#undef DEFINE_FLOAT

namespace
{

// The pointer of the other kind stays null; that is how users of the table tell integer settings
// from float ones.
#define INT_ENTRY(variable, key, value) ConfigSetting{key, &variable, nullptr, value, 0.0f},
#define FLOAT_ENTRY(variable, key, value) ConfigSetting{key, nullptr, &variable, 0, value},
// Addresses of globals are constant expressions, so the table is complete at compile time and can
// be used even while other globals are being initialised. Its order is that of the macro list,
// which makes the list's order matter to the registration of keys.
constexpr std::array<ConfigSetting, kConfigSettingCount> kSettings = {
    ENGINE_CONFIG_SETTINGS(INT_ENTRY, FLOAT_ENTRY)};
#undef INT_ENTRY
#undef FLOAT_ENTRY

} // namespace

const std::array<ConfigSetting, kConfigSettingCount>& ConfigSettings()
{
    return kSettings;
}

void ResetConfigSettings()
{
    for (const ConfigSetting& setting : kSettings)
    {
        // Exactly one of the two pointers is set in each entry, so a null integer pointer means
        // that the float pointer is valid.
        if (setting.intVariable != nullptr)
            *setting.intVariable = setting.intDefault;
        else
            *setting.floatVariable = setting.floatDefault;
    }
}
