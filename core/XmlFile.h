#pragma once
// Loads a TinyXML document through the data-file layer, so documents are
// found in pack archives too.

#include <tinyxml.h>

// True when the file was read and parsed without error. A file that cannot
// be read sets the "failed to open file" error; an empty file gives false
// with no error. The text ends at the first zero byte. A text of more than
// 4096 element starts is not parsed and sets the element parsing error, so
// no nesting can run the parser out of stack.
bool LoadXmlDocument(TiXmlDocument& document, const char* fileName,
                     TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
