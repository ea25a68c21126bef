/*
 * Turns a car's throttle, steering, brake and nitro into forces on its rigid body, then shows the
 * result on its wheels, lights, dust and sounds. Build runs once to read the description, place
 * one line sensor per wheel and register the car with the physics kit, which then calls
 * OnControllerStep. A step first stores the body's matrix, limited velocity, speed and steering
 * direction in members, then sums the wheel forces from them, and last poses the wheels and hands
 * over force and torque. Inputs are only stored between steps, so they take effect at the next
 * one. Work paced by frames, such as burning nitro, runs from the first step of a new frame.
 */
#include "car/PCar.h"

#include "car/PCarModels.h"

#include "Render/PParticleManager.h"
#include "Render/PRender.h"
#include "Render/PSprite.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/DecimalText.h"
#include "core/Globals.h"
#include "core/Heading.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/PLog.h"
#include "core/Random.h"
#include "core/UnitVector.h"
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numbers>

namespace
{

constexpr char kCommandReceiver[] = "jeep";

std::string JoinTwoDecimals(std::initializer_list<float> values)
{
    std::string text;
    for (const float value : values)
    {
        if (!text.empty())
            text += ',';
        text += TwoDecimals(value);
    }
    return text;
}

// Compared with squared lengths, so no square root is needed: a speed under 0.001 counts as
// standing still.
constexpr float kTinySquaredLength = 1e-6f;
constexpr D3DCOLOR kDebugLineColour = 0xFFFF00FF;
constexpr int kShortParticleBudget = 40;
// Also squared: a wheel raises dust only above a speed of about 8.9.
constexpr float kDustSpeedSquared = 80.0f;

// Copies sixteen consecutive floats, so the kit's pose must share the D3DX row layout: the body's
// axes in rows 0 to 2 and its position in row 3, as the calls to Row expect.
D3DXMATRIX FromKit(const PhysicsKitMatrix4& pose)
{
    return D3DXMATRIX(&pose.m[0][0]);
}

D3DXVECTOR3 Row(const D3DXMATRIX& m, int row)
{
    return D3DXVECTOR3(m(row, 0), m(row, 1), m(row, 2));
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 result;
    return *D3DXVec3Cross(&result, &a, &b);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVec3Dot(&a, &b);
}

// For directions only: the matrix's translation is left out. Points go through
// D3DXVec3TransformCoord instead.
D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 result;
    return *D3DXVec3TransformNormal(&result, &v, &m);
}

// The physics world makes and drives car models through the car layer.
[[maybe_unused]] const bool kCarModelsRegistered =
    (CPPhysicsWorld::SetCarModelMaker(&CPCarModels::Instance()), true);
} // namespace

// SetInputs asks for the forward speed and may be called before the first step fills the matrix,
// so it starts as identity, which makes forward -y.
CPCar::CPCar(CPGameObject* owner) : m_owner(owner)
{
    D3DXMatrixIdentity(&m_bodyMatrix);
    D3DXMatrixIdentity(&m_inverseBodyMatrix);
}

CPCar::~CPCar()
{
    StopSounds();
    RemoveFromBody();
}

CPGameObject* CPCar::GetOwner() const
{
    return m_owner.Get();
}

// Finds the body through the owner on each call and not through m_physicData, so it also works
// before Build. The kit takes the impulse first and the position second, the reverse of this
// method's order.
void CPCar::ApplyImpulse(const D3DXVECTOR3& position, const D3DXVECTOR3& impulse) const
{
    const CPGameObject* owner = GetOwner();
    const CPPhysicData* data = owner != nullptr ? owner->GetPhysicData() : nullptr;
    if (PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr)
        body->ApplyImpulse(ToKit(impulse), ToKit(position));
}

unsigned int CPCar::GetInstanceSize() const
{
    return sizeof(CPCar);
}

std::string CPCar::GetTypeName() const
{
    return "CPCar";
}

// Replaces the whole description, including values changed through EditDescription. Build calls it
// before FindWheels and AddSensors because both read the wheel count and sizes from it.
void CPCar::LoadDescription(bool postCommands)
{
    const CPGameObject* owner = m_owner.Get();
    if (owner == nullptr)
        return;
    const TiXmlDocument& document = owner->GetDescription();
    if (document.Error())
        GetLog().Print(0, "Car %s: description \"%s\" unread (%s); defaults kept\n",
                       owner->GetName().c_str(), owner->GetDescriptionFile().c_str(),
                       document.ErrorDesc());
    // A document with an error may hold half of its elements: none is used.
    m_description = document.Error() ? CPCarDescription() : CPCarDescription::Read(document);
    for (const std::string& key : m_description.refusedKeys)
        GetLog().Print(0, "Car %s: description value %s refused; default kept\n",
                       owner->GetName().c_str(), key.c_str());
    if (postCommands)
        PostCarParams();
}

