/*
 * Implements an effect from its source text: Create() parses it, Build() turns the declarations
 * into parameters and techniques, and the setters and getters reach a parameter's FxValue through
 * WithValue(). Handles are resolved first as known handle objects, then as names. Begin(),
 * BeginPass(), EndPass() and End() drive a small state machine held in m_begun and m_pass, and
 * report the active pass to the device when it is a D3DDevice. They apply no render states or
 * shaders themselves. Default-pool memory is held from construction, dropped on device loss and
 * taken again on reset.
 */
#include "platform/d3dx/FxEffect.h"

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3dx/FxParser.h"
#include "platform/win32/AsciiCase.h"

#include <algorithm>
#include <new>

namespace
{

constexpr char kCreator[] = "D3DX effect stand-in";

} // namespace

// On failure *error receives the reason and *effect is left untouched. Running out of memory is
// not turned into a result here; the exception reaches the caller.
HRESULT FxEffect::Create(IDirect3DDevice9* device, std::string_view text, ID3DXEffectPool* pool,
                         ID3DXEffect** effect, std::string* error)
{
    FxEffectText parsed;
    FxParser parser(text);
    if (!parser.Parse(&parsed))
    {
        *error = parser.Error();
        return D3DXERR_INVALIDDATA;
    }
    auto* made = new FxEffect(device, pool);
    if (!made->Build(parsed, error))
    {
        // Gives the half-built effect back through its reference count, so the destructor also
        // returns the device and pool references.
        made->Release();
        return D3DXERR_INVALIDDATA;
    }
    *effect = made;
    return D3D_OK;
}

// Null when the effect is null or of another class.
FxEffect* FxEffect::From(ID3DXEffect* effect)
{
    return dynamic_cast<FxEffect*>(effect);
}

FxEffect::FxEffect(IDirect3DDevice9* device, ID3DXEffectPool* pool) : m_device(device), m_pool(pool)
{
    // Comes before the AddRef calls because it can throw: a constructor that throws gets no
    // destructor run, so references taken earlier would stay counted.
    HoldDeviceMemory();
    m_device->AddRef();
    if (m_pool != nullptr)
    {
        m_pool->AddRef();
    }
}

// The order matters. The device forgets this effect first, then the parameters and memory go, and
// the pool and device references go last, since either may be the final one.
FxEffect::~FxEffect()
{
    // Needed even though End() does the same: an effect can be destroyed between Begin() and
    // End().
    if (D3DDevice* standIn = D3DDevice::From(m_device))
    {
        standIn->EndActiveEffect(this);
    }
    // Cleared by hand because members are otherwise destroyed after this body, when the pool and
    // device may already be gone.
    m_parameters.clear();
    m_deviceMemory.reset();
    if (m_pool != nullptr)
    {
        m_pool->Release();
    }
    m_device->Release();
}

// Used by the constructor and by OnResetDevice(). The has_value() test keeps a repeated call from
// taking the memory twice; a device of another class gets none. May throw std::bad_alloc.
void FxEffect::HoldDeviceMemory()
{
    D3DDevice* standIn = D3DDevice::From(m_device);
    if (standIn != nullptr && !m_deviceMemory.has_value())
    {
        m_deviceMemory.emplace(standIn, D3DPOOL_DEFAULT);
    }
}

// Stops at the first conflict and leaves the parameters made so far in place; Create() then
// discards the whole effect.
bool FxEffect::Build(const FxEffectText& text, std::string* error)
{
    FxEffectPool* pool = FxEffectPool::From(m_pool);
    for (const FxParameterDeclaration& declaration : text.parameters)
    {
        // A shared parameter takes its value from the pool, so the value can outlive this effect.
        // Without a usable pool, "shared" has no effect and the parameter owns its value.
        std::shared_ptr<FxValue> value = declaration.shared && pool != nullptr
                                             ? pool->Share(declaration)
                                             : std::make_shared<FxValue>(declaration);
        if (value == nullptr)
        {
            *error = "shared parameter '" + declaration.name +
                     "' is declared with another type in the pool";
            return false;
        }
        m_parameters.push_back(std::make_unique<FxParameter>(declaration, std::move(value)));
    }
    for (const FxTechniqueDeclaration& technique : text.techniques)
    {
        m_techniques.push_back(std::make_unique<FxTechnique>(technique));
    }
    // The first technique is current until SetTechnique() changes it. front() needs at least one
    // technique in the parsed text.
    m_current = m_techniques.front().get();
    return true;
}

