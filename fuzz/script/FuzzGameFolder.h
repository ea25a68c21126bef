#pragma once
// The game folder of the script fuzz target: a private folder (in shared
// memory where the system has it, else in the temporary folder) with a small
// actions file, an image and a text file, removed when the process ends.
// Script functions read and write files relative to the current folder,
// so calls run inside it (FolderScope) and the starting folder, where
// libFuzzer keeps its corpus and artifacts, comes back afterwards.

#include <filesystem>
#include <string>

class FuzzGameFolder
{
public:
    static constexpr const char* kActionsFile = "Actions.cfg";

    // Creates the folder; aborts when it cannot.
    FuzzGameFolder();
    ~FuzzGameFolder();
    FuzzGameFolder(const FuzzGameFolder&) = delete;
    FuzzGameFolder& operator=(const FuzzGameFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Takes out what is not a fixture and writes changed fixtures again, so
    // each input starts from the same files.
    void Reset() const;

private:
    // Removes the entries of `folder` that are not fixtures.
    void RemoveStrayEntries(const std::filesystem::path& folder) const;

    std::filesystem::path m_path;
};

// Makes a folder the current one for the life of the object.
class FolderScope
{
public:
    explicit FolderScope(const std::filesystem::path& folder);
    ~FolderScope();
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    std::filesystem::path m_previous;
};
