#pragma once
// The render test host with its device set as the sky's device (g_SkyDevice),
// its draws recorded and a scene begun, so sky parts can draw as they do in a
// frame. Ends the scene and clears g_SkyDevice when it ends.

#include "core/Globals.h"
#include "core/PLog.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <string>

// True when the log holds a report containing `text`.
inline bool HasReport(const std::string& text)
{
    for (const CPLogReport& report : GetLog().Reports())
    {
        if (report.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

class SkyDrawHost
{
public:
    SkyDrawHost() : m_recorder(m_host.RecordDraws())
    {
        g_SkyDevice = &m_host.Device();
        EXPECT_EQ(m_host.Device().BeginScene(), D3D_OK);
    }
    ~SkyDrawHost()
    {
        if (m_host.Device().InScene())
            m_host.Device().EndScene();
        g_SkyDevice = nullptr;
    }
    SkyDrawHost(const SkyDrawHost&) = delete;
    SkyDrawHost& operator=(const SkyDrawHost&) = delete;

    RenderTestHost& Host() { return m_host; }
    D3DDevice& Device() { return m_host.Device(); }
    D3DDrawRecorder& Recorder() { return m_recorder; }
    const std::vector<D3DDrawRecord>& Draws() const { return m_recorder.Draws(); }

private:
    RenderTestHost m_host;
    D3DDrawRecorder& m_recorder;
};