// Names must match exactly, case included; the first match in declaration order wins.
FxParameter* FxEffect::ParameterByName(const std::string& name) const
{
    for (const auto& parameter : m_parameters)
    {
        if (parameter->Name() == name)
        {
            return parameter.get();
        }
    }
    return nullptr;
}

// Callers may pass a handle or a plain name, as both are D3DXHANDLE. A pointer unknown to FxHandle
// is read as a name, so it must point to terminated text.
FxParameter* FxEffect::FindParameter(D3DXHANDLE handle) const
{
    if (handle == nullptr)
    {
        return nullptr;
    }
    FxHandle* known = FxHandle::Find(handle);
    if (known == nullptr)
    {
        return ParameterByName(handle);
    }
    for (const auto& parameter : m_parameters)
    {
        if (parameter.get() == known)
        {
            return parameter.get();
        }
    }
    // The handle belongs to something else. If that is a parameter, for example one of another
    // effect, this effect's parameter of the same name is used; a technique or pass handle gives
    // null.
    return dynamic_cast<FxParameter*>(known) != nullptr ? ParameterByName(known->Name()) : nullptr;
}

FxTechnique* FxEffect::TechniqueByName(const std::string& name) const
{
    for (const auto& technique : m_techniques)
    {
        if (technique->Name() == name)
        {
            return technique.get();
        }
    }
    return nullptr;
}

// Takes a handle or a name like FindParameter, but a technique handle from another effect gives
// null instead of a lookup by name.
FxTechnique* FxEffect::FindTechnique(D3DXHANDLE handle) const
{
    if (handle == nullptr)
    {
        return nullptr;
    }
    FxHandle* known = FxHandle::Find(handle);
    if (known == nullptr)
    {
        return TechniqueByName(handle);
    }
    for (const auto& technique : m_techniques)
    {
        if (technique.get() == known)
        {
            return technique.get();
        }
    }
    return nullptr;
}

// Asks the techniques in order and takes the first hit, so an earlier technique wins when two of
// them recognise the same handle.
FxPass* FxEffect::FindPass(D3DXHANDLE handle) const
{
    for (const auto& technique : m_techniques)
    {
        if (FxPass* pass = technique->FindPass(handle); pass != nullptr)
        {
            return pass;
        }
    }
    return nullptr;
}

