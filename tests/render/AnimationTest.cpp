/*
 * Checks how an animation is read from a byte block and how the manager keeps animations by name.
 * A test writes blocks to a temporary file, loads it and passes it to a CPAnimation or to the
 * manager, which read on from the current position, so blocks laid end to end serve successive
 * calls. The fixture puts its own scene loader and manager into the globals before the test body
 * runs.
 */
#include "Render/PAnimation.h"
#include "Render/PAnimationManager.h"
#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "tests/render/AnimationBlock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Differs from the 0x80402010 that MakeVertex writes, so a test can tell whether the
        // colour came from the loader or the file.
        sceneLoader.SetVertexColour(0xFF112233);
        g_SceneLoader = &sceneLoader;
        g_AnimationManager = manager.get();
    }
    void TearDown() override
    {
        // The manager ends while the scene loader is still installed. It clears g_AnimationManager
        // itself, and a test that has already reset it makes this a no-op.
        manager.reset();
        g_SceneLoader = nullptr;
    }

    // The data file of `bytes`, loaded and at read position 0.
    std::unique_ptr<CPDataFile> FileOf(const std::string& bytes)
    {
        folder.WriteFile("anim.bin", bytes);
        auto file = std::make_unique<CPDataFile>("anim.bin");
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns the file.
        EXPECT_EQ(file->Load(), S_OK);
        return file;
    }

    TempFolder folder;
    CPSceneLoader sceneLoader;
    std::unique_ptr<CPAnimationManager> manager = std::make_unique<CPAnimationManager>();
};

// The first frame has an index above 0x7FFF, which must come back unsigned; the second has no
// indices at all.
AnimationBlock TwoFrames()
{
    AnimationBlock block;
    block.Int(2).Float(4800.0f);
    block.Frame({MakeVertex(1, 2, 3), MakeVertex(-4, 5, 0)}, {0, 1, 0xFFFE});
    block.Frame({MakeVertex(0, -6, 9)}, {});
    return block;
}

} // namespace

TEST_F(AnimationTest, LoadReadsFramesFieldByFieldWithTheSceneLoaderColour)
{
    // Four bytes that belong to no block: the load must stop right before them.
    const auto file = FileOf(TwoFrames().Bytes() + "tail");
    CPAnimation animation("walk");
    EXPECT_TRUE(animation.Load(*file));

    EXPECT_EQ(file->GetPosition(), file->GetLength() - 4);
    EXPECT_EQ(animation.GetFrameCount(), 2);
    // The stored 4800 comes back as 2.0, a factor of 2400, and two frames of 2.0 make the length
    // 4.0.
    EXPECT_FLOAT_EQ(animation.GetFrameTime(), 2.0f);
    EXPECT_FLOAT_EQ(animation.GetLength(), 4.0f);
    const CPAnimationFrame* first = animation.GetFrame(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->index, 0);
    ASSERT_EQ(first->vertices.size(), 2u);
    const CPRenderVertex& vertex = first->vertices[1];
    EXPECT_EQ(vertex.position, D3DXVECTOR3(-4, 5, 0));
    EXPECT_EQ(vertex.normal, D3DXVECTOR3(0, 0, 1));
    // The loader's colour replaces the one in the file, while the specular colour beside it is
    // kept as stored.
    EXPECT_EQ(vertex.diffuse, 0xFF112233u);
    EXPECT_EQ(vertex.specular, 0x01020304u);
    EXPECT_EQ(vertex.texture0, D3DXVECTOR2(0.25f, 0.75f));
    EXPECT_EQ(vertex.texture1, D3DXVECTOR2(0.5f, 1.5f));
    EXPECT_EQ(first->indices, (std::vector<CPRenderIndex>{0, 1, 0xFFFE}));
    ASSERT_NE(animation.GetFrame(1), nullptr);
    EXPECT_EQ(animation.GetFrame(1)->index, 1);
    EXPECT_TRUE(animation.GetFrame(1)->indices.empty());
    EXPECT_EQ(animation.GetFrame(2), nullptr);
    EXPECT_EQ(animation.GetFrame(-1), nullptr);
}

// The limits come from both frames: x -4 and y 5 from the first, y -6 and z 9 from the second. For
// x the centre is (-4 + 1) / 2 = -1.5 and the half extent (1 + 4) / 2 = 2.5.
TEST_F(AnimationTest, TheBoxSpansEveryVertexOfEveryFrame)
{
    const auto file = FileOf(TwoFrames().Bytes());
    CPAnimation animation("walk");
    animation.Load(*file);
    // x -4..1, y -6..5, z 0..9.
    EXPECT_EQ(animation.GetBox().GetCentre(), D3DXVECTOR3(-1.5f, -0.5f, 4.5f));
    EXPECT_EQ(animation.GetBox().GetHalfExtents(), D3DXVECTOR3(2.5f, 5.5f, 4.5f));
}

