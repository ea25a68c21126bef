/*
 * Puts a new CPCar into a game object's slot and builds it, attaching the three sounds when the
 * build succeeds and a sound manager exists, and passes throttle and steering on to the car in the
 * slot.
 */
#include "car/PCarModels.h"

#include "Sound/PSoundManager.h"
#include "car/PCar.h"
#include "core/Globals.h"
#include "core/PGameObject.h"

const CPCarModels& CPCarModels::Instance()
{
    static const CPCarModels models;
    return models;
}

void CPCarModels::CreateCar(CPGameObject& object, PhysicsKitSimulator* simulator,
                            bool withSounds) const
{
    auto* car = new CPCar(&object);
    object.SetCar(car);
    if (car->Build(simulator, withSounds) && withSounds && g_SoundManager != nullptr)
        car->SetSounds(g_SoundManager->LoadSound("main.wav", 0, true).Get(),
                       g_SoundManager->LoadSound("vizg.wav", 0, true).Get(),
                       g_SoundManager->LoadSound("nitro.wav", 0, false).Get());
}

void CPCarModels::DriveCar(CPGameObject& object, float throttle, float steering) const
{
    // With an empty car slot the inputs are dropped.
    if (const CPRefPtrT<CPCar> car = object.GetCar(); car.IsSet())
        car->SetInputs(throttle, steering);
}
