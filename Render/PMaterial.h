#pragma once
// A material: an effect with its textures. Its contents come with the
// resource managers; game objects only hold and hand on references.

#include "core/PObject.h"

class CPMaterial : public CPObject
{
};
