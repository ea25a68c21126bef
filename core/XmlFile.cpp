#include "core/XmlFile.h"

#include "core/PDataFile.h"

#include <algorithm>
#include <string>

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
    document.Parse(text.c_str(), nullptr, encoding);
    return !document.Error();
}
