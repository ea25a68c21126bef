#pragma once

// The force model both benchmark scenes drive their cars with: per touching wheel a spring and a
// damper along the contact normal, sideways grip and a drive along the car's forward axis that
// holds a cruising speed.

#include <LinearMath/btVector3.h>

struct CarSuspension
{
    static constexpr float kSpring = 6000.0f;
    static constexpr float kDamping = 1200.0f;
    static constexpr float kSideGrip = 800.0f;
    static constexpr float kDriveGain = 150.0f;
    static constexpr float kCruiseSpeed = 5.0f;

    // Adds one wheel's force, acting at the contact point, to the car's force and torque.
    static void AddWheel(const btVector3& centre, const btVector3& forward, float depth,
                         const btVector3& normal, const btVector3& contactPoint,
                         const btVector3& pointVelocity, btVector3& force, btVector3& torque)
    {
        if (depth <= 0.0f)
        {
            return;
        }
        const float along = pointVelocity.dot(normal);
        const btVector3 sideways =
            pointVelocity - normal * along - forward * pointVelocity.dot(forward);
        const float drive = kDriveGain * (kCruiseSpeed - pointVelocity.dot(forward));
        const btVector3 wheelForce =
            normal * (kSpring * depth - kDamping * along) - sideways * kSideGrip + forward * drive;
        force += wheelForce;
        torque += (contactPoint - centre).cross(wheelForce);
    }
};
