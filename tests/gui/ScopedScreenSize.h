#pragma once
// Sets the configured screen size for a test and puts the previous one back
// when the object ends.

#include "core/ConfigSettings.h"

#include <cstdint>

class ScopedScreenSize
{
public:
    ScopedScreenSize(std::int32_t width, std::int32_t height)
        : m_width(g_ScreenWidth), m_height(g_ScreenHeight)
    {
        g_ScreenWidth = width;
        g_ScreenHeight = height;
    }
    ~ScopedScreenSize()
    {
        g_ScreenWidth = m_width;
        g_ScreenHeight = m_height;
    }
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    std::int32_t m_width;
    std::int32_t m_height;
};
