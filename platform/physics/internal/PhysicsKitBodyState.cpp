/*
 * Keeps one Bullet rigid body in line with a kit body's geometries and pose. RebuildShape makes a
 * Bullet shape for each geometry that has one, then lets the body collide with either the compound
 * or a lone centred shape. MaterialOfChild follows the same choice to lead a child index back to a
 * material. This works because the child shapes and geometries are parallel lists in the order of
 * the compound's children.
 */
#include "platform/physics/internal/PhysicsKitBodyState.h"

#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/internal/PhysicsKitBulletMath.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr btScalar kDefaultMargin = 0.04f;

btVector3 HalfExtentsOf(const PhysicsKitGeometry& geometry)
{
    const PhysicsKitVector3 size = geometry.GetSize();
    return {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
}

// Bullet rounds shape corners by the margin; small shapes get a smaller one so that they keep their
// size.
btScalar MarginFor(const btVector3& halfExtents)
{
    // A smallest half extent of 0.02 gives a margin of 0.01; from 0.08 upwards the margin stays at
    // 0.04.
    return std::min(kDefaultMargin, halfExtents[halfExtents.minAxis()] * 0.5f);
}
} // namespace

PhysicsKitBodyState::PhysicsKitBodyState(PhysicsKitBody& owner, bool kinematic)
    : m_Owner(owner), m_Shape(std::make_unique<btCompoundShape>(false))
{
    // Bullet requires zero mass for a kinematic body; a dynamic one starts with mass 1 and unit
    // inertia. There is no motion state, so poses are set on the body itself.
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : 1.0f, nullptr, m_Shape.get(),
                                                  btVector3(1.0f, 1.0f, 1.0f));
    m_Body = std::make_unique<btRigidBody>(info);
    // FromBullet reads this pointer back, so the state must keep its address for as long as the
    // body exists.
    m_Body->setUserPointer(this);
    m_Body->setActivationState(DISABLE_DEACTIVATION);
    if (kinematic)
    {
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
    }
}

// Members go in reverse order of declaration: the body before the compound, and the compound
// before the child shapes it points to.
PhysicsKitBodyState::~PhysicsKitBodyState() = default;

PhysicsKitBodyState& PhysicsKitBodyState::FromBullet(const btCollisionObject& object)
{
    return *static_cast<PhysicsKitBodyState*>(object.getUserPointer());
}

void PhysicsKitBodyState::RebuildShape(
    const std::vector<std::unique_ptr<PhysicsKitGeometry>>& geometries)
{
    RemoveChildren();
    for (const std::unique_ptr<PhysicsKitGeometry>& geometry : geometries)
    {
        std::unique_ptr<btCollisionShape> shape = MakeShape(*geometry);
        if (!shape)
        {
            // Skipped in all lists alike, so the indices stay matched: for a box, a None and a
            // cylinder, the cylinder is child 1.
            continue;
        }
        m_Shape->addChildShape(ToBullet(geometry->GetTransform()), shape.get());
        m_ChildShapes.push_back(std::move(shape));
        m_ChildGeometries.push_back(geometry.get());
    }
    m_Body->setCollisionShape(HasSingleCentredShape() ? m_ChildShapes.front().get()
                                                      : m_Shape.get());
}

// One shape at the body's origin in the body's axes collides as it is: Bullet then meets it
// without the work of a compound.
bool PhysicsKitBodyState::HasSingleCentredShape() const
{
    // The comparison is exact: even a tiny offset or rotation keeps the compound.
    return m_ChildShapes.size() == 1 &&
           ToBullet(m_ChildGeometries.front()->GetTransform()) == btTransform::getIdentity();
}

int32_t PhysicsKitBodyState::MaterialOfChild(int32_t childIndex) const
{
    // Without a compound there is no child to look up, so the index is ignored, even if negative.
    if (HasSingleCentredShape())
    {
        return m_ChildGeometries.front()->GetMaterialIndex();
    }
    if (childIndex < 0 || childIndex >= static_cast<int32_t>(m_ChildGeometries.size()))
    {
        return 0;
    }
    return m_ChildGeometries[childIndex]->GetMaterialIndex();
}

void PhysicsKitBodyState::SetPose(const btTransform& pose)
{
    if (m_Body->isKinematicObject())
    {
        // Leaves Bullet's interpolation transform at the start of the motion. Two moves before one
        // step, from 0 to 1 and then to 3, thus give a velocity covering all 3 units;
        // setCenterOfMassTransform would overwrite the start with 1.
        m_Body->setWorldTransform(pose);
        return;
    }
    m_Body->setCenterOfMassTransform(pose);
}

void PhysicsKitBodyState::ForgetMotion()
{
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
}

void PhysicsKitBodyState::GetShapeAabb(btVector3& minimum, btVector3& maximum) const
{
    m_Body->getCollisionShape()->getAabb(m_Body->getWorldTransform(), minimum, maximum);
}

std::unique_ptr<btCollisionShape> PhysicsKitBodyState::MakeShape(const PhysicsKitGeometry& geometry)
{
    const btVector3 halfExtents = HalfExtentsOf(geometry);
    std::unique_ptr<btConvexInternalShape> shape;
    switch (geometry.GetKind())
    {
    case PhysicsKitGeometryKind::Box:
        shape = std::make_unique<btBoxShape>(halfExtents);
        break;
    case PhysicsKitGeometryKind::Cylinder:
        shape = std::make_unique<btCylinderShape>(halfExtents);
        break;
    case PhysicsKitGeometryKind::None:
        return nullptr;
    }
    shape->setMargin(MarginFor(halfExtents));
    return shape;
}

void PhysicsKitBodyState::RemoveChildren()
{
    // The body may be using a child shape directly, so it must return to the compound before that
    // child is destroyed.
    m_Body->setCollisionShape(m_Shape.get());
    while (m_Shape->getNumChildShapes() > 0)
    {
        m_Shape->removeChildShapeByIndex(m_Shape->getNumChildShapes() - 1);
    }
    // The compound holds plain pointers, so the shapes are destroyed only after it has dropped
    // them.
    m_ChildShapes.clear();
    m_ChildGeometries.clear();
}
