#pragma once
// A byte buffer for whole files. Buffers of a few megabytes and more take
// their memory straight from the system, on huge pages where the system
// offers them, so filling them does not fault a small page at a time; smaller
// ones come from the heap. The bytes are not zero-filled. Move-only.

#include <cstddef>

class PageBuffer
{
public:
    PageBuffer() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit PageBuffer(std::size_t size);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* Data() { return m_data; }
    const char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    void Release();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};
