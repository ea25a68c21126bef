/*
 * Holds one parameter's value and converts between its stored form and the types callers pass.
 * Numbers live in 32-bit slots, element after element. The typed setters and getters go through
 * StoreFloat, LoadFloat, StoreInt and LoadInt, which pick the conversion from the parameter's
 * type, while the raw calls copy bits unchanged. Kind, pointer and count are checked before
 * anything is written, so a refused call leaves the value as it was. The number of slots is fixed
 * at construction.
 */
#include "platform/d3dx/FxValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// Truncates towards zero; values past INT's range stop at its ends, NaN is 0.
INT TruncateToInt(float value)
{
    constexpr float kMin = -2147483648.0f;
    // INT's maximum has no exact float, so the upper test uses 2^31, which has one. The largest
    // float below it, 2147483520, still fits an INT; casting a float outside INT's range would be
    // undefined.
    constexpr float kPastMax = 2147483648.0f;
    if (std::isnan(value))
    {
        return 0;
    }
    if (value < kMin)
    {
        return std::numeric_limits<INT>::min();
    }
    return value >= kPastMax ? std::numeric_limits<INT>::max() : static_cast<INT>(value);
}

} // namespace

FxValue::FxValue(const FxParameterDeclaration& declaration)
    : m_class(declaration.parameterClass), m_type(declaration.type), m_rows(declaration.rows),
      m_columns(declaration.columns), m_elements(declaration.elements),
      m_string(declaration.initialString)
{
    if (IsNumeric())
    {
        // All slots start at zero, then the declared numbers overwrite the first ones and surplus
        // numbers are ignored. A float3 array of 2 has 6 slots, so 4 initial numbers leave the
        // last two at zero.
        m_slots.assign(static_cast<std::size_t>(ElementSlots()) * Elements(), 0);
        const UINT count =
            static_cast<UINT>(std::min(declaration.initialNumbers.size(), m_slots.size()));
        SetFloats(declaration.initialNumbers.data(), count);
    }
}

FxValue::~FxValue()
{
    if (m_texture != nullptr)
    {
        m_texture->Release();
    }
}

bool FxValue::SameShape(const FxParameterDeclaration& declaration) const
{
    // Element counts are compared as declared, so a plain value (0) and an array of one (1) differ
    // although both fill the same slots.
    return declaration.parameterClass == m_class && declaration.type == m_type &&
           declaration.rows == m_rows && declaration.columns == m_columns &&
           declaration.elements == m_elements;
}

bool FxValue::IsNumeric() const
{
    return (m_class == D3DXPC_SCALAR || m_class == D3DXPC_VECTOR || IsMatrix()) &&
           (m_type == D3DXPT_FLOAT || m_type == D3DXPT_INT || m_type == D3DXPT_BOOL);
}

bool FxValue::IsMatrix() const
{
    return m_class == D3DXPC_MATRIX_ROWS || m_class == D3DXPC_MATRIX_COLUMNS;
}

bool FxValue::IsTexture() const
{
    return m_type >= D3DXPT_TEXTURE && m_type <= D3DXPT_TEXTURECUBE;
}

UINT FxValue::Bytes() const
{
    return IsNumeric() ? static_cast<UINT>(m_slots.size() * sizeof(DWORD))
                       : static_cast<UINT>(sizeof(void*)) * Elements();
}

void FxValue::StoreFloat(std::size_t slot, float value)
{
    switch (m_type)
    {
    case D3DXPT_FLOAT:
        m_slots[slot] = FloatToDWORD(value);
        break;
    case D3DXPT_BOOL:
        m_slots[slot] = value != 0.0f ? TRUE : FALSE;
        break;
    default:
        m_slots[slot] = static_cast<DWORD>(TruncateToInt(value));
        break;
    }
}

float FxValue::LoadFloat(std::size_t slot) const
{
    return m_type == D3DXPT_FLOAT ? DWORDToFloat(m_slots[slot])
                                  : static_cast<float>(static_cast<INT>(m_slots[slot]));
}

