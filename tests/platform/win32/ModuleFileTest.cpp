/*
 * Compares GetModuleFileNameA with the path behind /proc/self/exe, for a buffer that is large
 * enough, one that is too small, and calls that must fail.
 */
#include "platform/win32/ModuleFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(ModuleFileTest, GivesTheProgramsFullPath)
{
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(path).size(), length);
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical("/proc/self/exe"));
}

TEST(ModuleFileTest, CutsThePathToTheBufferAndSaysSo)
{
    // Five bytes hold four characters and the terminator. A return value equal to the buffer size
    // signals the cut.
    char path[5] = "xxxx";
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), sizeof path);
    EXPECT_EQ(std::string(path),
              std::filesystem::canonical("/proc/self/exe").string().substr(0, 4));
}

TEST(ModuleFileTest, KnowsNoOtherModule)
{
    char path[64];
    // The address of a local variable serves as a handle that belongs to no module.
    int other = 0;
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&other), path, sizeof path), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, 0), 0u);
}

} // namespace
