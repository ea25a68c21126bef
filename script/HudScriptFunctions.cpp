#include "script/HudScriptFunctions.h"

#include "Render/PPerspectiveCamera.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "gui/PInterface.h"
#include "gui/TextQuads.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "script/ScriptBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>

namespace script
{

namespace
{

constexpr const char* kPartWindows[] = {
    "krest",    "steel",     "steelfibre",   "titan",         "energy",       "engine1",
    "engine2",  "engine3",   "analyzer",     "repair",        "laser",        "bullets",
    "firerate", "damage",    "regeneration", "analyzer2",     "repair2",      "laser2",
    "bullets2", "firerate2", "damage2",      "regeneration2", "noequipment1", "noequipment2",
};
constexpr const char* kWeaponWindows[] = {
    "lgun",  "lgun2x",    "gauss",       "shotgun", "mgun",        "mgun2x",
    "hmgun", "rlauncher", "ssrlauncher", "plasma",  "firethrower", "autoshotgun",
};
constexpr const char* kStateWindows[] = {
    "contact",  "emcontact", "timer",  "nocontact", "emnocontact", "cassette",
    "no_mina",  "mines",     "slot1",  "slot2",     "slot3",       "nosuper1",
    "nosuper2", "nosuper3",  "super1", "super2",    "super3",
};
constexpr int kSuperWeaponSlots = 3;
constexpr int kOverheatWindows = 12;
constexpr int kAmmunitionWindows = 17;
// The mine text has two digits.
constexpr int kMaxMinesShown = 99;
constexpr float kMinuteFraction = 0.016666668f;
// Minutes shown at most: the time text keeps its form whatever the limit.
constexpr float kMaxShownSeconds = 5999.0f * 60.0f + 59.0f;
constexpr float kMaxHealthShown = 999.0f;
constexpr float kHealthBarScale = 0.47001317f;
constexpr float kNoBar = -100.0f;
constexpr float kMinW = 1.0e-6f;

void ShowWindow(CPInterface& screen, const std::string& name, bool visible)
{
    if (CPWindow* window = screen.FindElement(name))
        window->SetVisible(visible);
}

void SetScreenText(CPInterface& screen, const std::string& name, const std::string& text)
{
    if (CPTextElement* element = screen.FindText(name))
        SetElementText(g_TextManager, *element, text);
}

// "%0<width>d" of the value.
std::string Padded(int value, int width)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%0*d", width, value);
    return text;
}

// round-half-up(value x count), held within 0 ... count; 0 for NaN.
int Portion(float value, int count)
{
    const float scaled = std::floor(value * static_cast<float>(count) + 0.5f);
    if (std::isnan(scaled))
        return 0;
    return static_cast<int>(std::clamp(scaled, 0.0f, static_cast<float>(count)));
}

// The value truncated, held within -limit ... limit; 0 for NaN.
int Truncated(float value, float limit)
{
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -limit, limit));
}

// Windows "<prefix>1".."<prefix><count>" shown for i <= shown.
void ShowRow(CPInterface& screen, const char* prefix, int count, int shown)
{
    for (int i = 1; i <= count; ++i)
        ShowWindow(screen, prefix + std::to_string(i), i <= shown);
}

std::string TimeText(float seconds)
{
    const float limited = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, kMaxShownSeconds);
    const int minutes = static_cast<int>(limited * kMinuteFraction);
    const int rest = static_cast<int>(limited - 60.0f * static_cast<float>(minutes));
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d", minutes, std::clamp(rest, 0, 59));
    return text;
}

// The slot windows "slot1".."slot3": an empty slot shows its own window; a
// fitted weapon shows the window named like it ("_off" appended unless it is
// the car's current slot) at the slot window's place.
void ShowWeaponSlots(CPInterface& screen, const CPCarSetup& setup, std::int32_t currentSlot)
{
    const std::string* weapons[CPVehicle::kWeaponSlots] = {&setup.weapon1, &setup.weapon2,
                                                           &setup.weapon3};
    for (int slot = 0; slot < CPVehicle::kWeaponSlots; ++slot)
    {
        const std::string slotName = "slot" + std::to_string(slot + 1);
        const std::string& weapon = *weapons[slot];
        if (weapon.empty())
        {
            ShowWindow(screen, slotName, true);
            continue;
        }
        CPWindow* window = screen.FindElement(slot == currentSlot ? weapon : weapon + "_off");
        if (window == nullptr)
            continue;
        if (const CPWindow* place = screen.FindElement(slotName))
            window->SetPosition(place->GetX(), place->GetY());
        window->SetVisible(true);
    }
}

