#include "Render/PAVIPlayer.h"

#include "Render/PRender.h"
#include "Render/PTexture.h"
#include "Render/PTextureManager.h"
#include "Sound/SoundVolume.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "platform/ole/ComRelease.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{

std::uint16_t Rgb565(const std::uint8_t* bgrx)
{
    return static_cast<std::uint16_t>(((bgrx[2] >> 3) << 11) | ((bgrx[1] >> 2) << 5) |
                                      (bgrx[0] >> 3));
}

void CopyRow(const std::uint8_t* source, std::uint8_t* target, int pixels, bool sixteenBits)
{
    if (!sixteenBits)
    {
        std::memcpy(target, source, static_cast<std::size_t>(pixels) * 4);
        return;
    }
    for (int x = 0; x < pixels; ++x)
    {
        const std::uint16_t value = Rgb565(source + 4 * x);
        target[2 * x] = static_cast<std::uint8_t>(value & 0xFF);
        target[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

} // namespace

CPAVIPlayer::CPAVIPlayer() : CPAVIPlayer(Names{"video", "VIDEO", "PAVIPlayer"}) {}

CPAVIPlayer::CPAVIPlayer(const Names& names) : m_names(names) {}

CPAVIPlayer::~CPAVIPlayer()
{
    ReleaseStreams();
    ReleaseTexture();
}

unsigned int CPAVIPlayer::GetInstanceSize() const
{
    return sizeof(CPAVIPlayer);
}

std::string CPAVIPlayer::GetTypeName() const
{
    return "CPAVIPlayer";
}

int CPAVIPlayer::NextPowerOfTwo(int n)
{
    int power = 2;
    for (int half = n / 2; half > 0; half /= 2)
        power *= 2;
    return power;
}

HRESULT CPAVIPlayer::Failed(int line, HRESULT hr) const
{
    ReportDXError(m_names.source, line, hr);
    return hr;
}

HRESULT CPAVIPlayer::Init()
{
    HRESULT hr = DirectDrawCreate(nullptr, &m_directDraw, nullptr);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    hr = m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    hr = CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IAMMultiMediaStream, reinterpret_cast<void**>(&m_multiStream));
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    hr = m_multiStream->Initialize(STREAMTYPE_READ, 0, nullptr);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    if (!m_silent)
    {
        hr = m_multiStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER,
                                           nullptr);
        if (FAILED(hr))
            return Failed(__LINE__, hr);
    }
    hr = m_multiStream->AddMediaStream(m_directDraw, &MSPID_PrimaryVideo, 0, nullptr);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    return S_OK;
}

HRESULT CPAVIPlayer::Reset()
{
    ReleaseStreams();
    const HRESULT hr = Init();
    if (FAILED(hr))
        ReleaseStreams();
    return hr;
}

void CPAVIPlayer::ReleaseStreams()
{
    if (m_multiStream != nullptr)
        m_multiStream->SetState(STREAMSTATE_STOP);
    ReleaseInterface(m_audio);
    ReleaseInterface(m_control);
    ReleaseInterface(m_position);
    ReleaseInterface(m_sample);
    ReleaseInterface(m_videoStream);
    ReleaseInterface(m_mediaStream);
    ReleaseInterface(m_multiStream);
    ReleaseInterface(m_surface);
    ReleaseInterface(m_spare);
    ReleaseInterface(m_directDraw);
}

HRESULT CPAVIPlayer::Open(const std::string& file, bool silent)
{
    m_silent = silent;
    m_playing = false;
    m_frameCount = 0;
    const HRESULT reset = Reset();
    if (FAILED(reset))
        return Failed(__LINE__, reset);
    m_device = RenderDevice();
    const std::string path = std::string(kFolder) + "\\" + file;
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH) == 0)
        return Failed(__LINE__, E_INVALIDARG);
    if (m_multiStream == nullptr)
        return E_FAIL;
    HRESULT hr = OpenStream(widePath);
    if (FAILED(hr))
        return hr;
    hr = QueryControls();
    if (FAILED(hr))
        return hr;
    hr = m_multiStream->SetState(STREAMSTATE_STOP);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    RegisterTexture();
    return hr;
}

HRESULT CPAVIPlayer::OpenStream(const WCHAR* path)
{
    HRESULT hr = m_multiStream->OpenFile(path, 0);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    hr = m_multiStream->GetMediaStream(MSPID_PrimaryVideo, &m_mediaStream);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    hr = m_mediaStream->QueryInterface(IID_IDirectDrawMediaStream,
                                       reinterpret_cast<void**>(&m_videoStream));
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    DDSURFACEDESC description;
    description.dwSize = sizeof(DDSURFACEDESC);
    hr = m_videoStream->GetFormat(&description, nullptr, nullptr, nullptr);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    ReleaseInterface(m_surface);
    hr = m_directDraw->CreateSurface(&description, &m_surface, nullptr);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    m_videoRect =
        RECT{0, 0, static_cast<LONG>(description.dwWidth), static_cast<LONG>(description.dwHeight)};
    ReleaseInterface(m_sample);
    hr = m_videoStream->CreateSample(m_surface, nullptr, 0, &m_sample);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    return MakeTexture(static_cast<int>(description.dwWidth),
                       static_cast<int>(description.dwHeight));
}

