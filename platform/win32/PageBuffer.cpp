/*
 * Gets and frees a buffer from one of two sources, the heap or mmap, with a flag that records
 * which. A move takes pointer, size and flag together, as Release needs all three to match.
 */
#include "platform/win32/PageBuffer.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace
{

// 2 MiB; a buffer of exactly this size is already mapped.
constexpr std::size_t kMappedFrom = std::size_t{2} << 20;

} // namespace

PageBuffer::PageBuffer(std::size_t size) : m_size(size)
{
    if (size < kMappedFrom)
    {
        // At least one byte, so Data is not null even for size 0.
        m_data = new char[std::max<std::size_t>(size, 1)];
        return;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    madvise(memory, size, MADV_HUGEPAGE); // only a hint: small pages work as well
    m_data = static_cast<char*>(memory);
    m_mapped = true;
}

PageBuffer::~PageBuffer()
{
    Release();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    // Without this test, moving a buffer onto itself would free its memory.
    if (this != &other)
    {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void PageBuffer::Release()
{
    // An empty or moved-from buffer takes the other branch, where deleting null does nothing.
    if (m_mapped)
        munmap(m_data, m_size);
    else
        delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}
