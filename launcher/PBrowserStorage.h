/*
 * Declares a COM storage object that implements the complete IStorage interface, so it can be
 * passed wherever OLE code asks for a storage. It has no data members, so one call leaves nothing
 * in the object for a later call to find.
 */
#pragma once
// The browser host's storage: the control may set its class; nothing is stored.

#include "platform/ole/Ole.h"

// Being abstract in its base, each IStorage method needs an override here, even one of no use to
// the host; dropping one would make the class impossible to instantiate.
class CPBrowserStorage final : public IStorage
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    // The object has no counter of its own, so the references taken and given back cannot be
    // tracked inside it.
    ULONG Release() override;
    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                         IStream** stream) override;
    HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2,
                       IStream** stream) override;
    HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                          IStorage** storage) override;
    HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                        IStorage** storage) override;
    HRESULT CopyTo(DWORD excludeCount, const IID* excludeIids, SNB excludeNames,
                   IStorage* destination) override;
    HRESULT MoveElementTo(LPCOLESTR name, IStorage* destination, LPCOLESTR newName,
                          DWORD flags) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                         IEnumSTATSTG** enumerator) override;
    HRESULT DestroyElement(LPCOLESTR name) override;
    HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) override;
    HRESULT SetElementTimes(LPCOLESTR name, const FILETIME* created, const FILETIME* accessed,
                            const FILETIME* modified) override;
    HRESULT SetClass(REFCLSID clsid) override;
    HRESULT SetStateBits(DWORD bits, DWORD mask) override;
    HRESULT Stat(STATSTG* stat, DWORD flags) override;
};
