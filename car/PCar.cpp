#include "car/PCar.h"

#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/PLog.h"
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace
{

constexpr char kCommandReceiver[] = "jeep";

// The value as "%.2f" prints it in the "C" locale.
std::string TwoDecimals(float value)
{
    char text[64];
    const auto end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 2);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("0.00");
}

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

D3DXMATRIX FromKit(const PhysicsKitMatrix4& pose)
{
    return D3DXMATRIX(&pose.m[0][0]);
}

} // namespace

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

unsigned int CPCar::GetInstanceSize() const
{
    return sizeof(CPCar);
}

std::string CPCar::GetTypeName() const
{
    return "CPCar";
}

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
    if (body == nullptr || m_built)
    {
        GetLog().Print(0, "Car %s: %s; not built\n",
                       owner != nullptr ? owner->GetName().c_str() : "(ended)",
                       m_built ? "already built" : "no rigid body");
        return false;
    }
    m_withSounds = withSounds;
    m_hold = false;
    LoadDescription(withSounds);
    FindWheels(*owner);
    AddSensors(*body);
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
        const D3DXVECTOR3 position(place.x - side * d.sensorX, place.y, d.mountHeight);
        wheel.sensor = body.AddSensor();
        if (wheel.sensor != nullptr)
            wheel.sensor->SetLineSensor(ToKit(position), {0.0f, 0.0f, -d.length});
        wheel.restPosition = D3DXVECTOR3(place.x, place.y, d.mountHeight);
        wheel.sensorEnd = D3DXVECTOR3(position.x, position.y, 0.0f);
        wheel.suspensionOffset = d.radius - d.length;
    }
}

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

void CPCar::Show(const CPWeakRef<CPGameObject>& light, bool visible)
{
    if (CPGameObject* object = light.Get())
        object->SetVisible(visible);
}

float CPCar::GetForwardSpeed() const
{
    const D3DXVECTOR3 forward(-m_bodyMatrix._21, -m_bodyMatrix._22, -m_bodyMatrix._23);
    return D3DXVec3Dot(&m_velocity, &forward);
}

void CPCar::SetInputs(float throttle, float steering)
{
    m_throttle = throttle;
    if (throttle < 0.0f)
    {
        m_driveValue = throttle * m_description.accelerationBack;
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
    m_steering = steering == 0.0f
                     ? 0.0f
                     : std::copysign(std::min(std::fabs(steering), kMaxSteering), steering);
}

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
    StopSounds();
    m_engineSound = engine;
    m_skidSound = skid;
    m_nitroSound = nitro;
}

void CPCar::ControllerCallback(PhysicsKitController& controller, float timeStep)
{
    OnControllerStep(controller, timeStep);
}

void CPCar::OnControllerStep(PhysicsKitController& controller, float)
{
    const PhysicsKitRigidBody& body = controller.GetRigidBody();
    m_bodyMatrix = FromKit(body.GetTransform());
    D3DXMatrixInverse(&m_inverseBodyMatrix, nullptr, &m_bodyMatrix);
    m_velocity = FromKit(body.GetVelocity());
    const float squaredSpeed = D3DXVec3Dot(&m_velocity, &m_velocity);
    m_speed = squaredSpeed < 1e-6f ? 0.0f : std::sqrt(squaredSpeed);
}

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
        if (CNSound* live = sound->Get())
            live->Stop();
    }
}