// The fields are creator, parameters, techniques and functions in that order; the function count
// is reported as 0.
HRESULT FxEffect::GetDesc(D3DXEFFECT_DESC* desc)
{
    if (desc == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *desc = {kCreator, static_cast<UINT>(m_parameters.size()),
             static_cast<UINT>(m_techniques.size()), 0};
    return D3D_OK;
}

HRESULT FxEffect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc)
{
    const FxParameter* found = FindParameter(parameter);
    if (found == nullptr || desc == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    found->Describe(desc);
    return D3D_OK;
}

HRESULT FxEffect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc)
{
    const FxTechnique* found = FindTechnique(technique);
    if (found == nullptr || desc == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *desc = {found->DescriptionName(), found->PassCount(), found->Annotations()};
    return D3D_OK;
}

// The last two fields are the vertex and pixel shader functions, reported as null.
HRESULT FxEffect::GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc)
{
    const FxPass* found = FindPass(pass);
    if (found == nullptr || desc == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *desc = {found->DescriptionName(), found->Annotations(), nullptr, nullptr};
    return D3D_OK;
}

// Parameters are reachable at the top level alone: any non-null parent gives null, so members and
// annotations cannot be listed this way.
D3DXHANDLE FxEffect::GetParameter(D3DXHANDLE parent, UINT index)
{
    if (parent != nullptr || index >= m_parameters.size())
    {
        return nullptr;
    }
    return m_parameters[index]->Handle();
}

D3DXHANDLE FxEffect::GetParameterByName(D3DXHANDLE parent, LPCSTR name)
{
    if (parent != nullptr || name == nullptr)
    {
        return nullptr;
    }
    const FxParameter* found = ParameterByName(name);
    return found != nullptr ? found->Handle() : nullptr;
}

// Semantics ignore case, unlike names. When several parameters share one, the first declared is
// returned.
D3DXHANDLE FxEffect::GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic)
{
    if (parent != nullptr || semantic == nullptr)
    {
        return nullptr;
    }
    for (const auto& parameter : m_parameters)
    {
        if (EqualsIgnoringCase(parameter->Declaration().semantic, semantic))
        {
            return parameter->Handle();
        }
    }
    return nullptr;
}

D3DXHANDLE FxEffect::GetTechnique(UINT index)
{
    return index < m_techniques.size() ? m_techniques[index]->Handle() : nullptr;
}

D3DXHANDLE FxEffect::GetTechniqueByName(LPCSTR name)
{
    const FxTechnique* found = name != nullptr ? TechniqueByName(name) : nullptr;
    return found != nullptr ? found->Handle() : nullptr;
}

// An unresolved technique, null included, gives null; the current technique is not used in its
// place.
D3DXHANDLE FxEffect::GetPass(D3DXHANDLE technique, UINT index)
{
    const FxTechnique* found = FindTechnique(technique);
    const FxPass* pass = found != nullptr ? found->Pass(index) : nullptr;
    return pass != nullptr ? pass->Handle() : nullptr;
}

D3DXHANDLE FxEffect::GetPassByName(D3DXHANDLE technique, LPCSTR name)
{
    const FxTechnique* found = FindTechnique(technique);
    const FxPass* pass = found != nullptr && name != nullptr ? found->PassByName(name) : nullptr;
    return pass != nullptr ? pass->Handle() : nullptr;
}

// Like the setters and getters below, wraps the access in a lambda for WithValue() and leaves the
// data and its size to FxValue.
HRESULT FxEffect::SetValue(D3DXHANDLE parameter, const void* data, UINT bytes)
{
    return WithValue(parameter, [&](FxValue& value) { return value.SetRaw(data, bytes); });
}

HRESULT FxEffect::GetValue(D3DXHANDLE parameter, void* data, UINT bytes)
{
    return WithValue(parameter, [&](FxValue& value) { return value.GetRaw(data, bytes); });
}

// The value goes in as an integer, unchanged: 5 is passed on as 5, and GetBool() is what reduces
// it to TRUE.
HRESULT FxEffect::SetBool(D3DXHANDLE parameter, BOOL value)
{
    const INT number = value;
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetInts(&number, 1); });
}

// Reads into a local so that *value stays untouched on failure. A null output gives
// D3DERR_INVALIDCALL whatever the lookup returned.
HRESULT FxEffect::GetBool(D3DXHANDLE parameter, BOOL* value)
{
    INT number = 0;
    const HRESULT result =
        WithValue(parameter, [&](FxValue& stored) { return stored.GetInts(&number, 1); });
    if (SUCCEEDED(result) && value != nullptr)
    {
        *value = number != 0 ? TRUE : FALSE;
    }
    return value != nullptr ? result : D3DERR_INVALIDCALL;
}

HRESULT FxEffect::SetInt(D3DXHANDLE parameter, INT value)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetInts(&value, 1); });
}

HRESULT FxEffect::GetInt(D3DXHANDLE parameter, INT* value)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.GetInts(value, 1); });
}

