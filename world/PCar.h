#pragma once
// The physical model of a car, owned by its game object. Its contents come
// with the car model; game objects only hold and hand on a reference.

#include "core/PObject.h"

class CPCar : public CPObject
{
};