// Sends nothing when the description holds no command values or no dispatcher exists. The receiver
// gets plain comma-separated text, so the order of the values in each list is the format.
void CPCar::PostCarParams() const
{
    if (!m_description.commandValues || g_CommandDispatcher == nullptr)
        return;
    const CPCarCommandValues& values = *m_description.commandValues;
    g_CommandDispatcher->SendByName(
        kCommandReceiver, "set_car_params",
        JoinTwoDecimals({values.angle, values.fovDiv, values.accelFront, values.accelBack}));
    g_CommandDispatcher->SendByName(kCommandReceiver, "set_car_params2",
                                    JoinTwoDecimals({values.speedFront, values.speedBack}));
}

bool CPCar::Build(PhysicsKitSimulator*, bool withSounds)
{
    CPGameObject* owner = m_owner.Get();
    CPPhysicData* data = owner != nullptr ? owner->GetPhysicData() : nullptr;
    PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
    // Checked before anything is changed, so a refused call leaves the car as it was. A second
    // Build is refused too, as it would add a second set of sensors to the body.
    if (body == nullptr || m_built)
    {
        GetLog().Print(0, "Car %s: %s; not built\n",
                       owner != nullptr ? owner->GetName().c_str() : "(ended)",
                       m_built ? "already built" : "no rigid body");
        return false;
    }
    m_withSounds = withSounds;
    m_hold = false;
    // A car built without sounds also posts no commands.
    LoadDescription(withSounds);
    FindWheels(*owner);
    AddSensors(*body);
    body->SetContinuousCollision(kSweepThreshold);
    m_physicData = data;
    m_built = true;
    if (body->AddController(this, 0) == nullptr)
        GetLog().Print(0, "Car %s: the kit has no controller left; the car is not driven\n",
                       owner->GetName().c_str());
    for (CPCarWheel& wheel : m_wheels)
        wheel.previousSensorEnd = wheel.sensorEnd;
    data->BuildBody();
    FindLights(*owner);
    return true;
}

// Wheels are found by name, "w0", "w1" and so on. The index carries meaning later: 0 and 1 are the
// front wheels, and even and odd indices shift their sensors to opposite sides.
void CPCar::FindWheels(const CPGameObject& owner)
{
    for (int i = 0; i < m_description.wheelCount; ++i)
        m_wheels[static_cast<std::size_t>(i)].object =
            owner.GetChild("w" + std::to_string(i)).Get();
}

void CPCar::AddSensors(PhysicsKitRigidBody& body)
{
    const CPCarDescription& d = m_description;
    for (int i = 0; i < d.wheelCount; ++i)
    {
        CPCarWheel& wheel = m_wheels[static_cast<std::size_t>(i)];
        const CPGameObject* object = wheel.object.Get();
        const D3DXVECTOR3 place = object != nullptr ? object->GetPosition() : D3DXVECTOR3();
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        // Even wheels move their sensor by sensorX towards lower x, odd ones towards higher x.
        // With sensorX 0.1, wheel 0 at x 0.8 gets its sensor at 0.7 and wheel 1 at x -0.8 gets it
        // at -0.7.
        const D3DXVECTOR3 position(place.x - side * d.sensorX, place.y, d.mountHeight);
        wheel.sensor = body.AddSensor();
        // A wheel left without a sensor stays in the list and is treated as in the air on each
        // step.
        if (wheel.sensor != nullptr)
            wheel.sensor->SetLineSensor(ToKit(position), {0.0f, 0.0f, -d.length});
        wheel.restPosition = D3DXVECTOR3(place.x, place.y, d.mountHeight);
        wheel.sensorEnd = D3DXVECTOR3(position.x, position.y, 0.0f);
        // The offset of a fully extended suspension, measured from the mount height. With radius
        // 0.4, length 1.0 and mount height 0.5 it is -0.6, so PoseWheel puts the wheel at z -0.1,
        // one radius above the sensor line's end at -0.5.
        wheel.suspensionOffset = d.radius - d.length;
    }
}

// Each light is a pair of objects of which one is shown at a time; the plain one stands for "not
// braking" or "not reversing".
void CPCar::FindLights(const CPGameObject& owner)
{
    m_stopLights = owner.GetChild("stoplights").Get();
    m_stopLights2 = owner.GetChild("stoplights2").Get();
    m_backLights = owner.GetChild("backlights").Get();
    m_backLights2 = owner.GetChild("backlights2").Get();
    Show(m_stopLights, true);
    Show(m_backLights, true);
    Show(m_stopLights2, false);
    Show(m_backLights2, false);
}

