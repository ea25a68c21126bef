/*
 * Turns a status code into readable text. Both public functions go through one lookup, which scans
 * a constant table and hands back the matching row or null; each function then picks its own field
 * of that row or a fixed fallback. Nothing is allocated or changed, so calls may come in any order
 * and from several threads at once. As the table is shared, a code that has a name has a
 * description too.
 */
#include "platform/win32/DxErrors.h"

namespace
{

// One row of the table. The pointers refer to string literals, which live as long as the program,
// so a row owns nothing and can be built at compile time.
struct ErrorText
{
    // Held as the whole value, severity and facility bits included: DirectSound's code 10 is
    // stored as 0x8878000A, not as 10.
    HRESULT code;
    // Both texts must be set in a new row, because they are returned without a null check.
    const char* name;
    const char* description;
};

// The search runs from the top and the first match wins, so of two names with one value only the
// earlier could be reported. DSERR_GENERIC, for example, has no row because its value is E_FAIL,
// which is listed. The access and aggregation rows take their value from a DirectSound constant
// but carry the COM name. D3DX codes share the Direct3D facility and differ by number alone, 2900
// to 2908 against 2157 at most.
constexpr ErrorText kErrorTexts[] = {
    {S_OK, "S_OK", "The call succeeded."},
    {S_FALSE, "S_FALSE", "The call succeeded but had nothing to do."},
    {E_NOTIMPL, "E_NOTIMPL", "The operation is not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "The object does not offer the requested interface."},
    {E_POINTER, "E_POINTER", "A pointer argument was not valid."},
    {E_ABORT, "E_ABORT", "The operation was cancelled."},
    {E_FAIL, "E_FAIL", "The call failed for a reason that has no code of its own."},
    {E_UNEXPECTED, "E_UNEXPECTED", "The call failed unexpectedly."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "There was not enough memory to finish the call."},
    {E_INVALIDARG, "E_INVALIDARG", "An argument of the call was not valid."},
    {DSERR_ACCESSDENIED, "E_ACCESSDENIED", "Access to the resource was refused."},
    {DSERR_NOAGGREGATION, "CLASS_E_NOAGGREGATION",
     "The object cannot be created as part of an aggregate."},

    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT",
     "The texture format does not suit the texture stage or the surface."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION",
     "The device cannot do the requested color blending operation."},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG",
     "The device cannot use the requested color blending argument."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION",
     "The device cannot do the requested alpha blending operation."},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG",
     "The device cannot use the requested alpha blending argument."},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS",
     "The texture stages ask for more operations than the device can do in one pass."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER",
     "The texture filters set at the same time cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE",
     "The device does not accept the texture factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE",
     "The render states set at the same time cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER",
     "The device does not offer the requested texture filter."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE",
     "The textures in use need different palettes."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR",
     "The display driver ran into an internal error."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "The buffer given is too small for all the data."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST",
     "The device is lost and cannot be reset yet; it cannot render now."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device was lost and can now be reset."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE",
     "The device does not support the queried technique or format."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY",
     "There is not enough display memory for the call."},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "The requested device type is not valid."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL",
     "The call is not valid, for example one of its parameters is wrong."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "The display driver refused the call."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING",
     "The surface is still busy with an earlier drawing operation."},

    {D3DXERR_CANNOTMODIFYINDEXBUFFER, "D3DXERR_CANNOTMODIFYINDEXBUFFER",
     "The index buffer cannot be changed."},
    {D3DXERR_INVALIDMESH, "D3DXERR_INVALIDMESH", "The mesh is not valid."},
    {D3DXERR_CANNOTATTRSORT, "D3DXERR_CANNOTATTRSORT", "The mesh cannot be sorted by attribute."},
    {D3DXERR_SKINNINGNOTSUPPORTED, "D3DXERR_SKINNINGNOTSUPPORTED",
     "Skinning is not supported here."},
    {D3DXERR_TOOMANYINFLUENCES, "D3DXERR_TOOMANYINFLUENCES",
     "Too many bones influence one vertex."},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA", "The data given is not valid."},
    {D3DXERR_LOADEDMESHASNODATA, "D3DXERR_LOADEDMESHASNODATA", "The loaded mesh holds no data."},
    {D3DXERR_DUPLICATENAMEDFRAGMENT, "D3DXERR_DUPLICATENAMEDFRAGMENT",
     "A fragment of that name already exists."},
    {D3DXERR_CANNOTREMOVELASTITEM, "D3DXERR_CANNOTREMOVELASTITEM",
     "The last item cannot be removed."},

    {DSERR_ALLOCATED, "DSERR_ALLOCATED", "The resource is already in use by another caller."},
    {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL",
     "The buffer was not created with the control that the call needs."},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL",
     "The call is not valid in the object's present state."},
    {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "The call needs a higher cooperative level."},
    {DSERR_BADFORMAT, "DSERR_BADFORMAT", "The wave format is not supported."},
    {DSERR_NODRIVER, "DSERR_NODRIVER", "No sound driver is available."},
    {DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED",
     "The object has already been initialised."},
    {DSERR_BUFFERLOST, "DSERR_BUFFERLOST", "The buffer's memory was lost and must be restored."},
    {DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO",
     "Another application has a higher priority on the sound device."},
    {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED", "The object has not been initialised."},
    {DSERR_BUFFERTOOSMALL, "DSERR_BUFFERTOOSMALL", "The buffer is too small for the call."},
};

// The pointer returned leads into the constant table, so it stays valid for good and must not be
// freed. The scan is linear and runs anew on each call.
const ErrorText* Find(HRESULT hr)
{
    // Taken by reference because the address of the entry is returned; a copy would be gone once
    // the function ends.
    for (const ErrorText& entry : kErrorTexts)
    {
        // Only an exact match counts: Direct3D code 2080 lies between two listed codes but has no
        // row, so it ends in null.
        if (entry.code == hr)
            return &entry;
    }
    // Success codes that are not listed end here as well, so null does not mean that the code is a
    // failure.
    return nullptr;
}

} // namespace

// The result is never null and points to a literal, so it can be kept but not changed or freed.
// D3D_OK and DS_OK equal S_OK and come out as "S_OK".
const char* DXGetErrorString9A(HRESULT hr)
{
    const ErrorText* entry = Find(hr);
    // 0x88760868 (severity 1, facility 0x876, code 2152) gives "D3DERR_DEVICELOST".
    return entry != nullptr ? entry->name : "Unknown";
}

// Looks the code up on its own, so it does not depend on an earlier call for the name.
const char* DXGetErrorDescription9A(HRESULT hr)
{
    const ErrorText* entry = Find(hr);
    return entry != nullptr ? entry->description : "n/a";
}
