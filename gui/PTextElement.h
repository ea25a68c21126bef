#pragma once
// One text element of an interface screen: the game object "text" whose
// static-mesh visual holds the glyph quads, the font it is drawn in, its
// screen position in pixels and its text.

#include "core/PGameObject.h"
#include "core/PHeldRef.h"

#include <string>

struct CPTextElement
{
    CPHeldRef<CPGameObject> textObject;
    std::string font;
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
};
