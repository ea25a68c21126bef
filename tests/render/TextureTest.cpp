/*
 * Loads textures and texture blocks through CPTextureManager from image files written to a
 * temporary folder, and checks which object, size and cache entry come back. A test writes its
 * files with Write, requests them by name, then compares the result with Find, the counts, the log
 * or the device's live managed resources. A request that cannot be served still yields a texture,
 * so the tests tell success from fallback with IsErrorTexture. Textures and blocks stay cached
 * after the caller's references end, and deleting one removes its entry.
 */
#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "Render/PTextureManager.h"
#include "core/ConfigSettings.h"
#include "core/PLog.h"
#include "core/PPackArchive.h"
#include "core/PackArchiveFile.h"
#include "tests/render/TestImages.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fallback image must exist before the first request that fails; the test that wants
        // no fallback removes it again.
        folder.WriteFile("Data/Textures/error.tga", MakeTga(2, 2, 0xFFFF00FF));
        // Some tests expect an empty log or exactly one report, so anything logged while the host
        // was being built is dropped here.
        GetLog().ClearReports();
    }
    void TearDown() override
    {
        // The archive list and the settings are global and outlive the fixture; a mounted data.pak
        // or a changed g_TexLod would otherwise reach the next test.
        g_PackArchives().clear();
        ResetConfigSettings();
    }

    void Write(const std::string& name, const std::string& bytes)
    {
        folder.WriteFile("Data/Textures/" + name, bytes);
    }

    // Declaration order matters: textures is a reference obtained from host, so host has to be
    // constructed first. Destruction runs backwards, so the folder is still there while the host
    // goes down.
    TempFolder folder;
    RenderTestHost host;
    CPTextureManager& textures = host.Textures();
};

// Works because a fallback reports the error texture's name from GetName, although the manager
// caches it under the name that was requested.
bool IsErrorTexture(const CPTexture& texture)
{
    return texture.GetName() == CPTextureManager::kErrorTexture;
}

} // namespace

TEST_F(TextureTest, ARequestForALoadedNameReturnsTheSameTexture)
{
    Write("road.tga", MakeTga(4, 4, 0xFF808080));
    const CPRefPtrT<CPTexture> first = textures.GetTexture("road.tga");
    // Counted after the first load, so a second request that created another Direct3D texture
    // would raise the number.
    const UINT live = host.Device().LiveResourceCount(D3DPOOL_MANAGED);
    const CPRefPtrT<CPTexture> second = textures.GetTexture("road.tga");

    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(host.Device().LiveResourceCount(D3DPOOL_MANAGED), live);
    EXPECT_EQ(first->GetTypeName(), "CPTexture - road.tga");
    EXPECT_FALSE(first->IsCube());
    ASSERT_NE(first->GetTexture(), nullptr);
    D3DSURFACE_DESC description{};
    first->GetTexture()->GetLevelDesc(0, &description);
    EXPECT_EQ(description.Pool, D3DPOOL_MANAGED);
    // A full mip chain for 4x4 is 4, 2, 1: three levels.
    EXPECT_EQ(first->GetTexture()->GetLevelCount(), 3u);
}

// The option text is part of the cache key, so one file gives two independent textures, and
// GetName returns the request with its option.
TEST_F(TextureTest, TheNoMipOptionMakesASecondTextureWithOneLevel)
{
    Write("road.tga", MakeTga(4, 4, 0xFF808080));
    const CPRefPtrT<CPTexture> plain = textures.GetTexture("road.tga");
    const CPRefPtrT<CPTexture> single = textures.GetTexture("road.tga, nomip");

    EXPECT_NE(plain.Get(), single.Get());
    EXPECT_EQ(textures.TextureCount(), 2u);
    EXPECT_EQ(single->GetName(), "road.tga, nomip");
    EXPECT_EQ(single->GetTexture()->GetLevelCount(), 1u);
}

