#pragma once
// The car layer's maker of physical car models for the physics world: a
// CPCar in the object's car slot, built with the sounds "main.wav",
// "vizg.wav" and "nitro.wav". Registered with the physics world as the car
// code starts (car/PCar.cpp).

#include "world/PCarModelMaker.h"

class CPCarModels final : public CPCarModelMaker
{
public:
    static const CPCarModels& Instance();

    void CreateCar(CPGameObject& object, PhysicsKitSimulator* simulator,
                   bool withSounds) const override;
    void DriveCar(CPGameObject& object, float throttle, float steering) const override;
};
