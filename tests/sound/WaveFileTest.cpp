/*
 * Tests CPWaveFile by building RIFF files byte by byte, opening them and comparing the format,
 * data size and samples with what went in. The fixture's OpenBytes writes the bytes to a temporary
 * folder and opens them for reading, and ReadString then reads on from the current position.
 * Further tests open program resources by name, or write a file and compare it whole with the
 * expected bytes. One wave object serves a whole test, so several of them also check that
 * reopening replaces the earlier state.
 */
#include "tests/platform/audio/WaveBytes.h"
#include "tests/support/TempFolder.h"

#include "Sound/PWaveFile.h"
#include "platform/audio/ModuleResources.h"
#include "platform/ole/Ole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wave_bytes;

namespace
{

class WaveFileTest : public ::testing::Test
{
protected:
    HRESULT OpenBytes(const std::string& bytes)
    {
        folder.WriteFile("test.wav", bytes);
        return wave.Open("test.wav", nullptr, CPWaveFile::kModeRead);
    }

    std::string ReadString(DWORD count)
    {
        // The spare byte keeps data() non-null even for a count of 0, as Read refuses a null
        // buffer.
        std::vector<BYTE> bytes(count + 1);
        // Starting from a number other than 0 means Read has to store the count itself, also at
        // the end of the data where it is 0.
        DWORD read = 12345;
        EXPECT_EQ(wave.Read(bytes.data(), count, &read), S_OK);
        return std::string(bytes.begin(), bytes.begin() + read);
    }

    // Members are destroyed in reverse order, so wave goes before the folder that holds its file.
    TempFolder folder;
    CPWaveFile wave;
};

struct RefusedFile
{
    const char* what;
    std::string bytes;
};

} // namespace

TEST_F(WaveFileTest, Reads16BitPcm)
{
    const std::string samples = SquareWave(2, 16, 30, 1000);
    ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", FormatFields(1, 2, 44100, 16)) +
                                         Chunk("data", samples))),
              S_OK);
    const WAVEFORMATEX* format = wave.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format->nChannels, 2);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    // One block is 2 channels of 16 bits, 4 bytes, so a second takes 44100 * 4 = 176400 bytes.
    EXPECT_EQ(format->nAvgBytesPerSec, 44100u * 4);
    EXPECT_EQ(format->nBlockAlign, 4);
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->cbSize, 0);
    EXPECT_EQ(wave.GetSize(), samples.size());
    // Asking for more than is left is no error: Read gives the bytes there are and reports their
    // number.
    EXPECT_EQ(ReadString(1000), samples);
}

TEST_F(WaveFileTest, Reads8BitPcmBehindOtherChunks)
{
    // The chunks in front have odd lengths, 3 and 1, and RIFF pads such chunks to an even length,
    // so the reader has to step over the padding to find the next header. The data length of 15 is
    // reported without padding.
    const std::string samples = SquareWave(1, 8, 15, 50);
    ASSERT_EQ(
        OpenBytes(Riff("WAVE", Chunk("LIST", "odd") + Chunk("fmt ", FormatFields(1, 1, 11025, 8)) +
                                   Chunk("junk", "x") + Chunk("data", samples))),
        S_OK);
    EXPECT_EQ(wave.GetFormat()->wBitsPerSample, 8);
    EXPECT_EQ(wave.GetSize(), 15u);
    EXPECT_EQ(ReadString(15), samples);
}

TEST_F(WaveFileTest, PcmFormatLongerThanSixteenBytesUsesItsFirstSixteen)
{
    // The first chunk is 18 bytes with an extra size of 0, the second 24 bytes with an extra size
    // of 6. For PCM both give cbSize 0 and no extra bytes, whatever the file says.
    const std::string eighteen = FormatFields(1, 1, 22050, 16) + U16(0);
    const std::string longer = FormatFields(1, 1, 22050, 16) + U16(6) + "extras";
    for (const std::string& fields : {eighteen, longer})
    {
        ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", fields) + Chunk("data", "abcd"))), S_OK);
        EXPECT_EQ(wave.GetFormat()->cbSize, 0);
        EXPECT_TRUE(wave.GetFormatExtra().empty());
        EXPECT_EQ(ReadString(4), "abcd");
    }
}

