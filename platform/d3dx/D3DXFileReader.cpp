#include "platform/d3dx/D3DXFileReader.h"

#include "platform/d3dx/D3DXDdsReader.h"
#include "platform/d3dx/D3DXJpegDecoder.h"
#include "platform/d3dx/D3DXStbDecoder.h"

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
        return jpeg.Read(image, limit);
    }
    return D3DXStbDecoder(data, size).Read(image, limit);
}
