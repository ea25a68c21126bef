/*
 * Starts an Xvfb child process and learns its display number through a pipe. The constructor
 * spawns the server with the pipe's write end, waits for the number and exports it as DISPLAY; the
 * name stays empty if any of this fails. The destructor terminates the server and reaps it.
 */
#include "tests/platform/ui/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{

constexpr int kStartTimeoutMs = 20000;

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    char c = 0;
    // The timeout applies to each byte, not to the whole number. End of file also ends the loop,
    // so a server that exits early gives an empty string.
    while (::poll(&ready, 1, kStartTimeoutMs) == 1 && ::read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    const std::string writeFd = std::to_string(pipeFds[1]);
    std::vector<std::string> arguments{"Xvfb", "-displayfd",   writeFd,     "-screen",
                                       "0",    "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps just the write end, whose number it gets as an argument.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int error = ::posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error == 0)
    {
        // The parent's write end is closed by now; otherwise the read would not see end of file
        // when the server dies. A reply of "5" and a newline becomes ":5".
        const std::string number = ReadDisplayNumber(pipeFds[0]);
        if (!number.empty())
        {
            m_name = ":" + number;
            ::setenv("DISPLAY", m_name.c_str(), 1);
        }
    }
    else
    {
        // A failed spawn leaves the process id unspecified, so it is reset for the destructor's
        // check.
        m_server = -1;
    }
    ::close(pipeFds[0]);
}

XvfbDisplay::~XvfbDisplay()
{
    // kill with 0 or -1 would signal a whole group of processes instead of one server.
    if (m_server <= 0)
        return;
    ::kill(m_server, SIGTERM);
    ::waitpid(m_server, nullptr, 0);
}
