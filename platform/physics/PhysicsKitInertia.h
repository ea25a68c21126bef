#pragma once

// Inertia tensors of solid shapes of uniform density about their centre, as the diagonal of the
// tensor in the shape's own axes.

#include "platform/physics/PhysicsKitTypes.h"

// Box of full sizes width (x), height (y) and depth (z):
// Ixx = m (h^2 + d^2) / 12, Iyy = m (w^2 + d^2) / 12, Izz = m (w^2 + h^2) / 12.
PhysicsKitVector3 PhysicsKitBoxInertiaTensor(float width, float height, float depth, float mass);
PhysicsKitVector3 PhysicsKitBoxInertiaTensor(const PhysicsKitVector3& boxSize, float mass);

// Cylinder along the y axis (the axis of the kit's cylinder geometry), radius r = diameter / 2 and
// height h: Iyy = m r^2 / 2 about the axis, Ixx = Izz = m (3 r^2 + h^2) / 12 across it.
PhysicsKitVector3 PhysicsKitCylinderInertiaTensor(float diameter, float height, float mass);
