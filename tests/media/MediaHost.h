#pragma once
// The game folder and the players of the music and video tests: a private
// folder with the shared test track and videos copied into "Data/Music" and
// "Data/Video", an audio capture in place of a sound card, and the log's
// reports cleared.

#include "core/PLog.h"
#include "platform/media/MediaAudioCapture.h"
#include "tests/platform/media/MediaTestFiles.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

class MediaHost
{
public:
    static constexpr std::chrono::seconds kPlayTimeout{10};
    static constexpr std::uint64_t kToneFrames = 44100 * 3 / 10;

    MediaHost()
    {
        const MediaTestFiles& files = TestMediaFiles();
        m_ok = files.ok;
        Copy(files.toneOgg, "Data/Music/tone.ogg");
        Copy(files.toneWave, "Data/Music/tone.wav");
        Copy(files.notMedia, "Data/Music/text.ogg");
        Copy(files.video, "Data/Video/video.ogv");
        Copy(files.videoWithSound, "Data/Video/sound.ogv");
        Copy(files.largeVideo, "Data/Video/large.ogv");
        GetLog().ClearReports();
    }

    bool Ok() const { return m_ok; }
    MediaAudioCapture& Capture() { return m_capture; }

    // Calls `step` until `done` holds or the timeout passes; true when it held.
    static bool StepUntil(const std::function<void()>& step, const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = kPlayTimeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // True when a report names `source`.
    static bool Reported(const std::string& source)
    {
        for (const CPLogReport& report : GetLog().Reports())
        {
            if (report.text.find(source) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    void Copy(const std::filesystem::path& from, const std::string& to)
    {
        const std::filesystem::path target = m_folder.Path() / to;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing);
    }

    TempFolder m_folder;
    MediaAudioCapture m_capture;
    bool m_ok = false;
};
