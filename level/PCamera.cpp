/*
 * Moves two perspective views together, either chasing a car from behind or riding with it in the
 * third view. Follow reads the target's state and sets the wanted pivot, distance, pitch and
 * heading; Update then eases the present values toward them and places both views, so Follow
 * should run before Update in a frame. The setters refuse values that are not finite and mostly
 * record a wish that a later Update carries out. Views bound to the renderer are remembered by key
 * and taken out again by Unbind.
 */
#include "level/PCamera.h"

#include "Render/PRender.h"
#include "core/ConfigSettings.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "core/Heading.h"
#include "core/HeldObjects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegrees = 0.017453292f;
// Compared with the squared speed, so a car slower than 0.001 counts as standing.
constexpr float kMinSpeedSquared = 1e-6f;
// The tilt stays this far from the vertical, so the eye never sits straight
// above or below the pivot, where it would look at itself.
constexpr float kMinTilt = 0.01f;
constexpr float kTiny = 1e-6f;
constexpr float kRollingHeightShare = 0.6666667f;
constexpr float kSideTurnRate = 0.3f;
constexpr float kSecondViewFar = 2000.0f;
// Fields of view (degrees) and view coordinates beyond these would overflow
// the view-projection matrix.
constexpr float kMinFieldOfView = 1.0f;
constexpr float kMaxFieldOfView = 179.0f;
constexpr float kMaxCoordinate = 1e7f;

bool IsFiniteVector(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Stricter than finite: a huge but finite coordinate would still overflow later matrix work.
bool IsPlaceable(const D3DXVECTOR3& v)
{
    return IsFiniteVector(v) && std::fabs(v.x) <= kMaxCoordinate &&
           std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
}

// Brings an angle into one turn from 0 up: fmod leaves -1 as it is, and adding a turn makes it
// about 5.28.
float WrapAngle(float radians)
{
    float wrapped = std::fmod(radians, kTwoPi);
    return wrapped < 0.0f ? wrapped + kTwoPi : wrapped;
}

D3DXVECTOR3 Rotate(const D3DXVECTOR3& v, const D3DXMATRIX& rotation)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &v, &rotation);
    return out;
}

float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The value moved by `share` of its gap towards the target; the target
// itself when the step leaves the float range.
float Approach(float value, float target, float share)
{
    return FiniteOr(value + (target - value) * share, target);
}

// The length of a finite vector, at most the largest float.
float LengthOf(const D3DXVECTOR3& v)
{
    // Worked out in double, because the squares of large floats overflow long before the length
    // itself does.
    const double length =
        std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                  static_cast<double>(v.z) * v.z);
    return static_cast<float>(std::min(length, static_cast<double>(FLT_MAX)));
}

} // namespace

CPCamera::CPCamera() : m_mainView(new CPPerspectiveCamera), m_secondView(new CPPerspectiveCamera)
{
    m_mainView->SetFieldOfView(m_fieldOfView * kDegrees);
    m_mainView->SetNear(1.0f);
    // The main view's far plane comes from the global draw distance, while the second view has a
    // fixed one.
    m_mainView->SetFar(static_cast<float>(g_Distance));
    m_mainView->MarkProjectionDirty();
    m_secondView->SetNear(1.0f);
    m_secondView->SetFar(kSecondViewFar);
    m_secondView->MarkProjectionDirty();
    g_CurrentCamera = m_mainView;
}

CPCamera::~CPCamera()
{
    // The renderer's slots give up the views first, so that the checks below ask whether anything
    // else still holds them. The global pointer is cleared before the views end, or it would be
    // left pointing at an ended camera.
    Unbind();
    if (g_CurrentCamera == m_mainView || g_CurrentCamera == m_secondView)
        g_CurrentCamera = nullptr;
    EndOrQueue(m_mainView, IsHeld(m_mainView));
    EndOrQueue(m_secondView, IsHeld(m_secondView));
}

unsigned int CPCamera::GetInstanceSize() const
{
    return sizeof(CPCamera);
}

std::string CPCamera::GetTypeName() const
{
    return "CPCamera";
}

void CPCamera::BindMainView(int key)
{
    Bind(key, m_mainView);
}

void CPCamera::BindSecondView(int key)
{
    Bind(key, m_secondView);
}

void CPCamera::Bind(int key, CPPerspectiveCamera* view)
{
    if (g_Render == nullptr)
        return;
    g_Render->SetViewCamera(key, view);
    // Remembered so that Unbind can find the slot again; without a renderer nothing is bound and
    // nothing is recorded.
    m_boundKeys.push_back(key);
}