// Mines in the fitted load: the first value of the mine's catalogue record,
// held to what the text can show. No engine operation spends mines, so the
// load stays whole.
int MinesOf(const CPGameState& state, const std::string& mine)
{
    const PMineItem* record = state.Mines().Find(mine);
    return record != nullptr ? std::clamp(record->value1, 0, kMaxMinesShown) : 0;
}

// The windows of every mine of the catalogue: a mine window shown once must
// not stay when the fitted mine changes or goes.
void HideMineWindows(CPInterface& screen, const CPGameState& state)
{
    for (const PMineItem& mine : state.Mines().Items())
        ShowWindow(screen, mine.name, false);
}

// "mines" with the count and the fitted mine's window at the place of
// "no_mina"; without a mine "no_mina" and the count 00.
void ShowMines(CPInterface& screen, const CPGameState& state)
{
    const std::string& mine = state.GetCommittedCarSetup().mine;
    if (mine.empty())
    {
        ShowWindow(screen, "no_mina", true);
        SetScreenText(screen, "mines", "00");
        return;
    }
    SetScreenText(screen, "mines", Padded(MinesOf(state, mine), 2));
    if (CPWindow* window = screen.FindElement(mine))
    {
        if (const CPWindow* place = screen.FindElement("no_mina"))
            window->SetPosition(place->GetX(), place->GetY());
        window->SetVisible(true);
    }
    ShowWindow(screen, "mines", true);
}

// The cursor of a weapon kind; null for kinds that leave the cursor as it is.
const char* CursorOfKind(std::int32_t kind)
{
    switch (kind)
    {
    case CPVehicle::kLightGun:
    case CPVehicle::kTwinLightGun:
    case CPVehicle::kHeavyGun:
    case CPVehicle::kShotgun:
        return "bullet";
    case CPVehicle::kSeekerLauncher:
    case CPVehicle::kRocketLauncher:
        return "rocket";
    case CPVehicle::kPlasmaGun:
    case CPVehicle::kGaussGun:
        return "plazma";
    case CPVehicle::kFlameThrower:
        return "shotgun";
    default:
        return nullptr;
    }
}

// The player car's part of the HUD: health, weapon slots, mines, the
// ammunition row and the cursor of its weapon.
void ShowCar(CPInterface& screen, const CPGameState& state, const CPVehicle& car)
{
    SetScreenText(screen, "life", Padded(Truncated(car.GetHealth(), kMaxHealthShown), 3));
    ShowWeaponSlots(screen, state.GetCommittedCarSetup(), car.GetWeaponSlot());
    ShowMines(screen, state);
    ShowRow(screen, "bullet", kAmmunitionWindows,
            Portion(car.GetAmmunition(car.GetWeaponSlot()), kAmmunitionWindows));
    if (const char* cursor = CursorOfKind(car.GetWeaponKind()))
        screen.SelectCursor(cursor);
}

int PushBar(lua_State* L, float x, float y, float length)
{
    PushNumber(L, x);
    PushNumber(L, y);
    PushNumber(L, length);
    return 3;
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

// The car's box, each corner drawn halfway to its centre, projected; false
// when a corner lies at or behind the eye.
bool ProjectHalfBox(const CPOrientedBox& box, const D3DXMATRIX& viewProjection, float& minX,
                    float& minY)
{
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    for (const D3DXVECTOR3& corner : box.GetCorners())
        centre += corner;
    centre *= 1.0f / static_cast<float>(CPOrientedBox::kCornerCount);
    minX = std::numeric_limits<float>::max();
    minY = std::numeric_limits<float>::max();
    for (const D3DXVECTOR3& corner : box.GetCorners())
    {
        const D3DXVECTOR3 half = centre + (corner - centre) * 0.5f;
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &half, &viewProjection);
        if (!(clip.w > kMinW))
            return false;
        minX = std::min(minX, clip.x / clip.w);
        minY = std::min(minY, -clip.y / clip.w);
    }
    return IsFinite(minX) && IsFinite(minY);
}

