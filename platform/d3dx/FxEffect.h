/*
 * Declares an effect object that serves the ID3DXEffect interface from parameters and techniques
 * built out of parsed effect text. Create is the public way to make one, since the constructor is
 * private, and Build takes the parsed FxEffectText. The two vectors own the parameters and
 * techniques, which callers name through handles; FindParameter, FindTechnique and FindPass turn a
 * handle back into an object. The current technique and the progress through Begin, BeginPass,
 * EndPass and End are single members, apart from the lost-device state, so an effect can be in one
 * such sequence at a time.
 */
#pragma once
// The stand-in ID3DXEffect: parameters with values, techniques with passes,
// and the begin/pass/end sequence reported to the stand-in device. On the
// stand-in device the effect holds default-pool memory (its state blocks)
// except between OnLostDevice and OnResetDevice, so the device refuses a
// Reset while an effect not told of the loss lives.

#include "platform/d3d9/D3DDeviceChild.h"
#include "platform/d3dx/FxEffectPool.h"
#include "platform/d3dx/FxParameter.h"
#include "platform/d3dx/FxTechnique.h"
#include "platform/ole/ComObject.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Outside code can neither derive from this class, put one on the stack nor delete one, as the
// destructor is private. Its lifetime runs through AddRef and Release.
class FxEffect final : public ComObject<ID3DXEffect>
{
public:
    // Reads the effect text; on failure `error` holds the message and the
    // result is D3DXERR_INVALIDDATA.
    static HRESULT Create(IDirect3DDevice9* device, std::string_view text, ID3DXEffectPool* pool,
                          ID3DXEffect** effect, std::string* error);

    // The stand-in effect behind an interface pointer, or null.
    static FxEffect* From(ID3DXEffect* effect);

    // IUnknown

    // ID3DXBaseEffect
    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override;
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
    HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override;
    D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override;
    D3DXHANDLE GetPassByName(D3DXHANDLE technique, LPCSTR name) override;
    HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) override;
    HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override;
    HRESULT GetBool(D3DXHANDLE parameter, BOOL* value) override;
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override;
    HRESULT GetInt(D3DXHANDLE parameter, INT* value) override;
    HRESULT SetFloat(D3DXHANDLE parameter, float value) override;
    HRESULT GetFloat(D3DXHANDLE parameter, float* value) override;
    HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) override;
    HRESULT GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) override;
    HRESULT GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vectors, UINT count) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) override;
    HRESULT GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, UINT count) override;
    HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetString(D3DXHANDLE parameter, LPCSTR string) override;
    HRESULT GetString(D3DXHANDLE parameter, LPCSTR* string) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override;

    // ID3DXEffect
    HRESULT GetPool(ID3DXEffectPool** pool) override;
    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT ValidateTechnique(D3DXHANDLE technique) override;
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* nextTechnique) override;
    BOOL IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    // In D3DX, parameter values set while a pass is active need this call before the next draw;
    // values set before BeginPass do not.
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

    // Test hooks.
    bool IsDeviceLost() const { return m_deviceLost; }
    bool InBegin() const { return m_begun; }
    // The value -1 stands for no pass, as 0 is the index of a real one.
    int ActivePass() const { return m_pass; }
    UINT CommitCount() const { return m_commits; }

private:
    FxEffect(IDirect3DDevice9* device, ID3DXEffectPool* pool);
    ~FxEffect();

    // Takes the default-pool memory on the stand-in device, when not held;
    // throws std::bad_alloc when it cannot.
    void HoldDeviceMemory();
    bool Build(const FxEffectText& text, std::string* error);
    // A D3DXHANDLE may be a handle or, as D3DX allows, a plain name string, so there are lookups
    // by handle and by name. The result can be null, which WithValue checks.
    FxParameter* FindParameter(D3DXHANDLE handle) const;
    FxParameter* ParameterByName(const std::string& name) const;
    FxTechnique* FindTechnique(D3DXHANDLE handle) const;
    FxTechnique* TechniqueByName(const std::string& name) const;
    FxPass* FindPass(D3DXHANDLE handle) const;
    void ReportPass();

    // Runs the operation on the parameter's value and passes its HRESULT back; an unknown handle
    // gives D3DERR_INVALIDCALL without running it. Setters can use it although it is const,
    // because a unique_ptr in a const object still yields a pointer to a mutable FxParameter.
    template <class Operation> HRESULT WithValue(D3DXHANDLE handle, Operation operation) const
    {
        FxParameter* parameter = FindParameter(handle);
        return parameter != nullptr ? operation(parameter->Value()) : D3DERR_INVALIDCALL;
    }

    IDirect3DDevice9* m_device;
    ID3DXEffectPool* m_pool;
    // Empty while no device memory is held, so the effect can give it up and take it again during
    // its life.
    std::optional<D3DDeviceChild> m_deviceMemory;
    // Held by unique_ptr because a handle is the object's address: growing the vector must not
    // move the objects.
    std::vector<std::unique_ptr<FxParameter>> m_parameters;
    std::vector<std::unique_ptr<FxTechnique>> m_techniques;
    // Points at a technique without owning it; starts null.
    FxTechnique* m_current = nullptr;
    bool m_begun = false;
    int m_pass = -1;
    bool m_deviceLost = false;
    UINT m_commits = 0;
};