void CPCamera::Unbind()
{
    if (g_Render == nullptr)
        return;
    for (int key : m_boundKeys)
    {
        const CPViewSlot* slot = g_Render->FindViewSlot(key);
        if (slot == nullptr)
            continue;
        // Another camera may have been put into the slot since. A slot is emptied only if it still
        // shows one of this object's two views.
        const CPBaseCamera* camera = slot->camera.Get();
        if (camera == m_mainView || camera == m_secondView)
            g_Render->SetViewCamera(key, CPRefPtrT<CPBaseCamera>());
    }
    m_boundKeys.clear();
}

bool CPCamera::SetDistance(float distance)
{
    if (!std::isfinite(distance))
        return false;
    m_targetDistance = distance;
    // The first distance applies at once, as there is nothing to ease from; later ones are
    // approached in SmoothValues.
    if (m_distance == 0.0f)
        m_distance = distance;
    m_dirty = true;
    return true;
}

bool CPCamera::SetYaw(float radians)
{
    if (!std::isfinite(radians))
        return false;
    m_yaw = radians;
    m_dirty = true;
    return true;
}

bool CPCamera::SnapYaw(float radians)
{
    if (!SetYaw(radians))
        return false;
    // Setting both values leaves no gap to ease over, so the camera does not swing round to the
    // new yaw as it does after SetYaw.
    m_smoothedYaw = radians;
    return true;
}

bool CPCamera::SetPitch(float radians)
{
    if (!std::isfinite(radians))
        return false;
    m_pitch = radians;
    m_dirty = true;
    return true;
}

bool CPCamera::SetFieldOfView(float degrees)
{
    if (!std::isfinite(degrees))
        return false;
    // The bounds keep the projection valid at both ends. Like the distance, the first value
    // applies at once and later ones are eased.
    m_targetFieldOfView = std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
    if (m_fieldOfView == 0.0f)
        m_fieldOfView = m_targetFieldOfView;
    for (CPPerspectiveCamera* view : {m_mainView, m_secondView})
    {
        // The views get the present field of view, not the target; SmoothValues moves it from
        // there.
        view->SetFieldOfView(m_fieldOfView * kDegrees);
        view->MarkProjectionDirty();
    }
    m_dirty = true;
    return true;
}

bool CPCamera::SetPivot(const D3DXVECTOR3& pivot)
{
    if (!IsFiniteVector(pivot))
        return false;
    m_pivot = pivot;
    m_dirty = true;
    return true;
}

bool CPCamera::SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up)
{
    if (!IsFiniteVector(eye) || !IsFiniteVector(target) || !IsFiniteVector(up))
        return false;
    // Only stored here; UpdateThirdView hands the three vectors to the views.
    m_thirdEye = eye;
    m_thirdTarget = target;
    m_thirdUp = up;
    m_dirty = true;
    return true;
}

const CPCameraViewKeys& CPCamera::GetCurrentView() const
{
    // The third view has no entry of its own here, so it takes the main view's field of view and
    // angle.
    return m_mode == kSecondViewMode ? m_settings.second : m_settings.main;
}

bool CPCamera::SetTarget(CPObject* object)
{
    // Cleared before the checks, so a refused object leaves the camera without a target and not
    // with the old one. Passing null is the regular way to let the target go.
    m_target = nullptr;
    if (object == nullptr)
        return true;
    if (dynamic_cast<const CPCameraTarget*>(object) == nullptr)
        return false;
    m_target = object;
    return true;
}

const CPCameraTarget* CPCamera::LiveTarget() const
{
    // The cast of a null pointer is null, so callers need one test for both a missing target and
    // one of the wrong type.
    return dynamic_cast<const CPCameraTarget*>(m_target.Get());
}

bool CPCamera::SetMode(int mode)
{
    if (mode < kMainViewMode || mode > kThirdViewMode)
        return false;
    m_mode = mode;
    m_thirdView = mode == kThirdViewMode;
    // Must follow the change of m_mode, since GetCurrentView and GetBlurRow both choose by it.
    SetFieldOfView(GetCurrentView().fieldOfView);
    if (g_Render != nullptr)
        g_Render->UpdateBlurGrid(GetBlurRow());
    CPCameraTargetState car;
    const CPCameraTarget* target = LiveTarget();
    // Points the yaw along the car's heading at once when a usable state exists; without one the
    // mode still changes and the yaw stays.
    if (target != nullptr && target->GetCameraTargetState(car) && IsFinite(car))
        SetYaw(AttitudeOf(car.rotation).heading);
    return true;
}

