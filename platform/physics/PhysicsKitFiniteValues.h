#pragma once

// Whether every component of a kit value is finite: neither infinite nor NaN.

#include "platform/physics/PhysicsKitTypes.h"

bool IsFinite(float value);
bool IsFinite(const PhysicsKitVector3& vector);
bool IsFinite(const PhysicsKitQuaternion& rotation);
bool IsFinite(const PhysicsKitMatrix3& rotation);
bool IsFinite(const PhysicsKitPose& pose);
