#pragma once
// Media files for tests, encoded by GStreamer from its test sources: a sine
// tone as Ogg Vorbis or 16-bit PCM WAVE, and a video of four coloured
// quadrants as Ogg Theora, optionally with a tone as its sound track.

#include <array>
#include <cstdint>
#include <string>

struct ToneSpec
{
    double seconds = 0.3;
    double frequency = 440.0;
    double amplitude = 0.5; // of full scale
};

struct VideoSpec
{
    int width = 64;
    int height = 48;
    int frames = 6;
    // The frame rate: frameRate / frameRateDivisor frames per second.
    int frameRate = 30;
    int frameRateDivisor = 1;
    // ARGB of the top-left, top-right, bottom-left and bottom-right quadrants.
    std::array<std::uint32_t, 4> quadrants = {0xFFE02020, 0xFF20E020, 0xFF2020E0, 0xFFE0E020};
    bool withSound = false;
};

// Each returns false (with the reason in `error`) when the file could not be made.
bool WriteOggVorbis(const std::string& path, const ToneSpec& tone, std::string& error);
bool WriteWave(const std::string& path, const ToneSpec& tone, std::string& error);
bool WriteOggTheora(const std::string& path, const VideoSpec& video, std::string& error);
