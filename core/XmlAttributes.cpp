/*
 * Looks up XML elements by path and parses their attributes as numbers; the float reader narrows
 * what the double reader returns, so both follow the same syntax.
 */
#include "core/XmlAttributes.h"

#include "core/StringHelpers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

std::optional<double> ReadNumberAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    if (text == nullptr)
        return std::nullopt;
    const char* end = text + std::strlen(text);
    while (text != end && IsSpace(*text))
        ++text;
    // from_chars takes no '+', so one is skipped; before a '-' it stays and makes "+-1" fail.
    if (text != end && *text == '+' && end - text > 1 && text[1] != '-')
        ++text;
    double value = 0.0;
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<float> ReadFloatAttribute(const TiXmlElement* element, const char* name)
{
    const std::optional<double> value = ReadNumberAttribute(element, name);
    // Checked before the cast, as a finite double such as 1e39 has no finite float.
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

const TiXmlElement* FindElement(const TiXmlNode& parent, std::initializer_list<const char*> path)
{
    const TiXmlNode* node = &parent;
    for (const char* name : path)
    {
        node = node->FirstChildElement(name);
        if (node == nullptr)
            return nullptr;
    }
    // With an empty path this is `parent` itself, or null if that is not an element.
    return node->ToElement();
}
