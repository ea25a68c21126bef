/*
 * Converts colours between four floats and a packed D3DCOLOR, one byte-wide channel at a time, and
 * builds the compound operators and the blend on the header's plain arithmetic.
 */
#include "platform/d3dx/D3DXColor.h"

namespace
{
float ChannelFromByte(D3DCOLOR argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

// The channel clamped to [0, 1], rounded to 0..255 and moved to its byte.
D3DCOLOR ByteFromChannel(float channel, int shift)
{
    D3DCOLOR value = 0;
    // NaN fails both comparisons and packs as 0. Adding 0.5 makes the cast round: 0.5 gives 127.5
    // + 0.5 = 128.
    if (channel >= 1.0f)
        value = 0xFFu;
    else if (channel > 0.0f)
        value = static_cast<D3DCOLOR>(channel * 255.0f + 0.5f);
    return value << shift;
}
} // namespace

D3DXCOLOR::D3DXCOLOR(D3DCOLOR argb)
    : r(ChannelFromByte(argb, 16)), g(ChannelFromByte(argb, 8)), b(ChannelFromByte(argb, 0)),
      a(ChannelFromByte(argb, 24))
{
}

D3DXCOLOR::operator D3DCOLOR() const
{
    return ByteFromChannel(a, 24) | ByteFromChannel(r, 16) | ByteFromChannel(g, 8) |
           ByteFromChannel(b, 0);
}

D3DXCOLOR& D3DXCOLOR::operator+=(const D3DXCOLOR& c)
{
    return *this = *this + c;
}
D3DXCOLOR& D3DXCOLOR::operator-=(const D3DXCOLOR& c)
{
    return *this = *this - c;
}
D3DXCOLOR& D3DXCOLOR::operator*=(float f)
{
    return *this = *this * f;
}
D3DXCOLOR& D3DXCOLOR::operator/=(float f)
{
    return *this = *this / f;
}

// The result is complete before it is assigned, so out may be c1 or c2.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s)
{
    *out = *c1 + (*c2 - *c1) * s;
    return out;
}
