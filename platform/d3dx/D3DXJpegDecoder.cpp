/*
 * Probes and decodes a JPEG held in memory; ReadInfo and Decode each create their own
 * libjpeg-turbo decompressor, so neither depends on the other having run.
 */
#include "platform/d3dx/D3DXJpegDecoder.h"

#include <turbojpeg.h>

namespace
{

// TJFLAG_STOPONWARNING ends the decode at the first warning instead of carrying on through damaged
// data.
constexpr int kDecodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

// A libjpeg-turbo decompressor, destroyed with its owner.
class DecompressHandle
{
public:
    DecompressHandle() : m_handle(tjInitDecompress()) {}
    ~DecompressHandle()
    {
        if (m_handle != nullptr)
            tjDestroy(m_handle);
    }
    // A copy would hold the same handle and destroy it twice.
    DecompressHandle(const DecompressHandle&) = delete;
    DecompressHandle& operator=(const DecompressHandle&) = delete;

    tjhandle Get() const { return m_handle; }

private:
    tjhandle m_handle;
};

} // namespace

bool D3DXJpegDecoder::IsJpeg() const
{
    return m_size >= 2 && m_data[0] == 0xFF && m_data[1] == 0xD8;
}

HRESULT D3DXJpegDecoder::ReadInfo(D3DXIMAGE_INFO* info) const
{
    const DecompressHandle decompressor;
    if (decompressor.Get() == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (!IsJpeg() ||
        tjDecompressHeader3(decompressor.Get(), m_data, m_size, &width, &height, &subsampling,
                            &colourspace) != 0 ||
        width <= 0 || height <= 0)
    {
        return D3DXERR_INVALIDDATA;
    }
    // Only TJCS_GRAY gives L8. A CMYK file still passes here as X8R8G8B8 and fails later in
    // Decode.
    const D3DFORMAT format = colourspace == TJCS_GRAY ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    *info = {static_cast<UINT>(width),
             static_cast<UINT>(height),
             1,
             1,
             format,
             D3DRTYPE_TEXTURE,
             D3DXIFF_JPG};
    return D3D_OK;
}

HRESULT D3DXJpegDecoder::Decode(const D3DXPixelView& target) const
{
    const DecompressHandle decompressor;
    if (decompressor.Get() == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    // Given a size other than the image's, libjpeg-turbo looks for a scaled decode that fits, so
    // the target has to match what ReadInfo reported. After a failure the target may already hold
    // some decoded rows.
    const bool decoded =
        tjDecompress2(decompressor.Get(), m_data, static_cast<unsigned long>(m_size), target.bits,
                      static_cast<int>(target.width), static_cast<int>(target.pitch),
                      static_cast<int>(target.height), TJPF_BGRA, kDecodeFlags) == 0;
    return decoded ? D3D_OK : D3DXERR_INVALIDDATA;
}
