/*
 * Supplies the interface identifiers, the initialisation counters and the entry point that creates
 * the browser control. OleInitialize raises both counters and OleUninitialize lowers both, while
 * the Co functions touch only the COM one. OleCreate depends on the OLE counter being above zero.
 */
#include "platform/ole/Ole.h"

#include "platform/ole/WebBrowserControl.h"

#include <cstring>

namespace
{

constexpr std::uint8_t kOleSuffix[8] = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Fills in the part shared by the standard OLE identifiers: 0x112 gives
// 00000112-0000-0000-C000-000000000046. Being constexpr, it lets the constants below be ready
// before any dynamic initialiser runs.
constexpr GUID OleInterface(std::uint32_t number)
{
    GUID id{number, 0x0000, 0x0000, {}};
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = kOleSuffix[i];
    return id;
}

// Counted for the whole process, not per thread.
int g_comInitializations = 0;
int g_oleInitializations = 0;

HRESULT FirstOrRepeated(int count)
{
    return count == 1 ? S_OK : S_FALSE;
}

} // namespace

const IID IID_IUnknown = OleInterface(0x00000000);
const IID IID_IStorage = OleInterface(0x0000000B);
const IID IID_IOleObject = OleInterface(0x00000112);
const IID IID_IOleWindow = OleInterface(0x00000114);
const IID IID_IOleInPlaceUIWindow = OleInterface(0x00000115);
const IID IID_IOleInPlaceFrame = OleInterface(0x00000116);
const IID IID_IOleClientSite = OleInterface(0x00000118);
const IID IID_IOleInPlaceSite = OleInterface(0x00000119);
const IID IID_IWebBrowser2 = {
    0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const CLSID CLSID_WebBrowser = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

HRESULT CoInitialize(LPVOID)
{
    return FirstOrRepeated(++g_comInitializations);
}

void CoUninitialize()
{
    // A surplus call is ignored, so the count never goes negative.
    if (g_comInitializations > 0)
        --g_comInitializations;
}

HRESULT OleInitialize(LPVOID)
{
    // Only the OLE count decides the result: after one CoInitialize, the first OleInitialize still
    // returns S_OK and leaves the COM count at 2.
    CoInitialize(nullptr);
    return FirstOrRepeated(++g_oleInitializations);
}

void OleUninitialize()
{
    // Returning here keeps a surplus call from using up a count that belongs to CoInitialize.
    if (g_oleInitializations == 0)
        return;
    --g_oleInitializations;
    CoUninitialize();
}

int ComInitializationCount()
{
    return g_comInitializations;
}
int OleInitializationCount()
{
    return g_oleInitializations;
}

HRESULT OleCreate(REFCLSID clsid, REFIID riid, DWORD, LPFORMATETC, IOleClientSite*, IStorage*,
                  void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // CoInitialize alone is not enough, as only the OLE count is looked at.
    if (g_oleInitializations == 0)
        return CO_E_NOTINITIALIZED;
    if (clsid != CLSID_WebBrowser)
        return REGDB_E_CLASSNOTREG;
    return CreateWebBrowserControl(riid, object);
}

HRESULT OleSetContainedObject(LPUNKNOWN object, BOOL)
{
    // Checks the pointer and records nothing.
    return object == nullptr ? E_INVALIDARG : S_OK;
}