float CPCamera::GetBlurRow() const
{
    switch (m_mode)
    {
    case kSecondViewMode:
        return m_settings.second.blur;
    case kThirdViewMode:
        return m_settings.third.blur;
    default:
        return m_settings.main.blur;
    }
}

float CPCamera::GetEngineVolumeFactor() const
{
    static constexpr float kFactors[] = {0.3f, 0.35f, 0.4f};
    // The mode is used as the index directly, so a new mode needs an entry here as well as a wider
    // check in SetMode.
    return kFactors[m_mode];
}

bool CPCamera::IsFinite(const CPCameraTargetState& state)
{
    const D3DXQUATERNION& q = state.rotation;
    // The length covers all four parts: if one is NaN or infinite, so is the length. A length near
    // zero is refused too, as AttitudeOf could not normalize it.
    const float length = D3DXQuaternionLength(&q);
    return IsFiniteVector(state.position) && IsFiniteVector(state.velocity) &&
           std::isfinite(length) && length > kTiny && std::isfinite(state.modelSpeed) &&
           std::isfinite(state.slide) && std::isfinite(state.steering);
}

CPCamera::Attitude CPCamera::AttitudeOf(const D3DXQUATERNION& rotation)
{
    D3DXQUATERNION unit;
    // IsFinite lets any length above kTiny through, while the matrix needs a unit quaternion.
    D3DXQuaternionNormalize(&unit, &rotation);
    D3DXMATRIX matrix;
    D3DXMatrixRotationQuaternion(&matrix, &unit);
    Attitude attitude;
    attitude.forward = ForwardOf(matrix);
    attitude.up = Rotate(D3DXVECTOR3(0.0f, 0.0f, 1.0f), matrix);
    attitude.heading = HeadingOf(attitude.forward);
    return attitude;
}

bool CPCamera::Follow(const CPCameraFollowInputs& inputs)
{
    // All inputs are checked before a member changes, so a refused call leaves the last good view
    // in place.
    const CPCameraTarget* target = LiveTarget();
    CPCameraTargetState car;
    if (target == nullptr || !target->GetCameraTargetState(car) || !IsFinite(car) ||
        !std::isfinite(inputs.automaticSide) || !std::isfinite(inputs.rotationClock))
        return false;
    const Attitude attitude = AttitudeOf(car.rotation);
    // The car's pitch: 0 for a level car, negative with the nose up.
    m_targetPitchOffset = static_cast<float>(SafeAcos(attitude.forward.z)) - kHalfPi;
    m_pitch = GetCurrentView().angle * kDegrees;
    const float speed = LengthOf(car.velocity);
    m_carSpeed = speed * speed < kMinSpeedSquared ? 0.0f : speed;
    m_carHeading = attitude.heading;
    if (m_thirdView)
        FollowThirdView(car, attitude);
    else
        FollowChase(car, inputs);
    // Kept for SteerYaw, which takes the chase yaw from this vector in the next Update.
    m_headingVector = attitude.forward;
    return true;
}

void CPCamera::FollowChase(const CPCameraTargetState& car, const CPCameraFollowInputs& inputs)
{
    const CPCameraViewKeys& view = GetCurrentView();
    m_pivot = car.position;
    // While rolling with choice 1 the distance grows with the model speed: distance 6, divisor 20
    // and speed 40 give 2 + 6 = 8. A divisor near zero drops the speed term. The pivot sits at two
    // thirds of the view's height.
    if (inputs.rolling && inputs.automaticChoice == 1)
    {
        const float divisor = view.distanceDivisor;
        const float speedTerm = std::fabs(divisor) > kTiny ? car.modelSpeed / divisor : 0.0f;
        SetDistance(FiniteOr(speedTerm + view.distance, view.distance));
        m_pivot.z += view.height * kRollingHeightShare;
    }
    else
    {
        // Read again by PlaceViews to draw the eye closer at speed; the rolling branch leaves the
        // last value standing.
        m_distanceDivisor = view.distanceDivisor;
        SetDistance(view.distance);
        m_pivot.z += view.height;
    }
    switch (inputs.automaticChoice)
    {
    case 0:
        SetHeadingInput(m_carHeading);
        break;
    case 1:
        // A product outside the float range keeps the present yaw.
        SetYaw(FiniteOr(inputs.automaticSide * inputs.rotationClock * kSideTurnRate, m_yaw));
        break;
    case 2:
        SetHeadingInput(m_carHeading - kPi);
        break;
    default:
        break;
    }
    m_dirty = true;
}