TEST_F(TextureTest, ImageSizesAreRoundedUpToPowersOfTwo)
{
    // Each side is rounded by itself: 3x5 becomes 4x8, 16 stays as it is, and 17x1 becomes 32x1
    // because 1 is already a power of two.
    const struct
    {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{3, 5, 4, 8}, {16, 16, 16, 16}, {17, 1, 32, 1}};
    for (const auto& test : cases)
    {
        // The width makes the name unique. A repeated width would be answered from the cache with
        // the earlier case's texture.
        const std::string name = "size" + std::to_string(test.width) + ".tga";
        Write(name, MakeTga(test.width, test.height, 0xFF000000));
        const CPRefPtrT<CPTexture> texture = textures.GetTexture(name);
        EXPECT_EQ(texture->GetWidth(), test.expectedWidth) << name;
        EXPECT_EQ(texture->GetHeight(), test.expectedHeight) << name;
    }
}

TEST_F(TextureTest, AMissingTgaIsReadFromTheJpegOfTheSameStem)
{
    Write("sky.jpg", MakeJpeg(8, 8, 0x2040FF));
    // The request differs from the file in letter case as well as extension; the name and the
    // cache key keep the requested spelling.
    const CPRefPtrT<CPTexture> texture = textures.GetTexture("Sky.tga");
    EXPECT_FALSE(IsErrorTexture(*texture));
    EXPECT_EQ(texture->GetName(), "Sky.tga");
    EXPECT_EQ(texture->GetWidth(), 8);
    EXPECT_EQ(textures.Find("Sky.tga"), texture.Get());
}

// Two letters leave no three-letter extension to replace, so "ab" becomes "abjpg", without a dot.
TEST_F(TextureTest, ANameShorterThanItsExtensionGetsJpgAppended)
{
    Write("abjpg", MakeJpeg(4, 4, 0x000000));
    const CPRefPtrT<CPTexture> texture = textures.GetTexture("ab");
    EXPECT_FALSE(IsErrorTexture(*texture));
    EXPECT_EQ(texture->GetWidth(), 4);
}

// Only a loose file under the requested name is read as such; otherwise the
// JPEG name is read, which a pack archive may hold.
TEST_F(TextureTest, AFileHeldOnlyInAPackArchiveIsReadUnderTheJpegName)
{
    // The sizes reveal which file was read: 4 is a packed TGA, 8 a JPEG and 16 the loose TGA.
    // packed.tga has no JPEG beside it, so its request ends at the error texture.
    ASSERT_EQ(
        WritePackArchive("data.pak", {{"data\\textures\\packed.tga", MakeTga(4, 4, 0xFF102030)},
                                      {"data\\textures\\both.tga", MakeTga(4, 4, 0xFF102030)},
                                      {"data\\textures\\both.jpg", MakeJpeg(8, 8, 0x102030)}}),
        S_OK);
    ASSERT_EQ(AddPackArchive("data.pak"), S_OK);
    Write("loose.tga", MakeTga(16, 16, 0xFF102030));
    Write("loose.jpg", MakeJpeg(8, 8, 0x102030));

    EXPECT_TRUE(IsErrorTexture(*textures.GetTexture("packed.tga")));
    EXPECT_EQ(textures.GetTexture("both.tga")->GetWidth(), 8);
    EXPECT_EQ(textures.GetTexture("loose.tga")->GetWidth(), 16);
    EXPECT_TRUE(GetLog().Reports().empty());
}

TEST_F(TextureTest, MissingAndBrokenFilesAreServedByTheErrorTextureUnderTheirName)
{
    Write("broken.tga", "not an image at all");
    const CPRefPtrT<CPTexture> missing = textures.GetTexture("missing.tga");
    // Checked between the two requests because a missing file is not reported, while the broken
    // one adds the single report expected below.
    EXPECT_TRUE(GetLog().Reports().empty());
    const CPRefPtrT<CPTexture> broken = textures.GetTexture("broken.tga");
    const CPRefPtrT<CPTexture> empty = textures.GetTexture("");

    for (const CPTexture* texture : {missing.Get(), broken.Get(), empty.Get()})
    {
        EXPECT_TRUE(IsErrorTexture(*texture));
        EXPECT_EQ(texture->GetTypeName(), "CPTexture - error.tga");
        EXPECT_NE(texture->GetTexture(), nullptr);
    }
    EXPECT_EQ(textures.Find("missing.tga"), missing.Get());
    EXPECT_EQ(textures.Find("broken.tga"), broken.Get());
    EXPECT_EQ(textures.Find(""), empty.Get());
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    // rfind with position 0 is a prefix test; the source line number that follows is left out of
    // the comparison.
    EXPECT_EQ(GetLog().Reports()[0].text.rfind("DXError if Render\\PTexture on line ", 0), 0u);
}

