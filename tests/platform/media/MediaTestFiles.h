#pragma once
// Media files shared by the tests of one process, written once on first use
// into a private temporary folder that is removed when the process ends.

#include "tests/platform/media/MediaFileWriter.h"

#include <array>
#include <filesystem>
#include <string>

struct MediaTestFiles
{
    static constexpr double kToneSeconds = 0.3;
    static constexpr double kToneAmplitude = 0.5;
    static constexpr int kVideoWidth = 64;
    static constexpr int kVideoHeight = 48;
    static constexpr int kVideoFrames = 6;
    // The quadrants of every video, as VideoSpec gives them.
    static constexpr std::array<std::uint32_t, 4> kVideoQuadrants = VideoSpec{}.quadrants;
    // The still: two frames four seconds apart.
    static constexpr int kStillSeconds = 4;

    std::filesystem::path toneOgg;        // kToneSeconds of 440 Hz at kToneAmplitude
    std::filesystem::path toneWave;       // the same tone as 16-bit PCM
    std::filesystem::path video;          // kVideoFrames frames of kVideoQuadrants, no sound
    std::filesystem::path still;          // a frame, another kStillSeconds later
    std::filesystem::path videoWithSound; // the same with a tone
    std::filesystem::path largeVideo;     // 320 x 240, 3 frames
    std::filesystem::path notMedia;       // text
    std::string error;                    // why a file could not be written
    bool ok = false;
};

const MediaTestFiles& TestMediaFiles();

// The centre (x, y) of each quadrant of a frame, in kVideoQuadrants' order.
std::array<std::array<int, 2>, 4> QuadrantCentres(int width, int height);
// Blue, green and red of a quadrant's colour.
std::array<int, 3> QuadrantBgr(int quadrant);

// An ASCII path as UTF-16.
std::u16string WidePath(const std::filesystem::path& path);