// A light the model lacks, or one that has since ended, is passed over.
void CPCar::Show(const CPWeakRef<CPGameObject>& light, bool visible)
{
    if (CPGameObject* object = light.Get())
        object->SetVisible(visible);
}

float CPCar::GetForwardSpeed() const
{
    // The matrix's second row is the body's y axis in the world, and the car faces along -y. With
    // an identity matrix a velocity of (0, -10, 0) gives +10.
    const D3DXVECTOR3 forward(-m_bodyMatrix._21, -m_bodyMatrix._22, -m_bodyMatrix._23);
    return D3DXVec3Dot(&m_velocity, &forward);
}

void CPCar::SetInputs(float throttle, float steering)
{
    throttle = BoundedInput(throttle);
    steering = BoundedInput(steering);
    m_throttle = throttle;
    if (throttle < 0.0f)
    {
        m_driveValue = throttle * m_description.accelerationBack;
        // The reversing lights come on only if reverse is given while the car still rolls forward.
        // Otherwise the lights stay as they are until a throttle of zero or more resets them.
        if (GetForwardSpeed() > 0.0f)
        {
            Show(m_backLights, false);
            Show(m_backLights2, true);
        }
    }
    else
    {
        m_driveValue = throttle * m_description.accelerationFront;
        Show(m_backLights, true);
        Show(m_backLights2, false);
    }
    // The size is cut and the sign put back: -1 becomes -0.7, while 0.3 stays 0.3. The separate
    // test for zero also turns a negative zero into a plain one.
    m_steering = steering == 0.0f
                     ? 0.0f
                     : std::copysign(std::min(std::fabs(steering), kMaxSteering), steering);
}

float CPCar::BoundedInput(float value)
{
    // Not-a-number has to be caught first, because it fails both comparisons in std::clamp and
    // would come out unchanged.
    return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

void CPCar::SetNitroAmount(float amount)
{
    m_nitroAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, kMaxNitroAmount);
}

// The lights are switched only when the state changes. The stored flag does more than light them:
// it feeds the slide value in OnControllerStep and stops the back wheels' spin in
// UpdateWheelVisual.
void CPCar::SetBrakeLights(bool on)
{
    if (on && !m_brake)
    {
        Show(m_stopLights, false);
        Show(m_stopLights2, true);
    }
    else if (!on && m_brake)
    {
        Show(m_stopLights, true);
        Show(m_stopLights2, false);
    }
    m_brake = on;
}

void CPCar::SetSounds(CNSound* engine, CNSound* skid, CNSound* nitro)
{
    // Must come before the assignments, since afterwards the car has no reference left to the
    // earlier sounds.
    StopSounds();
    m_engineSound = engine;
    m_skidSound = skid;
    m_nitroSound = nitro;
}

void CPCar::ControllerCallback(PhysicsKitController& controller, float timeStep)
{
    OnControllerStep(controller, timeStep);
}