void CPCamera::SetHeadingInput(float heading)
{
    // Subtracting half a turn can make the heading negative: 1 - pi is about -2.14 and becomes
    // about 4.14.
    m_headingInput = WrapAngle(heading);
}

void CPCamera::FollowThirdView(const CPCameraTargetState& car, const Attitude& attitude)
{
    const CPCameraViewKeys& third = m_settings.third;
    // The height runs along the car's own up vector, not the world's, so the eye leans and pitches
    // with the body.
    const D3DXVECTOR3 eye =
        car.position + attitude.forward * third.distance + attitude.up * third.height;
    // The target is one unit straight ahead of the eye, since only the direction matters.
    SetView(eye, eye + attitude.forward, attitude.up);
    SetYaw(attitude.heading);
}

void CPCamera::Update(const CPCameraFrame& frame)
{
    if (m_thirdView)
    {
        if (m_dirty)
            UpdateThirdView();
        return;
    }
    if (!m_dirty && m_yaw == m_headingInput)
        return;
    UpdateChase(frame);
}

void CPCamera::UpdateThirdView()
{
    // An eye or target out of range leaves both views where they were.
    if (!IsPlaceable(m_thirdEye) || !IsPlaceable(m_thirdTarget))
        return;
    for (CPPerspectiveCamera* view : {m_mainView, m_secondView})
    {
        view->SetTarget(m_thirdTarget);
        view->SetEye(m_thirdEye);
        view->SetUp(m_thirdUp);
        view->MarkViewDirty();
        view->Update();
    }
}

void CPCamera::UpdateChase(const CPCameraFrame& frame)
{
    // A time that is not finite counts as zero: the views are still placed, but nothing is eased.
    const float dt =
        std::isfinite(frame.frameTime) ? std::clamp(frame.frameTime, 0.0f, kMaxFrameTime) : 0.0f;
    // The order matters, because PlaceViews reads the distance, the pitch offset and the yaw that
    // the two calls before it bring up to date.
    SmoothValues(dt);
    SteerYaw(dt, frame);
    PlaceViews(frame);
}

void CPCamera::SmoothValues(float dt)
{
    // Each share grows with the frame time. At 0.05 s a tenth of the gap is closed, so a field of
    // view of 60 heading for 70 becomes 61; the pitch offset follows faster, by a quarter.
    m_fieldOfView = Approach(m_fieldOfView, m_targetFieldOfView, dt * 2.0f);
    for (CPPerspectiveCamera* view : {m_mainView, m_secondView})
    {
        view->SetFieldOfView(m_fieldOfView * kDegrees);
        view->MarkProjectionDirty();
    }
    m_distance = Approach(m_distance, m_targetDistance, dt * 2.0f);
    m_pitchOffset = Approach(m_pitchOffset, m_targetPitchOffset, dt * 5.0f);
}

void CPCamera::SteerYaw(float dt, const CPCameraFrame& frame)
{
    const float x = m_headingVector.x;
    const float y = m_headingVector.y;
    const float length = std::sqrt(x * x + y * y);
    // A car pointing straight up or down has no heading in the plane, so the yaw of the last
    // update stays.
    if (length > kTiny)
    {
        // The arc cosine covers only half a turn, and the sign of y picks the other half: (0, -1)
        // gives a quarter turn, then its negative, which the correction below turns into three
        // quarters.
        m_yaw = static_cast<float>(SafeAcos(x / length));
        if (y < 0.0f)
            m_yaw = -m_yaw;
    }
    CPCameraTargetState car;
    const CPCameraTarget* target = LiveTarget();
    if (target == nullptr || !target->GetCameraTargetState(car) || !IsFinite(car))
        car = CPCameraTargetState();
    // The steering swings the view only while the slide value is positive. Otherwise the offset
    // eases back to zero instead of dropping at once.
    const float drift = car.slide > 0.0f ? -2.0f : 0.0f;
    m_steeringOffset = Approach(m_steeringOffset, FiniteOr(drift * car.steering, 0.0f), dt * 6.0f);
    m_yaw += m_steeringOffset;
    if (m_yaw < 0.0f)
        m_yaw += kTwoPi;
    // After the finish the track's direction replaces the yaw worked out from the car, including
    // its steering offset.
    if (frame.finished && std::isfinite(frame.trackDirection))
        m_yaw = frame.trackDirection + kHalfPi;
    // Moves the smoothed yaw by a whole turn so that it eases the short way. With a yaw of 0.1 and
    // a smoothed yaw of 6.2 it becomes about -0.08 and has 0.18 to go instead of 6.1 backwards.
    if (m_yaw - m_smoothedYaw > kPi)
        m_smoothedYaw += kTwoPi;
    else if (m_yaw - m_smoothedYaw < -kPi)
        m_smoothedYaw -= kTwoPi;
    // The share is held to 1, so a long frame lands on the yaw and does not swing past it.
    m_smoothedYaw = Approach(m_smoothedYaw, m_yaw, std::min(dt * 4.0f, 1.0f));
}

