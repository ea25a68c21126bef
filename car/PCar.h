#pragma once
// The physical model of a car, owned by its game object through its car slot.
// For now it keeps what the physics world hands it (the with-sounds flag and
// the driver's inputs) and completes the owner's rigid body; the wheels, the
// forces, the lights and the sounds come with the car model.

#include "core/PObject.h"
#include "core/PWeakRef.h"

class CPGameObject;
class PhysicsKitSimulator;

class CPCar : public CPObject
{
public:
    // The owner holds the car; the car holds a weak reference on it.
    explicit CPCar(CPGameObject* owner);

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Remembers the with-sounds flag and completes the owner's rigid body.
    void Build(PhysicsKitSimulator* simulator, bool withSounds);
    // Keeps the driver's inputs as given.
    void SetInputs(float throttle, float steering);

    // The owner while it lives, else null (never a later object at its
    // address).
    CPGameObject* GetOwner() const;
    bool HasSounds() const { return m_withSounds; }
    float GetThrottle() const { return m_throttle; }
    float GetSteering() const { return m_steering; }

private:
    CPWeakRef<CPGameObject> m_owner;
    bool m_withSounds = false;
    float m_throttle = 0.0f;
    float m_steering = 0.0f;
};
