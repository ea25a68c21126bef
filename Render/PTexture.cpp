/*
 * Loads an image file into a managed Direct3D texture, 2D or cube, or carries a 2D texture that
 * belongs to someone else. Load splits the options off the name, picks the path, reads the file
 * and hands its bytes to one of the two create methods. m_ownsTexture records whether the 2D
 * texture may be released, and ReleaseTextures puts the object back to its empty, owning state
 * before a new texture is stored.
 */
#include "Render/PTexture.h"

#include "Render/MipFilter.h"
#include "Render/PRender.h"
#include "Render/PTextureManager.h"
#include "Render/ResourceName.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "platform/d3dx/D3DX9Tex.h"
#include "platform/ole/ComRelease.h"
#include "platform/win32/PathResolver.h"

#include <filesystem>
#include <fstream>

namespace
{

constexpr const char* kSourceName = "Render\\PTexture";
constexpr std::size_t kExtensionLength = 3;
constexpr int kNoLevelOfDetail = -1;

std::string TexturePath(const std::string& fileName)
{
    return std::string(CPTexture::kFolder) + "\\" + fileName;
}

// The file name with "jpg" in place of its last three characters (appended
// to a shorter name).
std::string JpegName(const std::string& fileName)
{
    // Guards the subtraction below, which would wrap for a shorter name; "ab" becomes "abjpg".
    if (fileName.size() < kExtensionLength)
        return fileName + "jpg";
    // The dot is kept: "wall.tga" leaves "wall." and gives "wall.jpg".
    return fileName.substr(0, fileName.size() - kExtensionLength) + "jpg";
}

// Whether the loose file opens for reading; a folder does not, and a file
// held only in a pack archive does not either.
bool OpensForReading(const std::string& path)
{
    const std::string resolved = ResolvePath(path);
    std::error_code error;
    // The overload with an error code does not throw; if the check itself fails, opening the
    // stream decides.
    if (std::filesystem::is_directory(resolved, error))
        return false;
    return std::ifstream(resolved, std::ios::binary).is_open();
}

} // namespace

CPTexture::~CPTexture()
{
    ReleaseTextures();
    // The manager may already be gone when the last textures end.
    if (g_TextureManager != nullptr)
        g_TextureManager->RemoveTexture(this);
}

unsigned int CPTexture::GetInstanceSize() const
{
    return sizeof(CPTexture);
}

std::string CPTexture::GetTypeName() const
{
    return "CPTexture - " + m_name;
}

bool CPTexture::Load(const std::string& name)
{
    const std::vector<std::string> parts = SplitResourceName(name);
    m_name = name;
    UINT mipLevels = D3DX_DEFAULT;
    bool cube = false;
    // The first part is the file name; options may come in either order, and unknown ones are
    // ignored.
    for (auto option = parts.begin() + 1; option != parts.end(); ++option)
    {
        if (*option == kNoMipOption)
            mipLevels = 1;
        else if (*option == kCubeOption)
            cube = true;
    }
    std::string path = TexturePath(parts.front());
    if (!OpensForReading(path))
        path = TexturePath(JpegName(parts.front()));
    CPDataFile file(path);
    if (FAILED(file.Load()))
        return false;
    // Released only once the file has been read, so a missing file keeps the old texture, though
    // m_name has already changed. It must precede creation, which overwrites the pointers.
    ReleaseTextures();
    m_cube = cube ? 1 : 0;
    const auto size = static_cast<UINT>(file.GetLength());
    const HRESULT hr = cube ? CreateCubeTexture(file.GetData(), size, mipLevels)
                            : CreateTexture(file.GetData(), size, mipLevels);
    ReportDXError(kSourceName, __LINE__, hr);
    return SUCCEEDED(hr);
}

HRESULT CPTexture::CreateTexture(const char* data, UINT size, UINT mipLevels)
{
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        RenderDevice(), data, size, D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0, D3DFMT_UNKNOWN,
        D3DPOOL_MANAGED, D3DX_DEFAULT, kMipFilterTriangleDither, 0, nullptr, nullptr, &m_texture);
    if (FAILED(hr))
    {
        // Keeps a failed creation from leaving a pointer that ReleaseTextures would release later.
        m_texture = nullptr;
        return hr;
    }
    D3DSURFACE_DESC description{};
    // Asks the texture and not the file, since D3DX may round the size up to powers of two.
    m_texture->GetLevelDesc(0, &description);
    m_width = static_cast<int>(description.Width);
    m_height = static_cast<int>(description.Height);
    // A single level has nothing smaller to fall back on. With a g_TexLod of 1, a 256 texel
    // texture is drawn from its 128 level down, while m_width stays 256.
    if (mipLevels != 1 && g_TexLod != kNoLevelOfDetail)
        m_texture->SetLOD(static_cast<DWORD>(g_TexLod));
    return hr;
}

HRESULT CPTexture::CreateCubeTexture(const char* data, UINT size, UINT mipLevels)
{
    const HRESULT hr = D3DXCreateCubeTextureFromFileInMemoryEx(
        RenderDevice(), data, size, D3DX_DEFAULT, mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_DEFAULT, kMipFilterTriangleDither, 0, nullptr, nullptr, &m_cubeTexture);
    if (FAILED(hr))
    {
        m_cubeTexture = nullptr;
        return hr;
    }
    D3DSURFACE_DESC description{};
    m_cubeTexture->GetLevelDesc(0, &description);
    m_width = static_cast<int>(description.Width);
    m_height = static_cast<int>(description.Height);
    return hr;
}

void CPTexture::SetTexture(IDirect3DTexture9* texture)
{
    ReleaseTextures();
    m_texture = texture;
    // Must follow ReleaseTextures, which sets the flag back to true. The width and height stay 0
    // for such a texture.
    m_ownsTexture = false;
}

void CPTexture::ReleaseTextures()
{
    if (m_texture != nullptr && m_ownsTexture)
        m_texture->Release();
    m_texture = nullptr;
    // Needs no ownership flag, because only CreateCubeTexture fills this pointer.
    ReleaseInterface(m_cubeTexture);
    m_ownsTexture = true;
    m_width = 0;
    m_height = 0;
}
