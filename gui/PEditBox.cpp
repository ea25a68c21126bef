#include "gui/PEditBox.h"

CPEditBox::CPEditBox(const CPTextElement& element, int maxLength)
    : m_element(element), m_maxLength(maxLength)
{
}

CPEditBox::CPEditBox(const CPTextElement& element, int maxLength, const std::string& initialText)
    : m_element(element), m_text(initialText), m_maxLength(maxLength)
{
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
    m_text = text;
}

void CPEditBox::Redraw() {}
