#pragma once
// The engine's one renderer (g_Render). It holds the Direct3D device that the
// host gives it and the device-wide state the engine sets between frames:
// the light table, ambient and fog colours, the fade level, the view slots,
// the debug lines, the sky, the screen blur grid, the loading screen and a
// cache of static buffers shared by name. It sets the default device state of
// a level and projects world points to screen pixels. Drawing a frame from
// this state is the host's work.

#include "Render/PStaticBuffer.h"
#include "Render/PViewSlot.h"
#include "core/PRefPtr.h"
#include "core/PRenderVertex.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx/D3DX9Math.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CPDynamicSky;
class CPMaterial;
class CPRenderQueue;
class CPSkyMaker;
class CPStaticBatch;

class CPRender
{
public:
    static constexpr int kMaxLights = 30;
    static constexpr int kScreenCameraKey = 195;
    // Floats per blur-grid vertex; x and y come first.
    static constexpr int kBlurGridVertexFloats = 7;

    CPRender();
    // Ends the sky and releases the static buffers, the loading-screen textures
    // and the device.
    ~CPRender();
    CPRender(const CPRender&) = delete;
    CPRender& operator=(const CPRender&) = delete;

    // The host's set-up. The renderer holds a reference on the device.
    void SetDevice(IDirect3DDevice9* device);
    IDirect3DDevice9* GetDevice() const { return m_device; }
    void SetMaxAnisotropy(int capability) { m_maxAnisotropy = capability; }
    int GetMaxAnisotropy() const { return m_maxAnisotropy; }
    void SetFadeMaximum(int maximum) { m_fadeMaximum = maximum; }
    int GetFadeMaximum() const { return m_fadeMaximum; }
    void SetShadowMaterial(CPRefPtrT<CPMaterial> material) { m_shadowMaterial = material; }
    void SetRenderQueue(CPRefPtrT<CPRenderQueue> queue) { m_renderQueue = queue; }
    void SetStaticBatch(CPRefPtrT<CPStaticBatch> batch) { m_staticBatch = batch; }
    // The screen blur grid: (columns + 1) x (rows + 1) vertices of
    // kBlurGridVertexFloats floats and one direction for each. The host owns
    // both arrays.
    void SetBlurGrid(const float* vertices, D3DXVECTOR2* directions, int columns, int rows);

    // Clears, draws the loading background and a progress bar of `progress`
    // percent (10.24 pixels per percent whatever the screen width) and
    // presents. The two textures are loaded on first use.
    void DrawLoadingScreen(int progress);
    // Ends the current sky and makes the one of "skyscape<number>.txt".
    // The sky layer's maker of skies, shared by every renderer; none (the
    // default) makes LoadSky make no sky.
    static void SetSkyMaker(const CPSkyMaker* maker);
    void LoadSky(int number);
    CPDynamicSky* GetSky() const { return m_sky; }
    // The sky's frame (CPDynamicSky::Update); nothing without a sky.
    void UpdateSky(float frameTime);
    // Screen pixels of a world point through the view-projection matrix; z is 0.
    D3DXVECTOR3 ProjectToScreen(const D3DXVECTOR3& point) const;

    // Queues a light for the next SetLights; false (dropped) when the table
    // already holds kMaxLights.
    bool AddLight(const D3DLIGHT9& light);
    // Gives the device the queued lights (keeping a copy of the last
    // directional one), disables the rest and empties the table.
    void SetLights();
    int GetLightCount() const { return m_lightCount; }
    const D3DLIGHT9& GetLight(int index) const { return m_lights.at(index); }
    const D3DLIGHT9& GetDirectionalLight() const { return m_directionalLight; }

    // Filters of samplers 0 and 1 from "aniso".
    void SetSamplerFilters();
    // The default device state of a level, and the screen camera in slot 195.
    void SetDefaultStates();

    // Store a camera or a matrix in the slot of `key`, made on first use.
    void SetViewCamera(int key, CPRefPtrT<CPBaseCamera> camera);
    void SetViewMatrix(const D3DXMATRIX& matrix, int key);
    // The slot of `key`, or null when the key was never used.
    const CPViewSlot* FindViewSlot(int key) const;
    const std::map<int, CPViewSlot>& GetViewSlots() const { return m_viewSlots; }

    // The fraction clamped to 0..1, times the fade maximum.
    void SetFadeLevel(float fraction);
    float GetFadeLevel() const { return m_fadeLevel; }

    // Queues a line, two vertices with the colour as diffuse.
    void AddDebugLine(const D3DXVECTOR3& start, const D3DXVECTOR3& end, D3DCOLOR colour);
    bool HasDebugLines() const { return m_debugLinesPresent; }
    const std::vector<CPRenderVertex>& GetDebugLines() const { return m_debugLines; }
    // The frame draw empties the lines once drawn.
    void ClearDebugLines();

    // Stores the ambient colour (alpha 0xFF) with its fractions and gives it
    // to the device.
    void SetAmbient(D3DCOLOR colour, float red, float green, float blue);
    // Stores the ambient colour and fractions without a device call (a level
    // sets them before its default states).
    void StoreAmbient(D3DCOLOR colour, float red, float green, float blue);
    D3DCOLOR GetAmbientColour() const { return m_ambientColour; }
    D3DXCOLOR GetAmbientFractions() const;

