#pragma once
// The stand-in ID3DXBuffer: a block of bytes owned by a COM object.

#include "platform/d3dx/D3DX9Core.h"
#include "platform/ole/ComObject.h"

#include <string>
#include <vector>

class D3DXByteBuffer final : public ComObject<ID3DXBuffer>
{
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit D3DXByteBuffer(std::size_t size);
    // A buffer holding `text` and a terminating zero.
    static D3DXByteBuffer* FromText(const std::string& text);

    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    ~D3DXByteBuffer() = default;

    std::vector<BYTE> m_bytes;
};
