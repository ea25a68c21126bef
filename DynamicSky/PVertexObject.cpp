/*
 * Keeps a triangle mesh in memory, copies it into Direct3D buffers and draws it, with or without
 * an effect. There are two vertex lists: the source as given, and a working copy that
 * TransformVertices rewrites and Upload sends. A moving object calls TransformVertices, then
 * SetGeometry with keepWorkingCopy true, then Draw; without the middle call the buffer still holds
 * the old positions. Textures and effects load separately, and the effect decides which way Draw
 * goes.
 */
#include "DynamicSky/PVertexObject.h"

#include "Render/MipFilter.h"
#include "Render/PRender.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "platform/d3dx/D3DX9Math.h"
#include "platform/d3dx/D3DX9Tex.h"
#include "platform/ole/ComRelease.h"

#include <cstring>

namespace
{

constexpr const char* kSourceName = "VertexObject";
constexpr std::size_t kTriangleCorners = 3;

// A D3DX effect can hold device state that blocks a device reset, so it must be told before the
// reset and again after it.
void PassLoss(ID3DXEffect* effect)
{
    if (effect != nullptr)
        effect->OnLostDevice();
}

void PassReset(ID3DXEffect* effect)
{
    if (effect != nullptr)
        effect->OnResetDevice();
}

// Copies `bytes` bytes from `source` into the buffer from offset 0.
template <class Buffer> HRESULT CopyInto(Buffer* buffer, const void* source, UINT bytes)
{
    // On success the buffer is left locked and the caller must unlock it; on failure there is
    // nothing to unlock. An empty copy skips memcpy, as an empty vector's data pointer may be
    // null.
    void* data = nullptr;
    const HRESULT hr = buffer->Lock(0, bytes, &data, 0);
    if (FAILED(hr))
        return hr;
    if (bytes != 0)
        std::memcpy(data, source, bytes);
    return S_OK;
}

} // namespace

CPVertexObject::~CPVertexObject()
{
    ReleaseInterface(m_texture);
    ReleaseInterface(m_effect);
    ReleaseInterface(m_lightEffect);
    ReleaseInterface(m_indexBuffer);
    ReleaseInterface(m_vertexBuffer);
}

// Only the effects are told: the texture and both buffers are in the managed pool, which Direct3D
// restores by itself after a reset.
void CPVertexObject::OnLostDevice()
{
    PassLoss(m_effect);
    PassLoss(m_lightEffect);
}

void CPVertexObject::OnResetDevice()
{
    PassReset(m_effect);
    PassReset(m_lightEffect);
}

HRESULT CPVertexObject::SetTexture(const std::string& fileName)
{
    CPDataFile file(fileName);
    const HRESULT read = file.Load();
    if (FAILED(read))
        return read;
    // Released only once the new file is read, so a failed read keeps the old texture; a failed
    // creation leaves none.
    ReleaseInterface(m_texture);
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        RenderDevice(), file.GetData(), static_cast<UINT>(file.GetLength()), D3DX_DEFAULT,
        D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
        kMipFilterTriangleDither, 0, nullptr, nullptr, &m_texture);
    if (FAILED(hr))
        m_texture = nullptr;
    ReportDXError(kSourceName, __LINE__, hr);
    return hr;
}

HRESULT CPVertexObject::SetEffect(const std::string& fileName)
{
    return LoadEffect(fileName, m_effect);
}

HRESULT CPVertexObject::SetLightEffect(const std::string& fileName)
{
    return LoadEffect(fileName, m_lightEffect);
}

HRESULT CPVertexObject::LoadEffect(const std::string& fileName, ID3DXEffect*& slot)
{
    // Unlike SetTexture, this gives up the old effect before reading the file, so a failed read
    // does not keep it.
    ReleaseInterface(slot);
    CPDataFile file(fileName);
    const HRESULT read = file.Load();
    if (FAILED(read))
        return read;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr =
        D3DXCreateEffect(RenderDevice(), file.GetData(), static_cast<UINT>(file.GetLength()),
                         nullptr, nullptr, 0, nullptr, &slot, &errors);
    ReleaseInterface(errors);
    ReportDXError(kSourceName, __LINE__, hr);
    if (FAILED(hr))
    {
        slot = nullptr;
        return hr;
    }
    D3DXHANDLE technique = nullptr;
    // A null handle starts the search at the first technique, so the first one that validates on
    // this device is chosen.
    slot->FindNextValidTechnique(nullptr, &technique);
    slot->SetTechnique(technique);
    return hr;
}

