/*
 * Holds a block of bytes that starts zeroed and is freed when Release drops the last reference; a
 * new buffer starts with one, owned by its creator.
 */
#include "platform/D3DXByteBuffer.h"

#include <algorithm>

D3DXByteBuffer::D3DXByteBuffer(std::size_t size) : m_bytes(size, 0) {}

D3DXByteBuffer* D3DXByteBuffer::FromText(const std::string& text)
{
    // The extra zeroed byte is left as the terminator: "abc" takes 4 bytes.
    auto* buffer = new D3DXByteBuffer(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer->m_bytes.begin());
    return buffer;
}

HRESULT D3DXByteBuffer::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
    {
        return E_POINTER;
    }
    if (riid != IID_IUnknown)
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
}

ULONG D3DXByteBuffer::AddRef()
{
    return ++m_references;
}

ULONG D3DXByteBuffer::Release()
{
    const ULONG remaining = --m_references;
    if (remaining == 0)
    {
        delete this;
    }
    return remaining;
}
