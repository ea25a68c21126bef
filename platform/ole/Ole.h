/*
 * Declares the binary-style contracts between an embedding container and the embedded browser
 * control. A container initialises OLE, calls OleCreate with its client site, and then drives the
 * returned object through IOleObject and IWebBrowser2. The site, frame and window interfaces are
 * for the container to implement. Object lifetime runs through IUnknown's counting, while strings
 * and variants are released through their own functions.
 */
#pragma once
// COM and OLE: GUIDs, IUnknown, apartment initialisation, the container-side
// interfaces of in-place embedding, and OleCreate of the web-browser control
// (the only creatable class). Methods are declared in each interface's
// standard order; the browser's own interfaces carry just the methods the
// engine calls.

#include "platform/win32/Win32Types.h"

#include <cstddef>

// An aggregate, so constants can be written as braced lists in field order; a default one is all
// zero. IID and CLSID are aliases of it, so the compiler does not notice when one is passed for
// the other.
struct GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

bool IsEqualGUID(REFGUID a, REFGUID b);
// Code that writes != relies on this operator too, since C++20 derives inequality from it.
inline bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}

// A const at namespace scope is local to its source file by default. These extern declarations
// give the identifiers external linkage, so the file that defines them must include this header.
extern const IID IID_IUnknown;
extern const IID IID_IStorage;
extern const IID IID_IOleObject;
extern const IID IID_IOleClientSite;
extern const IID IID_IOleWindow;
extern const IID IID_IOleInPlaceSite;
extern const IID IID_IOleInPlaceUIWindow;
extern const IID IID_IOleInPlaceFrame;
extern const IID IID_IWebBrowser2;
extern const CLSID CLSID_WebBrowser;

inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);
// OleCreate returns this while no OleInitialize is outstanding.
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0u);

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using SNB = OLECHAR**;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using BORDERWIDTHS = RECT;
using LPCBORDERWIDTHS = const RECT*;

// Tag types that are only pointed to. Having one for each handle keeps an HMENU from being passed
// as an HACCEL; HOLEMENU is a plain HANDLE and lacks that protection.
struct HMENU__;
struct HACCEL__;
using HMENU = HMENU__*;
using HACCEL = HACCEL__*;
using HOLEMENU = HANDLE;

struct SIZE
{
    LONG cx = 0;
    LONG cy = 0;
};

struct FILETIME
{
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
using LPMSG = MSG*;

struct OLEMENUGROUPWIDTHS
{
    LONG width[6] = {};
};
using LPOLEMENUGROUPWIDTHS = OLEMENUGROUPWIDTHS*;

struct OLEINPLACEFRAMEINFO
{
    // Starts at 0 rather than at the structure's size, so code that relies on it has to set it.
    UINT cb = 0;
    BOOL fMDIApp = FALSE;
    HWND hwndFrame = nullptr;
    HACCEL haccel = nullptr;
    UINT cAccelEntries = 0;
};
using LPOLEINPLACEFRAMEINFO = OLEINPLACEFRAMEINFO*;

// Declared by name only. That is enough for the pointers in the signatures below, but code that
// looks inside needs a full definition.
struct FORMATETC;
using LPFORMATETC = FORMATETC*;
struct STATSTG;
struct IStream;
struct IEnumSTATSTG;
struct IMoniker;
struct IOleContainer;
struct IOleInPlaceActiveObject;

// Values for the saveOption of IOleObject::Close.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;
// Values for the verb of IOleObject::DoVerb. The predefined actions are negative, which is why the
// parameter is signed.
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
// Values for OleCreate's renderOption, which its implementation here ignores.
inline constexpr DWORD OLERENDER_NONE = 0;
inline constexpr DWORD OLERENDER_DRAW = 1;

// The root of all the interfaces here. Each holder of a pointer owns one reference and gives it
// back with Release.
struct IUnknown
{
    // On success the caller receives a new reference and must release it.
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected and non-virtual, so deleting through an interface pointer does not compile and
    // Release is the way to end an object. The derived interfaces repeat this for the same reason;
    // an implementing class that deletes itself supplies its own destructor.
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

// OleCreate accepts a storage but does not use it, so creating the browser calls none of these
// methods.
struct IStorage : IUnknown
{
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** stream) = 0;
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2,
                               IStream** stream) = 0;
    virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** storage) = 0;
    virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, SNB exclude,
                                DWORD reserved, IStorage** storage) = 0;
    virtual HRESULT CopyTo(DWORD excludeCount, const IID* excludeIids, SNB excludeNames,
                           IStorage* destination) = 0;
    virtual HRESULT MoveElementTo(LPCOLESTR name, IStorage* destination, LPCOLESTR newName,
                                  DWORD flags) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                 IEnumSTATSTG** enumerator) = 0;
    virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
    virtual HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) = 0;
    virtual HRESULT SetElementTimes(LPCOLESTR name, const FILETIME* created,
                                    const FILETIME* accessed, const FILETIME* modified) = 0;
    virtual HRESULT SetClass(REFCLSID clsid) = 0;
    virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;

protected:
    ~IStorage() = default;
};