void FxValue::StoreInt(std::size_t slot, INT value)
{
    switch (m_type)
    {
    case D3DXPT_FLOAT:
        // Integers beyond 2^24 may be rounded here, as a float has 24 significant bits: 16777217
        // becomes 16777216.
        m_slots[slot] = FloatToDWORD(static_cast<float>(value));
        break;
    case D3DXPT_BOOL:
        m_slots[slot] = value != 0 ? TRUE : FALSE;
        break;
    default:
        m_slots[slot] = static_cast<DWORD>(value);
        break;
    }
}

INT FxValue::LoadInt(std::size_t slot) const
{
    return m_type == D3DXPT_FLOAT ? TruncateToInt(DWORDToFloat(m_slots[slot]))
                                  : static_cast<INT>(m_slots[slot]);
}

HRESULT FxValue::SetFloats(const float* values, UINT count)
{
    // Null is accepted with a count of 0, which the constructor may pass when there are no initial
    // numbers. A count below the slot count leaves the remaining slots unchanged.
    if (!IsNumeric() || (values == nullptr && count > 0) || count > m_slots.size())
    {
        return D3DERR_INVALIDCALL;
    }
    for (UINT slot = 0; slot < count; ++slot)
    {
        StoreFloat(slot, values[slot]);
    }
    return D3D_OK;
}

HRESULT FxValue::GetFloats(float* values, UINT count) const
{
    if (!IsNumeric() || (values == nullptr && count > 0) || count > m_slots.size())
    {
        return D3DERR_INVALIDCALL;
    }
    for (UINT slot = 0; slot < count; ++slot)
    {
        values[slot] = LoadFloat(slot);
    }
    return D3D_OK;
}

HRESULT FxValue::SetInts(const INT* values, UINT count)
{
    if (!IsNumeric() || values == nullptr || count > m_slots.size())
    {
        return D3DERR_INVALIDCALL;
    }
    for (UINT slot = 0; slot < count; ++slot)
    {
        StoreInt(slot, values[slot]);
    }
    return D3D_OK;
}

HRESULT FxValue::GetInts(INT* values, UINT count) const
{
    if (!IsNumeric() || values == nullptr || count > m_slots.size())
    {
        return D3DERR_INVALIDCALL;
    }
    for (UINT slot = 0; slot < count; ++slot)
    {
        values[slot] = LoadInt(slot);
    }
    return D3D_OK;
}

HRESULT FxValue::SetVectors(const D3DXVECTOR4* vectors, UINT count)
{
    if (!IsNumeric() || IsMatrix() || vectors == nullptr || count > Elements())
    {
        return D3DERR_INVALIDCALL;
    }
    // An element may have fewer than four components: in a float3 array, vector 1 goes to slots 3
    // to 5 and its w is ignored.
    const UINT components = std::min(ElementSlots(), 4u);
    for (UINT element = 0; element < count; ++element)
    {
        for (UINT component = 0; component < components; ++component)
        {
            StoreFloat(element * ElementSlots() + component,
                       static_cast<const float*>(vectors[element])[component]);
        }
    }
    return D3D_OK;
}

HRESULT FxValue::GetVectors(D3DXVECTOR4* vectors, UINT count) const
{
    if (!IsNumeric() || IsMatrix() || vectors == nullptr || count > Elements())
    {
        return D3DERR_INVALIDCALL;
    }
    const UINT components = std::min(ElementSlots(), 4u);
    for (UINT element = 0; element < count; ++element)
    {
        float values[4] = {};
        for (UINT component = 0; component < components; ++component)
        {
            values[component] = LoadFloat(element * ElementSlots() + component);
        }
        vectors[element] = D3DXVECTOR4(values);
    }
    return D3D_OK;
}

