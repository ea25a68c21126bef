#pragma once
// Numbers in XML attributes, read much as TinyXML's double query reads them
// (leading white space, an optional sign, the longest decimal number; anything
// after is ignored) but always in the "C" locale, and only when finite.

#include <tinyxml.h>

#include <initializer_list>
#include <optional>

// The attribute's number, or nothing when the element is null, the attribute
// is missing or does not start with a finite number.
std::optional<double> ReadNumberAttribute(const TiXmlElement* element, const char* name);
// The number when it is also finite as a float.
std::optional<float> ReadFloatAttribute(const TiXmlElement* element, const char* name);
// The element reached from `parent` through the child elements named in
// `path` in order (the first element of each name); null when one is missing.
const TiXmlElement* FindElement(const TiXmlNode& parent, std::initializer_list<const char*> path);
