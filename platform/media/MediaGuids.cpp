// Identifiers of the media classes, interfaces and stream purposes. The
// stand-in only compares them with each other, so they are its own.
#include "platform/media/AMStream.h"
#include "platform/media/DDraw.h"
#include "platform/media/DShow.h"
#include "platform/media/MediaClasses.h"

namespace
{

constexpr GUID MediaGuid(std::uint16_t number)
{
    return GUID{0x6d656469, 0x6100, number, {0x8a, 0x17, 0x3c, 0x52, 0x9e, 0x01, 0x44, 0x7b}};
}

} // namespace

const CLSID CLSID_FilterGraph = MediaGuid(1);
const CLSID CLSID_AMMultiMediaStream = MediaGuid(2);
const IID IID_IGraphBuilder = MediaGuid(10);
const IID IID_IMediaControl = MediaGuid(11);
const IID IID_IMediaEvent = MediaGuid(12);
const IID IID_IMediaPosition = MediaGuid(13);
const IID IID_IBasicAudio = MediaGuid(14);
const IID IID_IDirectDraw = MediaGuid(20);
const IID IID_IDirectDrawSurface = MediaGuid(21);
const IID IID_IAMMultiMediaStream = MediaGuid(30);
const IID IID_IMediaStream = MediaGuid(31);
const IID IID_IDirectDrawMediaStream = MediaGuid(32);
const IID IID_IDirectDrawStreamSample = MediaGuid(33);
const MSPID MSPID_PrimaryVideo = MediaGuid(40);
const MSPID MSPID_PrimaryAudio = MediaGuid(41);
