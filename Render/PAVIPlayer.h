#pragma once
// The first video player (g_AVIPlayer): plays a video from "Data\Video"
// through a multimedia stream whose video renders into a DirectDraw surface,
// and copies each new frame into a Direct3D texture of power-of-two size that
// the texture manager lists as "video" (texture name "VIDEO"). Opened by the
// scripts, then added to the task list: the task runs the stream, copies one
// frame per update and, at the end of the video, starts it again when the
// playing flag is set or else stops and leaves the task list (the last frame
// stays). Finish stops the video.
//
// Failures of Init and Open return their failure status (never 0 =
// success). The texture manager's entry never keeps a texture the player has
// released.

#include "core/PTask.h"
#include "platform/d3d9/D3D9.h"
#include "platform/media/AMStream.h"

#include <string>

class CPAVIPlayer : public CPTask
{
public:
    static constexpr const char* kFolder = "Data\\Video";
    static constexpr int kTaskKey = 400;

    CPAVIPlayer();
    ~CPAVIPlayer() override;
    CPAVIPlayer(const CPAVIPlayer&) = delete;
    CPAVIPlayer& operator=(const CPAVIPlayer&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;
    int GetTag() const override { return 0; }

    // Resets the player, opens "Data\Video\<file>" (without sound when
    // `silent`), makes the frame texture when its size or depth changed,
    // registers it and leaves the stream stopped.
    HRESULT Open(const std::string& file, bool silent);
    HRESULT Init();
    HRESULT Reset();
    // Releases the stream interfaces, the surface and DirectDraw; the
    // texture stays for the next open. Named apart from the object's
    // Release, which only drops a reference.
    void ReleaseStreams();

    bool Begin() override;
    void Update() override;
    void Finish() override;

    // 2 for n < 2, else the smallest power of two greater than n.
    static int NextPowerOfTwo(int n);

    bool IsPlaying() const { return m_playing; }
    void SetPlaying(bool playing) { m_playing = playing; }
    bool IsSilent() const { return m_silent; }
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    int GetTextureWidth() const { return m_textureWidth; }
    int GetTextureHeight() const { return m_textureHeight; }
    const RECT& GetVideoRect() const { return m_videoRect; }
    // Frames copied into the texture since the last open.
    int GetFrameCount() const { return m_frameCount; }

protected:
    struct Names
    {
        const char* entry;       // the texture manager's entry
        const char* textureName; // the name given to that entry's texture
        const char* source;      // in failure reports
    };
    explicit CPAVIPlayer(const Names& names);

private:
    HRESULT OpenStream(const WCHAR* path);
    HRESULT MakeTexture(int width, int height);
    HRESULT QueryControls();
    void RegisterTexture();
    void ReleaseTexture();
    bool CopyFrame();
    void EndOfVideo();
    HRESULT Failed(int line, HRESULT hr) const;

    Names m_names;
    IDirectDraw* m_directDraw = nullptr;
    IUnknown* m_spare = nullptr;
    IDirectDrawSurface* m_surface = nullptr;
    IAMMultiMediaStream* m_multiStream = nullptr;
    IMediaStream* m_mediaStream = nullptr;
    IDirectDrawMediaStream* m_videoStream = nullptr;
    IDirectDrawStreamSample* m_sample = nullptr;
    IMediaControl* m_control = nullptr;
    IMediaPosition* m_position = nullptr;
    IBasicAudio* m_audio = nullptr;
    RECT m_videoRect;
    IDirect3DTexture9* m_texture = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_textureDepth = 0;
    bool m_playing = false;
    bool m_silent = false;
    int m_frameCount = 0;
};