TEST_F(WaveFileTest, OtherFormatKeepsItsExtraBytes)
{
    // The format chunk is 22 bytes: 16 of fields, 2 for the extra size and 4 extra bytes, which a
    // format other than PCM keeps.
    ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", FormatFields(2, 1, 22050, 4) + U16(4) +
                                                       "\x01\x02\x03\x04") +
                                         Chunk("data", "zz"))),
              S_OK);
    EXPECT_EQ(wave.GetFormat()->wFormatTag, 2);
    EXPECT_EQ(wave.GetFormat()->cbSize, 4);
    EXPECT_EQ(wave.GetFormatExtra(), (std::vector<BYTE>{1, 2, 3, 4}));
    EXPECT_EQ(wave.GetSize(), 2u);
}

TEST_F(WaveFileTest, FormatReadFromAFileWritesTheSameFormatBlock)
{
    const std::string fmt =
        FormatFields(2, 1, 22050, 4) + U16(4) + std::string("\x11\x22\x33\x44", 4);
    ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", fmt) + Chunk("data", "ab"))), S_OK);
    CPWaveFile writer;
    // The writer gets nothing but this pointer, so the 4 extra bytes have to lie in memory right
    // behind the structure that GetFormat returns.
    ASSERT_EQ(writer.Open("copy.wav", wave.GetFormat(), CPWaveFile::kModeWrite), S_OK);
    ASSERT_EQ(writer.Close(), S_OK);
    EXPECT_EQ(folder.ReadFile("copy.wav"),
              Riff("WAVE", Chunk("fmt ", fmt) + Chunk("fact", U32(0)) + Chunk("data", "")));
}

TEST_F(WaveFileTest, OtherFormatWithSixteenByteChunkHasNoExtraBlock)
{
    // A 16-byte chunk ends before the extra size field, so cbSize has to become 0 and not be taken
    // from the bytes that follow.
    ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", FormatFields(3, 1, 22050, 32)) +
                                         Chunk("data", "12345678"))),
              S_OK);
    EXPECT_EQ(wave.GetFormat()->wFormatTag, 3);
    EXPECT_EQ(wave.GetFormat()->cbSize, 0);
    EXPECT_TRUE(wave.GetFormatExtra().empty());
    EXPECT_EQ(ReadString(8), "12345678");
}

TEST_F(WaveFileTest, RefusesFilesThatAreNoWave)
{
    const std::string format = Chunk("fmt ", FormatFields(1, 1, 22050, 16));
    // Each case breaks one condition. The extra block claims 20 bytes where its chunk has 2 left.
    // The data chunk outside RIFF is well formed but lies past the end of the outer chunk. The
    // last file is cut at 24 bytes: 12 for the RIFF header, 8 for the chunk header and 4 of the 16
    // format bytes.
    const std::vector<RefusedFile> cases = {
        {"empty file", ""},
        {"not RIFF", "RIFX" + U32(4) + "WAVE" + format + Chunk("data", "ab")},
        {"RIFF but not WAVE", Riff("AVI ", format + Chunk("data", "ab"))},
        {"format shorter than 16 bytes",
         Riff("WAVE",
              Chunk("fmt ", FormatFields(1, 1, 22050, 16).substr(0, 14)) + Chunk("data", "ab"))},
        {"no format", Riff("WAVE", Chunk("data", "ab"))},
        {"no data", Riff("WAVE", format + Chunk("fact", U32(0)))},
        {"data outside the RIFF chunk", Riff("WAVE", format) + Chunk("data", "ab")},
        {"extra block past its chunk",
         Riff("WAVE",
              Chunk("fmt ", FormatFields(2, 1, 22050, 4) + U16(20) + "ab") + Chunk("data", "ab"))},
        {"cut inside the format", Riff("WAVE", format).substr(0, 24)},
    };
    for (const RefusedFile& refused : cases)
    {
        // The same wave object is opened for each case, so a failed open must leave it fit for the
        // next one, with a size of 0.
        EXPECT_EQ(OpenBytes(refused.bytes), E_FAIL) << refused.what;
        EXPECT_EQ(wave.GetSize(), 0u) << refused.what;
    }
}

