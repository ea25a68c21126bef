/*
 * Builds zero-filled byte blocks, whose one spare byte past a copied text serves as its
 * terminator.
 */
#include "platform/d3dx/D3DXByteBuffer.h"

#include <algorithm>

D3DXByteBuffer::D3DXByteBuffer(std::size_t size) : m_bytes(size, 0) {}

D3DXByteBuffer* D3DXByteBuffer::FromText(const std::string& text)
{
    auto* buffer = new D3DXByteBuffer(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer->m_bytes.begin());
    return buffer;
}
