#pragma once
// Media files for tests, encoded by GStreamer from its test sources: a sine
// tone as Ogg Vorbis or 16-bit PCM WAVE, and a solid-colour video as Ogg
// Theora, optionally with a tone as its sound track.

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
    int framesPerSecond = 30;
    std::uint32_t colour = 0xFF2080E0; // ARGB
    bool withSound = false;
};

// Each returns false (with the reason in `error`) when the file could not be made.
bool WriteOggVorbis(const std::string& path, const ToneSpec& tone, std::string& error);
bool WriteWave(const std::string& path, const ToneSpec& tone, std::string& error);
bool WriteOggTheora(const std::string& path, const VideoSpec& video, std::string& error);