void CPCamera::PlaceViews(const CPCameraFrame& frame)
{
    // At minus a quarter turn the eye is level with the pivot, and values nearer zero lift it. A
    // pitch of 0.3 on a level car gives about -1.27, which raises the eye by sin(0.3), about 0.3
    // of the distance.
    const float tilt = std::clamp(m_pitch - kHalfPi + m_pitchOffset, -kPi + kMinTilt, -kMinTilt);
    // The tilt turns about the car's side axis (y before the yaw turns it), so
    // the eye sits behind the car along -x of the yaw, raised by the pitch,
    // and the view's up stays on the vertical plane through the car.
    D3DXMATRIX aboutSide;
    D3DXMATRIX aboutZ;
    D3DXMATRIX rotation;
    D3DXMatrixRotationY(&aboutSide, tilt);
    D3DXMatrixRotationZ(&aboutZ, m_smoothedYaw + FiniteOr(frame.rotation, 0.0f));
    D3DXMatrixMultiply(&rotation, &aboutSide, &aboutZ);

    const float half = m_distance * 0.5f;
    const bool divides = std::fabs(m_distanceDivisor) > kTiny;
    const float closer = m_distance - (divides ? m_carSpeed / m_distanceDivisor : 0.0f);
    // Speed draws the eye closer, but not below half the distance. With distance 8 and divisor 10,
    // speed 20 gives 8 - 2 = 6, while speed 60 would give 2 and is held at 4.
    const float length = std::max(half, closer);
    D3DXVECTOR3 offset = Rotate(D3DXVECTOR3(0.0f, 0.0f, 1.0f), rotation) * length;
    // What the limit held back lowers the eye instead: in the case of speed 60 above, by 4 - 2 =
    // 2.
    if (length == half && closer < half)
        offset.z -= half - closer;

    // An eye raised above the pivot looks down at it, so the car stays in
    // view; one level with it or lowered by the speed looks level.
    const D3DXVECTOR3 eye = m_pivot + offset;
    const D3DXVECTOR3 target =
        D3DXVECTOR3(m_pivot.x, m_pivot.y, m_pivot.z + std::min(offset.z, 0.0f)) + m_targetOffset;
    // The turned x axis is at right angles to the turned z axis used for the offset, and it points
    // upward for any tilt within the clamp above.
    const D3DXVECTOR3 up = Rotate(D3DXVECTOR3(1.0f, 0.0f, 0.0f), rotation);
    for (CPPerspectiveCamera* view : {m_mainView, m_secondView})
        PlaceView(*view, eye, target, up);
}

void CPCamera::PlaceView(CPPerspectiveCamera& view, const D3DXVECTOR3& eye,
                         const D3DXVECTOR3& target, const D3DXVECTOR3& up)
{
    D3DXVECTOR3 direction = target - eye;
    // Without a usable direction the old placement stays, but Update still runs because
    // SmoothValues has marked the projection as changed.
    if (!IsPlaceable(eye) || !IsPlaceable(target) || D3DXVec3Length(&direction) <= kTiny)
    {
        view.Update();
        return;
    }
    D3DXVECTOR3 normal;
    D3DXVec3Normalize(&direction, &direction);
    D3DXVec3Normalize(&normal, &up);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &direction, &normal);
    // The axis points sideways across the view. It vanishes when the up vector lies along the view
    // direction, and then there is nothing to turn about.
    if (m_pitchOffset != 0.0f && D3DXVec3Length(&axis) > kTiny)
    {
        D3DXMATRIX tilt;
        // Direction and up are turned by the same matrix, which keeps the angle between them while
        // the view follows the car's pitch.
        D3DXMatrixRotationAxis(&tilt, &axis, -m_pitchOffset);
        direction = Rotate(direction, tilt);
        normal = Rotate(normal, tilt);
    }
    view.SetEye(eye);
    // The direction has unit length, so the target lies one unit before the eye and no longer at
    // the pivot.
    view.SetTarget(eye + direction);
    view.SetUp(normal);
    view.MarkViewDirty();
    view.Update();
}
