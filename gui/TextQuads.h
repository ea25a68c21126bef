#pragma once
// Text meshes: the glyph quads of a text in a bitmap font, written into the
// static mesh of a text object.

#include "Render/PRenderObject.h"
#include "core/PRefPtr.h"
#include "gui/PTextElement.h"

#include <string>

class CPGameObject;
class CPTextManager;

// Quads past this many are not drawn: their indices would not fit 16 bits.
inline constexpr int kMaxTextQuads = 65536 / 4;

// Fills the text object's static mesh with one quad per byte of `text`,
// starting at (x, y) in screen pixels, in the font stored under `fontName`,
// and returns the mesh. A quad spans the byte's advance width and the line
// height, with the glyph's rectangle as texture coordinates; the next quad
// starts at the width less 2 pixels (glyphs overlap). "^" starts a new line
// one line height lower at x and draws nothing. A byte without a glyph draws
// an empty quad. Without a live font the mesh is left empty (vertices, world
// vertices and indices). Empty when the object has no static mesh visual.
CPRefPtrT<CPRenderObject> BuildTextQuads(const CPTextManager* manager, CPGameObject* textObject,
                                         float x, float y, const std::string& fontName,
                                         const std::string& text);

// The element's quads: `text` in `fontName` at the element's place.
CPRefPtrT<CPRenderObject> BuildTextQuads(const CPTextManager* manager, const CPTextElement& element,
                                         const std::string& fontName, const std::string& text);
// Stores `text` in the element and draws it in the element's own font.
void SetElementText(const CPTextManager* manager, CPTextElement& element, const std::string& text);
