/*
 * Sends OpenAL Soft's output to a wave file in a private temporary folder and reads it back for
 * the tests. Install must run before a device is opened, and the device and its buffers must be
 * released before reading, so that the file is complete. ReadChannels parses the file, ReadSamples
 * folds its two channels into one, and Peak and CountSounding measure the result.
 */
#include "tests/platform/audio/WaveOutputCapture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace wave_output
{

namespace
{

std::filesystem::path MakePrivateFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sound-output-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` then holds the real name. On
    // failure the path is empty.
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

// The folder of the configuration and the output, removed at exit.
struct PrivateFolder
{
    std::filesystem::path path = MakePrivateFolder();
    ~PrivateFolder()
    {
        // Taking an error code keeps remove_all from reporting a failure by an exception, which
        // must not leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& Folder()
{
    // Made on the first call and shared by later ones, so the configuration and the output stay in
    // one folder until the process exits.
    static const PrivateFolder folder;
    return folder.path;
}

std::uint32_t ReadU32(const std::string& bytes, std::size_t at)
{
    // The cast to unsigned char comes first, because a negative char would otherwise spread its
    // sign over the higher bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

std::uint16_t ReadU16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

} // namespace

std::filesystem::path OutputPath()
{
    return Folder() / "output.wav";
}

void Install()
{
    // The initializer of a static runs once, so the repeated calls from each test's SetUp write
    // the configuration only the first time.
    static const bool installed = []
    {
        const std::filesystem::path config = Folder() / "alsoft.conf";
        std::ofstream out(config);
        out << "[general]\n"
            << "drivers = wave\n"
            << "channels = stereo\n"
            << "frequency = " << kOutputRate << "\n"
            << "sample-type = int16\n"
            << "dither = false\n"
            << "output-limiter = false\n"
            << "hrtf = false\n"
            << "period_size = 256\n"
            << "[wave]\n"
            << "file = " << OutputPath().string() << "\n";
        // Flushes the file before the environment points OpenAL Soft to it.
        out.close();
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        return true;
    }();
    static_cast<void>(installed);
}

Channels ReadChannels()
{
    std::ifstream in(OutputPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    bool stereo16 = false;
    // Walks the chunks after the 12-byte header, as long as a whole id and size remain.
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size())
            stereo16 = ReadU16(bytes, body + 2) == 2 && ReadU16(bytes, body + 14) == 16;
        // Samples are taken only after a format chunk has shown two channels of 16 bits, and only
        // if the stated size lies within the file. Otherwise the chunk is skipped and the result
        // may be empty.
        if (id == "data" && stereo16 && body + size <= bytes.size())
        {
            Channels channels;
            // Each frame is 4 bytes, left then right; an incomplete last frame is dropped.
            for (std::size_t at = body; at + 4 <= body + size; at += 4)
            {
                channels.left.push_back(static_cast<std::int16_t>(ReadU16(bytes, at)));
                channels.right.push_back(static_cast<std::int16_t>(ReadU16(bytes, at + 2)));
            }
            return channels;
        }
        // An odd size is followed by a pad byte: a body of 3 bytes advances by 4.
        at = body + size + (size & 1);
    }
    return {};
}

std::vector<std::int16_t> ReadSamples()
{
    const Channels channels = ReadChannels();
    std::vector<std::int16_t> louder(channels.left.size());
    for (std::size_t i = 0; i < louder.size(); ++i)
    {
        const std::int16_t left = channels.left[i];
        const std::int16_t right = channels.right[i];
        // Widening to int lets -32768 have an absolute value. Equal levels take the left sample.
        louder[i] =
            std::abs(static_cast<int>(left)) >= std::abs(static_cast<int>(right)) ? left : right;
    }
    return louder;
}

int Peak(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (const std::int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

std::size_t CountSounding(const std::vector<std::int16_t>& samples)
{
    std::size_t count = 0;
    // Silence before and after the sound is exact zero with dither turned off, so it adds nothing.
    for (const std::int16_t sample : samples)
        count += sample != 0 ? 1 : 0;
    return count;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so it is checked at least once even with a
    // timeout of 0.
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace wave_output
