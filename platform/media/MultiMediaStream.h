#pragma once
// The reading multimedia stream (CLSID_AMMultiMediaStream): a filter graph
// of its own, an optional primary video stream on DirectDraw and an optional
// primary audio stream through the default renderer, fed from one file.

#include "platform/media/AMStream.h"
#include "platform/ole/ComObject.h"

class DirectDrawMediaStream;
class FilterGraph;

class MultiMediaStream final : public ComObject<IAMMultiMediaStream>
{
public:
    MultiMediaStream() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetMediaStream(REFMSPID purposeId, IMediaStream** stream) override;
    HRESULT GetState(STREAM_STATE* state) override;
    HRESULT SetState(STREAM_STATE state) override;
    HRESULT Initialize(STREAM_TYPE type, DWORD flags, IGraphBuilder* graph) override;
    HRESULT GetFilterGraph(IGraphBuilder** graph) override;
    HRESULT AddMediaStream(IUnknown* streamObject, const MSPID* purposeId, DWORD flags,
                           IMediaStream** newStream) override;
    HRESULT OpenFile(LPCWSTR file, DWORD flags) override;

    static MultiMediaStream* From(IAMMultiMediaStream* stream);
    bool HasAudio() const { return m_audio; }

private:
    ~MultiMediaStream() override;
    HRESULT AddVideoStream(IUnknown* streamObject, IMediaStream** newStream);

    FilterGraph* m_graph = nullptr;
    DirectDrawMediaStream* m_video = nullptr;
    bool m_audio = false;
    bool m_opened = false;
    STREAM_STATE m_state = STREAMSTATE_STOP;
};
