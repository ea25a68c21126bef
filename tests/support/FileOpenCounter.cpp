/*
 * Watches one file through inotify and adds up its open events when asked. The constructor sets
 * the watch on a non-blocking descriptor, and Opens drains the queued events into a running total,
 * so a later call adds only what is new.
 */
#include "tests/support/FileOpenCounter.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstring>

FileOpenCounter::FileOpenCounter(const std::filesystem::path& file)
    : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // A failed watch ends in the same -1 as a failed init, the one state the other methods test
    // for.
    if (m_descriptor >= 0 && inotify_add_watch(m_descriptor, file.c_str(), IN_OPEN) < 0)
    {
        close(m_descriptor);
        m_descriptor = -1;
    }
}

FileOpenCounter::~FileOpenCounter()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

int FileOpenCounter::Opens()
{
    if (m_descriptor < 0)
        return -1;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;)
    {
        const ssize_t length = read(m_descriptor, buffer.data(), buffer.size());
        // With the queue empty, the non-blocking read fails instead of waiting, which ends the
        // loop.
        if (length <= 0)
            return m_opens;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(length);)
        {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof(event));
            m_opens += (event.mask & IN_OPEN) != 0 ? 1 : 0;
            // Events vary in size: len counts the name bytes after the fixed part.
            offset += sizeof(inotify_event) + event.len;
        }
    }
}
