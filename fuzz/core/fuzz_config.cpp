// Feeds arbitrary bytes to the configuration reader: line by line through
// ParseLine, and whole as "config.cfg" through Load.

#include "core/ConfigSettings.h"
#include "core/PConfig.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// Sends each input through the configuration reader twice, resetting the settings before each pass
// and checking them after it. Both passes share one config object and one temporary file, whose
// name is fixed at start-up and which is deleted at exit.
std::string g_FilePath;

void RemoveFile()
{
    ::unlink(g_FilePath.c_str());
}

void CheckSettings(const CPConfig& config)
{
    for (const ConfigSetting& setting : ConfigSettings())
    {
        if (setting.floatVariable != nullptr && !std::isfinite(*setting.floatVariable))
            std::abort();
        const CPDator* binding = config.GetBinding(setting.key);
        // A binding's text form must compare equal to the binding itself, and each listed setting
        // must have one.
        if (binding == nullptr || !binding->Equals(binding->ToString()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz_config-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0)
        std::abort();
    ::close(fd);
    g_FilePath = pattern;
    std::atexit(RemoveFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CPConfig config;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    ResetConfigSettings();
    std::size_t start = 0;
    // With "<=" an empty input or a final newline still yields an empty line. "a\nb" gives lines
    // at 0 and 2, then start becomes 4, past the size of 3.
    while (start <= bytes.size())
    {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        config.ParseLine(bytes.substr(start, end - start));
        start = end + 1;
    }
    CheckSettings(config);

    ResetConfigSettings();
    {
        // The block closes the stream, so the bytes are flushed before Load opens the file.
        std::ofstream file(g_FilePath, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    config.Load(g_FilePath);
    CheckSettings(config);
    return 0;
}
