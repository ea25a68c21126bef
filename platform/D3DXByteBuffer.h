#pragma once
// The stand-in ID3DXBuffer: a block of bytes owned by a COM object.

#include "platform/D3DX9Core.h"

#include <string>
#include <vector>

class D3DXByteBuffer final : public ID3DXBuffer
{
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit D3DXByteBuffer(std::size_t size);
    // A buffer holding `text` and a terminating zero.
    static D3DXByteBuffer* FromText(const std::string& text);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    ~D3DXByteBuffer() = default;

    ULONG m_references = 1;
    std::vector<BYTE> m_bytes;
};
