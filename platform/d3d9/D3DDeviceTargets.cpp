// D3DDevice: render targets and the depth-stencil surface, and the calls that
// fill or copy their pixels.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DAllocationGuard.h"
#include "platform/d3d9/D3DBinding.h"
#include "platform/d3d9/D3DSurface.h"

#include <algorithm>

namespace
{

// Clear refuses a call that has any bit outside these three.
constexpr DWORD kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 ||
           format == D3DFMT_D24FS8;
}

RECT ToRect(const D3DRECT& rect)
{
    return {rect.x1, rect.y1, rect.x2, rect.y2};
}

// Rectangles that do not meet give an inverted result: spans 0 to 10 and 20 to 30 yield left 20
// and right 10. Callers must test for that, as FillArea does.
RECT Intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Turns position and size into edges, with right and bottom just outside the area: X 100 and Width
// 200 give a right edge of 300.
RECT ViewportRect(const D3DVIEWPORT9& viewport)
{
    return {static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
            static_cast<LONG>(viewport.X + viewport.Width),
            static_cast<LONG>(viewport.Y + viewport.Height)};
}

// Fills the part of `rect` inside the surface, when the surface holds 32-bit colours.
void FillArea(D3DSurface* surface, const RECT& rect, D3DCOLOR color)
{
    const RECT area = Intersect(rect, surface->Pixels().Bounds());
    // An empty or inverted area stops here and never reaches Fill.
    if (surface->Pixels().HoldsColour32() && area.left < area.right && area.top < area.bottom)
    {
        surface->Pixels().Fill(&area, color);
    }
}

} // namespace

HRESULT D3DDevice::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                               IDirect3DSurface9* destSurface, const RECT* destRect,
                               D3DTEXTUREFILTERTYPE)
{
    D3DSurface* source = D3DSurface::From(sourceSurface);
    D3DSurface* dest = D3DSurface::From(destSurface);
    // Both surfaces must be different, in the default pool and hold 32-bit colours. The null tests
    // come first because the others look into the surfaces.
    if (source == nullptr || dest == nullptr || source == dest ||
        source->Pool() != D3DPOOL_DEFAULT || dest->Pool() != D3DPOOL_DEFAULT ||
        !source->Pixels().HoldsColour32() || !dest->Pixels().HoldsColour32())
    {
        return D3DERR_INVALIDCALL;
    }
    const RECT from = sourceRect != nullptr ? *sourceRect : source->Pixels().Bounds();
    const RECT to = destRect != nullptr ? *destRect : dest->Pixels().Bounds();
    // A rectangle that sticks out is refused, not clipped as in Clear. The two may differ in size,
    // and CopyScaled then does the scaling.
    if (!source->Pixels().Contains(from) || !dest->Pixels().Contains(to))
    {
        return D3DERR_INVALIDCALL;
    }
    dest->Pixels().CopyScaled(source->Pixels(), from, to);
    return D3D_OK;
}

HRESULT D3DDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    D3DSurface* target = D3DSurface::From(surface);
    if (target == nullptr || target->Pool() != D3DPOOL_DEFAULT ||
        !target->Pixels().HoldsColour32() || (rect != nullptr && !target->Pixels().Contains(*rect)))
    {
        return D3DERR_INVALIDCALL;
    }
    // A null rectangle skips the Contains test above and is handed to Fill as it is.
    target->Pixels().Fill(rect, color);
    return D3D_OK;
}

HRESULT D3DDevice::SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget)
{
    D3DSurface* surface = D3DSurface::From(renderTarget);
    // Only target 0 exists, and null is refused, so this call cannot leave the device without a
    // render target.
    if (renderTargetIndex != 0 || surface == nullptr ||
        (surface->Usage() & D3DUSAGE_RENDERTARGET) == 0)
    {
        return D3DERR_INVALIDCALL;
    }
    D3DRebind(m_renderTarget, renderTarget);
    // The viewport is reset to the whole new target, so a smaller one has to be set again after
    // this call. ClearTarget depends on it to know how far to fill.
    m_state.viewport = {0, 0, surface->Pixels().Width(), surface->Pixels().Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT D3DDevice::GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget)
{
    if (renderTargetIndex != 0)
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DHandOut(m_renderTarget, renderTarget);
}

HRESULT D3DDevice::SetDepthStencilSurface(IDirect3DSurface9* newZStencil)
{
    D3DSurface* surface = D3DSurface::From(newZStencil);
    // Null is allowed and unbinds the depth surface. A pointer that is not null but yields no
    // D3DSurface is an error.
    if (newZStencil != nullptr &&
        (surface == nullptr || (surface->Usage() & D3DUSAGE_DEPTHSTENCIL) == 0))
    {
        return D3DERR_INVALIDCALL;
    }
    D3DRebind(m_depthStencil, newZStencil);
    return D3D_OK;
}

HRESULT D3DDevice::GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface)
{
    // With nothing bound the caller gets null and D3DERR_NOTFOUND. A null out-pointer skips this
    // branch and is left to D3DHandOut.
    if (zStencilSurface != nullptr && m_depthStencil == nullptr)
    {
        *zStencilSurface = nullptr;
        return D3DERR_NOTFOUND;
    }
    return D3DHandOut(m_depthStencil, zStencilSurface);
}

HRESULT D3DDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil)
{
    const D3DSurface* depth = D3DSurface::From(m_depthStencil);
    // The count and the array must agree: 0 with null means the whole viewport, while 0 with an
    // array or 2 with null is an error.
    const bool badRects = (count == 0) != (rects == nullptr);
    const bool noDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && depth == nullptr;
    const bool noStencil = (flags & D3DCLEAR_STENCIL) != 0 &&
                           (depth == nullptr || !HasStencil(depth->Pixels().Format()));
    if (flags == 0 || (flags & ~kClearFlags) != 0 || badRects || noDepth || noStencil)
    {
        return D3DERR_INVALIDCALL;
    }
    // A device that is lost or not yet reset reports success but neither fills nor records. The
    // check comes after validation, so bad arguments fail in any state.
    if (m_cooperation != Cooperation::Operational)
    {
        return D3D_OK;
    }
    const std::span<const D3DRECT> areas(rects, count);
    // Only the colour changes pixels here; depth and stencil values go no further than the record.
    if ((flags & D3DCLEAR_TARGET) != 0)
    {
        ClearTarget(areas, color);
    }
    if (m_recorder == nullptr)
    {
        return D3D_OK;
    }
    // Copying the rectangles into the record can run out of memory, hence the guard. The target
    // has already been filled by then.
    return D3DGuardAllocation(
        [&]
        {
            const D3DClearRecord record{flags, color, z, stencil,
                                        std::vector<D3DRECT>(areas.begin(), areas.end())};
            m_recorder->OnClear(record);
        });
}

// Fills the viewport of the render target, or the parts of the given
// rectangles inside it.
void D3DDevice::ClearTarget(std::span<const D3DRECT> rects, D3DCOLOR color)
{
    D3DSurface* target = D3DSurface::From(m_renderTarget);
    if (target == nullptr)
    {
        return;
    }
    const RECT viewport = ViewportRect(m_state.viewport);
    // No else is needed, since the loop below does nothing for an empty span.
    if (rects.empty())
    {
        FillArea(target, viewport, color);
    }
    for (const D3DRECT& rect : rects)
    {
        // Each rectangle is cut to the viewport here and to the surface in FillArea: 50 to 300
        // with a viewport ending at 200 and a surface 128 wide fills 50 to 128.
        FillArea(target, Intersect(ToRect(rect), viewport), color);
    }
}
