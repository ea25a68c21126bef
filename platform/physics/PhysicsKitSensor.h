#pragma once

#include "platform/physics/PhysicsKitTypes.h"

class PhysicsKitMessages;

// A line sensor fixed to a rigid body: a segment from a position along a line vector, both in the
// body's space. Every internal step it finds the nearest thing the segment crosses (terrain or
// another active body, never its own body). The detection results are those of the latest step.
class PhysicsKitSensor
{
public:
    PhysicsKitSensor(const PhysicsKitSensor&) = delete;
    PhysicsKitSensor& operator=(const PhysicsKitSensor&) = delete;

    // False, with the kit's message, for a value that is not finite; nothing changes then.
    bool SetLineSensor(const PhysicsKitVector3& position, const PhysicsKitVector3& lineVector);

    // Body space.
    PhysicsKitVector3 GetLinePosition() const { return m_Position; }
    PhysicsKitVector3 GetLineVector() const { return m_Line; }
    PhysicsKitVector3 GetLineUnitVector() const;

    // How far the segment reaches past the hit point: length x (1 - hit fraction); 0 when the
    // segment hits nothing.
    float GetDetectionDepth() const { return m_Depth; }
    // World-space unit normal of the surface hit, facing the segment's start; zero without a hit.
    PhysicsKitVector3 GetDetectionNormal() const { return m_Normal; }
    // World-space point hit; zero without a hit.
    PhysicsKitVector3 GetDetectionContactPoint() const { return m_ContactPoint; }

private:
    friend class PhysicsKitRigidBody;

    explicit PhysicsKitSensor(PhysicsKitMessages& messages);

    void RecordHit(float fraction, const PhysicsKitVector3& normal,
                   const PhysicsKitVector3& contactPoint);
    void RecordMiss();
    float GetLineLength() const;

    PhysicsKitMessages& m_Messages;
    PhysicsKitVector3 m_Position;
    PhysicsKitVector3 m_Line;
    float m_Depth = 0.0f;
    PhysicsKitVector3 m_Normal;
    PhysicsKitVector3 m_ContactPoint;
};
