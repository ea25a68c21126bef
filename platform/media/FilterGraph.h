#pragma once
// The DirectShow filter graph over a GStreamer pipeline: one object that
// answers for the graph builder, media control, media event, media position
// and basic audio interfaces, as the real filter graph manager does. The
// multimedia stream renders its file through a graph of its own (OpenStreams).

#include "platform/media/DShow.h"

#include <memory>

class MediaPipeline;

class FilterGraph final : public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEvent,
                          public IMediaPosition,
                          public IBasicAudio
{
public:
    FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
    HRESULT Abort() override;
    HRESULT ShouldOperationContinue() override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* state) override;

    HRESULT GetEvent(LONG* eventCode, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
    HRESULT WaitForCompletion(LONG msTimeout, LONG* eventCode) override;
    HRESULT FreeEventParams(LONG eventCode, LONG_PTR param1, LONG_PTR param2) override;

    HRESULT get_Duration(REFTIME* length) override;
    HRESULT put_CurrentPosition(REFTIME time) override;
    HRESULT get_CurrentPosition(REFTIME* time) override;

    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;
    HRESULT put_Balance(LONG balance) override;
    HRESULT get_Balance(LONG* balance) override;

    // The graph behind a multimedia stream: its file with video frames
    // handed out and the sound played or dropped.
    HRESULT OpenStreams(LPCWSTR file, bool frames, bool sound);
    // Null until a file is rendered or opened.
    MediaPipeline* Pipeline() const { return m_pipeline.get(); }
    static FilterGraph* From(IGraphBuilder* graph);
    // Graphs not yet released, for tests.
    static int LiveCount();

private:
    ~FilterGraph();
    HRESULT Open(LPCWSTR file, bool frames, bool sound);

    ULONG m_references = 1;
    std::unique_ptr<MediaPipeline> m_pipeline;
    OAFilterState m_state = State_Stopped;
    LONG m_volume = BASIC_AUDIO_VOLUME_MAX;
    LONG m_balance = 0;
};
