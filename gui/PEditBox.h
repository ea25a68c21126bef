#pragma once
// A single-line text field bound to a text element of its screen: the edit
// text, drawn followed by "_" into the element's text object, never longer
// than the maximum length.

#include "core/PObject.h"
#include "gui/PTextElement.h"

#include <string>

class CPEditBox : public CPObject
{
public:
    // Copies the element, sets the edit text (empty, or the initial text cut
    // to the maximum length) and draws it.
    CPEditBox(const CPTextElement& element, int maxLength);
    CPEditBox(const CPTextElement& element, int maxLength, const std::string& initialText);
    ~CPEditBox() override;
    CPEditBox(const CPEditBox&) = delete;
    CPEditBox& operator=(const CPEditBox&) = delete;

    unsigned int GetInstanceSize() const override;
    // "CPEditBox".
    std::string GetTypeName() const override;

    const CPTextElement& GetElement() const { return m_element; }
    const std::string& GetText() const { return m_text; }
    int GetMaxLength() const { return m_maxLength; }
    // Replaces the edit text (cut to the maximum length) and draws it again.
    void SetText(const std::string& text);
    // Edits by a key code's low byte: a letter or digit is appended upper-cased
    // and a space appended while the text is shorter than the maximum, a
    // backspace (8) drops the last character. The codes whose low byte is
    // 0xA8 or 0xB8 are ignored. True when the text was drawn again.
    bool ProcessKey(int code);
    // Draws the edit text followed by "_" at the element's position in its font.
    void Redraw();

private:
    CPTextElement m_element;
    std::string m_text;
    int m_maxLength = 0;
};
