/*
 * Turns a DDS file held in memory into a description or a full set of pixel levels. Both paths
 * read the header fields at fixed offsets, check them, and derive a D3DFORMAT from the FOURCC code
 * or by exact match in the mask tables. Reading pixels then applies the size limit, compares the
 * bytes after the header with what the description needs, and copies the levels out. The reader
 * only points at the caller's data, which must outlive it.
 */
#include "platform/d3dx/D3DXDdsReader.h"

#include "platform/d3d9/D3DFormatLayout.h"

#include <algorithm>

namespace
{

constexpr DWORD kMagic = MAKEFOURCC('D', 'D', 'S', ' ');
constexpr DWORD kHeaderSize = 124;
constexpr DWORD kPixelFormatSize = 32;
// Pixels follow the 4-byte magic and the header: 4 + 124 = 128.
constexpr std::size_t kDataOffset = 128;

// Header fields, by offset from the start of the file.
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kSizeAt = 4;
constexpr std::size_t kFlagsAt = 8;
constexpr std::size_t kHeightAt = 12;
constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kDepthAt = 24;
constexpr std::size_t kMipMapCountAt = 28;
constexpr std::size_t kPixelFormatSizeAt = 76;
constexpr std::size_t kPixelFormatFlagsAt = 80;
constexpr std::size_t kFourCCAt = 84;
constexpr std::size_t kBitCountAt = 88;
constexpr std::size_t kRedMaskAt = 92;
constexpr std::size_t kGreenMaskAt = 96;
constexpr std::size_t kBlueMaskAt = 100;
constexpr std::size_t kAlphaMaskAt = 104;
constexpr std::size_t kCaps2At = 112;

constexpr DWORD DDSD_MIPMAPCOUNT = 0x20000;
constexpr DWORD DDSD_DEPTH = 0x800000;
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_ALPHA = 0x2;
constexpr DWORD DDPF_FOURCC = 0x4;
constexpr DWORD DDPF_RGB = 0x40;
constexpr DWORD DDPF_LUMINANCE = 0x20000;
constexpr DWORD DDSCAPS2_CUBEMAP = 0x200;
constexpr DWORD DDSCAPS2_ALLFACES = 0xFC00;
constexpr DWORD DDSCAPS2_VOLUME = 0x200000;

struct MaskedFormat
{
    DWORD bitCount;
    DWORD red;
    DWORD green;
    DWORD blue;
    DWORD alpha;
    D3DFORMAT format;
};

// Entries match on every field, so pairs that differ only in alpha, such as A8R8G8B8 and X8R8G8B8,
// stay distinct; an alpha of 0 means no alpha channel.
constexpr MaskedFormat kMaskedFormats[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8},
    {32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2R10G10B10},
    {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
    {8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
};

// Luminance sits in the red column; green and blue stay 0 because FormatOf passes 0 for them
// whatever the file holds.
constexpr MaskedFormat kLuminanceFormats[] = {
    {8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {16, 0xFFFF, 0, 0, 0, D3DFMT_L16},
    {8, 0xF, 0, 0, 0xF0, D3DFMT_A4L4},
};

D3DFORMAT FindMasked(const MaskedFormat* begin, const MaskedFormat* end, DWORD bitCount, DWORD red,
                     DWORD green, DWORD blue, DWORD alpha)
{
    const auto found = std::find_if(begin, end,
                                    [&](const MaskedFormat& entry)
                                    {
                                        return entry.bitCount == bitCount && entry.red == red &&
                                               entry.green == green && entry.blue == blue &&
                                               entry.alpha == alpha;
                                    });
    return found != end ? found->format : D3DFMT_UNKNOWN;
}

// The flags are tried in a fixed order, so a FOURCC wins over masks when both are flagged, and an
// unsupported code is not retried as masks.
D3DFORMAT FormatOf(DWORD formatFlags, DWORD fourCC, DWORD bitCount, DWORD red, DWORD green,
                   DWORD blue, DWORD alpha)
{
    D3DFormatLayout layout;
    if ((formatFlags & DDPF_FOURCC) != 0)
    {
        // D3DFORMAT values of FOURCC formats are the codes themselves, so a cast is enough; the
        // layout lookup then rejects codes it does not know.
        const auto format = static_cast<D3DFORMAT>(fourCC);
        return D3DGetFormatLayout(format, &layout) ? format : D3DFMT_UNKNOWN;
    }
    // The alpha mask counts only if the file flags it: 32 bits with the A8R8G8B8 masks but no
    // DDPF_ALPHAPIXELS gives X8R8G8B8.
    const DWORD alphaMask = (formatFlags & DDPF_ALPHAPIXELS) != 0 ? alpha : 0;
    if ((formatFlags & DDPF_RGB) != 0)
    {
        return FindMasked(std::begin(kMaskedFormats), std::end(kMaskedFormats), bitCount, red,
                          green, blue, alphaMask);
    }
    if ((formatFlags & DDPF_LUMINANCE) != 0)
    {
        return FindMasked(std::begin(kLuminanceFormats), std::end(kLuminanceFormats), bitCount, red,
                          0, 0, alphaMask);
    }
    if ((formatFlags & DDPF_ALPHA) != 0 && bitCount == 8)
    {
        return D3DFMT_A8;
    }
    return D3DFMT_UNKNOWN;
}

// The bytes of one face with all its levels.
std::size_t FaceBytes(const D3DXIMAGE_INFO& info, const D3DFormatLayout& layout)
{
    std::size_t bytes = 0;
    // Sides halve, rounding down, but stop at 1: 8x2 gives 8x2, 4x1, 2x1 and 1x1. Read sizes its
    // levels by the same formula, and the two must stay in step.
    for (UINT level = 0; level < info.MipLevels; ++level)
    {
        bytes += layout.ImageBytes(std::max(1u, info.Width >> level),
                                   std::max(1u, info.Height >> level));
    }
    return bytes;
}

} // namespace

bool D3DXDdsReader::ReadDword(std::size_t offset, DWORD* value) const
{
    // The offset is compared first so that the subtraction cannot wrap; with 128 bytes, offset 124
    // passes and 125 fails.
    if (offset > m_size || m_size - offset < 4)
    {
        return false;
    }
    const BYTE* p = m_data + offset;
    *value = static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
             (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
    return true;
}

bool D3DXDdsReader::IsDds() const
{
    DWORD magic = 0;
    return ReadDword(kMagicAt, &magic) && magic == kMagic;
}

bool D3DXDdsReader::ReadHeader(Header* header) const
{
    DWORD headerSize = 0;
    DWORD pixelFormatSize = 0;
    const bool read =
        IsDds() && ReadDword(kSizeAt, &headerSize) && ReadDword(kFlagsAt, &header->flags) &&
        ReadDword(kHeightAt, &header->height) && ReadDword(kWidthAt, &header->width) &&
        ReadDword(kDepthAt, &header->depth) && ReadDword(kMipMapCountAt, &header->mipMapCount) &&
        ReadDword(kPixelFormatSizeAt, &pixelFormatSize) &&
        ReadDword(kPixelFormatFlagsAt, &header->formatFlags) &&
        ReadDword(kFourCCAt, &header->fourCC) && ReadDword(kBitCountAt, &header->bitCount) &&
        ReadDword(kRedMaskAt, &header->redMask) && ReadDword(kGreenMaskAt, &header->greenMask) &&
        ReadDword(kBlueMaskAt, &header->blueMask) && ReadDword(kAlphaMaskAt, &header->alphaMask) &&
        ReadDword(kCaps2At, &header->caps2);
    // The last field read ends at byte 116, so the reads alone do not prove that all 128 bytes are
    // there; Read relies on this check when it subtracts kDataOffset from m_size.
    return read && m_size >= kDataOffset && headerSize == kHeaderSize &&
           pixelFormatSize == kPixelFormatSize;
}

HRESULT D3DXDdsReader::Describe(const Header& header, D3DXIMAGE_INFO* info) const
{
    const bool volume = (header.caps2 & DDSCAPS2_VOLUME) != 0 ||
                        ((header.flags & DDSD_DEPTH) != 0 && header.depth > 1);
    const bool cube = (header.caps2 & DDSCAPS2_CUBEMAP) != 0;
    // All six face bits must be set: 0xFC00 is a whole cube, while 0x7C00 has five faces and is
    // refused.
    const bool partialCube = cube && (header.caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES;
    const D3DFORMAT format =
        FormatOf(header.formatFlags, header.fourCC, header.bitCount, header.redMask,
                 header.greenMask, header.blueMask, header.alphaMask);
    if (header.width == 0 || header.height == 0 || volume || partialCube ||
        format == D3DFMT_UNKNOWN)
    {
        return D3DXERR_INVALIDDATA;
    }
    const UINT fullChain = D3DFullMipCount(header.width, header.height);
    const bool hasCount = (header.flags & DDSD_MIPMAPCOUNT) != 0 && header.mipMapCount > 0;
    info->Width = header.width;
    info->Height = header.height;
    info->Depth = 1;
    // The cap keeps a file from asking for more levels than the full chain; a missing or zero
    // count means just the top level.
    info->MipLevels = hasCount ? std::min(header.mipMapCount, fullChain) : 1;
    info->Format = format;
    info->ResourceType = cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    info->ImageFileFormat = D3DXIFF_DDS;
    return D3D_OK;
}

HRESULT D3DXDdsReader::ReadInfo(D3DXIMAGE_INFO* info) const
{
    Header header;
    if (!ReadHeader(&header))
    {
        return D3DXERR_INVALIDDATA;
    }
    return Describe(header, info);
}

HRESULT D3DXDdsReader::Read(D3DXImage* image, const D3DXImageLimit& limit) const
{
    D3DXIMAGE_INFO info{};
    const HRESULT admitted = ReadAdmittedInfo(*this, limit, &info);
    if (FAILED(admitted))
    {
        return admitted;
    }
    D3DFormatLayout layout;
    D3DGetFormatLayout(info.Format, &layout);
    const UINT faceCount = info.ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1;
    // ReadInfo has already established m_size >= kDataOffset, so the subtraction cannot wrap.
    // Checking the total first keeps the copies below inside the data: six faces of 64 bytes need
    // 384 bytes after the header. Surplus bytes are ignored.
    if (m_size - kDataOffset < FaceBytes(info, layout) * faceCount)
    {
        return D3DXERR_INVALIDDATA;
    }
    // Nothing is written to image before this line, so a refused file leaves it as it was.
    image->info = info;
    image->format = info.Format;
    image->faces.assign(faceCount, {});
    std::size_t offset = kDataOffset;
    for (auto& face : image->faces)
    {
        // The file stores one face's whole mip chain after another, so offset runs on across both
        // loops.
        for (UINT level = 0; level < info.MipLevels; ++level)
        {
            const UINT width = std::max(1u, info.Width >> level);
            const UINT height = std::max(1u, info.Height >> level);
            const std::size_t bytes = layout.ImageBytes(width, height);
            face.push_back({width, height, {m_data + offset, m_data + offset + bytes}});
            offset += bytes;
        }
    }
    return D3D_OK;
}
