/*
 * Converts a template's coordinates to pixel rectangles for the dialog and its controls. The
 * constructor derives the base units from the font size, and the two axis conversions use them
 * unless the template is in twips. Control rectangles add the origins of their enclosing group
 * boxes, while the dialog rectangle adds the frame implied by its style. The template is held by
 * reference and must outlive the layout.
 */
#include "platform/ui/DialogLayout.h"

#include <cstdint>

namespace
{

constexpr int kTwipsPerPixel = 15;
constexpr int kBasePointSize = 8;
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
constexpr RECT kCaptionFrame{3, 22, 3, 3};
constexpr RECT kBorderFrame{1, 1, 1, 1};

// number * numerator / denominator, rounded half away from zero.
int MulDiv(int number, int numerator, int denominator)
{
    // The 64-bit product cannot overflow. For 7 * 6 / 4 it is 42, and (42 + 2) / 4 gives 11 for
    // 10.5; -7 gives -11, as the half is added away from zero. The denominator must be positive.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded = product >= 0 ? product + half : product - half;
    return static_cast<int>(rounded / denominator);
}

} // namespace

DialogLayout::DialogLayout(const DialogTemplate& dialog) : m_dialog(dialog)
{
    // A missing or negative size counts as 8 points. At 10 points the units become 8 (from 7.5)
    // and 16 (from 16.25).
    const int pointSize = dialog.fontPointSize > 0 ? dialog.fontPointSize : kBasePointSize;
    m_baseUnitX = MulDiv(kBaseUnitX, pointSize, kBasePointSize);
    m_baseUnitY = MulDiv(kBaseUnitY, pointSize, kBasePointSize);
}

int DialogLayout::ToPixelsX(int value) const
{
    if (m_dialog.units == TemplateUnits::Twips)
        return MulDiv(value, 1, kTwipsPerPixel);
    return MulDiv(value, m_baseUnitX, 4);
}

int DialogLayout::ToPixelsY(int value) const
{
    if (m_dialog.units == TemplateUnits::Twips)
        return MulDiv(value, 1, kTwipsPerPixel);
    return MulDiv(value, m_baseUnitY, 8);
}

RECT DialogLayout::ControlBounds(const DialogControl& control) const
{
    const POINT origin = ParentOrigin(control);
    const LONG left = origin.x + ToPixelsX(control.x);
    const LONG top = origin.y + ToPixelsY(control.y);
    // Sizes are rounded apart from positions, so equal widths stay equal in pixels wherever they
    // stand. With a base unit of 6, x = 1 and width 3 give 2 and 5, so the right edge is 7, though
    // converting 4 directly gives 6.
    return {left, top, left + ToPixelsX(control.width), top + ToPixelsY(control.height)};
}

RECT DialogLayout::DialogBounds() const
{
    const RECT frame = FrameInsets();
    const LONG left = ToPixelsX(m_dialog.x);
    const LONG top = ToPixelsY(m_dialog.y);
    return {left, top, left + frame.left + ToPixelsX(m_dialog.width) + frame.right,
            top + frame.top + ToPixelsY(m_dialog.height) + frame.bottom};
}

RECT DialogLayout::FrameInsets() const
{
    // WS_CAPTION is two bits, one of them WS_BORDER, so a plain non-zero test would give a merely
    // bordered dialog a caption.
    if ((m_dialog.style & WS_CAPTION) == WS_CAPTION)
        return kCaptionFrame;
    if ((m_dialog.style & WS_BORDER) != 0)
        return kBorderFrame;
    return {};
}

const DialogControl* DialogLayout::FindControl(int id) const
{
    for (const DialogControl& control : m_dialog.controls)
    {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

// Sums the origins of the enclosing group boxes; a missing parent or a loop
// of parents ends the chain.
POINT DialogLayout::ParentOrigin(const DialogControl& control) const
{
    POINT origin;
    const DialogControl* parent = control.parentId != 0 ? FindControl(control.parentId) : nullptr;
    // A chain without a loop cannot have more parents than there are controls, so this limit cuts
    // off only circular ones.
    for (std::size_t depth = 0; parent != nullptr && depth < m_dialog.controls.size(); ++depth)
    {
        origin.x += ToPixelsX(parent->x);
        origin.y += ToPixelsY(parent->y);
        parent = parent->parentId != 0 ? FindControl(parent->parentId) : nullptr;
    }
    return origin;
}
