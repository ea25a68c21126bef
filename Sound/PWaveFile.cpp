/*
 * Reads and writes RIFF WAVE files chunk by chunk with the mmio calls. For reading, Open parses
 * the RIFF and format chunks, ResetFile finds the data chunk and limits its size, and Read then
 * counts that size down as it copies. For writing, Open lays down the header and starts a data
 * chunk, and Close completes the sizes that were not known until then. The mode, the two chunk
 * records and the file position are shared by all these steps, so their order matters.
 */
#include "Sound/PWaveFile.h"

#include "platform/audio/ModuleResources.h"
#include "platform/ole/Ole.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormat = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr FOURCC kFact = mmioFOURCC('f', 'a', 'c', 't');
// The fields common to every format take 16 bytes; the 2-byte cbSize brings the record to 18.
constexpr DWORD kFormatFieldBytes = 16;
constexpr DWORD kFormatRecordBytes = 18;

// Joins the bytes low byte first, as RIFF stores them: 0x44, 0xAC gives 0xAC44, which is 44100.
WORD Word(const BYTE* bytes)
{
    return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
}

// Each byte is widened to DWORD before its shift, so a top byte of 0x80 or more does not run into
// the sign bit of an int.
DWORD Dword(const BYTE* bytes)
{
    return static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
           (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
}

void PutWord(std::vector<char>& out, WORD value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutDword(std::vector<char>& out, DWORD value)
{
    PutWord(out, static_cast<WORD>(value & 0xFFFF));
    PutWord(out, static_cast<WORD>(value >> 16));
}

// The format record as the file stores it: 16 bytes for PCM, else 18 plus
// the cbSize extra bytes that follow the record in the caller's memory.
std::vector<char> FormatRecordBytes(const WAVEFORMATEX& format)
{
    std::vector<char> bytes;
    PutWord(bytes, format.wFormatTag);
    PutWord(bytes, format.nChannels);
    PutDword(bytes, format.nSamplesPerSec);
    PutDword(bytes, format.nAvgBytesPerSec);
    PutWord(bytes, format.nBlockAlign);
    PutWord(bytes, format.wBitsPerSample);
    if (format.wFormatTag != WAVE_FORMAT_PCM)
    {
        PutWord(bytes, format.cbSize);
        const char* extra = reinterpret_cast<const char*>(&format) + sizeof(WAVEFORMATEX);
        bytes.insert(bytes.end(), extra, extra + format.cbSize);
    }
    return bytes;
}

// A short read counts as a failure, so callers never decode a partly filled buffer.
bool ReadExactly(HMMIO file, void* destination, DWORD count)
{
    return mmioRead(file, static_cast<HPSTR>(destination), static_cast<LONG>(count)) ==
           static_cast<LONG>(count);
}

bool WriteExactly(HMMIO file, const std::vector<char>& bytes)
{
    return mmioWrite(file, bytes.data(), static_cast<LONG>(bytes.size())) ==
           static_cast<LONG>(bytes.size());
}

} // namespace

CPWaveFile::CPWaveFile() = default;

CPWaveFile::~CPWaveFile()
{
    Close();
}

HRESULT CPWaveFile::Open(const char* fileName, const WAVEFORMATEX* format, int mode)
{
    if (fileName == nullptr)
        return E_INVALIDARG;
    // Must come before the mode changes: Close looks at the old mode to decide whether the open
    // file still needs its chunk sizes completed.
    Close();
    m_mode = mode;
    m_dataSize = 0;
    if (mode == kModeRead)
        return OpenForReading(fileName);
    return OpenForWriting(fileName, format);
}

HRESULT CPWaveFile::OpenForReading(const char* fileName)
{
    DropFormat();
    m_file = mmioOpen(const_cast<LPSTR>(fileName), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (m_file == nullptr)
        m_file = OpenResource(fileName);
    if (m_file == nullptr)
        return E_FAIL;
    if (FAILED(ReadHeader()))
    {
        Close();
        return E_FAIL;
    }
    if (FAILED(ResetFile()))
        return E_FAIL;
    // Kept apart from the chunk record because Read lowers the record's size; this stays the full,
    // already limited data size.
    m_dataSize = m_dataChunk.cksize;
    return S_OK;
}

HMMIO CPWaveFile::OpenResource(const char* fileName)
{
    HRSRC resource = FindResourceA(nullptr, fileName, "WAVE");
    if (resource == nullptr)
        resource = FindResourceA(nullptr, fileName, "WAV");
    if (resource == nullptr)
        return nullptr;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const DWORD size = SizeofResource(nullptr, resource);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    // The size limit also keeps the cast to LONG below from turning negative.
    if (loaded == nullptr || size == 0 || size > kMaxDataBytes || bytes == nullptr)
        return nullptr;
    // The memory file reads straight from this buffer, so the copy must stay unchanged until Close
    // has closed the file.
    m_resourceCopy.assign(bytes, bytes + size);
    MMIOINFO info;
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = m_resourceCopy.data();
    info.cchBuffer = static_cast<LONG>(size);
    return mmioOpen(nullptr, &info, MMIO_ALLOCBUF | MMIO_READ);
}

HRESULT CPWaveFile::OpenForWriting(const char* fileName, const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return E_INVALIDARG;
    m_file = mmioOpen(const_cast<LPSTR>(fileName), nullptr,
                      MMIO_ALLOCBUF | MMIO_CREATE | MMIO_READWRITE);
    if (m_file == nullptr)
        return E_FAIL;
    if (FAILED(WriteHeader(format)))
    {
        // Closes the handle directly, because Close would try to finish chunks that may not have
        // been created.
        mmioClose(m_file, 0);
        m_file = nullptr;
        return E_FAIL;
    }
    return FAILED(ResetFile()) ? E_FAIL : S_OK;
}

void CPWaveFile::DropFormat()
{
    m_formatBlock.clear();
}

const WAVEFORMATEX* CPWaveFile::GetFormat() const
{
    if (m_formatBlock.empty())
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(m_formatBlock.data());
}

std::vector<BYTE> CPWaveFile::GetFormatExtra() const
{
    if (m_formatBlock.size() <= sizeof(WAVEFORMATEX))
        return {};
    return {m_formatBlock.begin() + sizeof(WAVEFORMATEX), m_formatBlock.end()};
}

// Measures by seeking to the end, then restores the position so that the caller can go on reading
// where it was. An offset beyond the end, or a failed seek to the end, gives 0.
std::int64_t CPWaveFile::BytesFrom(DWORD offset)
{
    const LONG here = mmioSeek(m_file, 0, SEEK_CUR);
    const LONG end = mmioSeek(m_file, 0, SEEK_END);
    mmioSeek(m_file, here, SEEK_SET);
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(end) - offset);
}

HRESULT CPWaveFile::ReadHeader()
{
    DropFormat();
    if (mmioDescend(m_file, &m_riffChunk, nullptr, 0) != MMSYSERR_NOERROR ||
        m_riffChunk.ckid != FOURCC_RIFF || m_riffChunk.fccType != kWave)
        return E_FAIL;
    MMCKINFO formatChunk;
    formatChunk.ckid = kFormat;
    // The tests run in this order: the chunk is found, its size proves that the 16 fields bytes
    // can be there, and only then is it read. The ascend leaves the file behind the chunk.
    if (mmioDescend(m_file, &formatChunk, &m_riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        formatChunk.cksize < kFormatFieldBytes || FAILED(ReadFormat(formatChunk)) ||
        mmioAscend(m_file, &formatChunk, 0) != MMSYSERR_NOERROR)
    {
        DropFormat();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CPWaveFile::ReadFormat(const MMCKINFO& formatChunk)
{
    BYTE fields[kFormatFieldBytes];
    if (!ReadExactly(m_file, fields, sizeof(fields)))
        return E_FAIL;
    WAVEFORMATEX format;
    format.wFormatTag = Word(fields);
    format.nChannels = Word(fields + 2);
    format.nSamplesPerSec = Dword(fields + 4);
    format.nAvgBytesPerSec = Dword(fields + 8);
    format.nBlockAlign = Word(fields + 12);
    format.wBitsPerSample = Word(fields + 14);
    std::vector<BYTE> extra;
    // A PCM chunk's further bytes are ignored; a 16-byte chunk of another
    // format has no extra block at all.
    if (format.wFormatTag != WAVE_FORMAT_PCM && formatChunk.cksize >= kFormatRecordBytes)
    {
        BYTE sizeField[2];
        if (!ReadExactly(m_file, sizeField, sizeof(sizeField)))
            return E_FAIL;
        format.cbSize = Word(sizeField);
        // The subtraction cannot wrap, since the chunk has at least 18 bytes here. A 40-byte chunk
        // leaves room for 22 extra bytes, so a cbSize of 22 passes and 23 fails.
        if (format.cbSize > formatChunk.cksize - kFormatRecordBytes)
            return E_FAIL;
        extra.resize(format.cbSize);
        if (!ReadExactly(m_file, extra.data(), format.cbSize))
            return E_FAIL;
    }
    // The block is filled only after every read has succeeded, so a failure leaves no partial
    // format behind.
    m_formatBlock.resize(sizeof(WAVEFORMATEX));
    std::memcpy(m_formatBlock.data(), &format, sizeof(WAVEFORMATEX));
    m_formatBlock.insert(m_formatBlock.end(), extra.begin(), extra.end());
    return S_OK;
}

HRESULT CPWaveFile::ResetFile()
{
    if (m_file == nullptr)
        return CO_E_NOTINITIALIZED;
    if (m_mode == kModeRead)
    {
        // The RIFF chunk's data begins with the 4-byte "WAVE" type, so the first inner chunk lies
        // 4 bytes further: with the RIFF header at 0 that is 8 + 4 = 12. Searching from there
        // finds the data chunk again however far Read has got.
        if (mmioSeek(m_file, static_cast<LONG>(m_riffChunk.dwDataOffset + 4), SEEK_SET) < 0)
            return E_FAIL;
        m_dataChunk.ckid = kData;
        if (mmioDescend(m_file, &m_dataChunk, &m_riffChunk, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
            return E_FAIL;
        const std::int64_t held = BytesFrom(m_dataChunk.dwDataOffset);
        // The size in the header is only a claim: if it says 1000 and the file holds 600 bytes
        // from here, 600 is kept. Read relies on this limit.
        m_dataChunk.cksize =
            static_cast<DWORD>(std::min<std::int64_t>({m_dataChunk.cksize, held, kMaxDataBytes}));
        return S_OK;
    }
    m_dataChunk = MMCKINFO{};
    m_dataChunk.ckid = kData;
    // The data chunk is created at the current position, inside the RIFF chunk that WriteHeader
    // left open. The buffer state fetched here is what FinishWrittenFile hands back later.
    if (mmioCreateChunk(m_file, &m_dataChunk, 0) != MMSYSERR_NOERROR ||
        mmioGetInfo(m_file, &m_outputInfo, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    return S_OK;
}

HRESULT CPWaveFile::Read(BYTE* destination, DWORD count, DWORD* read)
{
    if (m_file == nullptr)
        return CO_E_NOTINITIALIZED;
    if (destination == nullptr || read == nullptr)
        return E_INVALIDARG;
    *read = 0;
    MMIOINFO info;
    if (mmioGetInfo(m_file, &info, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    // The chunk size holds what is still unread, so Read stops at the end of the data and does not
    // run into chunks that follow it.
    const DWORD wanted = std::min(count, m_dataChunk.cksize);
    DWORD copied = 0;
    while (copied < wanted)
    {
        if (info.pchNext == info.pchEndRead)
        {
            if (mmioAdvance(m_file, &info, MMIO_READ) != MMSYSERR_NOERROR)
                return E_FAIL;
            // Still nothing buffered after an advance means the file has ended; the bytes copied
            // so far are returned as a success.
            if (info.pchNext == info.pchEndRead)
                break;
        }
        const auto available = static_cast<DWORD>(info.pchEndRead - info.pchNext);
        // Takes what the buffer has and loops for the rest: with 10000 bytes wanted and 8192
        // buffered, it copies 8192, advances, then copies 1808.
        const DWORD part = std::min(wanted - copied, available);
        std::memcpy(destination + copied, info.pchNext, part);
        info.pchNext += part;
        copied += part;
    }
    m_dataChunk.cksize -= copied;
    // The loop moved only the local copy of the buffer pointers; without handing them back, the
    // next Read would not continue behind these bytes.
    if (mmioSetInfo(m_file, &info, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    *read = copied;
    return S_OK;
}

// Writes the format chunk and a "fact" chunk holding a placeholder that FinishWrittenFile
// replaces. The RIFF chunk is deliberately not ascended, so the data chunk still goes inside it.
HRESULT CPWaveFile::WriteHeader(const WAVEFORMATEX* format)
{
    m_riffChunk = MMCKINFO{};
    m_riffChunk.fccType = kWave;
    MMCKINFO formatChunk;
    formatChunk.ckid = kFormat;
    // This is the PCM size; for a longer record, ascending from the chunk corrects the size in the
    // file.
    formatChunk.cksize = kFormatFieldBytes;
    MMCKINFO factChunk;
    factChunk.ckid = kFact;
    std::vector<char> factValue;
    PutDword(factValue, 0xFFFFFFFF);
    if (mmioCreateChunk(m_file, &m_riffChunk, MMIO_CREATERIFF) != MMSYSERR_NOERROR ||
        mmioCreateChunk(m_file, &formatChunk, 0) != MMSYSERR_NOERROR ||
        !WriteExactly(m_file, FormatRecordBytes(*format)) ||
        mmioAscend(m_file, &formatChunk, 0) != MMSYSERR_NOERROR ||
        mmioCreateChunk(m_file, &factChunk, 0) != MMSYSERR_NOERROR ||
        !WriteExactly(m_file, factValue) || mmioAscend(m_file, &factChunk, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    return S_OK;
}

HRESULT CPWaveFile::Close()
{
    if (m_file == nullptr)
        return m_mode == kModeRead ? S_OK : CO_E_NOTINITIALIZED;
    // A failure to finish is remembered, but the handle is still closed and dropped, so the object
    // can be opened again.
    HRESULT result = m_mode == kModeRead ? S_OK : FinishWrittenFile();
    if (mmioClose(m_file, 0) != MMSYSERR_NOERROR)
        result = E_FAIL;
    m_file = nullptr;
    m_resourceCopy.clear();
    return result;
}

// Completes a written file before it is closed: hands back the buffer, ascends from the inner data
// chunk and then from the RIFF chunk so that both sizes are stored, and finally returns to the
// start to fill in the "fact" value.
HRESULT CPWaveFile::FinishWrittenFile()
{
    // Marks the buffer as changed, so that its contents are written out and not discarded when the
    // file moves on.
    m_outputInfo.dwFlags |= MMIO_DIRTY;
    if (mmioSetInfo(m_file, &m_outputInfo, 0) != MMSYSERR_NOERROR ||
        mmioAscend(m_file, &m_dataChunk, 0) != MMSYSERR_NOERROR ||
        mmioAscend(m_file, &m_riffChunk, 0) != MMSYSERR_NOERROR ||
        mmioSeek(m_file, 0, SEEK_SET) != 0 ||
        mmioDescend(m_file, &m_riffChunk, nullptr, 0) != MMSYSERR_NOERROR)
        return E_FAIL;
    MMCKINFO factChunk;
    factChunk.ckid = kFact;
    // Descending leaves the position at the chunk's data, so the 4 bytes written next replace the
    // placeholder in place.
    if (mmioDescend(m_file, &factChunk, &m_riffChunk, MMIO_FINDCHUNK) == MMSYSERR_NOERROR)
    {
        std::vector<char> zero;
        PutDword(zero, 0);
        if (!WriteExactly(m_file, zero) || mmioAscend(m_file, &factChunk, 0) != MMSYSERR_NOERROR)
            return E_FAIL;
    }
    return mmioAscend(m_file, &m_riffChunk, 0) == MMSYSERR_NOERROR ? S_OK : E_FAIL;
}