void CPCar::OnControllerStep(PhysicsKitController& controller, float timeStep)
{
    const float dt = timeStep;
    // Stored before any force is worked out: the friction limit, the nitro force and
    // WithinTopSpeed all read it.
    m_stepTime = dt;
    // Braking sets the slide at once; after release it fades by 3 per second, so a slide of 0.6 is
    // gone in 0.2 seconds.
    m_slideValue = m_brake ? m_description.slide : std::max(0.0f, m_slideValue - 3.0f * dt);
    const PhysicsKitRigidBody& body = controller.GetRigidBody();
    m_bodyMatrix = FromKit(body.GetTransform());
    D3DXMatrixInverse(&m_inverseBodyMatrix, nullptr, &m_bodyMatrix);
    // UpdateWheelForces returns early for a wheel in the air without clearing this flag, so it is
    // cleared here for all wheels.
    for (int i = 0; i < m_description.wheelCount; ++i)
        m_wheels[static_cast<std::size_t>(i)].inContact = false;
    m_velocity = FromKit(body.GetVelocity());
    // Needs the matrix and velocity read above, and comes before the speed is taken, so that
    // m_speed is the limited speed.
    LimitSpeed(controller.GetRigidBody());
    const float squaredSpeed = D3DXVec3Dot(&m_velocity, &m_velocity);
    m_speed = squaredSpeed < kTinySquaredLength ? 0.0f : std::sqrt(squaredSpeed);

    // Reads m_speed and m_slideValue, and the wheel forces read its result, so it belongs between
    // them.
    UpdateSteerDirection();

    // Forces are added onto these two vectors, so the code counts on their default constructor
    // giving zero.
    D3DXVECTOR3 force;
    D3DXVECTOR3 torque;
    m_contactSum = D3DXVECTOR3();
    m_contactCount = 0;
    m_drivingWheels = 0;
    for (int i = 0; i < m_description.wheelCount; ++i)
        m_drivingWheels += UpdateWheelForces(body, i, force, torque) ? 1 : 0;
    // The mean over the wheels that touch, whatever the wheel count.
    if (m_contactCount > 0)
        m_averageContact = m_contactSum / static_cast<float>(m_contactCount);
    // A separate pass after the forces, because the spin, dust and pose use the contact, rolling
    // speed and suspension offset set there.
    for (int i = 0; i < m_description.wheelCount; ++i)
        UpdateWheelVisual(i, dt);

    const D3DXVECTOR3 yAxis = Row(m_bodyMatrix, 1);
    // Drag along the car's length only; sideways motion is left to the wheels' friction. Moving at
    // 20 along the length gives 10 against it.
    force -= 0.5f * Dot(m_velocity, yAxis) * yAxis;
    UpdateNitroForce();
    force += m_nitroForce;
    // Comes after the last force is added, so that the limit covers their sum.
    force = WithinTopSpeed(force, body.GetMass());
    controller.SetControllerForce(ToKit(force));
    controller.SetControllerTorque(ToKit(torque));

    // Several kit steps can fall within one frame. UpdateOncePerFrame stores the frame counter, so
    // the later steps of that frame skip it.
    if (g_FrameCounter != m_lastFrameSeen && g_GameState != nullptr &&
        g_GameState->IsLevelStarted())
        UpdateOncePerFrame();
}

// The velocity within the car's limits: along its length no faster than
// the top speed of that direction, and in all no faster than the higher of
// its two top speeds (a car sliding sideways at its top speed along its
// length would otherwise go faster than its top speed).
D3DXVECTOR3 CPCar::WithinLimits(const D3DXVECTOR3& velocity) const
{
    const D3DXVECTOR3 forward = -Row(m_bodyMatrix, 1);
    const float along = Dot(velocity, forward);
    // The clamp needs -maxRearSpeed to be no greater than maxFrontSpeed.
    const float limitedAlong =
        std::clamp(along, -m_description.maxRearSpeed, m_description.maxFrontSpeed);
    // Changes only the part along the car and keeps the sideways part whole; the overall limit
    // below may then shrink both.
    D3DXVECTOR3 limited = velocity + (limitedAlong - along) * forward;
    const float top = std::max(m_description.maxFrontSpeed, m_description.maxRearSpeed);
    const float speed = D3DXVec3Length(&limited);
    if (speed > top)
        limited *= top / speed;
    return limited;
}

// Whatever pushed the car (its drive, an impulse, a blast), it starts the
// step within its limits.
void CPCar::LimitSpeed(PhysicsKitRigidBody& body)
{
    const D3DXVECTOR3 limited = WithinLimits(m_velocity);
    // Exact comparison is enough: a velocity within the limits comes back unchanged, and the body
    // is then not written to.
    if (limited == m_velocity)
        return;
    m_velocity = limited;
    body.SetVelocity(ToKit(m_velocity));
}

// The part of the car's own forces (drive, wheels, drag, nitro) that would
// carry it past its limits within the step is taken off.
D3DXVECTOR3 CPCar::WithinTopSpeed(const D3DXVECTOR3& force, float mass) const
{
    // Written as negated comparisons so that not-a-number also returns here, before the divisions.
    if (!(mass > 0.0f) || !(m_stepTime > 0.0f))
        return force;
    // Predicts the velocity at the end of the step. With mass 1000, step 0.02, speed 29, limit 30
    // and force 100000, the car would reach 31; the excess of 1 takes off 50000, and the remaining
    // 50000 brings it to exactly 30.
    const D3DXVECTOR3 reached = m_velocity + force * (m_stepTime / mass);
    const D3DXVECTOR3 excess = reached - WithinLimits(reached);
    return force - excess * (mass / m_stepTime);
}

// The drive and the nitro push the car only while it is below its top speed
// in their direction.
bool CPCar::IsBelowTopSpeed(float direction) const
{
    // Only the sign of the direction counts. Reverse drive is allowed while the car still rolls
    // forward, as its backward speed is then negative.
    const float along = GetForwardSpeed();
    return direction > 0.0f ? along < m_description.maxFrontSpeed
                            : -along < m_description.maxRearSpeed;
}

