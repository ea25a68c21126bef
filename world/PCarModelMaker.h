#pragma once
// What the physics world needs of the car layer: giving a game object its
// physical car model and handing that model the driver's inputs. The physics
// layer declares it and the car layer implements and registers it
// (CPPhysicsWorld::SetCarModelMaker), so the physics world never reaches up
// into the car classes. Without a registered maker, creating and driving
// cars does nothing.

class CPGameObject;
class PhysicsKitSimulator;

class CPCarModelMaker
{
public:
    // Gives the object a new car model in its car slot and builds it on the
    // simulator, with its engine, skid and nitro sounds when `withSounds`.
    virtual void CreateCar(CPGameObject& object, PhysicsKitSimulator* simulator,
                           bool withSounds) const = 0;
    // Hands the inputs to the object's car model; nothing without one.
    virtual void DriveCar(CPGameObject& object, float throttle, float steering) const = 0;

protected:
    CPCarModelMaker() = default;
    CPCarModelMaker(const CPCarModelMaker&) = default;
    CPCarModelMaker& operator=(const CPCarModelMaker&) = default;
    ~CPCarModelMaker() = default;
};
