/*
 * Splits a command's parameter text by drawing comma-separated tokens until none is left.
 */
#include "core/PCommand.h"

#include "core/PTokenizer.h"

#include <utility>

CPCommand::CPCommand(std::string name, const std::string& parameterText)
    : m_name(std::move(name)), m_params(SplitParameters(parameterText))
{
}

std::vector<std::string> CPCommand::SplitParameters(const std::string& parameterText)
{
    CPTokenizer tokenizer(parameterText, ",", true);
    std::vector<std::string> parameters;
    std::string parameter;
    // Empty parameters are kept too, so later ones hold their positions.
    while (tokenizer.NextToken(parameter))
        parameters.push_back(parameter);
    return parameters;
}