void CPCar::UpdateSteerDirection()
{
    // Steering is reduced with speed unless the car slides.
    const float factor = m_slideValue != 0.0f ? 1.0f : 1.0f - std::min(m_speed * 0.025f, 0.9f);
    // At speed 20 the factor is 0.5, so a steering of 0.7 acts as 0.35. From speed 36 on, a tenth
    // of the steering remains.
    const float angle = m_steering * factor;
    // With no steering this is the body's +y, which points to the back of the car. The code that
    // needs forward, in DriveForce and the holding force, therefore negates it.
    D3DXVECTOR3 steer = Rotated(D3DXVECTOR3(std::sin(angle), std::cos(angle), 0.0f), m_bodyMatrix);
    // Flattened before it is scaled to unit length, so a car on a slope still gets a full-length
    // level direction.
    steer.z = 0.0f;
    m_steerDirection = UnitOrZero(steer, kTinySquaredLength);
}

// Works in world space. Spring and damper act at the sensor's mount, friction, holding and drive
// at the contact point, and each adds its torque as offset from the body position crossed with
// force.
bool CPCar::UpdateWheelForces(const PhysicsKitRigidBody& body, int i, D3DXVECTOR3& force,
                              D3DXVECTOR3& torque)
{
    CPCarWheel& wheel = m_wheels[static_cast<std::size_t>(i)];
    const bool front = i < 2;
    const PhysicsKitSensor* sensor = wheel.sensor;
    const float depth = sensor != nullptr ? sensor->GetDetectionDepth() : 0.0f;
    // Catches a missing sensor, one that hit nothing and a depth that is not a number. The wheel
    // then adds no force and is left out of the contact mean.
    if (!(depth > 0.0f))
    {
        wheel.inAir = true;
        return false;
    }
    const D3DXVECTOR3 contact = FromKit(sensor->GetDetectionContactPoint());
    m_contactSum += contact;
    ++m_contactCount;
    D3DXVECTOR3 sensorPosition;
    const D3DXVECTOR3 linePosition = FromKit(sensor->GetLinePosition());
    // The sensor's line is given in body space, while the contact point is already in world space.
    D3DXVec3TransformCoord(&sensorPosition, &linePosition, &m_bodyMatrix);
    if (m_description.debug && g_Render != nullptr)
        g_Render->AddDebugLine(sensorPosition, contact, kDebugLineColour);
    wheel.inContact = true;
    wheel.contactPoint = contact;
    wheel.inAir = false;
    UpdateSuspensionOffset(wheel, front, depth);

    D3DXVECTOR3 normal = FromKit(sensor->GetDetectionNormal());
    // Made to point up, so the spring lifts the car whichever way round the normal is reported.
    if (normal.z < 0.0f)
        normal = -normal;
    const D3DXVECTOR3 bodyPosition = Row(m_bodyMatrix, 3);
    const D3DXVECTOR3 line = Rotated(FromKit(sensor->GetLineUnitVector()), m_bodyMatrix);
    const D3DXVECTOR3 r = sensorPosition - bodyPosition;

    // Stiffness times depth: a depth of 0.1 with a spring of 20000 pushes with 2000 along the
    // ground's normal.
    const D3DXVECTOR3 spring =
        normal * depth * (front ? m_description.spring1 : m_description.spring2);
    const D3DXVECTOR3 pointVelocity = FromKit(body.GetVelocityAtPoint(ToKit(r)));
    // Works against the mount's motion along the sensor line. The line's direction appears twice,
    // so its sign does not matter.
    const D3DXVECTOR3 damper = -m_description.damping * Dot(pointVelocity, line) * line;
    force += spring + damper;
    torque += Cross(r, spring) + Cross(r, damper);

    const D3DXVECTOR3 rc = contact - bodyPosition;
    const D3DXVECTOR3 contactVelocity = FromKit(body.GetVelocityAtPoint(ToKit(rc)));
    const D3DXVECTOR3 yAxis = Row(m_bodyMatrix, 1);
    // Positive when the wheel rolls forward, since forward is -y.
    wheel.rollingSpeed = -Dot(contactVelocity, yAxis);

    const D3DXVECTOR3 slip = SidewaysSlip(contactVelocity, normal, front);
    const float slipSpeed = D3DXVec3Length(&slip);
    const D3DXVECTOR3 sideways = UnitOrZero(slip, kTinySquaredLength);
    // Sliding weakens the back wheels only, which lets the rear swing out: a slide of 0.6 leaves
    // 40 percent of frictionBack.
    const float grip =
        front ? m_description.frictionFront : m_description.frictionBack * (1.0f - m_slideValue);
    // Never more than stops this wheel's share of the slide within the step,
    // so a car at rest does not rock from side to side.
    const float stopping = m_stepTime > 0.0f
                               ? body.GetMass() * slipSpeed /
                                     (m_stepTime * static_cast<float>(m_description.wheelCount))
                               : grip;
    // With mass 1000, a slip of 0.1, a step of 0.02 and four wheels, stopping is 1250; a grip of
    // 5000 is then cut to 1250.
    const D3DXVECTOR3 friction = -std::min(grip, stopping) * sideways;
    // The vertical part is dropped, so on a slope friction neither lifts the car nor presses it
    // down.
    const D3DXVECTOR3 levelFriction(friction.x, friction.y, 0.0f);
    force += levelFriction;
    torque += Cross(rc, levelFriction);

    if (m_hold)
    {
        const D3DXVECTOR3 against = front ? -m_steerDirection : -yAxis;
        // Grows with the speed along the car and points against it, so it fades as the car comes
        // to rest. Moving forward makes the dot product negative, and with the negated direction
        // the force points backward.
        const D3DXVECTOR3 holding = 2.0f * Dot(contactVelocity, yAxis) * against;
        force += holding;
        // Only the torque is scaled by pitch, so that setting changes how far the car tips while
        // held, not how hard it is slowed.
        torque += m_description.pitch * Cross(rc, holding);
        // A held wheel touches the ground but does not count as driving.
        return false;
    }
    const D3DXVECTOR3 drive = DriveForce(normal, front);
    force += drive;
    torque += Cross(rc, drive);
    return true;
}

