#pragma once
// The level's chase camera: two perspective views (the main view and a second
// view) that follow the target car from behind, smoothing the field of view,
// the distance, the yaw and the pitch, or sit on the car in the third view.
//
// The level gives it the car description's camera keys, picks a mode, feeds
// it once per tick (Follow reads the target car) and updates it with the
// level's frame values. The target is a weak reference: once the car ends,
// Follow changes nothing and Update moves the views without the car's drift.
// Non-finite inputs are refused, a distance divisor of 0 drops the speed term,
// and a view that would look along its up vector or at its own eye, or whose
// eye or look-at point lies more than 1e7 units out, keeps the previous one, so no view ever holds
// a NaN. The main view is the culling camera (g_CurrentCamera) while the camera lives; its
// destruction clears g_CurrentCamera and the renderer slots it bound when they still hold its
// views.

#include "Render/PPerspectiveCamera.h"
#include "core/PHeldRef.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"
#include "level/PCameraSettings.h"
#include "level/PCameraTarget.h"
#include "platform/d3dx/D3DX9Math.h"

#include <string>
#include <vector>

// The level's values of one camera step.
struct CPCameraFollowInputs
{
    int automaticChoice = 0; // 0 behind the car, 1 rotating, 2 facing the car
    bool rolling = false;    // choice 1 only applies in rolling mode
    float automaticSide = 1.0f;
    float rotationClock = 0.0f; // seconds
};

struct CPCameraFrame
{
    float frameTime = 0.0f;      // seconds, at most 0.1 counts
    float rotation = 0.0f;       // added to the yaw (the rotation clock, or 0)
    bool finished = false;       // the race is over: look across the track
    float trackDirection = 0.0f; // radians
};

class CPCamera : public CPObject
{
public:
    enum Mode
    {
        kMainViewMode = 0,
        kSecondViewMode = 1,
        kThirdViewMode = 2,
    };
    static constexpr int kMainViewKey = 16;
    static constexpr int kSecondViewKey = 120;
    static constexpr float kMaxFrameTime = 0.1f;

    // Makes both views and sets g_CurrentCamera to the main view.
    CPCamera();
    ~CPCamera() override;
    CPCamera(const CPCamera&) = delete;
    CPCamera& operator=(const CPCamera&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Store a view in the renderer's slot `key` (nothing without a renderer).
    void BindMainView(int key);
    void BindSecondView(int key);
    // Keeps a reference to the level's spatial tree.
    void SetTree(CPObject* root) { m_tree = root; }
    CPObject* GetTree() const { return m_tree.Get(); }

    // The setters refuse non-finite values (false, nothing changed).
    // Target distance; the current distance too while it is 0.
    bool SetDistance(float distance);
    bool SetYaw(float radians);
    // The yaw and the smoothed yaw at once, so the eye is placed behind the
    // car without swinging round to it (a new level, a respawn).
    bool SnapYaw(float radians);
    bool SetPitch(float radians);
    // Target field of view in degrees, bounded to 1 ... 179; the current one
    // too while it is 0.
    bool SetFieldOfView(float degrees);
    // The third view's eye, look-at point and up vector.
    bool SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);
    void SetTargetOffset(const D3DXVECTOR3& offset) { m_targetOffset = offset; }
    // The point the chase views turn around.
    bool SetPivot(const D3DXVECTOR3& pivot);
    const D3DXVECTOR3& GetThirdViewTarget() const { return m_thirdTarget; }

    void SetSettings(const CPCameraSettings& settings) { m_settings = settings; }
    const CPCameraSettings& GetSettings() const { return m_settings; }
    // The keys of the mode's chase view (the second view in mode 1, else the
    // main view).
    const CPCameraViewKeys& GetCurrentView() const;

    // The object must also be a CPCameraTarget; false (target cleared)
    // otherwise. Null clears the target.
    bool SetTarget(CPObject* object);
    CPObject* GetTarget() const { return m_target.Get(); }

