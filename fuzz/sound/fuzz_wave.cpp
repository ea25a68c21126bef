// Feeds arbitrary bytes to the WAVE reader as "Data\Sounds\fuzz.wav": the
// file is opened, its data read in pieces to the end, reset and read whole
// again, and it is made into a 2D and a 3D sound on a DirectSound device over
// OpenAL Soft's null output. The same bytes also give a format that the
// writer puts into a new file and the reader must read back unchanged.

#include "Sound/NSound.h"
#include "Sound/PWaveFile.h"
#include "core/PLog.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "platform/audio/DSound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{

constexpr const char* kReadPath = "Data\\Sounds\\fuzz.wav";
constexpr const char* kWrittenPath = "Data\\Sounds\\written.wav";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void WriteInput(const FuzzGameFolder& folder, const std::uint8_t* data, std::size_t size)
{
    std::filesystem::create_directories(folder.Path() / "Data" / "Sounds");
    std::ofstream out(folder.Path() / "Data" / "Sounds" / "fuzz.wav", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Reads the data to its end in pieces of growing sizes.
std::vector<BYTE> ReadInPieces(CPWaveFile& wave)
{
    std::vector<BYTE> bytes;
    DWORD piece = 1;
    for (;;)
    {
        std::vector<BYTE> buffer(piece);
        DWORD read = 0;
        Check(wave.Read(buffer.data(), piece, &read) == S_OK);
        Check(read <= piece);
        if (read == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + read);
        piece = piece * 3 + 1;
    }
}

std::vector<BYTE> ReadData(std::size_t inputSize)
{
    CPWaveFile wave;
    if (wave.Open(kReadPath, nullptr, CPWaveFile::kModeRead) != S_OK)
    {
        Check(wave.GetSize() == 0);
        return {};
    }
    Check(wave.GetFormat() != nullptr);
    Check(wave.GetFormatExtra().size() == wave.GetFormat()->cbSize);
    Check(wave.GetSize() <= inputSize);
    const std::vector<BYTE> pieces = ReadInPieces(wave);
    Check(pieces.size() == wave.GetSize());
    Check(wave.ResetFile() == S_OK);
    std::vector<BYTE> whole(wave.GetSize() + 1);
    DWORD read = 0;
    Check(wave.Read(whole.data(), static_cast<DWORD>(whole.size()), &read) == S_OK);
    whole.resize(read);
    Check(whole == pieces);
    Check(wave.Close() == S_OK);
    Check(wave.Close() == S_OK);
    return whole;
}

void MakeSounds(IDirectSound8* device, const std::vector<BYTE>& data)
{
    for (const int is3D : {0, 1})
    {
        CNSound sound(device, kReadPath, is3D);
        if (!sound.IsListed())
            continue;
        Check(sound.GetBufferBytes() == data.size());
        sound.SetPlacement({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
        sound.Play(0, 0);
        sound.Stop();
    }
}

// A format from the input's first bytes (extra bytes as many as are left, at
// most 64), written and read back.
void RoundTripFormat(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kFields = 16;
    if (size < kFields)
        return;
    const std::size_t extra = std::min<std::size_t>(size - kFields, 64);
    std::vector<BYTE> block(sizeof(WAVEFORMATEX) + extra);
    WAVEFORMATEX format;
    std::memcpy(&format, data, kFields);
    format.cbSize = static_cast<WORD>(extra);
    std::memcpy(block.data(), &format, sizeof(format));
    std::memcpy(block.data() + sizeof(format), data + kFields, extra);
    const auto* written = reinterpret_cast<const WAVEFORMATEX*>(block.data());
    {
        CPWaveFile writer;
        Check(writer.Open(kWrittenPath, written, CPWaveFile::kModeWrite) == S_OK);
        Check(writer.Close() == S_OK);
    }
    CPWaveFile reader;
    Check(reader.Open(kWrittenPath, nullptr, CPWaveFile::kModeRead) == S_OK);
    Check(reader.GetSize() == 0);
    const WAVEFORMATEX* read = reader.GetFormat();
    Check(read != nullptr && std::memcmp(read, written, kFields) == 0);
    const bool pcm = format.wFormatTag == WAVE_FORMAT_PCM;
    Check(read->cbSize == (pcm ? 0 : extra));
    // The format read is one block: its extra bytes lie right behind it.
    Check(pcm || std::memcmp(reinterpret_cast<const BYTE*>(read) + sizeof(format),
                             block.data() + sizeof(format), extra) == 0);
}

IDirectSound8* g_Device = nullptr;

void ReleaseDevice()
{
    g_Device->Release();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    Check(DirectSoundCreate8(nullptr, &g_Device, nullptr) == DS_OK);
    std::atexit(ReleaseDevice);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzGameFolder folder;
    const FolderScope scope(folder.Path());
    WriteInput(folder, data, size);
    const std::vector<BYTE> bytes = ReadData(size);
    MakeSounds(g_Device, bytes);
    RoundTripFormat(data, size);
    GetLog().ClearReports();
    return 0;
}