void CPCar::UpdateSuspensionOffset(CPCarWheel& wheel, bool front, float depth) const
{
    const CPCarDescription& d = m_description;
    const float minimum = front ? d.frontMinRadius : d.backMinRadius;
    switch (d.fixed)
    {
    case CPSuspensionFix::kMax:
        wheel.suspensionOffset = d.radius - d.length;
        break;
    case CPSuspensionFix::kMin:
        wheel.suspensionOffset = minimum;
        break;
    case CPSuspensionFix::kFree:
        // The wheel rises by the depth the sensor found, up to the minimum as a ceiling. With
        // radius 0.4, length 1.0 and depth 0.3 the offset is -0.3; a minimum of -0.35 would hold
        // it at -0.35.
        wheel.suspensionOffset = std::min(d.radius - (d.length - depth), minimum);
        break;
    }
}

D3DXVECTOR3 CPCar::SidewaysSlip(const D3DXVECTOR3& contactVelocity, const D3DXVECTOR3& normal,
                                bool front) const
{
    // Takes off the motion into or out of the ground first, then the motion along the rolling
    // direction; what is left is the skid. Either sign of that direction gives the same result.
    D3DXVECTOR3 u = contactVelocity - normal * Dot(contactVelocity, normal);
    const D3DXVECTOR3 along = front ? m_steerDirection : Row(m_bodyMatrix, 1);
    u -= along * Dot(u, along);
    return u;
}

D3DXVECTOR3 CPCar::DriveForce(const D3DXVECTOR3& normal, bool front) const
{
    // A drive value of zero must leave here, because IsBelowTopSpeed would take it for reverse.
    if (m_driveValue == 0.0f || !IsBelowTopSpeed(m_driveValue))
        return D3DXVECTOR3();
    D3DXVECTOR3 t;
    if (front)
    {
        t = -m_steerDirection;
    }
    else
    {
        const D3DXVECTOR3 xAxis = Row(m_bodyMatrix, 0);
        D3DXMATRIX quarterTurn;
        D3DXMatrixRotationAxis(&quarterTurn, &xAxis, std::numbers::pi_v<float> / 2.0f);
        // A quarter turn about the car's x axis takes an upward normal to -y, which is forward on
        // level ground. On a slope the result follows the surface.
        t = Rotated(normal, quarterTurn);
    }
    t = UnitOrZero(t, kTinySquaredLength);
    const float slope = DriveSlope(t);
    const float acceleration =
        m_driveValue > 0.0f ? m_description.accelerationFront : m_description.accelerationBack;
    // The drive value gives only the sign here; the size comes from the description. A slope of
    // 0.1 radians raises the force by half. The front direction is level already, so its factor
    // stays at 1.
    return t * acceleration * std::copysign(1.0f, m_driveValue) * (1.0f + 5.0f * std::fabs(slope));
}

