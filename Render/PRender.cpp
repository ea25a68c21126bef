/*
 * Keeps the renderer's device and the state around it: the loading screen, the sky, lights,
 * default device states, view slots, ambient colour, static buffers and the blur grid. Much of it
 * is stored first and sent later: AddLight collects lights until SetLights hands them over, and
 * StoreAmbient keeps a colour that SetDefaultStates passes on. Methods that need the device do
 * nothing, or only their storing part, while there is none. SetDefaultStates is the point that
 * brings the device back to known settings, including those the loading screen changes.
 */
#include "Render/PRender.h"

#include "Render/MipFilter.h"
#include "Render/PBaseCamera.h"
#include "Render/PSkyMaker.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "platform/d3dx/D3DX9Tex.h"
#include "platform/ole/ComRelease.h"
#include "platform/win32/AsciiCase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* kSourceName = "Render\\PRender";
constexpr const char* kLoadingBackgroundPath = "data\\textures\\back2.jpg";
constexpr const char* kLoadingBarPath = "data\\textures\\load.tga";
constexpr D3DCOLOR kLoadingClearColour = 0xFF000000;
// The bar spans 1024 pixels from 0 to 100 percent, from y 758 to 768.
constexpr float kBarPixelsPerPercent = 10.24f;
constexpr float kBarTop = 758.0f;
constexpr float kBarBottom = 768.0f;
// Only the top three quarters of the background texture show.
constexpr float kBackgroundBottomV = 0.75f;

// A pre-transformed vertex of the loading screen (format 0x144).
struct ScreenVertex
{
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR diffuse;
    float u;
    float v;
};
constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// The device reads vertices by the format above and steps by this size: four floats of position, a
// 4-byte colour and two texture floats make 16 + 4 + 8 = 28 bytes. The fields have to stay in this
// order.
static_assert(sizeof(ScreenVertex) == 28);

// The default camera of a level's first frame.
const D3DXVECTOR3 kDefaultEye(0.0f, 0.0f, 14.5f);
const D3DXVECTOR3 kDefaultTarget(0.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kDefaultUp(0.0f, 0.0f, 1.0f);
constexpr float kDefaultFieldOfView = 1.0995574f;
constexpr float kDefaultAspect = 4.0f / 3.0f;
constexpr float kDefaultNear = 0.1f;
constexpr float kDefaultFar = 1000.0f;
constexpr float kFogStart = 50.0f;

// A texture from a whole file; null when the file cannot be read or the
// device refuses it (reported).
IDirect3DTexture9* LoadTextureFile(IDirect3DDevice9* device, const char* path)
{
    // A file that cannot be read gives null without a report from here. The caller owns the
    // texture returned and has to release it.
    CPDataFile file(path);
    if (FAILED(file.Load()))
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    // The default sizes come from the image, with a full chain of mip levels. A managed texture is
    // restored by the runtime after a device reset, so it need not be loaded again for that.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, file.GetData(), static_cast<UINT>(file.GetLength()), D3DX_DEFAULT, D3DX_DEFAULT,
        D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, kMipFilterTriangleDither, 0,
        nullptr, nullptr, &texture);
    if (FAILED(hr))
    {
        ReportDXError(kSourceName, __LINE__, hr);
        return nullptr;
    }
    return texture;
}

// Locks the whole buffer and copies `bytes` bytes in.
template <class Buffer> void CopyIntoBuffer(Buffer* buffer, const void* source, UINT bytes)
{
    // The buffer has to hold at least `bytes` bytes. When the lock fails nothing is written and
    // the buffer keeps its contents.
    void* data = nullptr;
    const HRESULT hr = buffer->Lock(0, 0, &data, 0);
    ReportDXError(kSourceName, __LINE__, hr);
    if (FAILED(hr))
        return;
    std::memcpy(data, source, bytes);
    buffer->Unlock();
}

D3DCOLORVALUE ColourValue(float r, float g, float b, float a)
{
    return D3DCOLORVALUE{r, g, b, a};
}

