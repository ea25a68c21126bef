// Text reader and tokenizer over arbitrary bytes. The first byte chooses the
// quote flag (bit 0) and the separator length (bits 1-2, 0 to 3); the
// separator's characters follow, then the text.

#include "core/PTextReader.h"
#include "core/PTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool useQuotes = (data[0] & 1) != 0;
    const std::size_t separatorLength = std::min<std::size_t>((data[0] >> 1) & 3, size - 1);
    const auto* bytes = reinterpret_cast<const char*>(data);
    const std::string separator(bytes + 1, separatorLength);
    const std::size_t textStart = 1 + separatorLength;

    // Every read consumes at least one byte, so this passes the whole text
    // even where an empty "[]" line stops a reading loop early.
    const int textLength = static_cast<int>(size - textStart);
    CPTextReader reader(bytes + textStart, textLength);
    std::string line;
    std::string token;
    for (int i = 0; i <= textLength; ++i)
    {
        reader.ReadLine(line);
        CPTokenizer tokenizer(line, separator, useQuotes);
        while (tokenizer.NextToken(token))
        {
        }
    }
    return 0;
}
