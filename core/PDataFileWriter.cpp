/*
 * Collects bytes in m_buffer and puts them on disk in one go. Save writes straight to the target,
 * while SaveReplacing writes a neighbouring temporary file and moves it over the target; both go
 * through WriteBytes, which scrambles a copy.
 */
#include "core/PDataFileWriter.h"

#include "core/LittleEndian.h"
#include "core/Scramble.h"
#include "platform/win32/FileMove.h"
#include "platform/win32/PathResolver.h"

#include <filesystem>

#include <fstream>
#include <limits>

CPDataFileWriter::CPDataFileWriter(const std::string& path, bool scrambled)
    : m_path(path), m_scrambled(scrambled)
{
}

HRESULT CPDataFileWriter::Write(const void* bytes, int count)
{
    if (count < 0)
        return E_FAIL;
    const auto* first = static_cast<const char*>(bytes);
    m_buffer.insert(m_buffer.end(), first, first + count);
    return S_OK;
}

HRESULT CPDataFileWriter::WriteInt(std::int32_t value)
{
    AppendInt32(m_buffer, value);
    return S_OK;
}

HRESULT CPDataFileWriter::WriteString(const std::string& text)
{
    // The length prefix is a signed 32-bit integer, so a longer text is refused before anything is
    // appended.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return E_FAIL;
    const auto length = static_cast<std::int32_t>(text.size());
    WriteInt(length);
    return Write(text.data(), length);
}

HRESULT CPDataFileWriter::Save() const
{
    return WriteBytes(ResolvePath(m_path));
}

HRESULT CPDataFileWriter::SaveReplacing() const
{
    const std::string path = ResolvePath(m_path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return E_ACCESSDENIED;
    const std::string temporary = path + kTemporarySuffix;
    // The move runs only after a complete write, and WriteBytes has closed the file by then, so a
    // partial file never replaces the target.
    if (SUCCEEDED(WriteBytes(temporary)) &&
        MoveFileExA(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE)
        return S_OK;
    // Read before the removal below, which can overwrite the thread's last error.
    const HRESULT failure = GetLastError() == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : E_FAIL;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failure;
}

HRESULT CPDataFileWriter::WriteBytes(const std::string& realPath) const
{
    std::ofstream file(realPath, std::ios::binary | std::ios::trunc);
    if (!file)
        return E_FAIL;
    const std::vector<char> bytes = BytesToSave();
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream's buffer, so a full disk may show only here; fail() is tested
    // afterwards for that reason.
    file.close();
    return file.fail() ? E_FAIL : S_OK;
}

std::vector<char> CPDataFileWriter::BytesToSave() const
{
    std::vector<char> bytes = m_buffer;
    if (m_scrambled)
        ScrambleBuffer(bytes);
    return bytes;
}