TEST_F(WaveFileTest, FailedHeaderLeavesNoFormat)
{
    ASSERT_EQ(OpenBytes(Riff("AVI ", "")), E_FAIL);
    EXPECT_EQ(wave.GetFormat(), nullptr);
    EXPECT_FALSE(wave.IsOpen());
}

TEST_F(WaveFileTest, MissingFileAndNoResourceFails)
{
    // This name is neither a file nor a registered resource. A null name is a wrong argument and
    // gets a code of its own.
    EXPECT_EQ(wave.Open("Data\\Sounds\\nothing.wav", nullptr, CPWaveFile::kModeRead), E_FAIL);
    EXPECT_EQ(wave.GetFormat(), nullptr);
    EXPECT_EQ(wave.Open(nullptr, nullptr, CPWaveFile::kModeRead), E_INVALIDARG);
}

TEST_F(WaveFileTest, TruncatedDataKeepsWhatTheFileHolds)
{
    const std::string samples = SquareWave(1, 16, 50, 3000);
    ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 22050, 16)) +
                                         ChunkClaiming("data", 1000, samples))),
              S_OK);
    // The header claims 1000 bytes, but the size is cut down to what the file really holds.
    EXPECT_EQ(wave.GetSize(), samples.size());
    EXPECT_EQ(ReadString(1000), samples);
    // Reading at the end still succeeds, with 0 bytes; ReadString checks for S_OK.
    EXPECT_EQ(ReadString(1000), "");
}

TEST_F(WaveFileTest, HugeDataSizeIsBoundedByTheFile)
{
    // The largest 32-bit size would wrap around if it were added to an offset, so the bound has to
    // come from the 4 bytes present.
    ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 22050, 8)) +
                                         ChunkClaiming("data", 0xFFFFFFFFu, "abcd"))),
              S_OK);
    EXPECT_EQ(wave.GetSize(), 4u);
}

TEST_F(WaveFileTest, ReadsInPiecesToTheEndAndResetStartsAgain)
{
    ASSERT_EQ(OpenBytes(Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 22050, 8)) +
                                         Chunk("data", "0123456789"))),
              S_OK);
    // Ten bytes in steps of four come as 4, 4, 2 and then 0.
    EXPECT_EQ(ReadString(4), "0123");
    EXPECT_EQ(ReadString(4), "4567");
    EXPECT_EQ(ReadString(4), "89");
    EXPECT_EQ(ReadString(4), "");
    // Reset goes back to the first data byte, not to the start of the file with its headers.
    ASSERT_EQ(wave.ResetFile(), S_OK);
    EXPECT_EQ(ReadString(3), "012");
}

TEST_F(WaveFileTest, ReadRefusesNullsAndClosedFiles)
{
    BYTE byte = 0;
    DWORD read = 0;
    // Nothing has been opened yet, so even valid arguments are refused.
    EXPECT_EQ(wave.Read(&byte, 1, &read), CO_E_NOTINITIALIZED);
    EXPECT_EQ(wave.ResetFile(), CO_E_NOTINITIALIZED);
    ASSERT_EQ(OpenBytes(PcmWave(1, 22050, 8, 4, 10)), S_OK);
    EXPECT_EQ(wave.Read(nullptr, 1, &read), E_INVALIDARG);
    EXPECT_EQ(wave.Read(&byte, 1, nullptr), E_INVALIDARG);
}

TEST_F(WaveFileTest, ClosingTwiceAndReopeningAreSafe)
{
    // Closing a reader that was never opened succeeds, unlike the second close of a writer in
    // WriteModeMakesAFileWithFormatFactAndEmptyData.
    EXPECT_EQ(wave.Close(), S_OK);
    ASSERT_EQ(OpenBytes(PcmWave(1, 22050, 8, 4, 10)), S_OK);
    folder.WriteFile("second.wav", Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 8000, 8)) +
                                                    Chunk("data", "second")));
    // The first file is still open here; Open has to let go of it and replace its format and data.
    ASSERT_EQ(wave.Open("second.wav", nullptr, CPWaveFile::kModeRead), S_OK);
    EXPECT_EQ(wave.GetFormat()->nSamplesPerSec, 8000u);
    EXPECT_EQ(ReadString(10), "second");
    EXPECT_EQ(wave.Close(), S_OK);
    EXPECT_EQ(wave.Close(), S_OK);
    EXPECT_FALSE(wave.IsOpen());
}

