/*
 * Creates media objects by class id, as COM would from its registry. CoCreateInstance checks the
 * arguments, looks the class up in a table of two flags guarded by a mutex, makes the object and
 * returns the interface asked for. SetMediaClassRegistered changes that table and so affects later
 * creations only.
 */
#include "platform/media/MediaClasses.h"

#include "platform/media/FilterGraph.h"
#include "platform/media/MultiMediaStream.h"

#include <mutex>

namespace
{

struct Registration
{
    std::mutex mutex;
    bool filterGraph = true;
    bool multiMediaStream = true;
};

Registration& Registered()
{
    static Registration registration;
    return registration;
}

bool IsRegistered(REFCLSID clsid)
{
    Registration& registration = Registered();
    std::lock_guard lock(registration.mutex);
    if (clsid == CLSID_FilterGraph)
        return registration.filterGraph;
    if (clsid == CLSID_AMMultiMediaStream)
        return registration.multiMediaStream;
    return false;
}

// Any id but CLSID_FilterGraph yields a MultiMediaStream, so IsRegistered must have accepted the
// id first. The cast is needed because FilterGraph has five IUnknown bases.
IUnknown* Create(REFCLSID clsid)
{
    if (clsid == CLSID_FilterGraph)
        return static_cast<IGraphBuilder*>(new FilterGraph);
    return new MultiMediaStream;
}

} // namespace

void SetMediaClassRegistered(REFCLSID clsid, bool registered)
{
    Registration& registration = Registered();
    std::lock_guard lock(registration.mutex);
    if (clsid == CLSID_FilterGraph)
        registration.filterGraph = registered;
    else if (clsid == CLSID_AMMultiMediaStream)
        registration.multiMediaStream = registered;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid,
                         LPVOID* object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if ((context & CLSCTX_INPROC_SERVER) == 0 || !IsRegistered(clsid))
        return REGDB_E_CLASSNOTREG;
    IUnknown* made = Create(clsid);
    const HRESULT status = made->QueryInterface(riid, object);
    // Drops the reference from creation. A FilterGraph's count goes 1, 2, 1 when the interface is
    // found, leaving the caller's; otherwise it goes 1, 0 and the graph is deleted.
    made->Release();
    return status;
}
