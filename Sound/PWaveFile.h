#pragma once
// A RIFF WAVE file read or written through the multimedia file calls. In
// read mode it finds the format and data chunks and copies the data out in
// pieces; a name that is no file opens the program's "WAVE" or "WAV" resource
// of that name instead. In write mode it creates a file with a format and an
// empty data chunk. Failures are returned as status codes, never logged.
//
// Sizes from the file are bounded: the data size never exceeds what the file
// holds behind the data chunk's header, nor kMaxDataBytes; a format's extra
// block lies inside its "fmt " chunk.

#include "platform/audio/MMSystem.h"
#include "platform/audio/WaveFormat.h"

#include <cstdint>
#include <vector>

class CPWaveFile
{
public:
    static constexpr int kModeRead = 1;
    static constexpr int kModeWrite = 2;
    static constexpr DWORD kMaxDataBytes = 0x0FFFFFFF;

    CPWaveFile();
    // Closes the file.
    ~CPWaveFile();
    CPWaveFile(const CPWaveFile&) = delete;
    CPWaveFile& operator=(const CPWaveFile&) = delete;

    // Read mode (1) ignores `format`; any other mode creates the file with it.
    // A file already open is closed first.
    HRESULT Open(const char* fileName, const WAVEFORMATEX* format, int mode);
    // Closing when no file is open changes nothing (CO_E_NOTINITIALIZED in
    // write mode).
    HRESULT Close();
    // Back to the first data byte (read) or a new data chunk (write).
    HRESULT ResetFile();
    // Copies up to `count` bytes of data; `*read` tells how many (0 at the
    // end, fewer than asked where the file ends early).
    HRESULT Read(BYTE* destination, DWORD count, DWORD* read);

    DWORD GetSize() const { return m_dataSize; }
    // The format read, or null: one block, the 18-byte record followed by its
    // cbSize extra bytes, so it can be handed on whole (to write mode too).
    const WAVEFORMATEX* GetFormat() const;
    // The cbSize bytes behind the record (none for PCM).
    std::vector<BYTE> GetFormatExtra() const;
    bool IsOpen() const { return m_file != nullptr; }

private:
    HRESULT OpenForReading(const char* fileName);
    HRESULT OpenForWriting(const char* fileName, const WAVEFORMATEX* format);
    // A memory file over a copy of the program's resource named `fileName`.
    HMMIO OpenResource(const char* fileName);
    HRESULT ReadHeader();
    HRESULT ReadFormat(const MMCKINFO& formatChunk);
    HRESULT WriteHeader(const WAVEFORMATEX* format);
    HRESULT FinishWrittenFile();
    void DropFormat();
    // What the file holds from `offset` to its end.
    std::int64_t BytesFrom(DWORD offset);

    // The format record and its extra bytes; empty without a format.
    std::vector<BYTE> m_formatBlock;
    HMMIO m_file = nullptr;
    MMCKINFO m_dataChunk;
    MMCKINFO m_riffChunk;
    DWORD m_dataSize = 0;
    MMIOINFO m_outputInfo;
    int m_mode = kModeRead;
    // The copy of a resource that a memory file reads.
    std::vector<char> m_resourceCopy;
};