TEST_F(WaveFileTest, NameThatIsNoFileOpensTheProgramsResource)
{
    // No file has this name, so Open falls back to the resource. Reading and resetting then work
    // as they do on a file.
    RegisterModuleResource(
        "chime", "WAV",
        Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 11025, 8)) + Chunk("data", "resource")));
    ASSERT_EQ(wave.Open("chime", nullptr, CPWaveFile::kModeRead), S_OK);
    EXPECT_EQ(wave.GetFormat()->nSamplesPerSec, 11025u);
    EXPECT_EQ(ReadString(20), "resource");
    ASSERT_EQ(wave.ResetFile(), S_OK);
    EXPECT_EQ(ReadString(3), "res");
}

TEST_F(WaveFileTest, WaveResourceIsPreferredToWav)
{
    // The WAV entry is registered first, so the 16000 Hz result shows that the type decides and
    // not the order.
    RegisterModuleResource("both", "WAV", PcmWave(1, 8000, 8, 4, 10));
    RegisterModuleResource("both", "WAVE", PcmWave(1, 16000, 8, 4, 10));
    ASSERT_EQ(wave.Open("both", nullptr, CPWaveFile::kModeRead), S_OK);
    EXPECT_EQ(wave.GetFormat()->nSamplesPerSec, 16000u);
}

TEST_F(WaveFileTest, WriteModeMakesAFileWithFormatFactAndEmptyData)
{
    // cbSize stays unset: a PCM format is written as 16 bytes, which end before that field.
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.nAvgBytesPerSec = 44100;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    ASSERT_EQ(wave.Open("written.wav", &format, CPWaveFile::kModeWrite), S_OK);
    ASSERT_EQ(wave.Close(), S_OK);
    // No samples were written, so the fact chunk counts 0 and the data chunk is empty.
    EXPECT_EQ(folder.ReadFile("written.wav"),
              Riff("WAVE", Chunk("fmt ", FormatFields(1, 1, 22050, 16)) + Chunk("fact", U32(0)) +
                               Chunk("data", "")));
    // Closing ends write mode, and a second close finds no open writer.
    EXPECT_EQ(wave.Close(), CO_E_NOTINITIALIZED);
}

TEST_F(WaveFileTest, WriteModeWritesTheExtraBlockOfOtherFormats)
{
    // extra needs no alignment, so it starts directly behind format, where the writer looks for
    // the cbSize extra bytes.
    struct FormatWithExtra
    {
        WAVEFORMATEX format;
        BYTE extra[2];
    } block;
    block.format.wFormatTag = 2;
    block.format.nChannels = 1;
    block.format.nSamplesPerSec = 22050;
    block.format.nAvgBytesPerSec = 11025;
    block.format.nBlockAlign = 2;
    block.format.wBitsPerSample = 4;
    block.format.cbSize = 2;
    block.extra[0] = 0xAB;
    block.extra[1] = 0xCD;
    ASSERT_EQ(wave.Open("extra.wav", &block.format, CPWaveFile::kModeWrite), S_OK);
    ASSERT_EQ(wave.Close(), S_OK);
    // The first 8 bytes are tag, channels and rate. The rest is spelled out with the numbers set
    // above, since FormatFields works out its own byte rate and block size.
    EXPECT_EQ(folder.ReadFile("extra.wav"),
              Riff("WAVE", Chunk("fmt ", FormatFields(2, 1, 22050, 4).substr(0, 8) + U32(11025) +
                                             U16(2) + U16(4) + U16(2) + "\xAB\xCD") +
                               Chunk("fact", U32(0)) + Chunk("data", "")));
}

TEST_F(WaveFileTest, WriteModeRefusesAMissingFormat)
{
    // The format is checked before the file is created, so a refused call leaves no empty file.
    EXPECT_EQ(wave.Open("none.wav", nullptr, CPWaveFile::kModeWrite), E_INVALIDARG);
    EXPECT_FALSE(folder.Exists("none.wav"));
}
