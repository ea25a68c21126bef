#pragma once
// The browser host's client site. It answers queries for itself and for the
// host's in-place site, adding no reference.

#include "platform/ole/Ole.h"

class CPBrowserHost;

class CPBrowserClientSite final : public IOleClientSite
{
public:
    explicit CPBrowserClientSite(CPBrowserHost& host) : m_host(host) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SaveObject() override;
    HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) override;
    HRESULT GetContainer(IOleContainer** container) override;
    HRESULT ShowObject() override;
    HRESULT OnShowWindow(BOOL show) override;
    HRESULT RequestNewObjectLayout() override;

private:
    CPBrowserHost& m_host;
};
