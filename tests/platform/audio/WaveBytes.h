#pragma once
// RIFF WAVE files built in memory for tests: chunks, format records and
// square-wave samples.

#include <cstdint>
#include <string>
#include <vector>

namespace wave_bytes
{

std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);

// A chunk: id, size and body, padded to an even length.
std::string Chunk(const std::string& id, const std::string& body);
// A chunk whose size field says `statedSize` whatever the body holds.
std::string ChunkClaiming(const std::string& id, std::uint32_t statedSize, const std::string& body);
// "RIFF", the size of what follows, the form type and the chunks.
std::string Riff(const std::string& formType, const std::string& chunks);

// The 16 bytes of a format record from the format tag to the bits per sample.
std::string FormatFields(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                         std::uint16_t bits);
// A square wave of `frames` frames: 16-bit samples of +-amplitude, or 8-bit
// samples 128 +- amplitude, every channel alike, changing sign every 10 frames.
std::string SquareWave(std::uint16_t channels, std::uint16_t bits, std::uint32_t frames,
                       int amplitude);
// A whole PCM file with a 16-byte "fmt " chunk and a square wave.
std::string PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    std::uint32_t frames, int amplitude);

} // namespace wave_bytes