TEST_F(TextureTest, WithoutAnErrorTextureTheFallbackHasNoDirect3DTexture)
{
    std::filesystem::remove(folder.Path() / "Data/Textures/error.tga");
    const CPRefPtrT<CPTexture> texture = textures.GetTexture("missing.tga");
    // Callers get an object even here, but its Direct3D texture is null and its size 0, so they
    // must test GetTexture before using it.
    ASSERT_TRUE(texture.IsSet());
    EXPECT_EQ(texture->GetTexture(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 0);
}

TEST_F(TextureTest, AnEndedFallbackLeavesTheCacheUnderTheRequestedName)
{
    // The temporary reference ends with this statement and the texture survives it, so nothing
    // holds the object when it is deleted.
    CPTexture* fallback = textures.GetTexture("missing.tga").Get();
    delete fallback;
    EXPECT_EQ(textures.Find("missing.tga"), nullptr);
    EXPECT_EQ(textures.TextureCount(), 0u);
    // With the old entry gone, the new file is loaded; a leftover entry would keep serving the
    // fallback.
    Write("missing.tga", MakeTga(2, 2, 0xFF000000));
    EXPECT_FALSE(IsErrorTexture(*textures.GetTexture("missing.tga")));
}

TEST_F(TextureTest, DdsFilesKeepTheirSizeAndCubeMapsMakeCubeTextures)
{
    Write("flat.dds", MakeDds(8, 4, 0xFF112233, false));
    Write("env.dds", MakeDds(16, 16, 0xFF445566, true));
    const CPRefPtrT<CPTexture> flat = textures.GetTexture("flat.dds");
    const CPRefPtrT<CPTexture> cube = textures.GetTexture("env.dds,cube");

    EXPECT_FALSE(IsErrorTexture(*flat));
    EXPECT_EQ(flat->GetWidth(), 8);
    EXPECT_EQ(flat->GetHeight(), 4);
    EXPECT_FALSE(IsErrorTexture(*cube));
    EXPECT_TRUE(cube->IsCube());
    // A cube map is reached through GetCubeTexture alone; the flat getter returns null for it.
    EXPECT_EQ(cube->GetTexture(), nullptr);
    ASSERT_NE(cube->GetCubeTexture(), nullptr);
    EXPECT_EQ(cube->GetWidth(), 16);
    EXPECT_EQ(cube->GetHeight(), 16);
}

TEST_F(TextureTest, TheLevelOfDetailSettingAppliesToMippedTexturesOnly)
{
    Write("road.tga", MakeTga(8, 8, 0xFF808080));
    // An 8x8 image has four levels, so starting at level 1 is possible; the nomip texture has just
    // level 0 and stays there.
    g_TexLod = 1;
    const CPRefPtrT<CPTexture> mipped = textures.GetTexture("road.tga");
    const CPRefPtrT<CPTexture> single = textures.GetTexture("road.tga,nomip");
    EXPECT_EQ(mipped->GetTexture()->GetLOD(), 1u);
    EXPECT_EQ(single->GetTexture()->GetLOD(), 0u);
}

TEST_F(TextureTest, TextureBlocksAreSharedForTheSameNamesInTheSameOrder)
{
    Write("a.tga", MakeTga(2, 2, 0xFF000000));
    Write("b.tga", MakeTga(2, 2, 0xFFFFFFFF));
    const CPRefPtrT<CPTextureBlock> first = textures.GetTextureBlock({"a.tga", "b.tga"});
    const CPRefPtrT<CPTextureBlock> again = textures.GetTextureBlock({"a.tga", "b.tga"});
    // Kept as a plain pointer because the block is deleted by hand further down.
    CPTextureBlock* swapped = textures.GetTextureBlock({"b.tga", "a.tga"}).Get();
    const CPRefPtrT<CPTextureBlock> none = textures.GetTextureBlock({});
    const CPRefPtrT<CPTextureBlock> noneAgain = textures.GetTextureBlock({});

    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_NE(first.Get(), swapped);
    EXPECT_EQ(none.Get(), noneAgain.Get());
    EXPECT_EQ(none->GetCount(), 0);
    // The three blocks are {a, b}, {b, a} and the empty list, which is cached like any other.
    EXPECT_EQ(textures.BlockCount(), 3u);
    EXPECT_EQ(first->GetCount(), 2);
    EXPECT_EQ(first->GetTexture(0), textures.Find("a.tga"));
    EXPECT_EQ(swapped->GetTexture(0), textures.Find("b.tga"));
    EXPECT_EQ(first->GetTexture(2), nullptr);
    EXPECT_EQ(first->GetTypeName(), "CPTextureBlock");

    // Deleting drops the count from 3 to 2, and asking for the same order again builds a new
    // block.
    delete swapped;
    EXPECT_EQ(textures.BlockCount(), 2u);
    EXPECT_NE(textures.GetTextureBlock({"b.tga", "a.tga"}).Get(), nullptr);
    EXPECT_EQ(textures.BlockCount(), 3u);
}

TEST_F(TextureTest, AVideoPlayersTextureStaysThePlayers)
{
    IDirect3DTexture9* own = nullptr;
    ASSERT_EQ(
        host.Device().CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &own, nullptr),
        D3D_OK);
    CPTexture* video = textures.GetTexture("video").Get();
    video->SetTexture(own);
    video->SetName("VIDEO");
    // Taken after SetTexture, so the comparison covers just the deletion. The count must not fall
    // until the player calls its own Release.
    const UINT live = host.Device().LiveResourceCount(D3DPOOL_MANAGED);

    delete video;

    EXPECT_EQ(textures.Find("video"), nullptr);
    EXPECT_EQ(host.Device().LiveResourceCount(D3DPOOL_MANAGED), live);
    own->Release();
    EXPECT_EQ(host.Device().LiveResourceCount(D3DPOOL_MANAGED), live - 1);
}

