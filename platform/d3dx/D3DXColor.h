#pragma once
// The D3DX floating-point colour (r, g, b, a; 1 is full intensity) and its
// conversion to and from the packed D3DCOLOR 0xAARRGGBB. Packing clamps each
// channel to [0, 1] and rounds it to the nearest of 0..255. Default-constructed
// colours are zero.

#include "platform/d3d9/D3DTypes.h"

struct D3DXCOLOR
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    D3DXCOLOR() = default;
    D3DXCOLOR(D3DCOLOR argb);
    D3DXCOLOR(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    explicit D3DXCOLOR(const float* values) : r(values[0]), g(values[1]), b(values[2]), a(values[3])
    {
    }

    operator D3DCOLOR() const;
    operator float*() { return &r; }
    operator const float*() const { return &r; }

    D3DXCOLOR& operator+=(const D3DXCOLOR& c);
    D3DXCOLOR& operator-=(const D3DXCOLOR& c);
    D3DXCOLOR& operator*=(float f);
    D3DXCOLOR& operator/=(float f);

    D3DXCOLOR operator+() const { return *this; }
    D3DXCOLOR operator-() const { return {-r, -g, -b, -a}; }
    D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    D3DXCOLOR operator*(float f) const { return {r * f, g * f, b * f, a * f}; }
    D3DXCOLOR operator/(float f) const { return {r / f, g / f, b / f, a / f}; }
    friend D3DXCOLOR operator*(float f, const D3DXCOLOR& c) { return c * f; }

    bool operator==(const D3DXCOLOR& c) const
    {
        return r == c.r && g == c.g && b == c.b && a == c.a;
    }
    bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

// c1 + s (c2 - c1) on every channel, alpha included; s is not clamped.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s);
