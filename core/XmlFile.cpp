#include "core/XmlFile.h"

#include "core/PDataFile.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{

// TinyXML parses and deletes nested elements recursively, one call per level,
// so a deep enough nesting overflows the stack. No element lies deeper than
// the number of element starts ("<" and a letter or "_") in the text: a
// document with more than this many is refused before it is parsed.
constexpr std::size_t kMaxElements = 4096;

bool HasTooManyElements(const std::string& text)
{
    std::size_t starts = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
    {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (text[i] == '<' && (std::isalpha(next) != 0 || next == '_' || next >= 127) &&
            ++starts > kMaxElements)
            return true;
    }
    return false;
}

} // namespace

bool LoadXmlDocument(TiXmlDocument& document, const char* fileName, TiXmlEncoding encoding)
{
    document.Clear();
    document.ClearError();
    const std::string name = fileName != nullptr ? fileName : "";
    document.SetValue(name);
    CPDataFile file(name);
    if (FAILED(file.Load()))
    {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                          TIXML_ENCODING_UNKNOWN);
        return false;
    }
    if (file.GetLength() == 0)
        return false;
    const char* first = file.GetData();
    const std::string text(first, std::find(first, first + file.GetLength(), '\0'));
    if (HasTooManyElements(text))
    {
        document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr,
                          TIXML_ENCODING_UNKNOWN);
        return false;
    }
    document.Parse(text.c_str(), nullptr, encoding);
    return !document.Error();
}
