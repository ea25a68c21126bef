#include "platform/physics/PhysicsKitGeometry.h"

#include "platform/physics/PhysicsKitBody.h"

PhysicsKitGeometry::PhysicsKitGeometry(PhysicsKitBody& body) : m_Body(body) {}

void PhysicsKitGeometry::SetBoxSize(float width, float height, float depth)
{
    SetShape(PhysicsKitGeometryKind::Box, {width, height, depth});
}

void PhysicsKitGeometry::SetBoxSize(const PhysicsKitVector3& size)
{
    SetShape(PhysicsKitGeometryKind::Box, size);
}

void PhysicsKitGeometry::SetCylinder(float diameter, float height)
{
    SetShape(PhysicsKitGeometryKind::Cylinder, {diameter, height, diameter});
}

void PhysicsKitGeometry::SetTransform(const PhysicsKitPose& pose)
{
    m_Pose = pose;
    m_Body.OnGeometryChanged();
}

void PhysicsKitGeometry::SetMaterialIndex(int32_t index)
{
    m_MaterialIndex = index;
}

void PhysicsKitGeometry::SetShape(PhysicsKitGeometryKind kind, const PhysicsKitVector3& size)
{
    m_Kind = kind;
    m_Size = size;
    m_Body.OnGeometryChanged();
}
