#pragma once
// The Direct3D 9 device: no window and no rasteriser. It keeps every state it
// is given (D3DDeviceState), owns the memory of its buffers, textures and
// surfaces (locks work on real memory; Clear and ColorFill fill 32-bit
// targets), hands every draw and clear, with the state a draw was made in, to
// an installed recorder (D3DDeviceRecorder) and can be put into the lost state
// so that device-loss handling can be tested. With no recorder installed it
// builds and keeps no records.
//
// Behaviour of the real device that the stand-in keeps:
// - zero-sized or mis-described resources, out-of-range states, stages,
//   lights and draw ranges are refused with D3DERR_INVALIDCALL;
// - back buffers, render targets, depth surfaces and textures are at most
//   MaxTextureWidth x MaxTextureHeight of the caps; a surface or buffer larger
//   than the adapter's memory, or memory the heap refuses, gives
//   E_OUTOFMEMORY: no call lets std::bad_alloc out;
// - D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE lock dynamic buffers only; lock
//   rectangles of block-compressed levels lie on block edges;
// - draws read inside their vertex and index buffers, indices lie in
//   [MinVertexIndex, MinVertexIndex + NumVertices), at most
//   MaxPrimitiveCount primitives;
// - draws outside BeginScene/EndScene are refused, nested scenes too;
// - SetTexture, SetStreamSource, SetIndices and SetRenderTarget hold a
//   reference until replaced, reset or the device goes;
// - LightEnable on a light never set first sets the default white
//   directional light;
// - lost: TestCooperativeLevel and Present give D3DERR_DEVICELOST, draws
//   succeed without being recorded; once resettable TestCooperativeLevel gives
//   D3DERR_DEVICENOTRESET; Reset fails while any D3DPOOL_DEFAULT resource (or
//   an outside reference to the back buffer, or an effect not told of the
//   loss) lives, else it restores every state to its default and the device
//   works again. A Reset that fails leaves the device lost, waiting for
//   another Reset, with its old surfaces.

#include "platform/d3d9/D3DDeviceRecorder.h"
#include "platform/d3d9/D3DDeviceState.h"
#include "platform/ole/ComObject.h"

#include <cstdint>
#include <set>
#include <span>

class D3DDeviceChild;
class D3DSurface;

class D3DDevice final : public ComObject<IDirect3DDevice9>
{
public:
    // Makes a device with its back buffer and depth surface; `direct3D` (may
    // be null) is referenced for the device's life. `presentationParameters`
    // must already be checked and completed.
    static HRESULT Create(IDirect3D9* direct3D, const D3DPRESENT_PARAMETERS& presentationParameters,
                          IDirect3DDevice9** device);
    D3DDevice(const D3DDevice&) = delete;
    D3DDevice& operator=(const D3DDevice&) = delete;

    // The stand-in device behind an interface pointer, or null for another one.
    static D3DDevice* From(IDirect3DDevice9* device);

    // IUnknown

