#pragma once
// Turns a dialog template's positions and sizes into pixels. Dialog units
// use the base units of the template font (6 x 13 pixels for the classic
// 8-point dialog font, scaled with the point size); twips are 15 to a pixel.
// Results are rounded to the nearest pixel, halves away from zero.

#include "platform/ui/Dialogs.h"

class DialogLayout
{
public:
    explicit DialogLayout(const DialogTemplate& dialog);

    int ToPixelsX(int value) const;
    int ToPixelsY(int value) const;

    // The control's rectangle in client pixels. A control inside a group box
    // is placed relative to the group box's origin.
    RECT ControlBounds(const DialogControl& control) const;
    // The dialog's outer rectangle on the screen.
    RECT DialogBounds() const;
    // The border around the client area on each side, from the style.
    RECT FrameInsets() const;

private:
    const DialogControl* FindControl(int id) const;
    POINT ParentOrigin(const DialogControl& control) const;

    const DialogTemplate& m_dialog;
    int m_baseUnitX = 0;
    int m_baseUnitY = 0;
};
