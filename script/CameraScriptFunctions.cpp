/*
 * Connects script calls to the level's camera, the level itself and the renderer. Each function
 * looks up its target at the time of the call, reads its arguments from the Lua stack by position
 * and returns the number of results it pushed. Two functions keep state between calls:
 * SetDefaultCamera remembers the camera it made last, and DrawLine remembers the frame in which it
 * last reported a drop.
 */
#include "script/CameraScriptFunctions.h"

#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "gui/PLensFlare.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "script/ScriptBinding.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace script
{

namespace
{

constexpr int kCameraModes = 3;
constexpr int kDefaultCameraKey = 19;
// In radians: 70 × π / 180 = 1.2217305. The limit kMaxFieldOfView below is in degrees.
constexpr float kDefaultFieldOfView = 1.2217305f;
constexpr float kDefaultNear = 1.0f;
constexpr float kDefaultFar = 1000.0f;
constexpr float kMaxFieldOfView = 180.0f;
constexpr D3DCOLOR kDebugLineColour = 0xFFFF0000;
constexpr const char* kLensFlareList = "lensflare2";
constexpr int kLensFlareNumber = 198;
constexpr float kSunDistance = 10.0f;
// Suns further out than this are held at it, so the sun stays finite.
constexpr float kMaxSunDistance = 1.0e7f;

// Null without a level as well as when the level has no camera, so callers need just one test.
CPCamera* LevelCamera()
{
    CPLevel* level = GetCurrentLevel();
    return level != nullptr ? level->GetCamera() : nullptr;
}

// Takes three arguments in a row: first = 4 reads arguments 4, 5 and 6.
D3DXVECTOR3 ReadVector(lua_State* L, int first)
{
    return {ReadFloat(L, first), ReadFloat(L, first + 1), ReadFloat(L, first + 2)};
}

// Returns the number of values pushed, so callers can use it directly as their result count.
int PushVector(lua_State* L, const D3DXVECTOR3& v)
{
    PushNumber(L, v.x);
    PushNumber(L, v.y);
    PushNumber(L, v.z);
    return 3;
}

// The member pointers pick the view and then the field in it at compile time, so both getters
// share one null test. Without a camera no value is pushed, which differs from a result of 0.
template <float CPCameraViewKeys::*Field, CPCameraViewKeys CPCameraSettings::*View>
int PushFieldOfView(lua_State* L)
{
    const CPCamera* camera = LevelCamera();
    if (camera == nullptr)
        return 0;
    PushNumber(L, camera->GetSettings().*View.*Field);
    return 1;
}

// The frame whose debug lines were last counted, and whether a drop was
// reported in it.
struct DebugLineFrame
{
    int frame = 0;
    bool reported = false;
};

} // namespace

int ChangeGameCamera(lua_State* L)
{
    CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
    {
        PushNumber(L, -1.0);
        return 1;
    }
    // The remainder wraps the last mode round: (2 + 1) % 3 = 0.
    const int mode = (level->GetCameraMode() + 1) % kCameraModes;
    level->SetCameraMode(mode);
    PushNumber(L, mode);
    return 1;
}

int SetCameraPlayer(lua_State* L)
{
    if (CPLevel* level = GetCurrentLevel())
        level->SetCameraMode(ReadBool(L, 1) ? CPCamera::kSecondViewMode : CPCamera::kMainViewMode);
    return 0;
}

int GetCameraPlayer(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    PushNumber(L, level->GetCameraMode());
    return 1;
}

int SetCamera(lua_State* L)
{
    if (CPLevel* level = GetCurrentLevel())
        level->SelectAutomaticCamera(ReadBool(L, 1) ? 1 : 0);
    return 0;
}

int SetCameraPos(lua_State* L)
{
    if (CPCamera* camera = LevelCamera())
        camera->SetPivot(ReadVector(L, 1));
    return 0;
}

int SetCameraZAngle(lua_State* L)
{
    if (CPCamera* camera = LevelCamera())
        camera->SetYaw(ReadFloat(L, 1));
    return 0;
}

int GetCameraZAngle(lua_State* L)
{
    const CPCamera* camera = LevelCamera();
    if (camera == nullptr)
        return 0;
    PushNumber(L, camera->GetYaw());
    return 1;
}

int GetCameraPositions(lua_State* L)
{
    const CPCamera* camera = LevelCamera();
    if (camera == nullptr)
        return 0;
    // The eye must be pushed first, since scripts receive the results in push order. The six
    // values are the eye's x, y, z and then the look-at point's.
    PushVector(L, camera->GetMainView().GetEye());
    return 3 +
           PushVector(L, camera->IsThirdView() ? camera->GetThirdViewTarget() : camera->GetPivot());
}

int SetFOV(lua_State* L)
{
    const float degrees = ReadFloat(L, 1);
    CPCamera* camera = LevelCamera();
    // Zero is excluded and 180 is allowed. A value out of range leaves the current field of view
    // as it was.
    if (camera != nullptr && degrees > 0.0f && degrees <= kMaxFieldOfView)
        camera->SetFieldOfView(degrees);
    return 0;
}

int GetFov1(lua_State* L)
{
    return PushFieldOfView<&CPCameraViewKeys::fieldOfView, &CPCameraSettings::main>(L);
}

int GetFov2(lua_State* L)
{
    return PushFieldOfView<&CPCameraViewKeys::fieldOfView, &CPCameraSettings::second>(L);
}

int SetTemp(lua_State* L)
{
    if (CPLevel* level = GetCurrentLevel())
        level->SetCameraTuning(ReadFloat(L, 1));
    return 0;
}

int GetTemp(lua_State* L)
{
    const CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    PushNumber(L, level->GetCameraTuning());
    return 1;
}

int CheckVisible(lua_State* L)
{
    const CPCamera* camera = LevelCamera();
    const CPGameObject* object = ReadObject<CPGameObject>(L, 1);
    // The tests run from left to right, so the box is read only when both the camera and the
    // object exist. A script gets a boolean in every case.
    const bool visible = camera != nullptr && object != nullptr &&
                         camera->GetMainView().IsBoxVisible(object->GetPartsBox().minimum,
                                                            object->GetPartsBox().maximum);
    PushBool(L, visible);
    return 1;
}

int SetDefaultCamera(lua_State*)
{
    // Kept between calls so that a later call can end the camera made here earlier. It is a weak
    // reference and does not keep that camera alive.
    static CPWeakRef<CPPerspectiveCamera> made;
    if (g_Render == nullptr)
        return 0;
    auto* camera = new CPPerspectiveCamera;
    camera->SetEye({0.0f, 0.0f, 0.0f});
    camera->SetTarget({1.0f, 0.0f, 0.0f});
    camera->SetUp({0.0f, 0.0f, 1.0f});
    camera->SetFieldOfView(kDefaultFieldOfView);
    camera->SetNear(kDefaultNear);
    camera->SetFar(kDefaultFar);
    camera->MarkViewDirty();
    camera->MarkProjectionDirty();
    camera->Update();
    // The new camera takes the slot before the old one is deleted, so the renderer's slot is not
    // left with a deleted camera in between.
    g_Render->SetViewCamera(kDefaultCameraKey, CPRefPtrT<CPBaseCamera>(camera));
    delete made.Get();
    made = camera;
    return 0;
}

int SetMotionBlur(lua_State* L)
{
    if (g_Render != nullptr)
        g_Render->SetMotionBlur(ReadFloat(L, 1));
    return 0;
}

int SetRadialBlur(lua_State* L)
{
    if (g_Render != nullptr)
        g_Render->SetRadialBlur(ReadFloat(L, 1));
    return 0;
}

int SetLightCoeff(lua_State* L)
{
    if (g_Render != nullptr)
        g_Render->SetLightCoefficient(ReadFloat(L, 1));
    return 0;
}

int SetFade(lua_State* L)
{
    if (g_Render != nullptr)
        g_Render->SetFadeLevel(ReadFloat(L, 1));
    return 0;
}

int DrawLine(lua_State* L)
{
    static DebugLineFrame counted;
    if (g_Render == nullptr)
        return 0;
    // The first call in a new frame clears the report flag, so the log gets at most one message a
    // frame however many lines are dropped.
    if (counted.frame != g_FrameCounter)
        counted = {g_FrameCounter, false};
    // Each line takes two entries in the list, one for each end, so the limit is 2 × 4096 = 8192
    // entries.
    if (g_Render->GetDebugLines().size() >= 2 * static_cast<std::size_t>(kMaxDebugLines))
    {
        if (!counted.reported)
            GetLog().Print(0, "More than %d debug lines this frame; the rest are dropped\n",
                           kMaxDebugLines);
        counted.reported = true;
        return 0;
    }
    // Arguments 1 to 3 are the start of the line and 4 to 6 its end.
    g_Render->AddDebugLine(ReadVector(L, 1), ReadVector(L, 4), kDebugLineColour);
    return 0;
}

int InitWarning(lua_State* L)
{
    if (g_Render != nullptr)
        g_Render->DrawLoadingScreen(ReadInt(L, 1));
    return 0;
}

int SetLensFlare(lua_State* L)
{
    CPLevel* level = GetCurrentLevel();
    if (level == nullptr)
        return 0;
    auto flare = std::make_unique<CPLensFlare>();
    // An x of 5 becomes 50, while 2,000,000 becomes 20,000,000 and is held at 10,000,000. Each
    // coordinate is limited by itself, so a very distant sun can shift in direction.
    D3DXVECTOR3 sun = ReadVector(L, 1) * kSunDistance;
    for (float* coordinate : {&sun.x, &sun.y, &sun.z})
        *coordinate = std::clamp(*coordinate, -kMaxSunDistance, kMaxSunDistance);
    level->SetSunPosition(sun);
    flare->Load(kLensFlareList, kLensFlareNumber);
    // The flare is loaded before this step because the move hands its ownership to the level and
    // leaves the local pointer empty.
    level->SetLensFlare(std::move(flare));
    return 0;
}

} // namespace script
