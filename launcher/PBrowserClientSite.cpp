/*
 * Acts as the client site through which the embedded browser reaches its host's interfaces.
 * Queries are answered here for the in-place site too, and the remaining calls are accepted or
 * refused without keeping state.
 */
#include "launcher/PBrowserClientSite.h"

#include "launcher/PBrowserHost.h"

HRESULT CPBrowserClientSite::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // Both ids give the same pointer, also when the query comes through the in-place site, which
    // keeps one COM identity.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleInPlaceSite)
        *object = m_host.InPlaceSite();
    else
        *object = nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
}

ULONG CPBrowserClientSite::AddRef()
{
    // The count is fixed because the host owns this object as a member.
    return 1;
}
ULONG CPBrowserClientSite::Release()
{
    return 1;
}
HRESULT CPBrowserClientSite::SaveObject()
{
    return E_NOTIMPL;
}
HRESULT CPBrowserClientSite::GetMoniker(DWORD, DWORD, IMoniker**)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserClientSite::GetContainer(IOleContainer** container)
{
    // Cleared so that the caller holds no stale pointer after the failure.
    if (container != nullptr)
        *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT CPBrowserClientSite::ShowObject()
{
    return S_OK;
}
HRESULT CPBrowserClientSite::OnShowWindow(BOOL)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserClientSite::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}