// ceil(capability x scale), never above the capability nor below 0; worked
// in doubles so that no scale, however large, overflows the conversion.
int ScaledAnisotropy(int capability, float scale)
{
    // A capability of 16 with scale 0.3 gives 4.8, rounded up to 5; with scale 2 it gives 32, cut
    // back to 16.
    const auto limit = static_cast<double>(capability);
    const double wanted = std::max(0.0, std::ceil(limit * static_cast<double>(scale)));
    return static_cast<int>(std::min(limit, wanted));
}

} // namespace

IDirect3DDevice9* RenderDevice()
{
    // No reference is added here for the caller.
    return g_Render != nullptr ? g_Render->GetDevice() : nullptr;
}

CPRender::CPRender()
{
    D3DXMatrixIdentity(&m_viewProjection);
}

CPRender::~CPRender()
{
    // The sky goes back to its maker while the device is still held, and the device reference is
    // dropped last, after the textures and buffers created from it.
    EndSky();
    ReleaseStaticBuffers();
    ReleaseInterface(m_loadingBackground);
    ReleaseInterface(m_loadingBar);
    ReleaseInterface(m_device);
}

void CPRender::SetDevice(IDirect3DDevice9* device)
{
    // The new reference is taken before the old one is dropped. Otherwise, setting the device
    // already held could release its last reference and leave a dead pointer.
    if (device != nullptr)
        device->AddRef();
    ReleaseInterface(m_device);
    m_device = device;
}

void CPRender::SetBlurGrid(const float* vertices, D3DXVECTOR2* directions, int columns, int rows)
{
    // Both arrays are kept by pointer, so they have to stay alive while UpdateBlurGrid may run.
    // Columns and rows count cells: the arrays need (columns + 1) x (rows + 1) entries, each
    // vertex entry being kBlurGridVertexFloats floats long.
    m_blurGridVertices = vertices;
    m_blurGridDirections = directions;
    m_blurGridColumns = columns;
    m_blurGridRows = rows;
}

void CPRender::DrawLoadingScreen(int progress)
{
    // This draws and presents a whole frame of its own, so it has to be called outside another
    // BeginScene and EndScene pair. The render and texture stage states it sets stay on the device
    // afterwards until SetDefaultStates sets them again.
    if (m_device == nullptr)
        return;
    LoadLoadingTextures();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kLoadingClearColour, 1.0f, 0);
    m_device->BeginScene();
    SetLoadingScreenStates();
    DrawLoadingBackground();
    DrawLoadingBar(progress);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CPRender::LoadLoadingTextures()
{
    // A texture that loaded is kept until the renderer ends; one that failed is still null and is
    // tried again at the next loading screen.
    if (m_loadingBackground == nullptr)
        m_loadingBackground = LoadTextureFile(m_device, kLoadingBackgroundPath);
    if (m_loadingBar == nullptr)
        m_loadingBar = LoadTextureFile(m_device, kLoadingBarPath);
}

void CPRender::SetLoadingScreenStates()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_device->SetTransform(D3DTS_WORLD, &identity);
    m_device->SetTransform(D3DTS_VIEW, &identity);
    m_device->SetTransform(D3DTS_PROJECTION, &identity);
    // Selecting the first argument shows the texture's colour alone, so the vertex colours of the
    // two strips, 0 and white, do not tint it.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Depth is neither tested nor written, so the bar covers the background simply by being drawn
    // after it.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_device->SetFVF(kScreenVertexFVF);
}

void CPRender::DrawLoadingBackground()
{
    // Direct3D 9 puts pixel centres on whole coordinates, so the quad is moved by half a pixel to
    // line texels up with pixels: a width of 1024 runs from -0.5 to 1023.5.
    const float right = static_cast<float>(g_ScreenWidth) - 0.5f;
    const float bottom = static_cast<float>(g_ScreenHeight) - 0.5f;
    const ScreenVertex strip[4] = {
        {right, -0.5f, 1.0f, 1.0f, 0, 1.0f, 0.0f},
        {right, bottom, 1.0f, 1.0f, 0, 1.0f, kBackgroundBottomV},
        {-0.5f, -0.5f, 1.0f, 1.0f, 0, 0.0f, 0.0f},
        {-0.5f, bottom, 1.0f, 1.0f, 0, 0.0f, kBackgroundBottomV},
    };
    m_device->SetTexture(0, m_loadingBackground);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex));
}

