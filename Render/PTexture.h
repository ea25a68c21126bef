#pragma once
// A texture loaded by name ("file[,nomip][,cube]") from "Data\Textures": a
// 2D texture, or a cube map with the option "cube"; "nomip" makes a single
// mip level. When no loose file of that name opens (a copy in a pack archive
// does not count), the same name ending in "jpg" instead of its last three
// characters is read, from disk or a pack archive. Leaves the texture
// manager's cache when it ends.

#include "core/PObject.h"
#include "platform/d3d9/D3D9.h"

#include <string>

class CPTexture : public CPObject
{
public:
    static constexpr const char* kFolder = "Data\\Textures";
    static constexpr const char* kNoMipOption = "nomip";
    static constexpr const char* kCubeOption = "cube";
    CPTexture() = default;
    // Leaves the manager's cache and releases the textures it loaded.
    ~CPTexture() override;
    CPTexture(const CPTexture&) = delete;
    CPTexture& operator=(const CPTexture&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // False when no file could be read or the texture could not be made
    // (reported).
    bool Load(const std::string& name);

    const std::string& GetName() const { return m_name; }
    // The name only; the video players name their textures this way.
    void SetName(const std::string& name) { m_name = name; }
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    // A video player's own texture, which stays the player's: it replaces
    // (and releases) what was loaded and is never released here.
    void SetTexture(IDirect3DTexture9* texture);
    IDirect3DCubeTexture9* GetCubeTexture() const { return m_cubeTexture; }
    bool IsCube() const { return m_cube != 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    HRESULT CreateTexture(const char* data, UINT size, UINT mipLevels);
    HRESULT CreateCubeTexture(const char* data, UINT size, UINT mipLevels);
    void ReleaseTextures();

    IDirect3DTexture9* m_texture = nullptr;
    bool m_ownsTexture = true;
    IDirect3DCubeTexture9* m_cubeTexture = nullptr;
    std::string m_name;
    int m_cube = 0;
    int m_width = 0;
    int m_height = 0;
};
