#include "platform/d3dx/D3DXPngDecoder.h"

#include "platform/d3dx/D3DXImageFilter.h"
#include "platform/d3dx/D3DXPixelDataCheck.h"

#include <spng.h>

#include <algorithm>
#include <new>
#include <vector>

namespace
{

constexpr BYTE kSignature[] = {0x89, 'P', 'N', 'G'};

// A libspng decoding context over a file in memory, freed with its owner.
class PngContext
{
public:
    PngContext(const BYTE* data, std::size_t size)
        : m_context(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32))
    {
        if (m_context == nullptr)
            throw std::bad_alloc();
        spng_set_chunk_limits(m_context, kD3DXPngChunkBytes, kD3DXPngChunkCacheBytes);
        spng_set_png_buffer(m_context, data, size);
    }
    ~PngContext() { spng_ctx_free(m_context); }
    PngContext(const PngContext&) = delete;
    PngContext& operator=(const PngContext&) = delete;

    spng_ctx* Get() const { return m_context; }

private:
    spng_ctx* m_context;
};

// The result for a libspng error code.
HRESULT ResultOf(int error)
{
    if (error == SPNG_EMEM)
        throw std::bad_alloc();
    return error == 0 ? D3D_OK : D3DXERR_INVALIDDATA;
}

D3DFORMAT FormatOf(const PngContext& png, const spng_ihdr& header)
{
    switch (header.color_type)
    {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        return D3DFMT_L8;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return D3DFMT_A8L8;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return D3DFMT_A8R8G8B8;
    case SPNG_COLOR_TYPE_INDEXED:
    {
        spng_trns transparency{};
        const int found = spng_get_trns(png.Get(), &transparency);
        if (found == 0)
            return D3DFMT_A8R8G8B8;
        return found == SPNG_ECHUNKAVAIL ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN;
    }
    default:
        return D3DFMT_X8R8G8B8;
    }
}

// The view of row `y` alone.
D3DXPixelView RowOf(const D3DXPixelView& pixels, UINT y)
{
    return {pixels.Row(y), pixels.pitch, pixels.width, 1};
}

// Whether the pixels are 8-bit R, G, B without transparency, in rows one
// after another: libspng then hands them out as they are stored, to be
// widened to B, G, R, A while each row is in cache.
bool HoldsPlainRgbRows(const PngContext& png, const spng_ihdr& header)
{
    spng_trns transparency{};
    return header.color_type == SPNG_COLOR_TYPE_TRUECOLOR && header.bit_depth == 8 &&
           header.interlace_method == SPNG_INTERLACE_NONE &&
           spng_get_trns(png.Get(), &transparency) == SPNG_ECHUNKAVAIL;
}

int DecodeRgbRows(const PngContext& png, const D3DXPixelView& target)
{
    constexpr int kRgb = 3;
    std::vector<BYTE> row(static_cast<std::size_t>(target.width) * kRgb);
    int status = 0;
    for (UINT y = 0; status == 0; ++y)
    {
        if (y >= target.height)
            return SPNG_EINTERNAL;
        status = spng_decode_row(png.Get(), row.data(), row.size());
        if (status == 0 || status == SPNG_EOI)
            D3DXConvertToColour32(row.data(), kRgb, RowOf(target, y));
    }
    return status == SPNG_EOI ? 0 : status;
}

// Decodes R, G, B, A rows straight into `target`, in the order libspng hands
// them out; an interlaced image's passes each fill part of many rows, so its
// channels are swapped once at the end rather than row by row.
int DecodeRgbaRows(const PngContext& png, const D3DXPixelView& target, bool interlaced)
{
    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * kD3DXColourBytes;
    int status = 0;
    while (status == 0)
    {
        spng_row_info row{};
        status = spng_get_row_info(png.Get(), &row);
        if (status != 0)
            break;
        if (row.row_num >= target.height)
            return SPNG_EINTERNAL;
        status = spng_decode_row(png.Get(), target.Row(row.row_num), rowBytes);
        if (!interlaced && (status == 0 || status == SPNG_EOI))
            D3DXSwapRedAndBlue(RowOf(target, row.row_num));
    }
    if (status == SPNG_EOI && interlaced)
        D3DXSwapRedAndBlue(target);
    return status == SPNG_EOI ? 0 : status;
}

} // namespace

bool D3DXPngDecoder::IsPng() const
{
    return m_size >= sizeof kSignature && std::equal(kSignature, std::end(kSignature), m_data);
}

HRESULT D3DXPngDecoder::ReadInfo(D3DXIMAGE_INFO* info) const
{
    const PngContext png(m_data, m_size);
    spng_ihdr header{};
    const HRESULT read = ResultOf(spng_get_ihdr(png.Get(), &header));
    if (FAILED(read))
        return read;
    const D3DFORMAT format = FormatOf(png, header);
    if (format == D3DFMT_UNKNOWN)
        return D3DXERR_INVALIDDATA;
    *info = {header.width, header.height, 1, 1, format, D3DRTYPE_TEXTURE, D3DXIFF_PNG};
    return D3D_OK;
}

HRESULT D3DXPngDecoder::CheckData(const D3DXIMAGE_INFO&) const
{
    return D3DXPngCanHoldItsPixels(m_data, m_size) ? D3D_OK : D3DXERR_INVALIDDATA;
}

HRESULT D3DXPngDecoder::Decode(const D3DXPixelView& target) const
{
    const PngContext png(m_data, m_size);
    spng_set_image_limits(png.Get(), target.width, target.height);
    spng_ihdr header{};
    HRESULT result = ResultOf(spng_get_ihdr(png.Get(), &header));
    if (FAILED(result))
        return result;
    if (header.width != target.width || header.height != target.height)
        return D3DXERR_INVALIDDATA;
    const bool plainRgb = HoldsPlainRgbRows(png, header);
    const int format = plainRgb ? SPNG_FMT_RGB8 : SPNG_FMT_RGBA8;
    result = ResultOf(spng_decode_image(png.Get(), nullptr, 0, format,
                                        SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    if (FAILED(result))
        return result;
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    result =
        ResultOf(plainRgb ? DecodeRgbRows(png, target) : DecodeRgbaRows(png, target, interlaced));
    if (FAILED(result))
        return result;
    // Reading on to the end checks the CRC of the last image data chunk.
    return ResultOf(spng_decode_chunks(png.Get()));
}
