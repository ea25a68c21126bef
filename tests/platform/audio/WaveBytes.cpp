/*
 * Builds WAVE files from the inside out as byte strings. The number writers feed the chunk and
 * format builders, PcmWave joins these with a square wave, and sizes are taken from the finished
 * inner strings.
 */
#include "tests/platform/audio/WaveBytes.h"

namespace wave_bytes
{

std::string U16(std::uint16_t value)
{
    // Low byte first, as RIFF requires: 0x1234 becomes 34 12.
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string U32(std::uint32_t value)
{
    return U16(static_cast<std::uint16_t>(value & 0xFFFF)) +
           U16(static_cast<std::uint16_t>(value >> 16));
}

std::string ChunkClaiming(const std::string& id, std::uint32_t statedSize, const std::string& body)
{
    std::string chunk = id + U32(statedSize) + body;
    // The pad byte keeps the next chunk at an even offset and is not counted in the size field.
    if (body.size() % 2 != 0)
        chunk.push_back('\0');
    return chunk;
}

std::string Chunk(const std::string& id, const std::string& body)
{
    return ChunkClaiming(id, static_cast<std::uint32_t>(body.size()), body);
}

std::string Riff(const std::string& formType, const std::string& chunks)
{
    // The 4 counts the form type, which belongs to the RIFF chunk's data.
    return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size())) + formType + chunks;
}

std::string FormatFields(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                         std::uint16_t bits)
{
    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    return U16(tag) + U16(channels) + U32(rate) + U32(rate * blockAlign) + U16(blockAlign) +
           U16(bits);
}

std::string SquareWave(std::uint16_t channels, std::uint16_t bits, std::uint32_t frames,
                       int amplitude)
{
    std::string samples;
    for (std::uint32_t frame = 0; frame < frames; ++frame)
    {
        // Frames 0 to 9 are positive, 10 to 19 negative, and so on.
        const int value = (frame / 10) % 2 == 0 ? amplitude : -amplitude;
        for (std::uint16_t channel = 0; channel < channels; ++channel)
        {
            // 8-bit samples are unsigned around 128, so the amplitude must not exceed 127 there.
            if (bits == 8)
                samples.push_back(static_cast<char>(128 + value));
            else
                samples += U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
        }
    }
    return samples;
}

std::string PcmWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                    std::uint32_t frames, int amplitude)
{
    // Format tag 1 is PCM.
    return Riff("WAVE", Chunk("fmt ", FormatFields(1, channels, rate, bits)) +
                            Chunk("data", SquareWave(channels, bits, frames, amplitude)));
}

} // namespace wave_bytes
