/*
 * Exercises the mmio calls on files in a temporary folder and on memory held by the test. The
 * chunk tests build RIFF bytes with the WaveBytes helpers and walk them by descending, ascending
 * and seeking, including sizes that point outside the file. The buffer tests take an MMIOINFO from
 * mmioGetInfo, move its pointers themselves and hand it back through mmioAdvance or mmioSetInfo.
 * The rest covers refused opens and handles that are not open files.
 */
#include "tests/platform/audio/WaveBytes.h"
#include "tests/support/TempFolder.h"

#include "platform/audio/MMSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace wave_bytes;

namespace
{

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormat = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// Opens the string itself as the file, with no copy made, so `bytes` must outlive the handle and
// must not be resized while it is open.
HMMIO OpenMemory(std::string& bytes, MMIOINFO& info)
{
    info = MMIOINFO{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = bytes.data();
    info.cchBuffer = static_cast<LONG>(bytes.size());
    return mmioOpen(nullptr, &info, MMIO_ALLOCBUF | MMIO_READ);
}

// A buffer size of 0 together with MMIO_ALLOCBUF asks for the default size. Flags without
// MMIO_ALLOCBUF open the file unbuffered.
HMMIO OpenFile(const std::string& name, DWORD flags, LONG bufferSize = 0)
{
    MMIOINFO info;
    info.cchBuffer = bufferSize;
    return mmioOpen(const_cast<LPSTR>(name.c_str()), &info, flags);
}

std::string ReadAll(HMMIO file, LONG count)
{
    std::string bytes(static_cast<std::size_t>(count), '\0');
    const LONG read = mmioRead(file, bytes.data(), count);
    // Shrinks to what was read, so a short read shows as a shorter string and a failed one (-1) as
    // an empty string.
    bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
    return bytes;
}

} // namespace

TEST(Mmio, CreatedChunksGetTheirSizesAndPaddingOnAscent)
{
    TempFolder folder;
    HMMIO file = OpenFile("made.wav", MMIO_ALLOCBUF | MMIO_CREATE | MMIO_READWRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff;
    riff.fccType = kWave;
    ASSERT_EQ(mmioCreateChunk(file, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    // The data of a RIFF chunk starts at its form type, right after the 4-byte id and 4-byte size.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    MMCKINFO odd;
    odd.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    ASSERT_EQ(mmioCreateChunk(file, &odd, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioWrite(file, "abc", 3), 3);
    // Chunks are closed from the inside out. This ascent fills in the size 3 and adds a pad byte,
    // which the outer size must include: 4 + 8 + 3 + 1 = 16.
    ASSERT_EQ(mmioAscend(file, &odd, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(odd.cksize, 3u);
    ASSERT_EQ(mmioAscend(file, &riff, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);

    EXPECT_EQ(folder.ReadFile("made.wav"), Riff("WAVE", Chunk("odd ", "abc")));
}

TEST(Mmio, DescendFindsChunksInsideTheirParentOnly)
{
    TempFolder folder;
    folder.WriteFile("Sounds/Find.wav",
                     Riff("WAVE", Chunk("odd ", "x") + Chunk("fmt ", "0123456789ABCDEF")) +
                         Chunk("data", "outside the RIFF chunk"));
    // The name differs from the one written in case and in its separator, and must still find the
    // file.
    HMMIO file = OpenFile("sounds\\FIND.WAV", MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff;
    riff.fccType = kWave;
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    MMCKINFO chunk;
    chunk.ckid = kFormat;
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(chunk.cksize, 16u);
    // 12 bytes of RIFF header and form type, 10 for the padded \"odd \" chunk (8 + 1 + 1) and 8
    // for this chunk's own header give 30.
    EXPECT_EQ(chunk.dwDataOffset, 12u + 10u + 8u);
    EXPECT_EQ(ReadAll(file, 4), "0123");
    ASSERT_EQ(mmioAscend(file, &chunk, 0), MMSYSERR_NOERROR);

    // Goes back to the first chunk after the form type, so the next search covers the whole
    // parent. The data chunk lies behind the parent's end and must not be found, although the file
    // holds it.
    ASSERT_EQ(mmioSeek(file, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET), 12);
    chunk.ckid = kData;
    EXPECT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, SearchEndsAtChunksThatClaimMoreThanTheFileHolds)
{
    // The chunk states nearly 4 GiB but has one byte of body, so skipping it leads far past the
    // end of the file.
    std::string bytes = Riff("WAVE", ChunkClaiming("big ", 0xFFFFFFF0u, "x"));
    MMIOINFO info;
    HMMIO file = OpenMemory(bytes, info);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff;
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    MMCKINFO chunk;
    chunk.ckid = kData;
    // With no parent given, only the end of the file can bound the search.
    EXPECT_EQ(mmioDescend(file, &chunk, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

// Positions are 32-bit: a chunk whose end lies 2^32 bytes past an earlier
// chunk ends the search rather than leading back to that chunk.
TEST(Mmio, SearchNeverWrapsBackToAnEarlierChunk)
{
    // The junk chunk starts at 22 and its body at 30. 30 + 0xFFFFFFEE is 2^32 + 12, which in 32
    // bits is 12, the start of the data chunk.
    constexpr std::uint32_t kWrapsToTheDataChunk = 0xFFFFFFEEu;
    std::string bytes =
        Riff("WAVE", Chunk("data", "ab") + ChunkClaiming("junk", kWrapsToTheDataChunk, ""));
    MMIOINFO info;
    HMMIO file = OpenMemory(bytes, info);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff;
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    // Starts at the junk chunk, past the data chunk, so finding data could only mean that the
    // position wrapped.
    ASSERT_EQ(mmioSeek(file, 22, SEEK_SET), 22);
    MMCKINFO chunk;
    chunk.ckid = kData;
    EXPECT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, MemoryFileReadsItsBytesAndStopsAtTheirEnd)
{
    std::string bytes = "0123456789";
    MMIOINFO info;
    HMMIO file = OpenMemory(bytes, info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file, 4), "0123");
    EXPECT_EQ(mmioSeek(file, 2, SEEK_CUR), 6);
    // Only 4 of the 10 bytes asked for remain after position 6; the next read is at the end and
    // gives nothing.
    EXPECT_EQ(ReadAll(file, 10), "6789");
    EXPECT_EQ(ReadAll(file, 10), "");
    // Position 10, the end, is the last valid one, so 11 is refused like a negative position.
    EXPECT_EQ(mmioSeek(file, 11, SEEK_SET), -1);
    EXPECT_EQ(mmioSeek(file, -1, SEEK_SET), -1);
    EXPECT_EQ(mmioSeek(file, -3, SEEK_END), 7);

    MMIOINFO state;
    ASSERT_EQ(mmioGetInfo(file, &state, 0), MMSYSERR_NOERROR);
    // The file's buffer is the caller's own memory, and pchNext reflects the seek to 7.
    EXPECT_EQ(state.pchBuffer, bytes.data());
    EXPECT_EQ(state.pchNext, bytes.data() + 7);
    EXPECT_EQ(state.pchEndRead, bytes.data() + 10);
    EXPECT_EQ(state.hmmio, file);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, BufferIsReadThroughGetInfoAndAdvance)
{
    TempFolder folder;
    std::string content;
    for (int i = 0; i < 100; ++i)
        content.push_back(static_cast<char>(i));
    folder.WriteFile("bytes.bin", content);
    // A 16-byte buffer cannot hold the 100 bytes, so the loop has to refill it: six full buffers
    // and a last one of 4 bytes.
    HMMIO file = OpenFile("bytes.bin", MMIO_ALLOCBUF | MMIO_READ, 16);
    ASSERT_NE(file, nullptr);

    MMIOINFO info;
    ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(info.cchBuffer, 16);
    std::string read;
    // The bound is well above the refills needed and keeps a missing end of file from looping
    // forever.
    for (int advances = 0; advances < 20; ++advances)
    {
        if (info.pchNext == info.pchEndRead)
        {
            ASSERT_EQ(mmioAdvance(file, &info, MMIO_READ), MMSYSERR_NOERROR);
            // Nothing new after an advance means the end of the file.
            if (info.pchNext == info.pchEndRead)
                break;
        }
        read.append(info.pchNext, info.pchEndRead);
        // Marks the bytes as consumed in the test's copy of the state, which the next mmioAdvance
        // takes.
        info.pchNext = info.pchEndRead;
    }
    EXPECT_EQ(read, content);
    // The file learns of the moved pointer only here; the seek that follows then reports 100.
    ASSERT_EQ(mmioSetInfo(file, &info, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 100);
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, BufferWrittenDirectlyReachesTheFileWhenDirty)
{
    TempFolder folder;
    // Twelve letters through an 8-byte buffer need one advance in the middle, and the last 4 go
    // out after the loop.
    HMMIO file = OpenFile("direct.bin", MMIO_ALLOCBUF | MMIO_CREATE | MMIO_READWRITE, 8);
    ASSERT_NE(file, nullptr);
    MMIOINFO info;
    ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    for (char c = 'a'; c <= 'l'; ++c)
    {
        if (info.pchNext == info.pchEndWrite)
        {
            // The file cannot see writes made through the pointer. MMIO_DIRTY tells it to write
            // the buffer out before the advance reuses it.
            info.dwFlags |= MMIO_DIRTY;
            ASSERT_EQ(mmioAdvance(file, &info, MMIO_WRITE), MMSYSERR_NOERROR);
        }
        *info.pchNext++ = c;
    }
    // The last letters have had no advance, so the flag and mmioSetInfo must hand them over before
    // the close.
    info.dwFlags |= MMIO_DIRTY;
    ASSERT_EQ(mmioSetInfo(file, &info, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(folder.ReadFile("direct.bin"), "abcdefghijkl");
}

TEST(Mmio, SetInfoRefusesPointersOutsideTheBuffer)
{
    std::string bytes = "0123456789";
    MMIOINFO info;
    HMMIO file = OpenMemory(bytes, info);
    ASSERT_NE(file, nullptr);
    MMIOINFO state;
    ASSERT_EQ(mmioGetInfo(file, &state, 0), MMSYSERR_NOERROR);
    char elsewhere = 0;
    state.pchNext = &elsewhere;
    EXPECT_EQ(mmioSetInfo(file, &state, 0), MMSYSERR_INVALPARAM);
    // One past the end, at 10, would be a legal position; 11 is outside.
    state.pchNext = bytes.data() + 11;
    EXPECT_EQ(mmioSetInfo(file, &state, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mmioAdvance(file, &state, MMIO_READ), MMSYSERR_INVALPARAM);
    // The refused states leave the file where it was, at its start.
    EXPECT_EQ(ReadAll(file, 3), "012");
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, UnbufferedFileHasNoBufferToAdvance)
{
    TempFolder folder;
    folder.WriteFile("plain.bin", "plain");
    HMMIO file = OpenFile("plain.bin", MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMIOINFO info;
    ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(info.cchBuffer, 0);
    EXPECT_EQ(info.pchBuffer, nullptr);
    // Without MMIO_ALLOCBUF there is no buffer to refill, yet plain reads still work.
    EXPECT_EQ(mmioAdvance(file, nullptr, MMIO_READ), MMIOERR_UNBUFFERED);
    EXPECT_EQ(ReadAll(file, 10), "plain");
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

TEST(Mmio, RefusesMissingFilesForgedHandlesAndUnofferedOptions)
{
    TempFolder folder;
    MMIOINFO info;
    EXPECT_EQ(mmioOpen(const_cast<LPSTR>("missing.wav"), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    folder.WriteFile("folder/inside.txt", "x");
    // A folder exists under that name but cannot be opened as a file.
    EXPECT_EQ(mmioOpen(const_cast<LPSTR>("folder"), nullptr, MMIO_READ), nullptr);
    // A caller's own I/O procedure is refused, even for a file that exists.
    info.pIOProc = [](LPSTR, UINT, LPARAM, LPARAM) -> LRESULT { return 0; };
    EXPECT_EQ(mmioOpen(const_cast<LPSTR>("folder/inside.txt"), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMSYSERR_INVALPARAM);
    MMIOINFO memory;
    memory.fccIOProc = FOURCC_MEM;
    // This memory open sets no buffer and does not ask for one to be allocated.
    EXPECT_EQ(mmioOpen(nullptr, &memory, MMIO_READ), nullptr);

    int notAFile = 0;
    // Points at an unrelated int, so each call has to recognise the handle before using what it
    // points to. Calls that return a count or position answer -1, the others an error code.
    const auto forged = reinterpret_cast<HMMIO>(&notAFile);
    char byte = 0;
    MMCKINFO chunk;
    EXPECT_EQ(mmioClose(forged, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mmioClose(nullptr, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mmioRead(forged, &byte, 1), -1);
    EXPECT_EQ(mmioWrite(forged, &byte, 1), -1);
    EXPECT_EQ(mmioSeek(forged, 0, SEEK_SET), -1);
    EXPECT_EQ(mmioDescend(forged, &chunk, nullptr, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mmioGetInfo(forged, &info, 0), MMSYSERR_INVALHANDLE);
}

TEST(Mmio, ClosedHandleIsNoLongerValid)
{
    std::string bytes = "abc";
    MMIOINFO info;
    HMMIO file = OpenMemory(bytes, info);
    ASSERT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    // The handle value is unchanged, so this holds only if closing also ends its validity.
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_INVALHANDLE);
    char byte = 0;
    EXPECT_EQ(mmioRead(file, &byte, 1), -1);
}

TEST(Mmio, ReadWriteFileSeesItsOwnWrites)
{
    TempFolder folder;
    // The write of 10 bytes is larger than the 4-byte buffer, so the later seeks and reads must
    // agree with data both in the buffer and already in the file.
    HMMIO file = OpenFile("both.bin", MMIO_ALLOCBUF | MMIO_CREATE | MMIO_READWRITE, 4);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(mmioWrite(file, "0123456789", 10), 10);
    ASSERT_EQ(mmioSeek(file, 2, SEEK_SET), 2);
    ASSERT_EQ(mmioWrite(file, "xy", 2), 2);
    ASSERT_EQ(mmioSeek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(file, 20), "01xy456789");
    // Overwriting bytes 2 and 3 did not lengthen the file.
    EXPECT_EQ(mmioSeek(file, 0, SEEK_END), 10);
    ASSERT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(folder.ReadFile("both.bin"), "01xy456789");
}
