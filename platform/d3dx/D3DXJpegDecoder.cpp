#include "platform/d3dx/D3DXJpegDecoder.h"

#include <turbojpeg.h>

#include <utility>

namespace
{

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

HRESULT D3DXJpegDecoder::Read(D3DXImage* image, const D3DXImageLimit& limit) const
{
    D3DXIMAGE_INFO info{};
    const HRESULT admitted = ReadAdmittedInfo(*this, limit, &info);
    if (FAILED(admitted))
    {
        return admitted;
    }
    const DecompressHandle decompressor;
    if (decompressor.Get() == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    D3DXImageLevel level{info.Width, info.Height,
                         std::vector<BYTE>(static_cast<std::size_t>(info.Width) * info.Height * 4)};
    if (tjDecompress2(decompressor.Get(), m_data, m_size, level.bytes.data(),
                      static_cast<int>(info.Width), 0, static_cast<int>(info.Height), TJPF_BGRA,
                      kDecodeFlags) != 0)
    {
        return D3DXERR_INVALIDDATA;
    }
    image->info = info;
    image->format = D3DFMT_A8R8G8B8;
    image->faces.assign(1, {});
    image->faces[0].push_back(std::move(level));
    return D3D_OK;
}
