#include "platform/media/internal/MediaPath.h"

#include "platform/media/DShow.h"
#include "platform/win32/PathResolver.h"

#include <filesystem>
#include <system_error>

namespace
{

constexpr std::size_t kLongestPath = 32767;

void AppendUtf8(char32_t code, std::string& text)
{
    if (code < 0x80)
    {
        text += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

bool ToUtf8(const WCHAR* file, std::string& text)
{
    std::size_t i = 0;
    for (; file[i] != 0; ++i)
    {
        if (i >= kLongestPath)
            return false;
        char32_t code = file[i];
        if (IsHighSurrogate(file[i]) && IsLowSurrogate(file[i + 1]))
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (file[i + 1] - 0xDC00);
            ++i;
        }
        else if (IsHighSurrogate(file[i]) || IsLowSurrogate(file[i]))
        {
            return false;
        }
        AppendUtf8(code, text);
    }
    return true;
}

} // namespace

HRESULT MediaFilePath(const WCHAR* file, std::string& path)
{
    if (file == nullptr)
        return E_POINTER;
    std::string text;
    if (!ToUtf8(file, text))
        return E_INVALIDARG;
    path = ResolvePath(text);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return VFW_E_NOT_FOUND;
    return S_OK;
}
