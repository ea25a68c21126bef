#pragma once
// A command for the scripts: its name and its parameters. The parameter text
// is split at commas; each parameter is trimmed, a double-quoted parameter may
// hold commas ("" inside quotes stands for one quote), an empty text gives no
// parameters, two adjacent commas give an empty parameter and a final comma
// adds none.

#include <string>
#include <vector>

class CPCommand
{
public:
    CPCommand() = default;
    CPCommand(std::string name, const std::string& parameterText);

    static std::vector<std::string> SplitParameters(const std::string& parameterText);

    const std::string& GetName() const { return m_name; }
    const std::vector<std::string>& GetParams() const { return m_params; }

private:
    std::string m_name;
    std::vector<std::string> m_params;
};
