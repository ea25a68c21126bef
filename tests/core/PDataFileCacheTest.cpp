/*
 * Checks that file bytes are kept while a CPDataFileCache object exists and read anew once it is
 * gone. The tests change a file on disk between two reads: old content shows a kept copy, new
 * content a fresh read.
 */
#include "core/PDataFileCache.h"
#include "core/PDataFile.h"
#include "core/Scramble.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string Read(const std::string& path, bool scrambled = false)
{
    // The cache is not passed in; CPDataFile finds the open one by itself.
    CPDataFile file(path, scrambled);
    if (FAILED(file.Load()))
        return "<missing>";
    return std::string(file.GetData(), static_cast<std::size_t>(file.GetLength()));
}

} // namespace

TEST(PDataFileCache, KeepsAFileReadWhileOpenSoAChangeOnDiskIsNotSeenUntilItCloses)
{
    TempFolder folder;
    folder.WriteFile("Data/Meshes/a.rdf", "first");
    {
        const CPDataFileCache cache;
        EXPECT_EQ(Read("Data\\Meshes\\a.rdf"), "first");
        folder.WriteFile("Data/Meshes/a.rdf", "second");
        // Any spelling of the path finds the kept bytes.
        EXPECT_EQ(Read("data\\meshes\\A.RDF"), "first");
        EXPECT_EQ(cache.GetFileCount(), 1u);
    }
    // The cache closed with its scope, so the changed file becomes visible.
    EXPECT_EQ(Read("Data\\Meshes\\a.rdf"), "second");
}

TEST(PDataFileCache, AFileChangedBetweenTwoCachesIsReadAnew)
{
    TempFolder folder;
    folder.WriteFile("Data/Meshes/a.rdf", "first");
    {
        const CPDataFileCache load;
        EXPECT_EQ(Read("Data\\Meshes\\a.rdf"), "first");
    }
    folder.WriteFile("Data/Meshes/a.rdf", "changed between loads");
    {
        const CPDataFileCache load;
        EXPECT_EQ(Read("Data\\Meshes\\a.rdf"), "changed between loads");
    }
}

TEST(PDataFileCache, KeepsScrambledAndPlainReadsApartAndMissingFilesUnkept)
{
    TempFolder folder;
    std::vector<char> bytes{'s', 'a', 'v', 'e'};
    ScrambleBuffer(bytes);
    folder.WriteFile("save.dat", std::string(bytes.begin(), bytes.end()));
    const CPDataFileCache cache;
    EXPECT_EQ(Read("save.dat", true), "save");
    // Same path, different flag: sharing one entry would return the unscrambled bytes here.
    EXPECT_EQ(Read("save.dat"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Read("none.dat"), "<missing>");
    // The failed read must not be remembered, or the new file would stay hidden.
    folder.WriteFile("none.dat", "made later");
    EXPECT_EQ(Read("none.dat"), "made later");
}

TEST(PDataFileCache, AnInnerCacheLeavesTheOuterOneOpenAndKeepsNothing)
{
    TempFolder folder;
    folder.WriteFile("a.txt", "first");
    const CPDataFileCache outer;
    {
        const CPDataFileCache inner;
        EXPECT_EQ(CPDataFileCache::Current(), &outer);
        EXPECT_EQ(Read("a.txt"), "first");
        // The read went to the outer cache, which therefore still holds "first" after the inner
        // one closes.
        EXPECT_EQ(inner.GetFileCount(), 0u);
    }
    EXPECT_EQ(CPDataFileCache::Current(), &outer);
    folder.WriteFile("a.txt", "second");
    EXPECT_EQ(Read("a.txt"), "first");
}

TEST(PDataFileCache, DoesNotKeepAFileLongerThanItsBound)
{
    TempFolder folder;
    // One byte over the limit, the smallest size that is refused. The file still loads in full.
    const std::string large(CPDataFileCache::kMaxFileBytes + 1, 'x');
    folder.WriteFile("large.bin", large);
    const CPDataFileCache cache;
    EXPECT_EQ(Read("large.bin").size(), large.size());
    EXPECT_EQ(cache.GetFileCount(), 0u);
    folder.WriteFile("large.bin", "small now");
    EXPECT_EQ(Read("large.bin"), "small now");
}
