/*
 * Collects the tokenizer's parts and guarantees at least one, so callers can read the first
 * without a check.
 */
#include "Render/ResourceName.h"

#include "core/PTokenizer.h"

std::vector<std::string> SplitResourceName(const std::string& name)
{
    std::vector<std::string> parts;
    CPTokenizer tokenizer(name, ",", true);
    std::string part;
    while (tokenizer.NextToken(part))
        parts.push_back(part);
    if (parts.empty())
        parts.emplace_back();
    return parts;
}
