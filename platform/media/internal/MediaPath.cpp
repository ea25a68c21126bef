/*
 * Turns a UTF-16 path into a checked UTF-8 path: convert, resolve, then confirm that a regular
 * file is there.
 */
#include "platform/media/internal/MediaPath.h"

#include "platform/media/DShow.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Utf16Text.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace
{

constexpr std::size_t kLongestPath = 32767;

// The path as UTF-8; false for a path longer than kLongestPath units or with
// an unpaired surrogate.
bool ToUtf8(const WCHAR* file, std::string& text)
{
    // Scans for the terminator, so the pointer must be non-null; the length excludes that
    // terminator.
    const std::u16string_view wide(file);
    if (wide.size() > kLongestPath)
        return false;
    std::optional<std::string> converted = Utf16ToUtf8(wide, UnpairedSurrogate::Refuse);
    if (!converted)
        return false;
    text = std::move(*converted);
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
    // Written before the file check, so the caller's string changes even when the result is
    // VFW_E_NOT_FOUND.
    path = ResolvePath(text);
    // With an error code the check does not throw; a failed lookup counts as not found.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return VFW_E_NOT_FOUND;
    return S_OK;
}