    // IDirect3DDevice9
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** cubeTexture,
                              HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** vertexBuffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                               D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                               BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                                      BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                        IDirect3DSurface9* destSurface, const RECT* destRect,
                        D3DTEXTUREFILTERTYPE filter) override;
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
    HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) override;
    HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex,
                          UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex,
                                 UINT minVertexIndex, UINT numVertices, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                            const void* vertexStreamZeroData, UINT vertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex,
                                   UINT numVertices, UINT primitiveCount, const void* indexData,
                                   D3DFORMAT indexDataFormat, const void* vertexStreamZeroData,
                                   UINT vertexStreamZeroStride) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData,
                            UINT offsetInBytes, UINT stride) override;
    HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData,
                            UINT* offsetInBytes, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) override;

    // Test hooks: what the device was told and did.
    const D3DDeviceState& State() const { return m_state; }
    // Installs the recorder that receives the draws and clears from now on
    // (null uninstalls it). The device does not own it; it must stay alive
    // while installed.
    void SetRecorder(D3DDeviceRecorder* recorder) { m_recorder = recorder; }
    // Sets the scene, present, reset and evict counts back to zero.
    void ClearCounts();
    const D3DPRESENT_PARAMETERS& PresentationParameters() const { return m_parameters; }
    bool InScene() const { return m_inScene; }
    UINT SceneCount() const { return m_sceneCount; }
    UINT PresentCount() const { return m_presentCount; }
    UINT ResetCount() const { return m_resetCount; }
    UINT EvictCount() const { return m_evictCount; }
    ULONG ReferenceCount() const { return References(); }
    // Resources of this device alive in a pool (an effect not told of a loss
    // counts in the default pool).
    UINT LiveResourceCount(D3DPOOL pool) const;
    void SetCaps(const D3DCAPS9& caps) { m_caps = caps; }

    // Test hooks: device loss. SetDeviceLost(true) loses the device;
    // SetDeviceResettable() lets a lost device be reset; SetDeviceLost(false)
    // gives the device back without a reset (as after a display-mode change
    // that never happened).
    void SetDeviceLost(bool lost);
    void SetDeviceResettable();

    // Effects report the pass in progress, so that draw records show it.
    void SetActiveEffect(const D3DActiveEffect& effect) { m_state.effect = effect; }
    void EndActiveEffect(const ID3DXEffect* effect);

    // Resources enter and leave the device's list as they are made and freed.
    void Register(D3DDeviceChild* child);
    void Unregister(D3DDeviceChild* child);

private:
    enum class Cooperation
    {
        Operational,
        Lost,
        NotReset,
    };

    // The back buffer and the automatic depth surface (null without one).
    struct ImplicitSurfaces
    {
        D3DSurface* backBuffer = nullptr;
        D3DSurface* depthStencil = nullptr;
    };

    D3DDevice(IDirect3D9* direct3D, const D3DPRESENT_PARAMETERS& presentationParameters);
    ~D3DDevice();

    HRESULT StartWith(const D3DPRESENT_PARAMETERS& parameters);
    HRESULT MakeImplicitSurfaces(const D3DPRESENT_PARAMETERS& parameters, ImplicitSurfaces* made);
    static void ReleaseImplicitSurfaces(ImplicitSurfaces* surfaces);
    D3DSurface* NewSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, bool lockable);
    void ReleaseBindings();
    bool DefaultPoolHeld() const;
    bool OutsideReferencesToImplicitSurfaces() const;
    void ClearTarget(std::span<const D3DRECT> rects, D3DCOLOR color);
    HRESULT CheckDrawable(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount) const;
    HRESULT StreamVertices(std::int64_t firstVertex, UINT count,
                           std::span<const BYTE>* vertices) const;
    HRESULT BufferIndices(UINT startIndex, UINT count, std::span<const BYTE>* indices) const;
    void UnbindStreamZero();
    bool Recording() const;
    void Report(D3DDrawRecord& record) const;
    bool ValidTransform(D3DTRANSFORMSTATETYPE state) const;
    bool ValidRenderState(D3DRENDERSTATETYPE state) const;

    IDirect3D9* m_direct3D = nullptr;
    D3DPRESENT_PARAMETERS m_parameters{};
    D3DCAPS9 m_caps{};
    D3DDeviceState m_state;
    ImplicitSurfaces m_implicit;
    IDirect3DSurface9* m_renderTarget = nullptr;
    IDirect3DSurface9* m_depthStencil = nullptr;
    std::set<D3DDeviceChild*> m_children;
    D3DDeviceRecorder* m_recorder = nullptr;
    Cooperation m_cooperation = Cooperation::Operational;
    bool m_inScene = false;
    UINT m_sceneCount = 0;
    UINT m_presentCount = 0;
    UINT m_resetCount = 0;
    UINT m_evictCount = 0;
};

// A device without a window whose back buffer is width x height
// (A8R8G8B8 with a D24S8 depth buffer); the caller owns one reference.
D3DDevice* CreateTestDevice(UINT width = 640, UINT height = 480);