void CPCar::UpdateWheelVisual(int i, float dt)
{
    CPCarWheel& wheel = m_wheels[static_cast<std::size_t>(i)];
    const bool front = i < 2;
    // Braking stops the back wheels' spin, while the front ones keep turning.
    if (front || !m_brake)
    {
        // The radius is changed live by tuning tools: a wheel of no radius
        // does not roll.
        if (wheel.inContact && m_description.radius > 0.0f)
            wheel.spinAngle += dt * wheel.rollingSpeed / (m_description.radius * 0.5f);
        else
            wheel.spinAngle -= dt * m_driveValue;
    }
    // The slide value is above zero only during braking or shortly after it, so plain driving
    // raises no dust.
    if (wheel.inContact && Dot(m_velocity, m_velocity) > kDustSpeedSquared && g_Dust != 0 &&
        m_slideValue > 0.0f)
        RaiseDust(wheel);
    PoseWheel(wheel, front);
}

void CPCar::RaiseDust(CPCarWheel& wheel)
{
    const D3DXVECTOR3 p = wheel.contactPoint + D3DXVECTOR3(0.0f, 0.0f, 0.25f);
    const float size = RandomFraction() * 0.2f + 0.4f;
    CPParticleManager* particles = GetParticleManager();
    if (g_ShortParticleCount < kShortParticleBudget && particles != nullptr)
    {
        const float spacing = m_withSounds ? 1.0f : 5.0f;
        const D3DXVECTOR3 moved = p - wheel.previousSensorEnd;
        // Compares squared distances, so puffs are spaced by distance travelled and not by time.
        // With both random values at 0.5 the size is 0.5 and the next puff needs about 0.43 of
        // travel, or about 0.97 for a car without sounds.
        if ((RandomFraction() + 1.0f) * 0.5f * spacing * size * size <= Dot(moved, moved))
        {
            ++wheel.dustPuffs;
            CPSpawnDescriptor puff;
            puff.typeName = "pil_";
            puff.position = p;
            puff.velocity = D3DXVECTOR3(0.0f, 0.0f, 0.5f);
            puff.thirdParameter = size;
            puff.secondParameter = 0.5f;
            puff.firstParameter = 1.0f;
            puff.flag = 1;
            puff.secondFlag = 0;
            particles->Emit(puff);
            // Moved only when a puff is emitted, so short movements add up over several steps.
            wheel.previousSensorEnd = p;
            ++g_ShortParticleCount;
        }
    }
    // Outside the particle budget test, so the skid is heard even when no puff can be emitted.
    if (m_withSounds)
        PlayOnce(m_skidSound.Get());
}

void CPCar::PoseWheel(const CPCarWheel& wheel, bool front) const
{
    CPGameObject* object = wheel.object.Get();
    if (object == nullptr)
        return;
    // Front wheels show the full steering input, not the angle reduced with speed that the forces
    // use. Back wheels only spin.
    const D3DXQUATERNION q = WheelRotation(wheel.spinAngle, front ? -m_steering : 0.0f);
    const D3DXVECTOR3 position(wheel.restPosition.x, wheel.restPosition.y,
                               wheel.suspensionOffset + m_description.mountHeight);
    // The children list is copied: moving a child never changes it, but the
    // copy keeps each child alive while it is posed.
    const CPGameObject::ObjectList children = object->GetChildren();
    // Starts at 1, so the first child is not posed here.
    for (std::size_t c = 1; c < children.size(); ++c)
    {
        if (CPGameObject* child = children[c].Get())
        {
            child->SetRotation(q.x, q.y, q.z, q.w);
            child->SetPosition(position.x, position.y, position.z);
        }
    }
    object->SetRotation(q.x, q.y, q.z, q.w);
    object->SetPosition(position.x, position.y, position.z);
}

float CPCar::DriveSlope(const D3DXVECTOR3& t)
{
    const D3DXVECTOR3 level = UnitOrZero(D3DXVECTOR3(t.x, t.y, 0.0f), kTinySquaredLength);
    // Uphill and downhill give the same angle: (0, -0.8, 0.6) and (0, -0.8, -0.6) both give about
    // 0.64.
    return std::acos(std::clamp(Dot(t, level), -1.0f, 1.0f));
}

D3DXQUATERNION CPCar::WheelRotation(float spin, float steer)
{
    D3DXMATRIX spinMatrix;
    D3DXMATRIX steerMatrix;
    D3DXMatrixRotationX(&spinMatrix, spin);
    D3DXMatrixRotationZ(&steerMatrix, steer);
    // With row vectors the left matrix acts first. The wheel spins about its own axle and is then
    // turned; the other order would tilt a steered wheel as it spins.
    const D3DXMATRIX rotation = spinMatrix * steerMatrix;
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationMatrix(&q, &rotation);
}