// The container's side of the embedding, given to the object through OleCreate and
// IOleObject::DoVerb.
struct IOleClientSite : IUnknown
{
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

// Base of both the in-place site and the frame window. Inheritance is not virtual, so a class
// implementing both has two IOleWindow and two IUnknown parts, and its QueryInterface must cast
// through one chosen interface.
struct IOleWindow : IUnknown
{
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;

protected:
    ~IOleWindow() = default;
};

struct IOleInPlaceUIWindow : IOleWindow
{
    virtual HRESULT GetBorder(LPRECT border) = 0;
    virtual HRESULT RequestBorderSpace(LPCBORDERWIDTHS widths) = 0;
    virtual HRESULT SetBorderSpace(LPCBORDERWIDTHS widths) = 0;
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) = 0;

protected:
    ~IOleInPlaceUIWindow() = default;
};

// One single-inheritance chain down to IUnknown, so the same pointer can answer for the frame, the
// UI window, the plain window and IUnknown.
struct IOleInPlaceFrame : IOleInPlaceUIWindow
{
    virtual HRESULT InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) = 0;
    virtual HRESULT SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) = 0;
    virtual HRESULT RemoveMenus(HMENU shared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR text) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT TranslateAccelerator(LPMSG message, WORD id) = 0;

protected:
    ~IOleInPlaceFrame() = default;
};

struct IOleInPlaceSite : IOleWindow
{
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // Both interface pointers are outputs. By COM's rule the site adds a reference to each one it
    // returns, and the caller releases them.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                     LPRECT position, LPRECT clip,
                                     LPOLEINPLACEFRAMEINFO frameInfo) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(LPCRECT position) = 0;

protected:
    ~IOleInPlaceSite() = default;
};

// The embedded object, with the methods the engine calls.
struct IOleObject : IUnknown
{
    virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    // The position is read-only and relates to the given parent window.
    virtual HRESULT DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                           LPCRECT position) = 0;

protected:
    ~IOleObject() = default;
};

// A tagged value: vt says which union member is valid, and reading another one gives meaningless
// data. Set the tag and the member together.
struct VARIANT
{
    VARTYPE vt = 0;
    WORD wReserved1 = 0;
    WORD wReserved2 = 0;
    WORD wReserved3 = 0;
    // Has no initialiser, so a default VARIANT is VT_EMPTY while its value is indeterminate.
    union
    {
        LONG lVal;
        BSTR bstrVal;
        // By convention true is -1, with all 16 bits set, so test against zero rather than against
        // 1.
        VARIANT_BOOL boolVal;
    };
};

// The tags pair with the union: VT_I4 with lVal, VT_BSTR with bstrVal and VT_BOOL with boolVal.
// VT_EMPTY has no value.
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;

// The web-browser control's automation interface, with the methods the engine calls.
struct IWebBrowser2 : IUnknown
{
    virtual HRESULT put_Left(LONG left) = 0;
    virtual HRESULT put_Top(LONG top) = 0;
    virtual HRESULT put_Width(LONG width) = 0;
    virtual HRESULT put_Height(LONG height) = 0;
    virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                              VARIANT* postData, VARIANT* headers) = 0;

protected:
    ~IWebBrowser2() = default;
};

// Apartment initialisation, counted: S_OK for the first, S_FALSE for every
// further call; OleInitialize also initialises COM once more.
HRESULT CoInitialize(LPVOID reserved);
// Undoes one CoInitialize; a call with nothing outstanding does nothing.
void CoUninitialize();
HRESULT OleInitialize(LPVOID reserved);
// Undoes one OleInitialize including its COM count, so it must not be followed by a CoUninitialize
// for the same call.
void OleUninitialize();
// Calls still outstanding rather than a running total, so balanced use brings both counts back to
// 0.
int ComInitializationCount();
int OleInitializationCount();

// Only clsid, riid and object affect the result. The output is nulled before the other checks, so
// a refused class or a missing OleInitialize leaves null there.
HRESULT OleCreate(REFCLSID clsid, REFIID riid, DWORD renderOption, LPFORMATETC format,
                  IOleClientSite* site, IStorage* storage, void** object);
HRESULT OleSetContainedObject(LPUNKNOWN object, BOOL contained);

// Strings: a BSTR keeps its length in bytes just before its first character.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_PRECOMPOSED = 0x1;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

// Converts narrow text (UTF-8, of which ASCII is part) to UTF-16. A length
// of -1 takes the text with its terminator. With an output size of 0 returns
// the size needed; returns 0 when the output is too small or the input
// is invalid under MB_ERR_INVALID_CHARS (otherwise bad bytes become U+FFFD).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, WCHAR* output,
                        int outputSize);
// The result points past the length prefix, not at the start of the allocation, so it must go to
// SysFreeString and never to free or delete.
BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
// Counts characters although the prefix counts bytes: a prefix of 6 gives 3.
UINT SysStringLen(BSTR text);
// Marks the variant empty without releasing what it held, so it suits a fresh one; VariantClear is
// for one that may own a string.
void VariantInit(VARIANT* variant);
HRESULT VariantClear(VARIANT* variant);
