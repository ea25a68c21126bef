#pragma once
// The value of one effect parameter, shaped as its declaration says: numbers
// (one 32-bit slot per component, float, int or BOOL by the parameter's
// type, matrices row after row), a texture (one reference held) or a string.
// Setting a number of another type converts it as D3DX does: to int by
// truncation (saturating at int's range; NaN gives 0), to BOOL by comparing
// with zero.

#include "platform/d3dx/FxEffectText.h"

#include <string>
#include <vector>

class FxValue
{
public:
    explicit FxValue(const FxParameterDeclaration& declaration);
    ~FxValue();
    FxValue(const FxValue&) = delete;
    FxValue& operator=(const FxValue&) = delete;

    // Whether another declaration has the same class, type and size.
    bool SameShape(const FxParameterDeclaration& declaration) const;
    UINT Bytes() const;

    HRESULT SetFloats(const float* values, UINT count);
    HRESULT GetFloats(float* values, UINT count) const;
    HRESULT SetInts(const INT* values, UINT count);
    HRESULT GetInts(INT* values, UINT count) const;
    HRESULT SetVectors(const D3DXVECTOR4* vectors, UINT count);
    HRESULT GetVectors(D3DXVECTOR4* vectors, UINT count) const;
    HRESULT SetMatrices(const D3DXMATRIX* matrices, UINT count, bool transpose);
    HRESULT GetMatrices(D3DXMATRIX* matrices, UINT count, bool transpose) const;
    HRESULT SetRaw(const void* data, UINT bytes);
    HRESULT GetRaw(void* data, UINT bytes) const;
    HRESULT SetTexture(IDirect3DBaseTexture9* texture);
    HRESULT GetTexture(IDirect3DBaseTexture9** texture) const;
    HRESULT SetString(LPCSTR text);
    HRESULT GetString(LPCSTR* text) const;

private:
    bool IsNumeric() const;
    bool IsMatrix() const;
    bool IsTexture() const;
    UINT Elements() const { return m_elements == 0 ? 1 : m_elements; }
    UINT ElementSlots() const { return m_rows * m_columns; }
    void StoreFloat(std::size_t slot, float value);
    float LoadFloat(std::size_t slot) const;
    void StoreInt(std::size_t slot, INT value);
    INT LoadInt(std::size_t slot) const;

    D3DXPARAMETER_CLASS m_class;
    D3DXPARAMETER_TYPE m_type;
    UINT m_rows;
    UINT m_columns;
    UINT m_elements;
    std::vector<DWORD> m_slots;
    IDirect3DBaseTexture9* m_texture = nullptr;
    std::string m_string;
};
