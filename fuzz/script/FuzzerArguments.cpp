/*
 * Rewrites the command line so that artifact paths no longer depend on the current folder.
 * Relative values of the two path flags are joined to the starting folder, and a prefix flag is
 * added if none was given, so the call must come before the current folder changes.
 */
#include "fuzz/script/FuzzerArguments.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr std::string_view kPrefixFlag = "-artifact_prefix=";
constexpr std::array<std::string_view, 2> kPathFlags = {kPrefixFlag, "-exact_artifact_path="};

// The argument with an artifact path made absolute; other arguments as they are.
std::string Anchored(std::string_view argument, const std::filesystem::path& start)
{
    for (const std::string_view flag : kPathFlags)
    {
        if (!argument.starts_with(flag))
            continue;
        const std::string_view value = argument.substr(flag.size());
        if (value.empty() || value.front() == '/')
            break;
        return std::string(flag) + (start / value).string();
    }
    return std::string(argument);
}

} // namespace

void AnchorArtifactPaths(int& argc, char**& argv)
{
    // Static because argv points into these vectors after the return; they are only appended to,
    // so call this once.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    const std::filesystem::path start = std::filesystem::current_path();
    bool hasPrefix = false;
    for (int i = 0; i < argc; ++i)
    {
        const std::string_view argument = argv[i];
        hasPrefix = hasPrefix || (i > 0 && argument.starts_with(kPrefixFlag));
        arguments.push_back(i == 0 ? std::string(argument) : Anchored(argument, start));
    }
    // Joining an empty name adds the closing slash: /work becomes /work/, so file names land
    // inside the folder.
    if (!hasPrefix)
        arguments.push_back(std::string(kPrefixFlag) + (start / "").string());
    // Pointers are taken once the list is complete, since growth can move the strings.
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    argv = pointers.data();
}