    // The record cached under the lower-cased name, made from the arrays on
    // the first request; later requests ignore the arrays. A count of zero
    // (or a null array) makes no device buffer for that part.
    CPStaticBuffer* GetStaticBuffer(const std::string& name, const CPRenderVertex* vertices,
                                    const CPRenderIndex* indices, int vertexCount, int indexCount);
    // Releases every cached buffer and empties the cache. The records stay
    // valid, empty and without buffers, until the renderer ends, since render
    // objects may still point at them.
    void ReleaseStaticBuffers();
    std::size_t GetStaticBufferCount() const { return m_staticBuffers.size(); }

    CPRefPtrT<CPRenderQueue> GetRenderQueue() const { return m_renderQueue; }
    CPRefPtrT<CPStaticBatch> GetStaticBatch() const { return m_staticBatch; }
    CPRefPtrT<CPMaterial> GetShadowMaterial() const { return m_shadowMaterial; }

    // 0 switches motion blur off; any other amount switches it on.
    void SetMotionBlur(float amount);
    bool IsMotionBlurOn() const { return m_motionBlurOn != 0; }
    float GetMotionBlurAmount() const { return m_motionBlurAmount; }
    // Points every blur-grid direction away from the centre (screenWidth / 2,
    // (y + 1) x screenHeight / 2); nothing when "blur" is 0 or no grid is set.
    void UpdateBlurGrid(float y);

    void SetViewProjection(const D3DXMATRIX& matrix) { m_viewProjection = matrix; }
    const D3DXMATRIX& GetViewProjection() const { return m_viewProjection; }
    void SetFogColour(D3DCOLOR colour) { m_fogColour = colour; }
    D3DCOLOR GetFogColour() const { return m_fogColour; }
    void SetLightCoefficient(float coefficient) { m_lightCoefficient = coefficient; }
    float GetLightCoefficient() const { return m_lightCoefficient; }
    void SetTint(BYTE tint) { m_tint = tint; }
    BYTE GetTint() const { return m_tint; }
    void SetRadialBlur(float amount) { m_radialBlurAmount = amount; }
    float GetRadialBlur() const { return m_radialBlurAmount; }
    void AddObjectCount() { ++m_objectCounter; }
    int GetObjectCount() const { return m_objectCounter; }
    void ResetObjectCount() { m_objectCounter = 0; }
    void SetTuningParameterIndex(int index) { m_tuningParameterIndex = index; }
    int GetTuningParameterIndex() const { return m_tuningParameterIndex; }

private:
    void EndSky();
    CPViewSlot& FindOrMakeViewSlot(int key);
    void LoadLoadingTextures();
    void SetLoadingScreenStates();
    void DrawLoadingBackground();
    void DrawLoadingBar(int progress);
    void FillStaticBuffer(CPStaticBuffer& record) const;
    void SetMaterialDefaults();
    void SetFogDefaults();
    void SetStageDefaults();
    void StoreScreenCamera();

    std::unordered_map<std::string, std::unique_ptr<CPStaticBuffer>> m_staticBuffers;
    int m_motionBlurOn = 0;
    float m_motionBlurAmount = 0.0f;
    float m_lightCoefficient = 0.0f;
    BYTE m_tint = 0;
    int m_objectCounter = 0;
    CPRefPtrT<CPMaterial> m_shadowMaterial;
    bool m_debugLinesPresent = false;
    std::vector<CPRenderVertex> m_debugLines;
    std::array<D3DLIGHT9, kMaxLights> m_lights{};
    int m_lightCount = 0;
    IDirect3DDevice9* m_device = nullptr;
    // Declared before the slots, which hold a reference on it.
    std::unique_ptr<CPBaseCamera> m_screenCamera;
    std::map<int, CPViewSlot> m_viewSlots;
    CPRefPtrT<CPRenderQueue> m_renderQueue;
    CPRefPtrT<CPStaticBatch> m_staticBatch;
    float m_fadeLevel = 0.0f;
    int m_fadeMaximum = 0;
    D3DCOLOR m_ambientColour = 0xFF000000;
    float m_ambientRed = 0.0f;
    float m_ambientGreen = 0.0f;
    float m_ambientBlue = 0.0f;
    float m_ambientAlpha = 1.0f;
    const float* m_blurGridVertices = nullptr;
    D3DXVECTOR2* m_blurGridDirections = nullptr;
    int m_blurGridColumns = 0;
    int m_blurGridRows = 0;
    float m_radialBlurAmount = 0.0f;
    int m_maxAnisotropy = 0;
    static inline const CPSkyMaker* s_skyMaker = nullptr;
    // The sky and the maker that made it, which ends it.
    CPDynamicSky* m_sky = nullptr;
    const CPSkyMaker* m_skyMaker = nullptr;
    D3DXMATRIX m_viewProjection;
    D3DLIGHT9 m_directionalLight{};
    IDirect3DTexture9* m_loadingBackground = nullptr;
    IDirect3DTexture9* m_loadingBar = nullptr;
    D3DCOLOR m_fogColour = 0;
    int m_tuningParameterIndex = 0;
    // Records released by ReleaseStaticBuffers, kept until the renderer ends.
    std::vector<std::unique_ptr<CPStaticBuffer>> m_releasedStaticBuffers;
};

// The device of the shared renderer (g_Render); null while there is none.
IDirect3DDevice9* RenderDevice();
