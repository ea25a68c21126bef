/*
 * Picks a reader by probing the data for DDS, JPEG and PNG in turn, and falls back to the stb
 * decoder without a probe. DDS pixels are copied at once; for the others only the header and data
 * are checked and a pointer to the file kept, and D3DXDecodeImage later builds the decoder again
 * from info.ImageFileFormat.
 */
#include "platform/d3dx/D3DXFileReader.h"

#include "platform/d3dx/D3DXDdsReader.h"
#include "platform/d3dx/D3DXJpegDecoder.h"
#include "platform/d3dx/D3DXPngDecoder.h"
#include "platform/d3dx/D3DXStbDecoder.h"

namespace
{

template <class Decoder>
HRESULT ReadHeader(const Decoder& decoder, const BYTE* data, std::size_t size,
                   const D3DXImageLimit& limit, D3DXImage* image)
{
    D3DXIMAGE_INFO info{};
    HRESULT result = ReadAdmittedInfo(decoder, limit, &info);
    if (SUCCEEDED(result))
    {
        result = decoder.CheckData(info);
    }
    if (FAILED(result))
    {
        return result;
    }
    // Filled only after both checks pass, so a failure leaves image unchanged.
    image->info = info;
    // This is the format of the decoded pixels, whatever info.Format says about the file.
    image->format = D3DFMT_A8R8G8B8;
    image->faces.assign(1, {});
    image->encoded = data;
    image->encodedSize = size;
    return D3D_OK;
}

} // namespace

HRESULT D3DXReadImageInfo(const BYTE* data, std::size_t size, D3DXIMAGE_INFO* info)
{
    const D3DXDdsReader dds(data, size);
    if (dds.IsDds())
    {
        return dds.ReadInfo(info);
    }
    const D3DXJpegDecoder jpeg(data, size);
    if (jpeg.IsJpeg())
    {
        return jpeg.ReadInfo(info);
    }
    const D3DXPngDecoder png(data, size);
    if (png.IsPng())
    {
        return png.ReadInfo(info);
    }
    return D3DXStbDecoder(data, size).ReadInfo(info);
}

HRESULT D3DXReadImage(const BYTE* data, std::size_t size, const D3DXImageLimit& limit,
                      D3DXImage* image)
{
    const D3DXDdsReader dds(data, size);
    if (dds.IsDds())
    {
        return dds.Read(image, limit);
    }
    const D3DXJpegDecoder jpeg(data, size);
    if (jpeg.IsJpeg())
    {
        return ReadHeader(jpeg, data, size, limit, image);
    }
    const D3DXPngDecoder png(data, size);
    if (png.IsPng())
    {
        return ReadHeader(png, data, size, limit, image);
    }
    return ReadHeader(D3DXStbDecoder(data, size), data, size, limit, image);
}

HRESULT D3DXDecodeImage(const D3DXImage& image, const D3DXPixelView& target)
{
    // Call this only when image.IsEncoded() is true: a DDS image would reach the default case,
    // where no encoded file has been set.
    switch (image.info.ImageFileFormat)
    {
    case D3DXIFF_JPG:
        return D3DXJpegDecoder(image.encoded, image.encodedSize).Decode(target);
    case D3DXIFF_PNG:
        return D3DXPngDecoder(image.encoded, image.encodedSize).Decode(target);
    default:
        return D3DXStbDecoder(image.encoded, image.encodedSize).Decode(target);
    }
}
