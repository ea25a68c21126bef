/*
 * Keeps a binding's code and key text in step, taking the code from the key name table or, for
 * numeric bindings, from the text's leading digits. A failed name lookup leaves the previous code,
 * which is 0 in a fresh binding.
 */
#include "core/PKeyBinding.h"

#include "core/KeyNames.h"
#include "core/StringHelpers.h"

#include <limits>

void CPKeyBinding::FromText(const std::string& keyText, const std::string& label, bool numeric)
{
    m_keyText = keyText;
    m_label = label;
    m_valid = true;
    m_numeric = numeric;
    if (numeric)
        m_code = LeadingDecimal(keyText);
    else
        FindKeyCode(keyText, m_code);
}

void CPKeyBinding::Assign(const std::string& keyText, const std::string& label)
{
    m_keyText = keyText;
    m_label = label;
    m_valid = true;
    FindKeyCode(keyText, m_code);
}

void CPKeyBinding::Unbind()
{
    m_code = 0;
    m_keyText = g_KeyNames[0];
    m_valid = true;
    m_numeric = false;
}

bool CPKeyBinding::BindToKey(const std::string& keyName)
{
    // The lookup runs first so that an unknown name leaves the old key text paired with its old
    // code.
    if (!FindKeyCode(keyName, m_code))
        return false;
    m_keyText = keyName;
    return true;
}

std::int32_t LeadingDecimal(const std::string& text)
{
    std::size_t position = 0;
    while (position < text.size() && IsSpace(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+'))
        negative = text[position++] == '-';
    // One above the largest positive value, so that -2147483648 can be held as a magnitude before
    // the sign is applied.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() + std::int64_t{1};
    std::int64_t magnitude = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
    {
        // Growth stops once the limit is passed, so long digit runs can't overflow 64 bits; the
        // clamps below then settle the result. For example, 99999999999 stops at 9999999999 and
        // returns 2147483647.
        if (magnitude <= kLimit)
            magnitude = magnitude * 10 + (text[position] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
