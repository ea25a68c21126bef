#pragma once
// A private Xvfb server for tests of real windows: started on a display
// number that Xvfb picks itself, exported as DISPLAY, stopped on destruction.

#include <string>
#include <sys/types.h>

class XvfbDisplay
{
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Started() const { return !m_name.empty(); }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_server = -1;
    std::string m_name;
};
