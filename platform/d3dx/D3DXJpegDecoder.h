#pragma once
// Reads JPEG files with libjpeg-turbo, which writes B, G, R, A bytes (alpha
// 0xFF) straight into the memory it is given. The reported file format is L8 for
// grey images and X8R8G8B8 for colour ones. Data that libjpeg-turbo reads only
// with a warning (cut short, corrupt entropy-coded data) is refused, and so
// are progressive files with an unreasonable number of scans.

#include "platform/d3dx/D3DXImage.h"

#include <cstddef>

class D3DXJpegDecoder
{
public:
    D3DXJpegDecoder(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    // Whether the data starts with a JPEG start-of-image marker.
    bool IsJpeg() const;
    // D3DXERR_INVALIDDATA when the header cannot be read.
    HRESULT ReadInfo(D3DXIMAGE_INFO* info) const;
    // JPEG data needs no check before decoding: libjpeg-turbo refuses data
    // cut short.
    HRESULT CheckData(const D3DXIMAGE_INFO&) const { return D3D_OK; }
    // Decodes into `target`, which has the image's size; D3DXERR_INVALIDDATA
    // for data that cannot be decoded cleanly (CMYK files included).
    HRESULT Decode(const D3DXPixelView& target) const;

private:
    const BYTE* m_data;
    std::size_t m_size;
};
