/*
 * Keeps a segment in body space with the result of its latest cast, which a new segment clears and
 * which the rigid body, as a friend, can overwrite through RecordHit or RecordMiss.
 */
#include "platform/physics/PhysicsKitSensor.h"

#include "platform/physics/PhysicsKitFiniteValues.h"
#include "platform/physics/PhysicsKitMessages.h"

#include <cmath>

PhysicsKitSensor::PhysicsKitSensor(PhysicsKitMessages& messages) : m_Messages(messages) {}

bool PhysicsKitSensor::SetLineSensor(const PhysicsKitVector3& position,
                                     const PhysicsKitVector3& lineVector)
{
    if (!IsFinite(position) || !IsFinite(lineVector))
    {
        return m_Messages.RefuseNonFinite("SetLineSensor");
    }
    m_Position = position;
    m_Line = lineVector;
    // A detection made along the old segment would not hold for the new one.
    RecordMiss();
    return true;
}

PhysicsKitVector3 PhysicsKitSensor::GetLineUnitVector() const
{
    const float length = GetLineLength();
    // A zero vector has no direction, and dividing by its length would give NaN.
    if (length <= 0.0f)
    {
        return {};
    }
    return {m_Line.x / length, m_Line.y / length, m_Line.z / length};
}

void PhysicsKitSensor::RecordHit(float fraction, const PhysicsKitVector3& normal,
                                 const PhysicsKitVector3& contactPoint)
{
    // With a length of 10 and a hit at fraction 0.25, the depth is 7.5.
    m_Depth = GetLineLength() * (1.0f - fraction);
    m_Normal = normal;
    m_ContactPoint = contactPoint;
}

void PhysicsKitSensor::RecordMiss()
{
    m_Depth = 0.0f;
    m_Normal = {};
    m_ContactPoint = {};
}

float PhysicsKitSensor::GetLineLength() const
{
    return std::sqrt(m_Line.x * m_Line.x + m_Line.y * m_Line.y + m_Line.z * m_Line.z);
}
