/*
 * Plays one music track at a time through a DirectShow graph whose interfaces the player keeps as
 * members. Play drops the old graph and builds a new one. Start, reached from Begin or Update,
 * runs it, and Update then polls the graph's events and passes their codes to HandleEvent. The
 * state value ties these steps together: it decides whether Update may start the track, whether
 * events are read, and whether Start rewinds first.
 */
#include "Sound/PMusic.h"

#include "Sound/SoundVolume.h"
#include "core/ConfigSettings.h"
#include "core/PLog.h"
#include "platform/ole/ComRelease.h"

#include <algorithm>

namespace
{

// A NaN fails the comparison and becomes 0, so it never reaches the volume curve; 1.5 becomes 1
// and -0.2 becomes 0.
float ClampedLevel(float level)
{
    return level >= 0.0f ? std::min(level, 1.0f) : 0.0f;
}

} // namespace

CPMusic::CPMusic() : m_volume(g_MusicVolume) {}

CPMusic::~CPMusic()
{
    ReleaseTrack();
}

unsigned int CPMusic::GetInstanceSize() const
{
    return sizeof(CPMusic);
}

std::string CPMusic::GetTypeName() const
{
    return "CPMusic";
}

void CPMusic::ReleaseTrack()
{
    if (m_control != nullptr)
        m_control->Stop();
    ReleaseInterface(m_audio);
    ReleaseInterface(m_control);
    ReleaseInterface(m_events);
    ReleaseInterface(m_position);
    if (m_graph != nullptr)
        m_graph->Abort();
    ReleaseInterface(m_graph);
}

HRESULT CPMusic::Play(const std::string& name, bool loop)
{
    ReleaseTrack();
    // Cleared before anything can fail, so that after a failed Play both Start and Finish treat
    // the player as having no track.
    m_loaded = false;
    m_state = State::Idle;
    m_name = name;
    const std::string path = std::string(kFolder) + "\\" + name;
    WCHAR widePath[MAX_PATH];
    // The length -1 converts the terminating null too; a path that does not fit in MAX_PATH
    // characters with it yields 0 and ends here.
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH) == 0)
    {
        ReportDXError(kSourceName, __LINE__, E_INVALIDARG);
        return E_INVALIDARG;
    }
    m_loop = loop;
    const HRESULT created = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IGraphBuilder, reinterpret_cast<void**>(&m_graph));
    if (FAILED(created))
    {
        ReportDXError(kSourceName, __LINE__, created);
        return created;
    }
    const HRESULT rendered = BuildGraph(widePath);
    if (FAILED(rendered))
        return rendered;
    m_loaded = true;
    // The audio interface exists only since BuildGraph, so the level kept from earlier is applied
    // to each new track here.
    SetVolume(m_volume);
    return rendered;
}

HRESULT CPMusic::BuildGraph(const WCHAR* path)
{
    const struct
    {
        REFIID iid;
        void** slot;
    } queries[] = {
        {IID_IMediaControl, reinterpret_cast<void**>(&m_control)},
        {IID_IMediaEvent, reinterpret_cast<void**>(&m_events)},
        {IID_IMediaPosition, reinterpret_cast<void**>(&m_position)},
        {IID_IBasicAudio, reinterpret_cast<void**>(&m_audio)},
    };
    for (const auto& query : queries)
    {
        const HRESULT hr = m_graph->QueryInterface(query.iid, query.slot);
        if (FAILED(hr))
        {
            ReportDXError(kSourceName, __LINE__, hr);
            return hr;
        }
    }
    const HRESULT rendered = m_graph->RenderFile(path, nullptr);
    ReportDXError(kSourceName, __LINE__, rendered);
    return rendered;
}

HRESULT CPMusic::SetVolume(float level)
{
    m_volume = level;
    if (m_audio == nullptr)
        return S_OK;
    return m_audio->put_Volume(SoundVolumeFromLevel(ClampedLevel(level)));
}

void CPMusic::Start()
{
    if (!m_loaded || m_control == nullptr)
        return;
    // Only an ended track is rewound; one stopped by Finish runs on without a seek.
    if (m_state == State::Ended && m_position != nullptr)
        m_position->put_CurrentPosition(0.0);
    const HRESULT hr = m_control->Run();
    ReportDXError(kSourceName, __LINE__, hr);
    // A failed run counts as Ended, not Idle, so Update does not retry a looping track every
    // frame.
    m_state = SUCCEEDED(hr) ? State::Playing : State::Ended;
}

bool CPMusic::Begin()
{
    const bool began = CPTask::Begin();
    Start();
    return began;
}

void CPMusic::Update()
{
    if (m_state == State::Idle && m_loop)
        Start();
    for (int i = 0; i < kEventsPerUpdate && m_state == State::Playing && m_events != nullptr; ++i)
    {
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // The timeout of 0 makes this a poll: an empty queue ends the loop instead of holding up
        // the frame.
        if (m_events->GetEvent(&code, &first, &second, 0) != S_OK)
            break;
        m_events->FreeEventParams(code, first, second);
        HandleEvent(code);
    }
}

void CPMusic::HandleEvent(LONG code)
{
    // The graph keeps running and the state stays Playing while the position jumps back; if the
    // seek fails, the track is stopped below like one played once.
    if (code == EC_COMPLETE && m_loop && m_position != nullptr &&
        SUCCEEDED(m_position->put_CurrentPosition(0.0)))
        return;
    if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT)
    {
        m_control->Stop();
        m_state = State::Ended;
    }
}

void CPMusic::Finish()
{
    if (m_control != nullptr)
        m_control->Stop();
    // Leaving Idle also keeps a later Update from starting a looping track again.
    if (m_loaded)
        m_state = State::Stopped;
    CPTask::Finish();
}
