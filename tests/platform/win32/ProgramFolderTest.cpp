/*
 * Checks that a file name is joined to the running program's folder, and that an empty name gives
 * that folder with a trailing slash.
 */
#include "platform/win32/ProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(ProgramFolder, NamesAFileInTheProgramsOwnFolder)
{
    const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    EXPECT_EQ(PathBesideProgram("launcher.png"), (folder / "launcher.png").string());
    EXPECT_EQ(PathBesideProgram(""), folder.string() + "/");
}