TEST_F(AnimationTest, ABlockOfNoFramesGivesLengthZeroAndAnEmptyBox)
{
    // The frame time is not zero, so the zero length must come from the frame count.
    const auto file = FileOf(AnimationBlock().Int(0).Float(2400.0f).Bytes());
    CPAnimation animation("still");
    EXPECT_TRUE(animation.Load(*file));
    EXPECT_EQ(animation.GetFrameCount(), 0);
    EXPECT_FLOAT_EQ(animation.GetLength(), 0.0f);
    EXPECT_EQ(animation.GetFrame(0), nullptr);
    EXPECT_EQ(animation.GetBox().GetCentre(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(animation.GetBox().GetHalfExtents(), D3DXVECTOR3(0, 0, 0));
}

TEST_F(AnimationTest, CountsAreBoundedByTheBytesThatRemain)
{
    struct Case
    {
        const char* name;
        AnimationBlock block;
        int frames;
        std::size_t firstVertices;
        std::size_t firstIndices;
    };
    // A smallest frame is two zero counts, 8 bytes, so the huge frame count yields one frame. The
    // 48 bytes after the huge vertex count hold one vertex and leave nothing for an index count.
    // Of 1000 announced indices, the 4 bytes left hold two. Negative counts read as none.
    const Case cases[] = {
        {"huge frame count", AnimationBlock().Int(0x7FFFFFFF).Float(1).Int(0).Int(0), 1, 0, 0},
        {"negative frame count", AnimationBlock().Int(-5).Float(1).Int(0).Int(0), 0, 0, 0},
        {"huge vertex count",
         AnimationBlock().Int(1).Float(1).Int(0x40000000).Vertex(MakeVertex(1, 1, 1)), 1, 1, 0},
        {"negative index count", AnimationBlock().Int(1).Float(1).Int(0).Int(-3).Index(7), 1, 0, 0},
        {"huge index count", AnimationBlock().Int(1).Float(1).Int(0).Int(1000).Index(7).Index(8), 1,
         0, 2},
    };
    for (const Case& test : cases)
    {
        const auto file = FileOf(test.block.Bytes());
        CPAnimation animation("bounded");
        // A count that was cut down or dropped does not fail the load.
        EXPECT_TRUE(animation.Load(*file)) << test.name;
        EXPECT_EQ(animation.GetFrameCount(), test.frames) << test.name;
        EXPECT_LE(file->GetPosition(), file->GetLength()) << test.name;
        if (test.frames == 0)
            continue;
        EXPECT_EQ(animation.GetFrame(0)->vertices.size(), test.firstVertices) << test.name;
        EXPECT_EQ(animation.GetFrame(0)->indices.size(), test.firstIndices) << test.name;
    }
}

TEST_F(AnimationTest, ManagerCachesByNameAndReloadsTheCachedAnimation)
{
    AnimationBlock two = TwoFrames();
    AnimationBlock one;
    one.Int(1).Float(2400.0f).Frame({MakeVertex(7, 7, 7)}, {0});
    const auto file = FileOf(two.Bytes() + one.Bytes());

    const CPRefPtrT<CPAnimation> first = manager->GetAnimation("door", *file);
    EXPECT_EQ(file->GetPosition(), static_cast<int>(two.Bytes().size()));
    // Only the two-frame block has a frame 1, so the reload below drops it from the animation
    // while this pointer is still held.
    const CPAnimationFrame* heldFrame = first->GetFrame(1);
    // The same name gives the same object, now refilled from the second block in the file.
    const CPRefPtrT<CPAnimation> again = manager->GetAnimation("door", *file);

    EXPECT_EQ(again.Get(), first.Get());
    EXPECT_EQ(manager->Count(), 1u);
    EXPECT_EQ(file->GetPosition(), file->GetLength());
    EXPECT_EQ(again->GetFrameCount(), 1);
    EXPECT_EQ(again->GetFrame(0)->vertices[0].position, D3DXVECTOR3(7, 7, 7));
    // A frame an animated object still points at outlives the shorter reload.
    EXPECT_EQ(heldFrame->index, 1);
    EXPECT_EQ(heldFrame->vertices.size(), 1u);
    EXPECT_EQ(again->GetFrame(1), nullptr);
}

TEST_F(AnimationTest, AnEndedAnimationLeavesTheManagerAndIsMadeAfresh)
{
    const std::string bytes = TwoFrames().Bytes();
    const auto file = FileOf(bytes + bytes);
    // The returned reference ends with this statement; the animation must live on without it for
    // the lookups below.
    CPAnimation* first = manager->GetAnimation("door", *file).Get();
    EXPECT_EQ(manager->Find("door"), first);
    EXPECT_EQ(first->GetTypeName(), "CPAnimation");

    delete first;
    EXPECT_EQ(manager->Find("door"), nullptr);
    // Reads the second copy of the block, since the first call left the position behind the first
    // copy.
    const CPRefPtrT<CPAnimation> second = manager->GetAnimation("door", *file);
    EXPECT_EQ(manager->Find("door"), second.Get());
    EXPECT_EQ(second->GetFrameCount(), 2);
}

TEST_F(AnimationTest, AnAnimationReplacedUnderItsNameLeavesTheNewEntryAlone)
{
    auto* older = new CPAnimation("door");
    // Constructing an animation is enough to enter it, and the later one takes over the name. The
    // older one's end must therefore compare the entry with itself, not just remove whatever
    // stands under "door".
    auto* newer = new CPAnimation("door");
    EXPECT_EQ(manager->Find("door"), newer);
    delete older;
    EXPECT_EQ(manager->Find("door"), newer);
}

TEST_F(AnimationTest, WithoutASceneLoaderTheFileColourStays)
{
    // Cleared before the load, which is where the vertex colours are replaced.
    g_SceneLoader = nullptr;
    const auto file = FileOf(TwoFrames().Bytes());
    CPAnimation animation("walk");
    animation.Load(*file);
    EXPECT_EQ(animation.GetFrame(0)->vertices[0].diffuse, 0x80402010u);
}

TEST_F(AnimationTest, TheManagerEndsWhatItStillHoldsAndClearsItsGlobal)
{
    const auto file = FileOf(TwoFrames().Bytes() + TwoFrames().Bytes());
    // The results are dropped at once, yet both entries still count below. Each call uses up one
    // of the two blocks.
    manager->GetAnimation("a", *file);
    manager->GetAnimation("b", *file);
    EXPECT_EQ(manager->Count(), 2u);
    manager.reset();
    EXPECT_EQ(g_AnimationManager, nullptr);
}