void CPRender::DrawLoadingBar(int progress)
{
    // A progress of 50 puts the right edge at 512. As u is the percentage itself, the texture
    // repeats once for each percent under wrap addressing instead of stretching with the bar.
    // Progress is not bounded here, so the caller keeps it within 0 to 100.
    const float right = static_cast<float>(progress) * kBarPixelsPerPercent;
    const float u = static_cast<float>(progress);
    const ScreenVertex strip[4] = {
        {right, kBarTop, 1.0f, 1.0f, 0xFFFFFFFF, u, 0.0f},
        {right, kBarBottom, 1.0f, 1.0f, 0xFFFFFFFF, u, 1.0f},
        {0.0f, kBarTop, 1.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
        {0.0f, kBarBottom, 1.0f, 1.0f, 0xFFFFFFFF, 0.0f, 1.0f},
    };
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTexture(0, m_loadingBar);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex));
}

void CPRender::SetSkyMaker(const CPSkyMaker* maker)
{
    // The maker is shared by all renderers and is not owned. A new one takes effect at the next
    // LoadSky; a sky already running stays with the maker that made it.
    s_skyMaker = maker;
}

void CPRender::LoadSky(int number)
{
    // The old sky ends first, even when no maker is set and no new sky follows.
    EndSky();
    if (s_skyMaker == nullptr)
        return;
    // Number 3 gives "skyscape3.txt". The longest 32-bit number has 11 characters with its sign,
    // which makes 24 with the rest of the name and the closing zero.
    char fileName[32];
    std::snprintf(fileName, sizeof(fileName), "skyscape%d.txt", number);
    // The maker is remembered with the sky so that UpdateSky and EndSky go to the same one,
    // whatever SetSkyMaker is given later.
    m_skyMaker = s_skyMaker;
    m_sky = m_skyMaker->MakeSky(fileName);
}

void CPRender::UpdateSky(float frameTime)
{
    if (m_sky != nullptr)
        m_skyMaker->UpdateSky(*m_sky, frameTime);
}

void CPRender::EndSky()
{
    if (m_sky != nullptr)
        m_skyMaker->EndSky(m_sky);
    // Clearing the pointer makes a second EndSky do nothing, which lets LoadSky and the destructor
    // call it without asking whether a sky exists.
    m_sky = nullptr;
}

D3DXVECTOR3 CPRender::ProjectToScreen(const D3DXVECTOR3& point) const
{
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &m_viewProjection);
    const float halfWidth = static_cast<float>(g_ScreenWidth) / 2.0f;
    const float halfHeight = static_cast<float>(g_ScreenHeight) / 2.0f;
    // Dividing by w gives -1 to 1 across the view, and y is turned over because screen rows count
    // downwards. On a 1024 by 768 screen (0, 0) becomes (512, 384) and (1, 1) becomes (1024, 0).
    // The clip w must not be 0, and the z returned carries no depth.
    return {(clip.x / clip.w + 1.0f) * halfWidth, halfHeight - (clip.y / clip.w) * halfHeight,
            0.0f};
}

bool CPRender::AddLight(const D3DLIGHT9& light)
{
    // A light beyond kMaxLights is refused and not stored; room comes back when SetLights empties
    // the list.
    if (m_lightCount >= kMaxLights)
        return false;
    m_lights[static_cast<std::size_t>(m_lightCount++)] = light;
    return true;
}

void CPRender::SetLights()
{
    for (int i = 0; i < m_lightCount; ++i)
    {
        const D3DLIGHT9& light = m_lights[static_cast<std::size_t>(i)];
        // The last directional light in the list is the one kept, with or without a device. With
        // none in the list, the one from an earlier call stays.
        if (light.Type == D3DLIGHT_DIRECTIONAL)
            m_directionalLight = light;
        if (m_device == nullptr)
            continue;
        m_device->SetLight(static_cast<DWORD>(i), &light);
        m_device->LightEnable(static_cast<DWORD>(i), TRUE);
    }
    // Device lights stay on until told otherwise, so the slots this batch does not fill are
    // switched off; without this, lights of a larger earlier batch would go on shining.
    for (int j = m_lightCount; j < kMaxLights && m_device != nullptr; ++j)
        m_device->LightEnable(static_cast<DWORD>(j), FALSE);
    // The next batch starts from slot 0. Calling SetLights again with no AddLight in between
    // therefore switches every slot off.
    m_lightCount = 0;
}

