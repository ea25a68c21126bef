#pragma once
// The drawable base of the sky's parts: an indexed triangle list with its own
// vertex and index buffers, one texture and two effects, drawn straight to
// g_SkyDevice outside the renderer's batches. The buffers and the texture
// live in the managed pool; only the effects hear of a device loss.
//
// The source vertices are the untransformed geometry; the working vertices
// are what is uploaded and drawn.

#include "Render/PDeviceListener.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx/D3DX9Effect.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <string>
#include <vector>

class CPVertexObject : public CPDeviceListener
{
public:
    // Position, normal, diffuse, specular and two texture coordinate pairs.
    struct Vertex
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float nx = 0.0f, ny = 0.0f, nz = 0.0f;
        D3DCOLOR diffuse = 0;
        D3DCOLOR specular = 0;
        float u0 = 0.0f, v0 = 0.0f;
        float u1 = 0.0f, v1 = 0.0f;
    };
    using VertexList = std::vector<Vertex>;
    using IndexList = std::vector<WORD>;

    static constexpr DWORD kVertexFormat = 0x2D2;
    static constexpr UINT kVertexStride = 48;
    static constexpr std::size_t kMaxVertices = 20000;
    static constexpr std::size_t kMaxIndices = 60000;
    static constexpr UINT kVertexBufferBytes = kMaxVertices * kVertexStride;
    static constexpr UINT kIndexBufferBytes = kMaxIndices * sizeof(WORD);
    static constexpr const char* kTextureParameter = "tex0";

    CPVertexObject() = default;
    CPVertexObject(const CPVertexObject&) = delete;
    CPVertexObject& operator=(const CPVertexObject&) = delete;

    // Passes the loss to both effects.
    void OnLostDevice() override;
    // Passes the reset to both effects.
    void OnResetDevice() override;
    // Releases the texture, both effects and both buffers.
    ~CPVertexObject() override;

    // Reads the file whole and makes it the texture on the renderer's device.
    // A file that cannot be read leaves the texture as it was and returns the
    // read status; a file that does not become a texture is reported and
    // leaves no texture.
    HRESULT SetTexture(const std::string& fileName);
    // Replaces the main effect (used for drawing) with the file's effect and
    // selects its first valid technique. A file that cannot be read leaves no
    // effect; a creation failure is reported.
    HRESULT SetEffect(const std::string& fileName);
    // The same for the second effect, which is kept but never drawn with.
    HRESULT SetLightEffect(const std::string& fileName);

    // Stores the vertices as source vertices (and as working vertices unless
    // `keepWorkingCopy` is set and the working copy matches them in count),
    // stores the indices and uploads both, making the buffers on first use.
    // Geometry beyond the buffers, or indices that name a missing vertex or
    // leave a partial triangle, are refused with a report (E_INVALIDARG) and
    // change nothing.
    HRESULT SetGeometry(const VertexList& vertices, const IndexList& indices, bool keepWorkingCopy);
    // Working positions = source positions transformed as points by `matrix`.
    void TransformVertices(const D3DXMATRIX& matrix);
    // Draws the uploaded list on g_SkyDevice, through the main effect's passes
    // when there is one. E_FAIL without a device or geometry; otherwise the
    // last draw status.
    HRESULT Draw(float step);

    const VertexList& GetWorkingVertices() const { return m_workingVertices; }
    // Changes reach the device with the next SetGeometry (keeping the copy).
    VertexList& GetWorkingVertices() { return m_workingVertices; }
    const VertexList& GetSourceVertices() const { return m_sourceVertices; }
    const IndexList& GetIndices() const { return m_indices; }
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    ID3DXEffect* GetEffect() const { return m_effect; }
    ID3DXEffect* GetLightEffect() const { return m_lightEffect; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_indexBuffer; }

private:
    HRESULT LoadEffect(const std::string& fileName, ID3DXEffect*& slot);
    HRESULT CreateBuffers();
    HRESULT CheckGeometry(const VertexList& vertices, const IndexList& indices) const;
    HRESULT Upload();
    HRESULT DrawList(IDirect3DDevice9* device);
    HRESULT DrawPasses(IDirect3DDevice9* device);

    VertexList m_workingVertices;
    VertexList m_sourceVertices;
    IndexList m_indices;
    IDirect3DTexture9* m_texture = nullptr;
    ID3DXEffect* m_effect = nullptr;
    ID3DXEffect* m_lightEffect = nullptr;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* m_indexBuffer = nullptr;
};

static_assert(sizeof(CPVertexObject::Vertex) == CPVertexObject::kVertexStride);
