// D3DDevice: the transforms and the viewport.

#include "platform/d3d9/D3DDevice.h"

#include "platform/d3d9/D3DAllocationGuard.h"
#include "platform/d3d9/D3DSurface.h"

#include <cstdint>

namespace
{

constexpr DWORD kTextureTransformCount = 8;
constexpr DWORD kWorldMatrixCount = 256;

// Row-by-column product in the order a, then b, so a row vector times the result goes through a
// first and b second. The sums land in a separate local, leaving both operands unchanged while
// they are still being read.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX product{};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m[row][k] * b.m[k][column];
            }
            product.m[row][column] = sum;
        }
    }
    return product;
}

} // namespace

bool D3DDevice::ValidTransform(D3DTRANSFORMSTATETYPE state) const
{
    // Both ranges are half open: D3DTS_TEXTURE0 + 7 passes and D3DTS_TEXTURE0 + 8 does not. Set,
    // get and multiply share this test, so a state refused by one is refused by the others.
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
           (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kTextureTransformCount) ||
           (state >= D3DTS_WORLD && state < D3DTS_WORLD + kWorldMatrixCount);
}

HRESULT D3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr || !ValidTransform(state))
    {
        return D3DERR_INVALIDCALL;
    }
    return D3DGuardAllocation([&] { m_state.transforms[state] = *matrix; });
}

HRESULT D3DDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (matrix == nullptr || !ValidTransform(state))
    {
        return D3DERR_INVALIDCALL;
    }
    *matrix = m_state.Transform(state);
    return D3D_OK;
}

HRESULT D3DDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr || !ValidTransform(state))
    {
        return D3DERR_INVALIDCALL;
    }
    // The caller's matrix goes on the left of the current one, so it acts on row vectors before
    // the transform already set. Multiply returns a new matrix, so the old value is fully read
    // before the entry is overwritten.
    return D3DGuardAllocation(
        [&] { m_state.transforms[state] = Multiply(*matrix, m_state.Transform(state)); });
}

HRESULT D3DDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    const D3DSurface* target = D3DSurface::From(m_renderTarget);
    if (viewport == nullptr || target == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    // The sums are widened to 64 bits so they cannot wrap: X = 4294967295 with Width = 2 gives
    // 4294967297, where 32 bits would give 1 and pass the bounds test.
    const std::uint64_t right = static_cast<std::uint64_t>(viewport->X) + viewport->Width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(viewport->Y) + viewport->Height;
    // Equal MinZ and MaxZ are accepted. A NaN in either fails, since its comparisons are false.
    const bool depthRangeOk =
        viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ;
    if (right > target->Pixels().Width() || bottom > target->Pixels().Height() || !depthRangeOk)
    {
        return D3DERR_INVALIDCALL;
    }
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT D3DDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *viewport = m_state.viewport;
    return D3D_OK;
}