HRESULT FxValue::SetMatrices(const D3DXMATRIX* matrices, UINT count, bool transpose)
{
    if (!IsMatrix() || matrices == nullptr || count > Elements())
    {
        return D3DERR_INVALIDCALL;
    }
    for (UINT element = 0; element < count; ++element)
    {
        for (UINT row = 0; row < m_rows; ++row)
        {
            for (UINT column = 0; column < m_columns; ++column)
            {
                // Slots run row after row for both matrix classes; `transpose` only swaps the
                // indices on the caller's side. In a float4x3 array, element 1, row 2, column 1 is
                // slot 12 + 6 + 1 = 19, filled from m[2][1], or from m[1][2] when transposing.
                const float value =
                    transpose ? matrices[element].m[column][row] : matrices[element].m[row][column];
                StoreFloat(element * ElementSlots() + row * m_columns + column, value);
            }
        }
    }
    return D3D_OK;
}

HRESULT FxValue::GetMatrices(D3DXMATRIX* matrices, UINT count, bool transpose) const
{
    if (!IsMatrix() || matrices == nullptr || count > Elements())
    {
        return D3DERR_INVALIDCALL;
    }
    for (UINT element = 0; element < count; ++element)
    {
        D3DXMATRIX matrix;
        // Cells outside the declared rows and columns stay 0 rather than identity: a float4x3
        // gives m[3][3] = 0.
        std::memset(matrix.m, 0, sizeof(matrix.m));
        for (UINT row = 0; row < m_rows; ++row)
        {
            for (UINT column = 0; column < m_columns; ++column)
            {
                const float value = LoadFloat(element * ElementSlots() + row * m_columns + column);
                (transpose ? matrix.m[column][row] : matrix.m[row][column]) = value;
            }
        }
        matrices[element] = matrix;
    }
    return D3D_OK;
}

HRESULT FxValue::SetRaw(const void* data, UINT bytes)
{
    if (IsTexture() && data != nullptr && bytes == sizeof(IDirect3DBaseTexture9*))
    {
        // `data` points at a texture pointer, not at the texture itself. Going through SetTexture
        // keeps the reference count in step.
        IDirect3DBaseTexture9* texture = nullptr;
        std::memcpy(&texture, data, sizeof(texture));
        return SetTexture(texture);
    }
    if (!IsNumeric() || data == nullptr || bytes > Bytes())
    {
        return D3DERR_INVALIDCALL;
    }
    // The bits must already have the parameter's type. Fewer bytes than Bytes() overwrite only the
    // front of the value.
    std::memcpy(m_slots.data(), data, bytes);
    return D3D_OK;
}

HRESULT FxValue::GetRaw(void* data, UINT bytes) const
{
    if (IsTexture() && data != nullptr && bytes >= sizeof(IDirect3DBaseTexture9*))
    {
        std::memcpy(data, &m_texture, sizeof(m_texture));
        return D3D_OK;
    }
    // Unlike SetRaw, which takes part of a value, reading needs room for all of it.
    if (!IsNumeric() || data == nullptr || bytes < Bytes())
    {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(data, m_slots.data(), Bytes());
    return D3D_OK;
}

HRESULT FxValue::SetTexture(IDirect3DBaseTexture9* texture)
{
    if (!IsTexture())
    {
        return D3DERR_INVALIDCALL;
    }
    if (texture != nullptr)
    {
        // The new reference is taken before the old one is released, since setting the texture
        // already held could otherwise destroy it in between. Null clears the value.
        texture->AddRef();
    }
    if (m_texture != nullptr)
    {
        m_texture->Release();
    }
    m_texture = texture;
    return D3D_OK;
}

HRESULT FxValue::GetTexture(IDirect3DBaseTexture9** texture) const
{
    if (!IsTexture() || texture == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *texture = m_texture;
    if (m_texture != nullptr)
    {
        // The caller gets a reference of its own to release; with no texture set, the result is
        // null and the call still succeeds.
        m_texture->AddRef();
    }
    return D3D_OK;
}

HRESULT FxValue::SetString(LPCSTR text)
{
    if (m_type != D3DXPT_STRING || text == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    m_string = text;
    return D3D_OK;
}

// The returned pointer refers to the string held here, so it is valid only until the next
// SetString or the end of this object.
HRESULT FxValue::GetString(LPCSTR* text) const
{
    if (m_type != D3DXPT_STRING || text == nullptr)
    {
        return D3DERR_INVALIDCALL;
    }
    *text = m_string.c_str();
    return D3D_OK;
}