// True when the car lies within the view's field of view of its eye.
bool IsInFieldOfView(const CPPerspectiveCamera& view, const D3DXVECTOR3& car)
{
    D3DXVECTOR3 look = view.GetTarget() - view.GetEye();
    D3DXVECTOR3 toCar = car - view.GetEye();
    const float lengths = D3DXVec3Length(&look) * D3DXVec3Length(&toCar);
    if (!(lengths > 0.0f) || !IsFinite(lengths))
        return false;
    const float cosine = std::clamp(D3DXVec3Dot(&look, &toCar) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) <= view.GetFieldOfView();
}

} // namespace

int InitGameInterface(lua_State* L)
{
    CPInterface* screen = ReadObject<CPInterface>(L, 1);
    const CPGameState* state = GetGameState();
    if (screen == nullptr || state == nullptr)
        return 0;
    for (const char* name : kPartWindows)
        ShowWindow(*screen, name, false);
    const CPCarSetup& setup = state->GetCommittedCarSetup();
    ShowWindow(*screen, setup.armor.empty() ? "krest" : setup.armor, true);
    if (!setup.engine.empty())
        ShowWindow(*screen, setup.engine, true);
    ShowWindow(*screen, setup.equipment1.empty() ? "noequipment1" : setup.equipment1, true);
    ShowWindow(*screen, setup.equipment2.empty() ? "noequipment2" : setup.equipment2 + "2", true);
    return 0;
}

int UpdateGameInterface(lua_State* L)
{
    CPInterface* screen = ReadObject<CPInterface>(L, 1);
    const CPGameState* state = GetGameState();
    if (screen == nullptr || state == nullptr)
        return 0;
    for (const char* name : kWeaponWindows)
    {
        ShowWindow(*screen, name, false);
        ShowWindow(*screen, std::string(name) + "_off", false);
    }
    for (const char* name : kStateWindows)
        ShowWindow(*screen, name, false);
    HideMineWindows(*screen, *state);
    const CPCarSetup& setup = state->GetCommittedCarSetup();
    for (int i = 1; i <= kSuperWeaponSlots; ++i)
        ShowWindow(*screen, (setup.superWeaponCount < i ? "nosuper" : "super") + std::to_string(i),
                   true);
    const CPLevel* level = GetCurrentLevel();
    if (const CPVehicle* car = level != nullptr ? level->GetPlayerCar() : nullptr)
        ShowCar(*screen, *state, *car);
    screen->Update();
    return 0;
}

int UpdateTime(lua_State* L)
{
    CPInterface* screen = ReadObject<CPInterface>(L, 1);
    const CPLevel* level = GetCurrentLevel();
    if (screen == nullptr || level == nullptr)
        return 0;
    SetScreenText(*screen, "time", TimeText(level->GetTimeLimit()));
    const CPVehicle* car = level->GetPlayerCar();
    ShowRow(*screen, "overheat", kOverheatWindows,
            car != nullptr ? Portion(car->GetEngineTemperature(), kOverheatWindows) : 0);
    const CPGameState* state = GetGameState();
    SetScreenText(*screen, "kills", Padded(state != nullptr ? state->GetScore() : 0, 5));
    screen->Update();
    return 0;
}

int GetHelthBarCoord(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    CPVehicle* car = ReadObject<CPVehicle>(L, 1);
    const CPCamera* camera = level->GetCamera();
    if (car == nullptr || camera == nullptr)
        return PushBar(L, kNoBar, kNoBar, 0.0f);
    const CPPerspectiveCamera& view = camera->GetMainView();
    float minX = 0.0f;
    float minY = 0.0f;
    if (!IsInFieldOfView(view, car->GetPosition()) ||
        !ProjectHalfBox(car->GetOwnBox(), view.GetViewProjectionMatrix(), minX, minY))
        return PushBar(L, kNoBar, kNoBar, 0.0f);
    const float length = (100.0f - car->GetDamage()) * kHealthBarScale;
    return PushBar(L, (minX + 1.0f) * static_cast<float>(g_ScreenWidth) * 0.5f,
                   (minY + 1.0f) * static_cast<float>(g_ScreenHeight) * 0.5f,
                   IsFinite(length) ? length : 0.0f);
}

} // namespace script