void CPCar::UpdateNitroForce()
{
    const D3DXVECTOR3 forward = UnitOrZero(ForwardOf(m_bodyMatrix), kTinySquaredLength);
    // At top speed the push stops but m_nitroAmount stays, so the sound and the burning of the
    // reserve go on.
    const float amount = IsBelowTopSpeed(1.0f) ? m_nitroAmount : 0.0f;
    m_nitroForce = forward * 80.0f * m_description.accelerationFront * amount * m_stepTime;
    CNSound* nitro = m_nitroSound.Get();
    if (m_nitroAmount > 0.0f && m_withSounds && nitro != nullptr && !nitro->IsPlaying())
    {
        nitro->Rewind();
        nitro->Play(0, 0);
    }
}

void CPCar::UpdateOncePerFrame()
{
    if (m_nitroAmount > 0.0f)
    {
        // Burns 25 per second whatever the amount, so a full reserve of 100 lasts four seconds.
        m_nitroReserve = std::max(0.0f, m_nitroReserve - g_FrameTime * 25.0f);
        // An empty reserve switches the nitro off, and it stays off until SetNitroAmount is called
        // again.
        if (m_nitroReserve <= 0.0f)
            m_nitroAmount = 0.0f;
    }
    DimGlass();
    if (m_withSounds)
        UpdateEngineSound();
    m_lastFrameSeen = g_FrameCounter;
}

void CPCar::DimGlass() const
{
    const CPGameObject* owner = m_owner.Get();
    const CPRefPtrT<CPGameObject> glass =
        owner != nullptr ? owner->GetChild("glass") : CPRefPtrT<CPGameObject>();
    if (!glass)
        return;
    float limit = -0.09f;
    if (m_nitroReserve > 0.0f && m_nitroAmount > 0.0f)
    {
        // A new random value each frame makes the glass flicker during nitro. With reserve 100,
        // amount 1 and a random value of 0.5, k is 0.6825 and the limit -0.7725; as the reserve
        // burns down, the flicker narrows.
        const float k = (RandomFraction() * m_nitroReserve * 0.01f + 1.0f) * 0.455f;
        limit = -(k * m_nitroAmount) - 0.09f;
    }
    for (const CPRefPtrT<CPGameObject>& child : glass->GetChildren())
    {
        // Only sprite visuals are dimmed; any other visual is left alone.
        if (!child || child->GetVisualKind() != CPGameObject::kSprite)
            continue;
        if (auto* sprite = dynamic_cast<CPSprite*>(child->GetVisual()))
            sprite->SetDirection(D3DXVECTOR3(), limit);
    }
}

void CPCar::UpdateEngineSound()
{
    CNSound* engine = m_engineSound.Get();
    if (engine == nullptr)
        return;
    if (!engine->IsPlaying())
        engine->Play(0, DSBPLAY_LOOPING);
    // The pitch target is 0.5 at rest and reaches its cap of 3.0 at speed 50.
    const float target = std::min(m_speed * 0.05f + 0.5f, 3.0f);
    // Closes part of the gap each frame, so the pitch glides: a frame of 0.02 seconds covers a
    // tenth of it.
    m_enginePitch += (target - m_enginePitch) * g_FrameTime * 5.0f;
    engine->SetFrequencyScale(m_enginePitch);
}

void CPCar::PlayOnce(CNSound* sound)
{
    // A sound still playing is left to finish, so this can be called on each step without
    // restarting it.
    if (sound != nullptr && !sound->IsPlaying())
        sound->Play(0, 0);
}

// Does nothing for a car that was not built, as m_physicData is set only in Build.
void CPCar::RemoveFromBody()
{
    CPPhysicData* data = m_physicData.Get();
    PhysicsKitRigidBody* body = data != nullptr ? data->GetRigidBody() : nullptr;
    // A body released since Build has lost the controller and the sensors;
    // only while the controller is still on it are the sensors the car's.
    if (body == nullptr || !body->RemoveControllers(this))
        return;
    for (int i = 0; i < m_description.wheelCount; ++i)
        body->RemoveSensor(m_wheels[static_cast<std::size_t>(i)].sensor);
}

void CPCar::StopSounds()
{
    for (const CPHeldRef<CNSound>* sound : {&m_engineSound, &m_skidSound, &m_nitroSound})
    {
        // The references are kept, so a stopped sound can be started again by a later step.
        if (CNSound* live = sound->Get())
            live->Stop();
    }
}
