/*
 * Edits a short text key by key and rebuilds its quads through the text manager after each
 * accepted change. The text never grows beyond m_maxLength.
 */
#include "gui/PEditBox.h"

#include "core/Globals.h"
#include "core/StringHelpers.h"
#include "gui/TextQuads.h"
#include "platform/win32/CharClass.h"

#include <algorithm>
#include <cstddef>

namespace
{

constexpr char kCursorMark[] = "_";
constexpr unsigned char kIgnoredCodes[] = {0xA8, 0xB8};
constexpr unsigned char kSpace = 0x20;
constexpr unsigned char kBackspace = 0x08;

} // namespace

CPEditBox::CPEditBox(const CPTextElement& element, int maxLength)
    : CPEditBox(element, maxLength, std::string())
{
}

// A negative length becomes 0; cast to std::size_t it would turn into a huge limit.
CPEditBox::CPEditBox(const CPTextElement& element, int maxLength, const std::string& initialText)
    : m_element(element), m_maxLength(std::max(maxLength, 0))
{
    SetText(initialText);
}

CPEditBox::~CPEditBox() = default;

unsigned int CPEditBox::GetInstanceSize() const
{
    return sizeof(CPEditBox);
}

std::string CPEditBox::GetTypeName() const
{
    return "CPEditBox";
}

void CPEditBox::SetText(const std::string& text)
{
    m_text = text.substr(0, static_cast<std::size_t>(m_maxLength));
    Redraw();
}

bool CPEditBox::ProcessKey(int code)
{
    // Just the low byte counts: code 0x141 is handled as 0x41.
    const auto key = static_cast<unsigned char>(code & 0xFF);
    // Tested first, so these codes are refused even where the character check would accept them.
    if (std::find(std::begin(kIgnoredCodes), std::end(kIgnoredCodes), key) !=
        std::end(kIgnoredCodes))
        return false;
    // A full box refuses letters, digits and spaces with false, but backspace still works.
    const bool hasRoom = m_text.size() < static_cast<std::size_t>(m_maxLength);
    const char character = static_cast<char>(key);
    if (IsCharAlphaNumericA(character) != FALSE && hasRoom)
    {
        std::string upper(1, character);
        ToUpper(upper);
        m_text += upper;
    }
    else if (key == kSpace && hasRoom)
        m_text += ' ';
    else if (key == kBackspace)
    {
        if (!m_text.empty())
            m_text.pop_back();
    }
    else
        return false;
    Redraw();
    return true;
}

void CPEditBox::Redraw()
{
    // The cursor mark is added for drawing alone, so it takes no room in m_text.
    BuildTextQuads(g_TextManager, m_element, m_element.font, m_text + kCursorMark);
}
