#pragma once
// Counts, through the kernel's file notifications, how often one file is
// opened while the counter lives: an oracle of how often the engine reads a
// file that needs no hook in the engine.

#include <filesystem>

class FileOpenCounter
{
public:
    explicit FileOpenCounter(const std::filesystem::path& file);
    ~FileOpenCounter();
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;

    // The opens since the counter was made; -1 when the file cannot be watched.
    int Opens();

private:
    int m_descriptor;
    int m_opens = 0;
};