// The buffers have a fixed size and Upload does not check it again, so lists that are too long
// must stop here. Four vertices with indices 0 1 2 0 2 3 pass; an index of 4 would not. Empty
// lists pass too, though Draw then fails.
HRESULT CPVertexObject::CheckGeometry(const VertexList& vertices, const IndexList& indices) const
{
    if (vertices.size() > kMaxVertices || indices.size() > kMaxIndices ||
        indices.size() % kTriangleCorners != 0)
        return E_INVALIDARG;
    for (const WORD index : indices)
    {
        if (index >= vertices.size())
            return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CPVertexObject::CreateBuffers()
{
    IDirect3DDevice9* device = RenderDevice();
    if (device == nullptr)
        return E_FAIL;
    HRESULT hr = S_OK;
    // Buffers are created at full capacity, so later geometry of another size reuses them. Each is
    // tested alone, so a retry after a failed index buffer keeps the vertex buffer.
    if (m_vertexBuffer == nullptr)
        hr = device->CreateVertexBuffer(kVertexBufferBytes, D3DUSAGE_WRITEONLY, kVertexFormat,
                                        D3DPOOL_MANAGED, &m_vertexBuffer, nullptr);
    if (SUCCEEDED(hr) && m_indexBuffer == nullptr)
        hr = device->CreateIndexBuffer(kIndexBufferBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_MANAGED, &m_indexBuffer, nullptr);
    return hr;
}

HRESULT CPVertexObject::SetGeometry(const VertexList& vertices, const IndexList& indices,
                                    bool keepWorkingCopy)
{
    // Checked before anything is stored, so refused geometry leaves the previous mesh in place.
    const HRESULT valid = CheckGeometry(vertices, indices);
    if (FAILED(valid))
    {
        GetLog().Print(0, "%s: geometry of %zu vertices and %zu indices refused\n", kSourceName,
                       vertices.size(), indices.size());
        return valid;
    }
    if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr)
    {
        const HRESULT created = CreateBuffers();
        ReportDXError(kSourceName, __LINE__, created);
        if (FAILED(created))
            return created;
    }
    // The address tests let a caller pass this object's own lists back, as happens when only the
    // working copy has changed, without copying a list onto itself.
    if (&vertices != &m_sourceVertices)
        m_sourceVertices = vertices;
    // A working copy of another length cannot belong to the new source, so it is replaced even
    // when the caller asks to keep it. This also keeps both lists equal in length, which Upload
    // relies on.
    if (!keepWorkingCopy || m_workingVertices.size() != m_sourceVertices.size())
        m_workingVertices = m_sourceVertices;
    if (&indices != &m_indices)
        m_indices = indices;
    return Upload();
}

HRESULT CPVertexObject::Upload()
{
    const auto indexBytes = static_cast<UINT>(m_indices.size() * sizeof(WORD));
    const auto vertexBytes = static_cast<UINT>(m_sourceVertices.size() * kVertexStride);
    // Both buffers stay locked until both copies are done, so if the vertex copy fails the index
    // buffer must be unlocked on that path.
    HRESULT hr = CopyInto(m_indexBuffer, m_indices.data(), indexBytes);
    if (SUCCEEDED(hr))
    {
        hr = CopyInto(m_vertexBuffer, m_workingVertices.data(), vertexBytes);
        if (FAILED(hr))
            m_indexBuffer->Unlock();
    }
    if (SUCCEEDED(hr))
    {
        m_indexBuffer->Unlock();
        m_vertexBuffer->Unlock();
    }
    ReportDXError(kSourceName, __LINE__, hr);
    return hr;
}

void CPVertexObject::TransformVertices(const D3DXMATRIX& matrix)
{
    // The result is computed from the source each time, so repeated calls do not build up. Only
    // positions are written; the stride steps over the other fields, so colours set in the working
    // copy survive.
    if (m_workingVertices.size() != m_sourceVertices.size())
        m_workingVertices = m_sourceVertices;
    if (m_sourceVertices.empty())
        return;
    D3DXVec3TransformCoordArray(reinterpret_cast<D3DXVECTOR3*>(&m_workingVertices.front().x),
                                kVertexStride,
                                reinterpret_cast<const D3DXVECTOR3*>(&m_sourceVertices.front().x),
                                kVertexStride, &matrix, static_cast<UINT>(m_sourceVertices.size()));
}

HRESULT CPVertexObject::Draw(float)
{
    // Direct3D resources work only with the device that made them, so g_SkyDevice must be the
    // device RenderDevice gave when the buffers were created.
    IDirect3DDevice9* device = g_SkyDevice;
    if (device == nullptr || m_vertexBuffer == nullptr || m_indexBuffer == nullptr ||
        m_indices.empty())
        return E_FAIL;
    device->SetFVF(kVertexFormat);
    device->SetIndices(m_indexBuffer);
    device->SetStreamSource(0, m_vertexBuffer, 0, kVertexStride);
    return m_effect == nullptr ? DrawList(device) : DrawPasses(device);
}

HRESULT CPVertexObject::DrawList(IDirect3DDevice9* device)
{
    // Three indices make a triangle, so a quad's 6 indices draw 2.
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0,
                                        static_cast<UINT>(m_workingVertices.size()), 0,
                                        static_cast<UINT>(m_indices.size() / kTriangleCorners));
}

HRESULT CPVertexObject::DrawPasses(IDirect3DDevice9* device)
{
    // Set before the passes begin, because a parameter changed inside a pass needs CommitChanges
    // to take effect.
    m_effect->SetTexture(kTextureParameter, m_texture);
    UINT passes = 0;
    HRESULT hr = m_effect->Begin(&passes, 0);
    // A failed Begin has opened nothing, so End must not be called.
    if (FAILED(hr))
        return hr;
    for (UINT pass = 0; pass < passes; ++pass)
    {
        m_effect->BeginPass(pass);
        hr = DrawList(device);
        m_effect->EndPass();
    }
    m_effect->End();
    return hr;
}
