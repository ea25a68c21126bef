#pragma once
// CoCreateInstance for the media classes the engine creates: the DirectShow
// filter graph and the multimedia stream. Any other class, or a class that a
// test has unregistered, gives REGDB_E_CLASSNOTREG, as on a machine without
// that component.

#include "platform/ole/Ole.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_ALL = 0x17;
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110u);

extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_AMMultiMediaStream;

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid,
                         LPVOID* object);

// For tests: a class made unavailable (false) or available again (true).
void SetMediaClassRegistered(REFCLSID clsid, bool registered);
