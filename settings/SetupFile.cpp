/*
 * Reads four settings from the lines of an ini file and writes them back without losing its other
 * lines. Load and Save share the same line reader and recognise a setting by the key at the start
 * of a line, after any blanks. Load refuses the whole file when one of these lines has a value
 * that is not allowed. Save rewrites the known lines into a temporary file and then copies that
 * over the original. Errors come back as text, empty on success.
 */
#include "settings/SetupFile.h"

#include "platform/win32/PathResolver.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace
{

constexpr std::string_view kLightingKey = "dynamiclighting";
constexpr std::string_view kTextureKey = "dividetexturesize";
constexpr std::string_view kLogKey = "producelogfiles";
constexpr std::string_view kBloomKey = "postprocessing";
constexpr std::string_view kLineEnd = "\r\n";

struct FileCloser
{
    // unique_ptr does not call its deleter for null, so a failed fopen never reaches fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode)
{
    return File(std::fopen(path.c_str(), mode));
}

std::string SystemError()
{
    // Must be called straight after the failed call, before another library call changes errno.
    return std::strerror(errno);
}

// Reads one line without its end (CR LF, LF or CR); false at the end of the
// file or on a read error.
bool ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    bool any = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file))
    {
        any = true;
        if (c == '\n')
            return true;
        if (c == '\r')
        {
            // CR LF counts as one end: "a\r\nb" gives "a" and "b". After a lone CR the character
            // read ahead belongs to the next line and is put back.
            const int next = std::getc(file);
            if (next != '\n' && next != EOF)
                std::ungetc(next, file);
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without an end still counts, while an end of file right after a line end gives
    // no extra empty line. After a read error the partial line is dropped.
    return any && !std::ferror(file);
}

std::string_view WithoutLeadingBlanks(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    // The result points into `line` and is valid only while that string lives unchanged. A line of
    // blanks gives an empty view.
    return first == std::string::npos ? std::string_view() : std::string_view(line).substr(first);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool ReadCheckState(char value, unsigned& state)
{
    if (value < '0' || value > '2')
        return false;
    state = static_cast<unsigned>(value - '0');
    return true;
}

bool ReadTexture(char value, TextureQuality& texture)
{
    if (!IsDigit(value))
        return false;
    switch (value)
    {
    case '0':
        texture = TextureQuality::High;
        break;
    case '2':
        texture = TextureQuality::Medium;
        break;
    case '4':
        texture = TextureQuality::Low;
        break;
    // Other digits are accepted but match no option: "dividetexturesize=1" loads as None, and the
    // line is later saved unchanged.
    default:
        texture = TextureQuality::None;
        break;
    }
    return true;
}

// Takes the line's value into `settings`; false for a value that is not allowed.
bool ReadLineValue(const std::string& line, GameSettings& settings)
{
    const std::string_view text = WithoutLeadingBlanks(line);
    if (text.empty())
        return true;
    // The value is the line's last character, '1' in "postprocessing=1", so nothing may follow it.
    // The empty test above must come first, as back() needs a character.
    const char value = text.back();
    if (text.starts_with(kLightingKey))
        return ReadCheckState(value, settings.dynamicLighting);
    if (text.starts_with(kTextureKey))
        return ReadTexture(value, settings.texture);
    if (text.starts_with(kLogKey))
        return ReadCheckState(value, settings.logFiles);
    if (text.starts_with(kBloomKey))
        return ReadCheckState(value, settings.postProcessing);
    // Lines with other keys, comments and sections are accepted unread; saving copies them.
    return true;
}

std::string KeyLine(std::string_view key, unsigned value)
{
    // The line is built anew from the key, so "  postprocessing=0" is saved as "postprocessing=1"
    // without its leading blanks.
    return std::string(key) + "=" + std::to_string(value);
}

std::string TextureLine(const std::string& line, TextureQuality texture)
{
    switch (texture)
    {
    case TextureQuality::High:
        return KeyLine(kTextureKey, 0);
    case TextureQuality::Medium:
        return KeyLine(kTextureKey, 2);
    case TextureQuality::Low:
        return KeyLine(kTextureKey, 4);
    case TextureQuality::None:
        break;
    }
    return line;
}

bool WriteLine(std::FILE* file, const std::string& line)
{
    // Whatever end the line had when read, it is written with CR LF, and a last line without an
    // end gains one.
    return std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
           std::fwrite(kLineEnd.data(), 1, kLineEnd.size(), file) == kLineEnd.size();
}

// Copies the lines of `from` to `to` (created or emptied) as they are saved.
// The target is closed, and its errors seen, before this returns.
std::string CopyLines(const std::string& from, const std::string& to, const GameSettings& settings)
{
    const File source = Open(from, "rb");
    if (!source)
        return "cannot open \"" + from + "\": " + SystemError();
    // "wb" empties the target at once, so `from` and `to` must be different files. A plain pointer
    // is used because the result of fclose is needed below.
    std::FILE* target = std::fopen(to.c_str(), "wb");
    if (target == nullptr)
        return "cannot create \"" + to + "\": " + SystemError();
    bool written = true;
    std::string line;
    while (written && ReadLine(source.get(), line))
        written = WriteLine(target, SetupFile::SavedLine(line, settings));
    // ReadLine returns false both at the end and on an error; ferror tells the two apart.
    const bool readFailed = std::ferror(source.get()) != 0;
    written = std::fflush(target) == 0 && written;
    // The error text is taken before fclose, which may change errno.
    const std::string writeError = written ? std::string() : SystemError();
    const bool closed = std::fclose(target) == 0;
    if (readFailed)
        return "cannot read \"" + from + "\"";
    if (!written || !closed)
        return "cannot write \"" + to + "\": " + (written ? SystemError() : writeError);
    return {};
}

} // namespace

SetupFile::SetupFile(std::string iniPath, std::string tmpPath)
    : m_iniPath(std::move(iniPath)), m_tmpPath(std::move(tmpPath))
{
}

std::optional<GameSettings> SetupFile::Load() const
{
    const File file = Open(ResolvePath(m_iniPath), "rb");
    if (!file)
        return std::nullopt;
    GameSettings settings;
    std::string line;
    // When a key occurs twice, the last line counts for loading; saving rewrites both.
    while (ReadLine(file.get(), line))
    {
        if (!ReadLineValue(line, settings))
            return std::nullopt;
    }
    if (std::ferror(file.get()))
        return std::nullopt;
    return settings;
}

std::string SetupFile::SavedLine(const std::string& line, const GameSettings& settings)
{
    const std::string_view text = WithoutLeadingBlanks(line);
    if (text.starts_with(kLightingKey))
        return KeyLine(kLightingKey, settings.dynamicLighting);
    if (text.starts_with(kTextureKey))
        return TextureLine(line, settings.texture);
    if (text.starts_with(kLogKey))
        return KeyLine(kLogKey, settings.logFiles);
    if (text.starts_with(kBloomKey))
        return KeyLine(kBloomKey, settings.postProcessing);
    return line;
}

std::string SetupFile::Save(const GameSettings& settings) const
{
    const std::string iniPath = ResolvePath(m_iniPath);
    const std::string tmpPath = ResolvePath(m_tmpPath);
    // The original is emptied only after the temporary file is complete, so a failure in the first
    // copy leaves it untouched. If the second copy fails, the temporary file still holds the saved
    // lines. Applying the settings again there changes nothing, since SavedLine gives a line it
    // has already written back as it is.
    std::string error = CopyLines(iniPath, tmpPath, settings);
    if (error.empty())
        error = CopyLines(tmpPath, iniPath, settings);
    return error;
}