HRESULT CPAVIPlayer::MakeTexture(int width, int height)
{
    const int textureWidth = NextPowerOfTwo(width);
    const int textureHeight = NextPowerOfTwo(height);
    if (m_texture != nullptr && m_textureDepth == g_ScreenBPP && m_textureWidth == textureWidth &&
        m_textureHeight == textureHeight)
        return S_OK;
    ReleaseTexture();
    if (m_device == nullptr)
        return Failed(__LINE__, E_FAIL);
    const D3DFORMAT format = g_ScreenBPP == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    const HRESULT hr =
        m_device->CreateTexture(static_cast<UINT>(textureWidth), static_cast<UINT>(textureHeight),
                                1, 0, format, D3DPOOL_MANAGED, &m_texture, nullptr);
    if (FAILED(hr))
        return Failed(__LINE__, hr);
    m_textureWidth = textureWidth;
    m_textureHeight = textureHeight;
    m_textureDepth = g_ScreenBPP;
    return S_OK;
}

HRESULT CPAVIPlayer::QueryControls()
{
    IGraphBuilder* graph = nullptr;
    HRESULT hr = m_multiStream->GetFilterGraph(&graph);
    if (FAILED(hr) || graph == nullptr)
        return Failed(__LINE__, FAILED(hr) ? hr : E_NOINTERFACE);
    hr = graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    if (SUCCEEDED(hr))
        hr = graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_position));
    if (SUCCEEDED(hr) && !m_silent)
    {
        hr = graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_audio));
        if (SUCCEEDED(hr))
            hr = m_audio->put_Volume(SoundVolumeFromLevel(std::clamp(g_SoundVolume, 0.0f, 1.0f)));
    }
    graph->Release();
    return FAILED(hr) ? Failed(__LINE__, hr) : hr;
}

void CPAVIPlayer::RegisterTexture()
{
    if (g_TextureManager == nullptr)
        return;
    CPTexture* entry = g_TextureManager->Find(m_names.entry);
    CPRefPtrT<CPTexture> made;
    if (entry == nullptr)
    {
        made = g_TextureManager->GetTexture(m_names.entry);
        entry = made.Get();
    }
    entry->SetTexture(m_texture);
    entry->SetName(m_names.textureName);
}

void CPAVIPlayer::ReleaseTexture()
{
    if (m_texture == nullptr)
        return;
    if (g_TextureManager != nullptr)
    {
        CPTexture* entry = g_TextureManager->Find(m_names.entry);
        if (entry != nullptr && entry->GetTexture() == m_texture)
            entry->SetTexture(nullptr);
    }
    ReleaseInterface(m_texture);
    m_textureWidth = 0;
    m_textureHeight = 0;
    m_textureDepth = 0;
}

bool CPAVIPlayer::Begin()
{
    const bool began = CPTask::Begin();
    if (began && m_multiStream != nullptr && m_sample != nullptr)
        Failed(__LINE__, m_multiStream->SetState(STREAMSTATE_RUN));
    return began;
}

void CPAVIPlayer::Update()
{
    if (m_sample == nullptr)
        return;
    const HRESULT hr = m_sample->Update(0, nullptr, nullptr, 0);
    if (hr == S_OK)
    {
        if (CopyFrame())
            ++m_frameCount;
    }
    else if (hr == MS_S_ENDOFSTREAM)
    {
        EndOfVideo();
    }
    else if (FAILED(hr))
    {
        Failed(__LINE__, hr);
        Finish();
    }
}

void CPAVIPlayer::EndOfVideo()
{
    if (m_playing && m_position != nullptr && SUCCEEDED(m_position->put_CurrentPosition(0.0)))
        return;
    Finish();
}

bool CPAVIPlayer::CopyFrame()
{
    if (m_texture == nullptr || m_surface == nullptr)
        return false;
    DDSURFACEDESC frame;
    frame.dwSize = sizeof(DDSURFACEDESC);
    if (FAILED(m_surface->Lock(nullptr, &frame, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return false;
    D3DLOCKED_RECT locked{};
    const bool copied = SUCCEEDED(m_texture->LockRect(0, &locked, nullptr, 0));
    if (copied)
    {
        const int width = std::min(static_cast<int>(frame.dwWidth), m_textureWidth);
        const int height = std::min(static_cast<int>(frame.dwHeight), m_textureHeight);
        const auto* source = static_cast<const std::uint8_t*>(frame.lpSurface);
        auto* target = static_cast<std::uint8_t*>(locked.pBits);
        for (int y = 0; y < height; ++y)
            CopyRow(source + static_cast<std::size_t>(y) * frame.lPitch,
                    target + static_cast<std::size_t>(y) * locked.Pitch, width,
                    m_textureDepth != 32);
        m_texture->UnlockRect(0);
    }
    m_surface->Unlock(nullptr);
    return copied;
}

void CPAVIPlayer::Finish()
{
    if (m_multiStream != nullptr)
        m_multiStream->SetState(STREAMSTATE_STOP);
    CPTask::Finish();
}