void CPRender::SetSamplerFilters()
{
    if (m_device == nullptr)
        return;
    if (g_Aniso > 0.0f)
    {
        // The setting is a fraction of what the device can do: with a maximum of 8, a g_Aniso of
        // 0.5 asks for 4.
        const int anisotropy = ScaledAnisotropy(m_maxAnisotropy, g_Aniso);
        m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        m_device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, static_cast<DWORD>(anisotropy));
    }
    else
    {
        m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    // The second sampler is filtered linearly whatever the anisotropy setting says.
    m_device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
}

void CPRender::SetDefaultStates()
{
    // This check also covers the stage, material and fog helpers called below, which use the
    // device without testing it.
    if (m_device == nullptr)
        return;
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &kDefaultEye, &kDefaultTarget, &kDefaultUp);
    m_device->SetTransform(D3DTS_VIEW, &view);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kDefaultFieldOfView, kDefaultAspect, kDefaultNear,
                               kDefaultFar);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);

    m_device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Blending is off, but the factors are set for ordinary alpha blending, so turning on
    // D3DRS_ALPHABLENDENABLE alone is enough to use it.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetSamplerFilters();
    SetStageDefaults();
    SetMaterialDefaults();
    SetFogDefaults();
    StoreScreenCamera();
}

void CPRender::SetStageDefaults()
{
    // The first stage multiplies the texture by the lit colour. Its alpha arguments are set
    // although the alpha operation is off, so a draw that needs alpha has only to choose the
    // operation.
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    m_device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    m_device->SetRenderState(D3DRS_CLIPPING, TRUE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // A colour given to StoreAmbient, or to SetAmbient before there was a device, reaches the
    // device here.
    m_device->SetRenderState(D3DRS_AMBIENT, m_ambientColour);
    m_device->SetFVF(CPRenderVertex::kFVF);

    // A disabled colour operation ends the texture stages, so only stage 0 colours a pixel by
    // default. The arguments are already set to combine a second texture with the result of the
    // first.
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    m_device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    m_device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void CPRender::SetMaterialDefaults()
{
    D3DMATERIAL9 material{};
    material.Diffuse = ColourValue(1.0f, 1.0f, 1.0f, 1.0f);
    material.Ambient = ColourValue(1.0f, 1.0f, 1.0f, 1.0f);
    material.Specular = ColourValue(0.3f, 0.3f, 0.3f, 1.0f);
    material.Emissive = ColourValue(0.0f, 0.0f, 0.0f, 0.0f);
    material.Power = 10.0f;
    m_device->SetMaterial(&material);
    // Lit vertices take their colours from the material set above, not from the colour stored in
    // the vertex.
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
}

void CPRender::SetFogDefaults()
{
    // Only the settings are prepared; fog itself stays off. With g_Distance at 500 linear fog
    // would start at 50 and be full at 450, before the view distance is reached. The device
    // expects these floats as raw bits in a DWORD, hence the conversion.
    const auto distance = static_cast<float>(g_Distance);
    m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    m_device->SetRenderState(D3DRS_FOGDENSITY, FloatToDWORD(0.0f));
    m_device->SetRenderState(D3DRS_FOGSTART, FloatToDWORD(kFogStart));
    m_device->SetRenderState(D3DRS_FOGEND, FloatToDWORD(distance - distance * 0.1f));
    m_device->SetRenderState(D3DRS_FOGCOLOR, m_fogColour);
}

// The renderer keeps one screen camera for its life and refreshes its
// projection for every level.
void CPRender::StoreScreenCamera()
{
    if (!m_screenCamera)
        m_screenCamera = std::make_unique<CPBaseCamera>();
    D3DXMATRIX projection;
    // With left 0, right the width, bottom the height and top 0, coordinates are pixels from the
    // top left corner with y downwards, and depth runs from 0 to 1.
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(g_ScreenWidth),
                               static_cast<float>(g_ScreenHeight), 0.0f, 0.0f, 1.0f);
    m_screenCamera->SetProjectionMatrix(projection);
    SetViewCamera(kScreenCameraKey, m_screenCamera.get());
}

CPViewSlot& CPRender::FindOrMakeViewSlot(int key)
{
    // Looking up an unknown key adds an empty slot for it. FindViewSlot is the lookup that adds
    // nothing and gives null instead.
    return m_viewSlots[key];
}

void CPRender::SetViewCamera(int key, CPRefPtrT<CPBaseCamera> camera)
{
    CPViewSlot& slot = FindOrMakeViewSlot(key);
    ++slot.useCount;
    slot.key = key;
    slot.camera = camera;
}

void CPRender::SetViewMatrix(const D3DXMATRIX& matrix, int key)
{
    CPViewSlot& slot = FindOrMakeViewSlot(key);
    // A camera and a matrix under the same key share one slot and one use count; setting either
    // leaves the other as it was.
    ++slot.useCount;
    slot.matrixSet = true;
    slot.matrix = matrix;
}

const CPViewSlot* CPRender::FindViewSlot(int key) const
{
    const auto found = m_viewSlots.find(key);
    return found != m_viewSlots.end() ? &found->second : nullptr;
}

void CPRender::SetFadeLevel(float fraction)
{
    // A NaN would pass through the clamp below, so it is turned away here and the previous level
    // stays.
    if (std::isnan(fraction))
        return;
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    const auto maximum = static_cast<float>(m_fadeMaximum);
    // With a maximum of 200, a fraction of 0.25 gives 50 and one of 1.5 gives 200. A negative
    // maximum gives 0.
    m_fadeLevel = std::clamp(maximum * t, 0.0f, std::max(maximum, 0.0f));
}

void CPRender::AddDebugLine(const D3DXVECTOR3& start, const D3DXVECTOR3& end, D3DCOLOR colour)
{
    // Each line adds two vertices, start then end, so the list always holds whole pairs. Lines
    // pile up until ClearDebugLines.
    m_debugLinesPresent = true;
    CPRenderVertex vertex;
    vertex.diffuse = colour;
    vertex.position = start;
    m_debugLines.push_back(vertex);
    vertex.position = end;
    m_debugLines.push_back(vertex);
}

void CPRender::ClearDebugLines()
{
    m_debugLines.clear();
    m_debugLinesPresent = false;
}

void CPRender::SetAmbient(D3DCOLOR colour, float red, float green, float blue)
{
    StoreAmbient(colour, red, green, blue);
    if (m_device != nullptr)
        m_device->SetRenderState(D3DRS_AMBIENT, m_ambientColour);
}

void CPRender::StoreAmbient(D3DCOLOR colour, float red, float green, float blue)
{
    // The alpha byte is forced to full: 0x00202020 is stored as 0xFF202020. The packed colour and
    // the fractions are kept side by side without being compared, so the caller has to pass values
    // that agree.
    m_ambientColour = colour | 0xFF000000;
    m_ambientRed = red;
    m_ambientGreen = green;
    m_ambientBlue = blue;
    m_ambientAlpha = 1.0f;
}

D3DXCOLOR CPRender::GetAmbientFractions() const
{
    return D3DXCOLOR(m_ambientRed, m_ambientGreen, m_ambientBlue, m_ambientAlpha);
}

CPStaticBuffer* CPRender::GetStaticBuffer(const std::string& name, const CPRenderVertex* vertices,
                                          const CPRenderIndex* indices, int vertexCount,
                                          int indexCount)
{
    // Names differing only in ASCII case share a record. The first call decides its contents; for
    // a name already present the arrays passed in are ignored.
    const std::string key = ToLowerAscii(name);
    const auto found = m_staticBuffers.find(key);
    if (found != m_staticBuffers.end())
        return found->second.get();

    auto record = std::make_unique<CPStaticBuffer>();
    if (vertices != nullptr && vertexCount > 0)
        record->vertices.assign(vertices, vertices + vertexCount);
    if (indices != nullptr && indexCount > 0)
        record->indices.assign(indices, indices + indexCount);
    // The counts come from the copies, so a null array or a negative count gives 0. Indices that
    // do not make a whole triangle are not counted: 7 indices give 2 triangles.
    record->vertexCount = static_cast<int>(record->vertices.size());
    record->triangleCount = static_cast<int>(record->indices.size()) / 3;
    FillStaticBuffer(*record);
    // The pointer is taken before the record moves into the map, which stays its owner; callers
    // must not delete it.
    CPStaticBuffer* result = record.get();
    m_staticBuffers.emplace(key, std::move(record));
    return result;
}

// Creates and fills the device buffers of the record's copies; a part with
// nothing to hold, or one the device refuses, stays without a buffer.
void CPRender::FillStaticBuffer(CPStaticBuffer& record) const
{
    if (m_device == nullptr)
        return;
    const auto vertexBytes = static_cast<UINT>(record.vertices.size() * sizeof(CPRenderVertex));
    if (vertexBytes > 0)
    {
        const HRESULT hr =
            m_device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, CPRenderVertex::kFVF,
                                         D3DPOOL_MANAGED, &record.vertexBuffer, nullptr);
        ReportDXError(kSourceName, __LINE__, hr);
        if (SUCCEEDED(hr))
            CopyIntoBuffer(record.vertexBuffer, record.vertices.data(), vertexBytes);
    }
    const auto indexBytes = static_cast<UINT>(record.indices.size() * sizeof(CPRenderIndex));
    if (indexBytes > 0)
    {
        // The buffer is created for 16-bit indices, so CPRenderIndex has to stay two bytes wide.
        const HRESULT hr =
            m_device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_MANAGED, &record.indexBuffer, nullptr);
        ReportDXError(kSourceName, __LINE__, hr);
        if (SUCCEEDED(hr))
            CopyIntoBuffer(record.indexBuffer, record.indices.data(), indexBytes);
    }
}

