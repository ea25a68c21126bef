#pragma once
// The base of the physical car models: an engine object whose size and type
// name the model gives.

#include "core/PObject.h"

class CPCarBase : public CPObject
{
};
