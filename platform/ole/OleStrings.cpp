/*
 * Converts UTF-8 to UTF-16 and manages the memory of BSTR and VARIANT values. A conversion decodes
 * one sequence at a time into a string and copies it to the caller's buffer only when the whole
 * text has been converted. A BSTR points just past a length prefix in its malloc block;
 * SysStringLen and SysFreeString step back over that prefix, so they accept only null or a pointer
 * laid out by SysAllocString. VariantClear releases a string through the same path.
 */
#include "platform/ole/Ole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kLengthPrefix = sizeof(std::uint32_t);

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Bytes 0x80 to 0xBF cannot lead, 0xC0 and 0xC1 would only start overlong forms, and 0xF5
    // upwards would pass 0x10FFFF.
    return 0;
}

bool InRange(char32_t point, int length)
{
    // Indexed by sequence length, this rejects overlong forms: E0 80 80 decodes to 0, below the
    // 0x800 that three bytes must reach.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    return point >= kSmallest[length] && point <= 0x10FFFF && !surrogate;
}

// Decodes one UTF-8 sequence at the front of `text`; nullopt for a bad one.
// `used` is the number of bytes consumed (at least one).
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& used)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    const int length = SequenceLength(lead);
    used = 1;
    if (length == 0)
        return std::nullopt;
    // The mask keeps the lead's payload bits, 0x1F for two bytes: C3 A9 gives 3, then (3 << 6) |
    // 0x29 = 0xE9.
    char32_t point = length == 1 ? lead : (lead & (0x7F >> length));
    for (int i = 1; i < length; ++i)
    {
        // `used` covers just the bytes that fitted, so the offending one is decoded afresh: E2 82
        // 41 yields one replacement, then 'A'.
        if (static_cast<std::size_t>(i) >= text.size() ||
            !IsContinuation(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        point = (point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        used = static_cast<std::size_t>(i) + 1;
    }
    if (!InRange(point, length))
        return std::nullopt;
    return point;
}

void AppendUtf16(std::u16string& out, char32_t point)
{
    if (point < 0x10000)
    {
        out += static_cast<char16_t>(point);
        return;
    }
    // 0x1F600 leaves 0xF600, which splits into the surrogates 0xD83D and 0xDE00.
    point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (point >> 10));
    out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

// Nullopt when a bad sequence is met and `strict` is set.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text, bool strict)
{
    std::u16string out;
    while (!text.empty())
    {
        std::size_t used = 0;
        const std::optional<char32_t> point = DecodeOne(text, used);
        if (!point && strict)
            return std::nullopt;
        AppendUtf16(out, point.value_or(kReplacement));
        text.remove_prefix(used);
    }
    return out;
}

std::string_view InputText(LPCSTR text, int length)
{
    // A negative length takes in the terminator, so "ab" converts to three units and the output
    // ends in a null.
    if (length < 0)
        return std::string_view(text, std::strlen(text) + 1);
    return std::string_view(text, static_cast<std::size_t>(length));
}

char* BlockOf(BSTR text)
{
    return reinterpret_cast<char*>(text) - kLengthPrefix;
}

} // namespace

int MultiByteToWideChar(UINT, DWORD flags, LPCSTR text, int length, WCHAR* output, int outputSize)
{
    if (text == nullptr || length == 0 || outputSize < 0 || (outputSize > 0 && output == nullptr))
        return 0;
    const std::optional<std::u16string> wide =
        Utf8ToUtf16(InputText(text, length), (flags & MB_ERR_INVALID_CHARS) != 0);
    if (!wide)
        return 0;
    const int needed = static_cast<int>(wide->size());
    if (outputSize == 0)
        return needed;
    // A buffer that is too small stays untouched.
    if (needed > outputSize)
        return 0;
    std::copy(wide->begin(), wide->end(), output);
    return needed;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (text == nullptr)
        return nullptr;
    const std::uint32_t characters =
        static_cast<std::uint32_t>(std::char_traits<char16_t>::length(text));
    const std::uint32_t bytes = characters * sizeof(OLECHAR);
    // For "abc" the prefix says 6 bytes and the block has 4 + 6 + 2; the terminator is stored but
    // not counted.
    char* block = static_cast<char*>(std::malloc(kLengthPrefix + bytes + sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &bytes, kLengthPrefix);
    std::memcpy(block + kLengthPrefix, text, bytes + sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(block + kLengthPrefix);
}

void SysFreeString(BSTR text)
{
    if (text != nullptr)
        std::free(BlockOf(text));
}

UINT SysStringLen(BSTR text)
{
    if (text == nullptr)
        return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, BlockOf(text), kLengthPrefix);
    return bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANT* variant)
{
    variant->vt = VT_EMPTY;
    variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
}

HRESULT VariantClear(VARIANT* variant)
{
    if (variant == nullptr)
        return E_INVALIDARG;
    if (variant->vt == VT_BSTR)
        SysFreeString(variant->bstrVal);
    // Setting VT_EMPTY keeps a second call from freeing the same string again.
    VariantInit(variant);
    return S_OK;
}
