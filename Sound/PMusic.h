#pragma once
// The music player (g_Music): one track at a time from "Data\Music" through
// a DirectShow filter graph, as a task. Play builds the track's graph without
// starting it; the task starts it (Begin at once, or the first Update of a
// looping track), restarts a looping track from its beginning at each end and
// stops a track played once at its end; Finish stops the track.
//
// Failures return their failure status (never 0 = success). The graph is
// stopped before it is released, and only an existing graph is aborted.

#include "core/PTask.h"
#include "platform/media/DShow.h"

#include <string>

class CPMusic : public CPTask
{
public:
    static constexpr const char* kFolder = "Data\\Music";
    static constexpr const char* kSourceName = "PMusic";
    // Graph events handled in one frame at most.
    static constexpr int kEventsPerUpdate = 8;

    // The volume starts at the "musicVolume" setting.
    CPMusic();
    ~CPMusic() override;
    CPMusic(const CPMusic&) = delete;
    CPMusic& operator=(const CPMusic&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;
    int GetTag() const override { return 0; }

    // Releases the previous track, keeps the name and the loop flag, builds
    // the graph of "Data\Music\<name>" and applies the volume. Reports a
    // failure (source "PMusic") and returns its status.
    HRESULT Play(const std::string& name, bool loop);
    // Stops and releases the track's graph and its interfaces. Named apart
    // from the object's Release, which only drops a reference.
    void ReleaseTrack();
    // Keeps the level and hands it to the track's audio on the volume curve;
    // levels outside 0..1 count as their nearest end.
    HRESULT SetVolume(float level);

    // Starts the loaded track (from its beginning once it has ended).
    bool Begin() override;
    void Update() override;
    // Stops the track.
    void Finish() override;

    const std::string& GetName() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    bool IsLooping() const { return m_loop; }
    float GetVolume() const { return m_volume; }
    // True between the start of the track and its stop or end.
    bool IsPlaying() const { return m_state == State::Playing; }
    IGraphBuilder* GetGraph() const { return m_graph; }

private:
    enum class State
    {
        Idle,    // loaded, not started yet
        Playing, // the graph runs
        Ended,   // played once to its end, or failed while playing
        Stopped, // stopped by Finish
    };

    HRESULT BuildGraph(const WCHAR* path);
    void Start();
    void HandleEvent(LONG code);

    IGraphBuilder* m_graph = nullptr;
    IMediaControl* m_control = nullptr;
    IMediaEvent* m_events = nullptr;
    IMediaPosition* m_position = nullptr;
    IBasicAudio* m_audio = nullptr;
    bool m_loop = false;
    std::string m_name;
    bool m_loaded = false;
    float m_volume;
    State m_state = State::Idle;
};
