/*
 * Keeps the physical description of a game object, a main shape plus a list of geometries, and
 * links it to a kit body. A rigid body has to be attached before BuildBody, which gives it mass,
 * inertia, the owner's placement and, if wanted, a controller. Afterwards SetPosition and
 * SetRotation move the body, while PlaceObjectAtBody carries the body's pose back to the object.
 * ForgetBody cuts the link but leaves the description in place.
 */
#include "world/PPhysicData.h"

#include "core/ConfigSettings.h"
#include "core/PGameObject.h"
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitInertia.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "world/KitConversions.h"
#include "world/PPhysicsWorld.h"

namespace
{
constexpr int kEveryStep = 1;
} // namespace

CPPhysicData::CPPhysicData(CPGameObject* owner) : m_owner(owner) {}

CPGameObject* CPPhysicData::GetOwner() const
{
    return m_owner.Get();
}

CPPhysicData::~CPPhysicData()
{
    // The world is known only between an Attach call and ForgetBody, so data without a body ends
    // without contacting it.
    if (m_world != nullptr)
        m_world->ForgetData(*this);
}

unsigned int CPPhysicData::GetInstanceSize() const
{
    return sizeof(CPPhysicData);
}

std::string CPPhysicData::GetTypeName() const
{
    return "CPPhysicData";
}

float CPPhysicData::GetMassScale()
{
    // Zero means no scaling and avoids a division by zero. With a divisor of 10, a mass of 500 is
    // stored as 50; the setters divide once and BuildBody uses the stored value as it is.
    return g_WeightDiv == 0 ? 1.0f : static_cast<float>(g_WeightDiv);
}

void CPPhysicData::SetBox(float first, float second, float third, float mass)
{
    m_shape.kind = CPPhysicGeometry::kBox;
    m_shape.kitGeometry = nullptr;
    // The first two arguments swap places: SetBox(1, 2, 3, mass) stores size1 = 2, size2 = 1,
    // size3 = 3, and ApplyBoxInertia then passes 2, 3, 1. AddBoxGeometry keeps its sizes in the
    // order given.
    m_shape.size2 = first;
    m_shape.size1 = second;
    m_shape.size3 = third;
    m_shape.mass = mass / GetMassScale();
}

void CPPhysicData::AddBoxGeometry(const D3DXVECTOR3& position, const D3DXQUATERNION& rotation,
                                  float size1, float size2, float size3, float mass)
{
    CPPhysicGeometry box;
    box.kind = CPPhysicGeometry::kBox;
    box.position = position;
    box.rotation = rotation;
    box.size1 = size1;
    box.size2 = size2;
    box.size3 = size3;
    box.mass = mass / GetMassScale();
    m_geometries.push_back(box);
}

void CPPhysicData::AddCylinderGeometry(const D3DXVECTOR3& position, const D3DXQUATERNION& rotation,
                                       float diameter, float height, float mass)
{
    CPPhysicGeometry cylinder;
    cylinder.kind = CPPhysicGeometry::kCylinder;
    cylinder.position = position;
    cylinder.rotation = rotation;
    cylinder.size1 = CPPhysicGeometry::kCylinderSideSize;
    cylinder.size2 = height;
    cylinder.size3 = CPPhysicGeometry::kCylinderSideSize;
    cylinder.diameter = diameter;
    cylinder.mass = mass / GetMassScale();
    m_geometries.push_back(cylinder);
}

void CPPhysicData::SetPosition(float x, float y, float z)
{
    if (m_placingObject)
        return;
    if (PhysicsKitBody* body = GetBody())
        body->SetPosition({x, y, z});
}

void CPPhysicData::SetRotation(float x, float y, float z, float w)
{
    if (m_placingObject)
        return;
    if (PhysicsKitBody* body = GetBody())
        body->SetRotation({x, y, z, w});
}

void CPPhysicData::PlaceObjectAtBody(CPGameObject& object)
{
    if (m_rigidBody == nullptr)
        return;
    const PhysicsKitVector3 position = m_rigidBody->GetPosition();
    const PhysicsKitQuaternion rotation = m_rigidBody->GetRotation();
    // Should the object's setters call back into SetPosition or SetRotation, the flag makes those
    // return at once, so the pose just read is not written back to the body.
    m_placingObject = true;
    object.SetPosition(position.x, position.y, position.z);
    object.SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    m_placingObject = false;
}