HRESULT FxEffect::SetFloat(D3DXHANDLE parameter, float value)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetFloats(&value, 1); });
}

HRESULT FxEffect::GetFloat(D3DXHANDLE parameter, float* value)
{
    // Refused before the lookup, so a null output fails the same way for a valid and an unknown
    // parameter.
    if (value == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    return WithValue(parameter, [&](FxValue& stored) { return stored.GetFloats(value, 1); });
}

HRESULT FxEffect::SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetFloats(values, count); });
}

HRESULT FxEffect::GetFloatArray(D3DXHANDLE parameter, float* values, UINT count)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.GetFloats(values, count); });
}

HRESULT FxEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetVectors(vector, 1); });
}

HRESULT FxEffect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.GetVectors(vector, 1); });
}

HRESULT FxEffect::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetVectors(vectors, count); });
}

HRESULT FxEffect::GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vectors, UINT count)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.GetVectors(vectors, count); });
}

// The matrix calls share one FxValue path. The arguments after the pointer are the count and
// whether to transpose: here one matrix, as it stands.
HRESULT FxEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    return WithValue(parameter,
                     [&](FxValue& stored) { return stored.SetMatrices(matrix, 1, false); });
}

HRESULT FxEffect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix)
{
    return WithValue(parameter,
                     [&](FxValue& stored) { return stored.GetMatrices(matrix, 1, false); });
}

HRESULT FxEffect::SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count)
{
    return WithValue(parameter,
                     [&](FxValue& stored) { return stored.SetMatrices(matrices, count, false); });
}

HRESULT FxEffect::GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, UINT count)
{
    return WithValue(parameter,
                     [&](FxValue& stored) { return stored.GetMatrices(matrices, count, false); });
}

// Same path as SetMatrix() with the last argument true, which asks FxValue for the transposed
// form.
HRESULT FxEffect::SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    return WithValue(parameter,
                     [&](FxValue& stored) { return stored.SetMatrices(matrix, 1, true); });
}

HRESULT FxEffect::GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix)
{
    return WithValue(parameter,
                     [&](FxValue& stored) { return stored.GetMatrices(matrix, 1, true); });
}

HRESULT FxEffect::SetString(D3DXHANDLE parameter, LPCSTR string)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetString(string); });
}

HRESULT FxEffect::GetString(D3DXHANDLE parameter, LPCSTR* string)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.GetString(string); });
}

HRESULT FxEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.SetTexture(texture); });
}

HRESULT FxEffect::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture)
{
    return WithValue(parameter, [&](FxValue& stored) { return stored.GetTexture(texture); });
}

