#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>

class PhysicsKitBody;

enum class PhysicsKitGeometryKind
{
    None,
    Box,
    Cylinder,
};

// One collision shape of a body: a box or a cylinder placed in the body's space, with the material
// index that contacts report. A new geometry has no shape and does not collide. Changes take effect
// at the body's next UpdateBoundingInfo (or, at the latest, at the simulator's next advance). The
// setters return false, with the kit's message, for a value that is not finite and change nothing.
class PhysicsKitGeometry
{
public:
    PhysicsKitGeometry(const PhysicsKitGeometry&) = delete;
    PhysicsKitGeometry& operator=(const PhysicsKitGeometry&) = delete;

    // Full sizes along the geometry's x (width), y (height) and z (depth) axes.
    bool SetBoxSize(float width, float height, float depth);
    bool SetBoxSize(const PhysicsKitVector3& size);
    // A solid cylinder whose axis is the geometry's y axis.
    bool SetCylinder(float diameter, float height);
    bool SetTransform(const PhysicsKitPose& pose);
    void SetMaterialIndex(int32_t index);

    PhysicsKitGeometryKind GetKind() const { return m_Kind; }
    // Box: (width, height, depth); cylinder: (diameter, height, diameter).
    PhysicsKitVector3 GetSize() const { return m_Size; }
    const PhysicsKitPose& GetTransform() const { return m_Pose; }
    int32_t GetMaterialIndex() const { return m_MaterialIndex; }
    PhysicsKitBody& GetBody() const { return m_Body; }

private:
    friend class PhysicsKitBody;

    explicit PhysicsKitGeometry(PhysicsKitBody& body);

    bool SetShape(const char* call, PhysicsKitGeometryKind kind, const PhysicsKitVector3& size);

    PhysicsKitBody& m_Body;
    PhysicsKitGeometryKind m_Kind = PhysicsKitGeometryKind::None;
    PhysicsKitVector3 m_Size;
    PhysicsKitPose m_Pose;
    int32_t m_MaterialIndex = 0;
};