void CPRender::ReleaseStaticBuffers()
{
    for (auto& [name, record] : m_staticBuffers)
    {
        // The interfaces are released before the record is reset, since the reset overwrites the
        // pointers and they could no longer be released.
        ReleaseInterface(record->vertexBuffer);
        ReleaseInterface(record->indexBuffer);
        *record = CPStaticBuffer();
        // The emptied records are kept, so a pointer handed out earlier by GetStaticBuffer still
        // points to a record, now without data. Clearing the map lets the same name build a new
        // one.
        m_releasedStaticBuffers.push_back(std::move(record));
    }
    m_staticBuffers.clear();
}

void CPRender::SetMotionBlur(float amount)
{
    // Any amount other than 0 switches the blur on, a negative one too; while it is off the stored
    // amount is 0.
    m_motionBlurOn = amount != 0.0f ? 1 : 0;
    m_motionBlurAmount = m_motionBlurOn != 0 ? amount : 0.0f;
}

void CPRender::UpdateBlurGrid(float y)
{
    if (g_Blur == 0 || m_blurGridVertices == nullptr || m_blurGridDirections == nullptr)
        return;
    const float centreX = static_cast<float>(g_ScreenWidth) * 0.5f;
    // y runs from -1 at the top to 1 at the bottom: on a screen 768 high, 0 gives 384 and 0.5
    // gives 576. The centre in x is fixed at the middle.
    const float centreY = (y + 1.0f) * static_cast<float>(g_ScreenHeight) * 0.5f;
    for (int i = 0; i <= m_blurGridRows; ++i)
    {
        for (int j = 0; j <= m_blurGridColumns; ++j)
        {
            // Points lie row by row, one more per row than there are columns: with 4 columns, row
            // 2 and column 1 give 2 x 5 + 1 = 11. The loops include their upper bounds for the
            // same reason.
            const int k = i * (m_blurGridColumns + 1) + j;
            const float* vertex =
                m_blurGridVertices + static_cast<std::ptrdiff_t>(k) * kBlurGridVertexFloats;
            const D3DXVECTOR2 offset(vertex[0] - centreX, vertex[1] - centreY);
            // Each direction is a unit vector pointing away from the centre. The vertices
            // themselves are only read.
            D3DXVec2Normalize(&m_blurGridDirections[k], &offset);
        }
    }
}
