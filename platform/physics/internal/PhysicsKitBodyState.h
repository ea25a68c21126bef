#pragma once

// Kit-internal: the Bullet side of one kit body. The body is a btRigidBody (kinematic for animated
// bodies) whose shape is a compound with one child per geometry that has a shape, or that one
// geometry's shape itself when it is the only one and sits at the body's origin in its axes.

#include "platform/physics/internal/PhysicsKitTerrainPatch.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstdint>
#include <memory>
#include <vector>

class PhysicsKitBody;
class PhysicsKitGeometry;

class PhysicsKitBodyState
{
public:
    PhysicsKitBodyState(PhysicsKitBody& owner, bool kinematic);
    ~PhysicsKitBodyState();

    PhysicsKitBodyState(const PhysicsKitBodyState&) = delete;
    PhysicsKitBodyState& operator=(const PhysicsKitBodyState&) = delete;

    static PhysicsKitBodyState& FromBullet(const btCollisionObject& object);

    PhysicsKitBody& GetOwner() const { return m_Owner; }
    btRigidBody& GetBulletBody() { return *m_Body; }
    const btRigidBody& GetBulletBody() const { return *m_Body; }
    PhysicsKitTerrainPatch& GetTerrainPatch() { return m_TerrainPatch; }

    // Replaces the compound's children with the shapes of the geometries, in order.
    void RebuildShape(const std::vector<std::unique_ptr<PhysicsKitGeometry>>& geometries);
    // Material of the geometry behind a compound child (of the single geometry when the body has
    // no compound); 0 for an unknown child.
    int32_t MaterialOfChild(int32_t childIndex) const;
    // Moves the body. A kinematic body keeps its previous pose as the start of its motion, so the
    // move gives it a velocity for the next step; a dynamic body is placed without one.
    void SetPose(const btTransform& pose);
    // Makes the current pose the start of the kinematic body's next move.
    void ForgetMotion();
    void GetShapeAabb(btVector3& minimum, btVector3& maximum) const;

private:
    static std::unique_ptr<btCollisionShape> MakeShape(const PhysicsKitGeometry& geometry);
    bool HasSingleCentredShape() const;
    void RemoveChildren();

    PhysicsKitBody& m_Owner;
    std::vector<std::unique_ptr<btCollisionShape>> m_ChildShapes;
    std::vector<const PhysicsKitGeometry*> m_ChildGeometries;
    std::unique_ptr<btCompoundShape> m_Shape;
    std::unique_ptr<btRigidBody> m_Body;
    PhysicsKitTerrainPatch m_TerrainPatch;
};