CPRefPtrT<CPPhysicData> CPPhysicData::CopyFor(CPGameObject* owner) const
{
    auto* copy = new CPPhysicData(owner);
    copy->m_shape = m_shape;
    copy->m_geometries = m_geometries;
    // These pointers refer to geometry made for the source, so the copy must start without them.
    for (CPPhysicGeometry& geometry : copy->m_geometries)
        geometry.kitGeometry = nullptr;
    return copy;
}

void CPPhysicData::BuildBody()
{
    if (m_rigidBody == nullptr)
        return;
    // A mass of zero or less skips the inertia tensor but still reaches SetMass.
    if (m_shape.mass > 0.0f && m_shape.kind == CPPhysicGeometry::kBox)
        ApplyBoxInertia();
    m_rigidBody->SetMass(m_shape.mass);
    PlaceAtOwner();
    // The null check keeps a second BuildBody on the same body from adding another controller.
    if (m_controllerWanted && m_controller == nullptr)
        m_controller = m_rigidBody->AddController(this, kEveryStep);
    m_rigidBody->UpdateBoundingInfo();
}

void CPPhysicData::ApplyBoxInertia()
{
    m_rigidBody->SetInertiaTensor(
        PhysicsKitBoxInertiaTensor(m_shape.size1, m_shape.size3, m_shape.size2, m_shape.mass));
}

// Relies on BuildBody having checked m_rigidBody. Without a living owner the body stays where it
// is; the owner's rotation is brought to unit length before the kit gets it.
void CPPhysicData::PlaceAtOwner()
{
    const CPGameObject* owner = m_owner.Get();
    if (owner == nullptr)
        return;
    m_rigidBody->SetPosition(ToKit(owner->GetPosition()));
    m_rigidBody->SetRotation(ToKit(DividedByLength(owner->GetRotation())));
}

void CPPhysicData::Remove()
{
    if (!HasBody() || m_world == nullptr)
        return;
    // Removal may drop the last outside reference to this object; the local one keeps it alive
    // until RemoveBody has returned.
    const CPRefPtrT<CPPhysicData> keepAlive(this);
    m_world->RemoveBody(*this);
}

// While the hold is on, each call overwrites the body's angular momentum and velocity with the
// held values, replacing whatever they had become since the last call.
void CPPhysicData::ControllerCallback(PhysicsKitController& controller, float)
{
    if (!m_hold)
        return;
    PhysicsKitRigidBody& body = controller.GetRigidBody();
    body.SetAngularMomentum(ToKit(m_heldAngularMomentum));
    body.SetVelocity(ToKit(m_heldVelocity));
}

void CPPhysicData::SetHeldVelocities(const D3DXVECTOR3& angularMomentum,
                                     const D3DXVECTOR3& velocity)
{
    m_heldAngularMomentum = angularMomentum;
    m_heldVelocity = velocity;
}

PhysicsKitBody* CPPhysicData::GetBody() const
{
    // An attached animated body takes precedence, so position and rotation changes go to it even
    // when a rigid body is present.
    if (m_animatedBody != nullptr)
        return m_animatedBody;
    return m_rigidBody;
}

void CPPhysicData::AttachRigidBody(PhysicsKitRigidBody* body, CPPhysicsWorld& world)
{
    m_rigidBody = body;
    m_world = &world;
}

void CPPhysicData::AttachAnimatedBody(PhysicsKitAnimatedBody* body, CPPhysicsWorld& world)
{
    m_animatedBody = body;
    m_world = &world;
}

// Clears pointers and deletes nothing. With m_world null, Remove and the destructor no longer call
// the world.
void CPPhysicData::ForgetBody()
{
    m_rigidBody = nullptr;
    m_animatedBody = nullptr;
    m_controller = nullptr;
    m_world = nullptr;
    for (CPPhysicGeometry& geometry : m_geometries)
        geometry.kitGeometry = nullptr;
}