    // Mode 0, 1 or 2 (false for any other): the mode's field of view, the
    // blur grid from the mode's blur row, and the yaw from the target's heading.
    bool SetMode(int mode);
    int GetMode() const { return m_mode; }
    float GetBlurRow() const;
    // The share of the sound volume that the target's engine gets in this mode.
    float GetEngineVolumeFactor() const;

    // Reads the target car and sets this tick's inputs. False, with nothing
    // changed, without a live target, without its state or with a
    // non-finite one.
    bool Follow(const CPCameraFollowInputs& inputs);
    // Moves both views.
    void Update(const CPCameraFrame& frame);

    // A new reference to the main view.
    CPRefPtrT<CPPerspectiveCamera> GetMainCamera() const { return m_mainView; }
    CPPerspectiveCamera& GetMainView() const { return *m_mainView; }
    CPPerspectiveCamera& GetSecondView() const { return *m_secondView; }

    float GetDistance() const { return m_distance; }
    float GetTargetDistance() const { return m_targetDistance; }
    float GetYaw() const { return m_yaw; }
    float GetSmoothedYaw() const { return m_smoothedYaw; }
    void SetSmoothedYaw(float radians) { m_smoothedYaw = radians; }
    float GetPitch() const { return m_pitch; }
    float GetPitchOffset() const { return m_pitchOffset; }
    float GetFieldOfView() const { return m_fieldOfView; }
    float GetCarSpeed() const { return m_carSpeed; }
    float GetCarHeading() const { return m_carHeading; }
    float GetHeadingInput() const { return m_headingInput; }
    const D3DXVECTOR3& GetHeadingVector() const { return m_headingVector; }
    const D3DXVECTOR3& GetPivot() const { return m_pivot; }
    bool IsThirdView() const { return m_thirdView; }

private:
    struct Attitude
    {
        D3DXVECTOR3 forward; // the rotation applied to (0, -1, 0)
        D3DXVECTOR3 up;      // the rotation applied to (0, 0, 1)
        float heading = 0.0f;
    };

    static bool IsFinite(const CPCameraTargetState& state);
    static Attitude AttitudeOf(const D3DXQUATERNION& rotation);
    const CPCameraTarget* LiveTarget() const;
    void FollowChase(const CPCameraTargetState& car, const CPCameraFollowInputs& inputs);
    void SetHeadingInput(float heading);
    void FollowThirdView(const CPCameraTargetState& car, const Attitude& attitude);

    void UpdateThirdView();
    void UpdateChase(const CPCameraFrame& frame);
    void SmoothValues(float dt);
    void SteerYaw(float dt, const CPCameraFrame& frame);
    void PlaceViews(const CPCameraFrame& frame);
    void PlaceView(CPPerspectiveCamera& view, const D3DXVECTOR3& eye, const D3DXVECTOR3& target,
                   const D3DXVECTOR3& up);
    void Bind(int key, CPPerspectiveCamera* view);
    void Unbind();

    float m_steeringOffset = 0.0f;
    float m_distance = 0.0f;
    float m_targetDistance = 0.0f;
    float m_yaw = -1.5707964f;
    float m_headingInput = 0.0f;
    float m_pitch = 0.0f;
    bool m_dirty = true;
    float m_fieldOfView = 0.0f;
    float m_targetFieldOfView = 0.0f;
    D3DXVECTOR3 m_pivot;
    CPPerspectiveCamera* m_mainView;
    CPHeldRef<CPObject> m_tree;
    bool m_thirdView = false;
    D3DXVECTOR3 m_targetOffset;
    CPPerspectiveCamera* m_secondView;
    float m_carSpeed = 0.0f;
    float m_distanceDivisor = 0.0f;
    D3DXVECTOR3 m_thirdTarget;
    D3DXVECTOR3 m_thirdEye;
    D3DXVECTOR3 m_thirdUp;
    float m_targetPitchOffset = 0.0f;
    float m_pitchOffset = 0.0f;
    float m_smoothedYaw = 0.0f;

    int m_mode = kMainViewMode;
    CPCameraSettings m_settings;
    CPWeakRef<CPObject> m_target;
    float m_carHeading = 0.0f;
    D3DXVECTOR3 m_headingVector;
    std::vector<int> m_boundKeys;
};