// An effect without a pool succeeds with a null *pool. Otherwise the caller receives a reference
// of its own and must release it.
HRESULT FxEffect::GetPool(ID3DXEffectPool** pool)
{
    if (pool == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *pool = m_pool;
    if (m_pool != nullptr)
    {
        m_pool->AddRef();
    }
    return D3D_OK;
}

// Refused between Begin() and End(): the pass count given out by Begin() and the index in m_pass
// both belong to the current technique.
HRESULT FxEffect::SetTechnique(D3DXHANDLE technique)
{
    FxTechnique* found = FindTechnique(technique);
    if (found == nullptr || m_begun)
    {
        return D3DERR_INVALIDCALL;
    }
    m_current = found;
    return D3D_OK;
}

D3DXHANDLE FxEffect::GetCurrentTechnique()
{
    return m_current->Handle();
}

// A technique is valid when it can be found; device capabilities are not consulted.
HRESULT FxEffect::ValidateTechnique(D3DXHANDLE technique)
{
    return FindTechnique(technique) != nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

// Null starts the walk. With techniques A, B and C, null gives A, A gives B, and C gives null with
// D3D_OK. *nextTechnique is cleared first, so an unknown technique leaves null there too.
HRESULT FxEffect::FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* nextTechnique)
{
    if (nextTechnique == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *nextTechnique = nullptr;
    std::size_t next = 0;
    if (technique != nullptr)
    {
        const FxTechnique* found = FindTechnique(technique);
        // An unknown technique makes found null, which matches no entry and ends in the error
        // below.
        const auto at = std::find_if(m_techniques.begin(), m_techniques.end(),
                                     [found](const auto& entry) { return entry.get() == found; });
        if (at == m_techniques.end())
        {
            return D3DERR_INVALIDCALL;
        }
        next = static_cast<std::size_t>(at - m_techniques.begin()) + 1;
    }
    if (next < m_techniques.size())
    {
        *nextTechnique = m_techniques[next]->Handle();
    }
    return D3D_OK;
}

// Any parameter that can be found counts as used; the technique argument is ignored.
BOOL FxEffect::IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE)
{
    return FindParameter(parameter) != nullptr ? TRUE : FALSE;
}

// Tells the device which effect, technique and pass are active, with -1 as the pass while none is
// open. Callers must update m_pass first. On a device of another class this does nothing.
void FxEffect::ReportPass()
{
    if (D3DDevice* standIn = D3DDevice::From(m_device))
    {
        standIn->SetActiveEffect({this, m_current->Name(), m_pass});
    }
}

// Calls do not nest: a second Begin() before End() fails and leaves the state alone. The flags are
// ignored, and passes may be null.
HRESULT FxEffect::Begin(UINT* passes, DWORD)
{
    if (m_begun)
    {
        return D3DERR_INVALIDCALL;
    }
    if (passes != nullptr)
    {
        *passes = m_current->PassCount();
    }
    m_begun = true;
    // -1 means that no pass is open; BeginPass() relies on it.
    m_pass = -1;
    ReportPass();
    return D3D_OK;
}

// Needs Begin() first and the previous pass closed. Indices start at 0, so a technique of two
// passes accepts 0 and 1.
HRESULT FxEffect::BeginPass(UINT pass)
{
    if (!m_begun || m_pass >= 0 || pass >= m_current->PassCount())
    {
        return D3DERR_INVALIDCALL;
    }
    m_pass = static_cast<int>(pass);
    ReportPass();
    return D3D_OK;
}

// Counts the call and sends nothing to the device. It is accepted anywhere between Begin() and
// End(), with or without an open pass.
HRESULT FxEffect::CommitChanges()
{
    if (!m_begun)
    {
        return D3DERR_INVALIDCALL;
    }
    ++m_commits;
    return D3D_OK;
}

HRESULT FxEffect::EndPass()
{
    // Testing m_pass is enough after End() too, because End() sets it back to -1.
    if (m_pass < 0)
    {
        return D3DERR_INVALIDCALL;
    }
    m_pass = -1;
    ReportPass();
    return D3D_OK;
}

// Also closes a pass that is still open, since m_pass is reset without requiring EndPass() first.
HRESULT FxEffect::End()
{
    if (!m_begun)
    {
        return D3DERR_INVALIDCALL;
    }
    m_begun = false;
    m_pass = -1;
    if (D3DDevice* standIn = D3DDevice::From(m_device))
    {
        standIn->EndActiveEffect(this);
    }
    return D3D_OK;
}

// Adds a reference for the caller, who must release it.
HRESULT FxEffect::GetDevice(IDirect3DDevice9** device)
{
    if (device == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

// Direct3D 9 wants default-pool resources gone before the device is reset. Parameter values and
// the current technique are kept, and a second call changes nothing more.
HRESULT FxEffect::OnLostDevice()
{
    m_deviceMemory.reset();
    m_deviceLost = true;
    return D3D_OK;
}

// The allocation failure becomes a result here, so no exception leaves this method. m_deviceLost
// then stays as it was, and the call can be repeated.
HRESULT FxEffect::OnResetDevice()
{
    try
    {
        HoldDeviceMemory();
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    m_deviceLost = false;
    return D3D_OK;
}
