#pragma once
// Media files shared by the tests of one process, written once on first use
// into a private temporary folder that is removed when the process ends.

#include "tests/platform/media/MediaFileWriter.h"

#include <filesystem>
#include <string>

struct MediaTestFiles
{
    static constexpr double kToneSeconds = 0.3;
    static constexpr double kToneAmplitude = 0.5;
    static constexpr int kVideoWidth = 64;
    static constexpr int kVideoHeight = 48;
    static constexpr int kVideoFrames = 6;
    static constexpr std::uint32_t kVideoColour = 0xFF2080E0; // ARGB

    std::filesystem::path toneOgg;        // kToneSeconds of 440 Hz at kToneAmplitude
    std::filesystem::path toneWave;       // the same tone as 16-bit PCM
    std::filesystem::path video;          // kVideoFrames frames of kVideoColour, no sound
    std::filesystem::path videoWithSound; // the same with a tone
    std::filesystem::path largeVideo;     // 320 x 240, 3 frames
    std::filesystem::path notMedia;       // text
    std::string error;                    // why a file could not be written
    bool ok = false;
};

const MediaTestFiles& TestMediaFiles();

// An ASCII path as UTF-16.
std::u16string WidePath(const std::filesystem::path& path);
