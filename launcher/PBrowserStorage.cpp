/*
 * Provides the IStorage object that OleCreate is given for the browser, without storing anything.
 * Of the storage operations SetClass alone reports success; the others return E_NOTIMPL.
 */
#include "launcher/PBrowserStorage.h"

HRESULT CPBrowserStorage::QueryInterface(REFIID, void**)
{
    return E_NOTIMPL;
}
ULONG CPBrowserStorage::AddRef()
{
    // A constant, as the host owns the storage as a member and decides its lifetime.
    return 1;
}
ULONG CPBrowserStorage::Release()
{
    return 1;
}

// The output pointer is not written, so a caller has to go by the result code; the other calls
// that open or create behave alike.
HRESULT CPBrowserStorage::CreateStream(LPCOLESTR, DWORD, DWORD, DWORD, IStream**)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::OpenStream(LPCOLESTR, void*, DWORD, DWORD, IStream**)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::CreateStorage(LPCOLESTR, DWORD, DWORD, DWORD, IStorage**)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::OpenStorage(LPCOLESTR, IStorage*, DWORD, SNB, DWORD, IStorage**)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::CopyTo(DWORD, const IID*, SNB, IStorage*)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::MoveElementTo(LPCOLESTR, IStorage*, LPCOLESTR, DWORD)
{
    return E_NOTIMPL;
}

// There is nothing to commit, and the host closes the browser with OLECLOSE_NOSAVE.
HRESULT CPBrowserStorage::Commit(DWORD)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserStorage::Revert()
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::DestroyElement(LPCOLESTR)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserStorage::RenameElement(LPCOLESTR, LPCOLESTR)
{
    return E_NOTIMPL;
}

HRESULT CPBrowserStorage::SetElementTimes(LPCOLESTR, const FILETIME*, const FILETIME*,
                                          const FILETIME*)
{
    return E_NOTIMPL;
}

// The class id is accepted but not kept, and Stat does not report it.
HRESULT CPBrowserStorage::SetClass(REFCLSID)
{
    return S_OK;
}
HRESULT CPBrowserStorage::SetStateBits(DWORD, DWORD)
{
    return E_NOTIMPL;
}
HRESULT CPBrowserStorage::Stat(STATSTG*, DWORD)
{
    return E_NOTIMPL;
}
