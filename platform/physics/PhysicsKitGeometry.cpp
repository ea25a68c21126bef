/*
 * Stores one shape of a body, its placement and its material index, and tells the body when the
 * shape or placement changes. The box and cylinder setters go through SetShape, which checks,
 * stores and notifies in that order.
 */
#include "platform/physics/PhysicsKitGeometry.h"

#include "platform/physics/PhysicsKitBody.h"
#include "platform/physics/PhysicsKitFiniteValues.h"
#include "platform/physics/PhysicsKitMessages.h"

PhysicsKitGeometry::PhysicsKitGeometry(PhysicsKitBody& body) : m_Body(body) {}

bool PhysicsKitGeometry::SetBoxSize(float width, float height, float depth)
{
    return SetShape("SetBoxSize", PhysicsKitGeometryKind::Box, {width, height, depth});
}

bool PhysicsKitGeometry::SetBoxSize(const PhysicsKitVector3& size)
{
    return SetShape("SetBoxSize", PhysicsKitGeometryKind::Box, size);
}

bool PhysicsKitGeometry::SetCylinder(float diameter, float height)
{
    // Diameter 2 and height 5 are kept as (2, 5, 2), the full extents along x, y and z.
    return SetShape("SetCylinder", PhysicsKitGeometryKind::Cylinder, {diameter, height, diameter});
}

bool PhysicsKitGeometry::SetTransform(const PhysicsKitPose& pose)
{
    if (!IsFinite(pose))
    {
        return m_Body.Messages().RefuseNonFinite("SetTransform");
    }
    m_Pose = pose;
    m_Body.OnGeometryChanged();
    return true;
}

void PhysicsKitGeometry::SetMaterialIndex(int32_t index)
{
    m_MaterialIndex = index;
}

bool PhysicsKitGeometry::SetShape(const char* call, PhysicsKitGeometryKind kind,
                                  const PhysicsKitVector3& size)
{
    // Checked before either member is written, so a refused call leaves the old kind and size
    // together.
    if (!IsFinite(size))
    {
        return m_Body.Messages().RefuseNonFinite(call);
    }
    m_Kind = kind;
    m_Size = size;
    m_Body.OnGeometryChanged();
    return true;
}
