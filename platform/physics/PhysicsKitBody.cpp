/*
 * Implements a body as a wrapper around a Bullet state object that is in the physics world exactly
 * while the body is active. Pose setters validate their input and then write to that state, while
 * geometry changes only raise a flag that ApplyChangedShape acts on later. Changes of shape or
 * activity go through LeaveWorld and EnterWorld, which both test m_Active, so the order of calls
 * around that flag matters. Release empties a body for pooling and Renew gives it a fresh state.
 */
#include "platform/physics/PhysicsKitBody.h"

#include "platform/physics/PhysicsKitFiniteValues.h"
#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/PhysicsKitMessages.h"
#include "platform/physics/PhysicsKitPools.h"
#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitBulletMath.h"
#include "platform/physics/internal/PhysicsKitWorld.h"

#include <cmath>

namespace
{
// In double, so that no finite quaternion overflows on the way.
double LengthOf(const PhysicsKitQuaternion& q)
{
    const double x = q.x;
    const double y = q.y;
    const double z = q.z;
    const double w = q.w;
    return std::sqrt(x * x + y * y + z * z + w * w);
}

btQuaternion Normalised(const PhysicsKitQuaternion& q, double length)
{
    // The division is done in double and narrowed afterwards; `length` must not be zero. For
    // example, (0, 0, 3, 4) with length 5 becomes (0, 0, 0.6, 0.8).
    return btQuaternion(static_cast<btScalar>(q.x / length), static_cast<btScalar>(q.y / length),
                        static_cast<btScalar>(q.z / length), static_cast<btScalar>(q.w / length));
}
} // namespace

PhysicsKitBody::PhysicsKitBody(PhysicsKitWorld& world, PhysicsKitPools& pools,
                               PhysicsKitMessages& messages, int32_t serial, bool kinematic)
    : m_World(world), m_Pools(pools), m_Messages(messages), m_Serial(serial),
      m_State(std::make_unique<PhysicsKitBodyState>(*this, kinematic))
{
    m_World.AddBody(*m_State);
}

PhysicsKitBody::~PhysicsKitBody()
{
    // The world must let go of the state before m_State is destroyed.
    LeaveWorld();
}

PhysicsKitGeometry* PhysicsKitBody::AddGeometry()
{
    // The pool slot is claimed first, so a refusal leaves the list as it was. Release returns one
    // slot for each geometry in the list.
    if (!m_Pools.TakeGeometry())
    {
        return nullptr;
    }
    m_Geometries.push_back(std::unique_ptr<PhysicsKitGeometry>(new PhysicsKitGeometry(*this)));
    return m_Geometries.back().get();
}

void PhysicsKitBody::UpdateBoundingInfo()
{
    ApplyChangedShape();
}

PhysicsKitBounds PhysicsKitBody::GetBounds() const
{
    btVector3 minimum;
    btVector3 maximum;
    m_State->GetShapeAabb(minimum, maximum);
    return {ToKit(minimum), ToKit(maximum)};
}

bool PhysicsKitBody::SetPosition(const PhysicsKitVector3& position)
{
    if (!IsFinite(position))
    {
        return m_Messages.RefuseNonFinite("SetPosition");
    }
    // Starting from the current pose keeps the rotation; SetRotation keeps the origin in the same
    // way.
    btTransform pose = m_State->GetBulletBody().getWorldTransform();
    pose.setOrigin(ToBullet(position));
    m_State->SetPose(pose);
    return true;
}

PhysicsKitVector3 PhysicsKitBody::GetPosition() const
{
    return ToKit(m_State->GetBulletBody().getWorldTransform().getOrigin());
}

bool PhysicsKitBody::SetRotation(const PhysicsKitQuaternion& rotation)
{
    if (!IsFinite(rotation))
    {
        return m_Messages.RefuseNonFinite("SetRotation");
    }
    const double length = LengthOf(rotation);
    // Tested before Normalised divides by it.
    if (length <= SIMD_EPSILON)
    {
        return m_Messages.Refuse("SetRotation: refused a quaternion of zero length.");
    }
    btTransform pose = m_State->GetBulletBody().getWorldTransform();
    pose.setRotation(Normalised(rotation, length));
    m_State->SetPose(pose);
    return true;
}

PhysicsKitQuaternion PhysicsKitBody::GetRotation() const
{
    return ToKit(m_State->GetBulletBody().getWorldTransform().getRotation());
}

PhysicsKitMatrix4 PhysicsKitBody::GetTransform() const
{
    return ToKitMatrix4(m_State->GetBulletBody().getWorldTransform());
}

void PhysicsKitBody::SetActive(bool active)
{
    // Without this, activating an active body would mark it as entering again and its next move
    // would be forgotten.
    if (active == m_Active)
    {
        return;
    }
    // LeaveWorld needs the old flag and EnterWorld the new one. On deactivation the first removes
    // the body and the second does nothing; on activation it is the other way round.
    LeaveWorld();
    m_Active = active;
    m_Entering = active;
    EnterWorld();
}

void PhysicsKitBody::Reinsert()
{
    LeaveWorld();
    EnterWorld();
}

void PhysicsKitBody::Release()
{
    SetActive(false);
    // The count has to be read before the list is cleared.
    m_Pools.ReturnGeometries(m_Geometries.size());
    m_Geometries.clear();
    m_State->RebuildShape(m_Geometries);
    m_ShapeChanged = false;
    m_UserData = nullptr;
    m_Released = true;
}

void PhysicsKitBody::Renew()
{
    // Read from the old state, which the next line destroys. The body must be released, and so out
    // of the world, by then.
    const bool kinematic = m_State->GetBulletBody().isKinematicObject();
    m_State = std::make_unique<PhysicsKitBodyState>(*this, kinematic);
    m_Active = true;
    m_Entering = true;
    m_Released = false;
    m_World.AddBody(*m_State);
}

void PhysicsKitBody::ApplyChangedShape()
{
    if (!m_ShapeChanged)
    {
        return;
    }
    // Several geometry changes since the last call cost a single rebuild. Unlike SetActive, this
    // does not mark the body as entering.
    m_ShapeChanged = false;
    LeaveWorld();
    m_State->RebuildShape(m_Geometries);
    EnterWorld();
}

void PhysicsKitBody::SettleEntryPose()
{
    if (m_Active && m_Entering)
    {
        // Works once per entry: later calls do nothing until SetActive(true) or Renew raises the
        // flag again.
        m_Entering = false;
        m_State->ForgetMotion();
    }
}

void PhysicsKitBody::EnterWorld()
{
    if (m_Active)
    {
        m_World.AddBody(*m_State);
    }
}

void PhysicsKitBody::LeaveWorld()
{
    if (m_Active)
    {
        m_World.RemoveBody(*m_State);
    }
}