TEST_F(TextureTest, AManagerEndsOnlyWhatNoOneHoldsAndQueuesTheRest)
{
    Write("road.tga", MakeTga(2, 2, 0xFF808080));
    Write("sky.tga", MakeTga(2, 2, 0xFF0000FF));
    const struct
    {
        const char* order;
        bool holdersOutliveTheManager;
    } orders[] = {{"holders end first", false}, {"manager ends first", true}};
    for (const auto& teardown : orders)
    {
        auto manager = std::make_unique<CPTextureManager>();
        CPRefPtrT<CPTexture> road = manager->GetTexture("road.tga");
        CPRefPtrT<CPTextureBlock> block = manager->GetTextureBlock({"sky.tga"});
        const CPTexture* sky = block->GetTexture(0);
        // Serials are read while the objects live; later the pointers may dangle, and IsLiveObject
        // needs the serial to judge them.
        const std::uint64_t roadSerial = road->GetSerial();
        const std::uint64_t skySerial = sky->GetSerial();
        if (!teardown.holdersOutliveTheManager)
        {
            road = nullptr;
            block = nullptr;
        }
        manager.reset();
        const bool live = teardown.holdersOutliveTheManager;
        EXPECT_EQ(IsLiveObject(road.Get(), roadSerial), live) << teardown.order;
        EXPECT_EQ(IsLiveObject(sky, skySerial), live) << teardown.order;
        // When the holders remain, road, sky and the block are all queued, sky because the block
        // still holds it: three objects.
        EXPECT_EQ(g_DeleteQueue().size(), live ? 3u : 0u) << teardown.order;
        if (live)
        {
            EXPECT_EQ(road->GetName(), "road.tga");
            EXPECT_EQ(block->GetTexture(0), sky);
        }
        // The queue can end its objects once these references are gone, so they are dropped before
        // it is run.
        road = nullptr;
        block = nullptr;
        DeleteQueuedObjects();
        EXPECT_FALSE(IsLiveObject(sky, skySerial)) << teardown.order;
    }
}
