/*
 * Writes mesh, animated-mesh and part-animation files from builders, loads them through the scene
 * loader and checks the objects, the animation resources and the read position left behind. The
 * mesh tests go through AfterHeader, which leaves the file where a node record starts; the
 * animated ones mostly use LoadAnimated, which also sets the current mesh file that the resource
 * names are made from. A good record must leave the position right after itself, while a cut or
 * refused one must make no object and leave the file at its end.
 */
#include "Render/PAnimatedObject.h"
#include "Render/PAnimation.h"
#include "Render/PAnimationManager.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PGameObject.h"
#include "core/PLog.h"
#include "core/PPartAnimation.h"
#include "tests/render/LoadedBytes.h"
#include "tests/support/AnimatedMeshFileBuilder.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/NewObjectSweep.h"
#include "tests/support/PartAnimationFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using MeshNode = MeshFileBuilder::Node;
using AnimatedNode = AnimatedMeshFileBuilder::Node;

// Handed to the loader in the fixture, so a loaded vertex with this diffuse shows that the
// loader's colour was applied.
constexpr D3DCOLOR kColour = 0xFF445566;

// Puts its own loader into g_SceneLoader for the length of a test and puts back both globals that
// the tests change.
class MeshFileLoadTest : public testing::Test
{
protected:
    // The initialisers save the globals before the body overwrites the loader; saving them in the
    // body after the assignment would keep the wrong pointer.
    MeshFileLoadTest() : m_previousLoader(g_SceneLoader), m_previousMeshFile(g_CurrentMeshFile)
    {
        g_SceneLoader = &m_loader;
        m_loader.SetVertexColour(kColour);
    }
    // This body runs before the members are destroyed, so g_SceneLoader no longer points to
    // m_loader when that goes.
    ~MeshFileLoadTest() override
    {
        g_SceneLoader = m_previousLoader;
        g_CurrentMeshFile = m_previousMeshFile;
    }

    // A loaded file of `bytes` whose read position is past the two leading
    // integers of a mesh or animated-mesh file.
    std::unique_ptr<CPDataFile> AfterHeader(const std::string& bytes,
                                            const std::string& name = "mesh.bin")
    {
        auto file = LoadedBytes(m_folder, bytes, name);
        // The two integers take 8 bytes, which is why the truncation tests start at length 8:
        // anything shorter would cut the header instead of the record.
        file->ReadInt();
        file->ReadInt();
        return file;
    }

    // Loads one animated tree and expects the record to fill the file exactly. Its animations are
    // then found as node name, "&", mesh file, for example "barrel&tank.anm".
    CPRefPtrT<CPGameObject> LoadAnimated(const AnimatedNode& root, const std::string& meshFile,
                                         const std::string& animationName)
    {
        // Must be set before loading: the call below gets no mesh file name, and the resource
        // names contain it.
        g_CurrentMeshFile = meshFile;
        const auto file = AfterHeader(AnimatedMeshFileBuilder(root).Bytes(), meshFile);
        CPRefPtrT<CPGameObject> object =
            m_loader.LoadAnimatedNode(*file, m_sections, 0, animationName);
        EXPECT_EQ(file->GetPosition(), file->GetLength());
        return object;
    }

    TempFolder m_folder;
    RenderTestHost m_host;
    ScopedRuntime m_runtime;
    NewObjectSweep m_sweep;
    CPSceneLoader m_loader;
    CPSceneLoader::SectionMap m_sections;

private:
    CPSceneLoader* m_previousLoader;
    std::string m_previousMeshFile;
};

// Gives null for an unknown resource instead of failing, so tests can assert on the result before
// reading the frame.
const CPAnimationFrame* FrameOf(const std::string& resource, int index)
{
    const CPAnimation* animation = g_AnimationManager->Find(resource);
    return animation != nullptr ? animation->GetFrame(index) : nullptr;
}

} // namespace

TEST_F(MeshFileLoadTest, AMeshNodeIsReadAppliedAndLeavesTheFileAfterItsRecord)
{
    MeshNode root = MeshFileBuilder::Triangle("Hull");
    root.children = {MeshFileBuilder::Triangle("Gun", 5)};
    // Sections are looked up by the lower-case node name, so this one reaches the node written as
    // "Gun". The hull has no section and stays visible.
    m_sections["gun"]["visible"] = "0";
    const std::string bytes = MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(root).Bytes();
    // The extra bytes stand for whatever follows a record. They let the position check below tell
    // stopping after the record from running to the end of the file.
    const auto file = AfterHeader(bytes + "rest");

    const CPRefPtrT<CPGameObject> hull = m_loader.LoadMeshNode(*file, m_sections, 0);

    ASSERT_TRUE(hull.IsSet());
    EXPECT_EQ(file->GetPosition(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(hull->IsVisible());
    const CPRefPtrT<CPGameObject> gun = hull->GetChild("gun");
    ASSERT_TRUE(gun.IsSet());
    EXPECT_FALSE(gun->IsVisible());
    EXPECT_EQ(m_sections.count("hull"), 1u) << "a missing section is made empty and applied";
    for (const CPRenderVertex& vertex : gun->GetRenderObject()->GetVertices())
        EXPECT_EQ(vertex.diffuse, kColour);
}

TEST_F(MeshFileLoadTest, AP3dNodeIsReadWithItsBody)
{
    MeshNode crate = MeshFileBuilder::Triangle("crate");
    // The last value, the mass, is 0: a node read this way gets its physics data all the same,
    // unlike an animated node without mass.
    crate.body = {1, 2, 3, 0};
    const auto file =
        AfterHeader(MeshFileBuilder(MeshFileBuilder::Variant::kP3d).Add(crate).Bytes());
    const CPRefPtrT<CPGameObject> object = m_loader.LoadP3dNode(*file, m_sections, 0);
    ASSERT_TRUE(object.IsSet());
    EXPECT_NE(object->GetPhysicData(), nullptr);
    EXPECT_EQ(file->GetPosition(), file->GetLength());
}

TEST_F(MeshFileLoadTest, ARecordCutShortAtAnyLengthMakesNothingAndEndsTheFile)
{
    MeshNode root = MeshFileBuilder::Triangle("hull");
    root.children = {MeshFileBuilder::Triangle("gun")};
    for (const auto variant : {MeshFileBuilder::Variant::kPlain, MeshFileBuilder::Variant::kP3d})
    {
        const MeshFileBuilder builder = MeshFileBuilder(variant).Add(root);
        const std::size_t whole = builder.Bytes().size();
        // A step of 7 moves the cut through the four-byte values: 8, 15, 22 and 29 leave
        // remainders 0, 3, 2 and 1. The whole length is left out because that record is valid.
        for (std::size_t length = 8; length < whole; length += 7)
        {
            const auto file = AfterHeader(builder.Truncated(length));
            const CPRefPtrT<CPGameObject> object =
                variant == MeshFileBuilder::Variant::kP3d
                    ? m_loader.LoadP3dNode(*file, m_sections, 0)
                    : m_loader.LoadMeshNode(*file, m_sections, 0);
            EXPECT_FALSE(object.IsSet()) << length;
            EXPECT_EQ(file->GetPosition(), file->GetLength()) << length;
        }
    }
    // Counted over all cuts of both variants. Even when the parent's data is complete and only the
    // child is cut, no object may have been made, so a record has to be read in full before
    // building starts.
    EXPECT_EQ(m_sweep.CountMade<CPGameObject>(), 0u);
    // A successful load adds an empty section for a node that lacks one; a failed load must not
    // leave such entries.
    EXPECT_TRUE(m_sections.empty());
}

TEST_F(MeshFileLoadTest, AnAnimatedNodeHoldsItsAnimationUnderTheCallersName)
{
    AnimatedNode turret = AnimatedMeshFileBuilder::Animated("Turret", 2);
    // The barrel has three frames starting at x = 10, and each frame moves one unit further, so
    // the first vertex of frame 2 is at 10 + 2 = 12.
    turret.children = {AnimatedMeshFileBuilder::Animated("barrel", 3, 10)};
    // Only the child gets mass, so the tree shows both cases: a barrel with a body and a turret
    // without one.
    turret.children[0].body.mass = 4;
    CPMeshGeometry box;
    box.size1 = box.size2 = box.size3 = 1;
    turret.geometries = {box};

    const CPRefPtrT<CPGameObject> root = LoadAnimated(turret, "tank.anm", "idle");

    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(root->GetName(), "turret");
    EXPECT_EQ(root->GetVisualKind(), CPGameObject::kAnimatedMesh);
    ASSERT_NE(root->GetAnimatedObject(), nullptr);
    EXPECT_TRUE(root->GetAnimatedObject()->HasAnimation("idle"));
    EXPECT_EQ(root->GetPhysicData(), nullptr) << "no body without mass";
    EXPECT_EQ(root->GetPartBoxes().size(), 1u) << "part boxes also without a body";
    const CPRefPtrT<CPGameObject> barrel = root->GetChild("barrel");
    ASSERT_TRUE(barrel.IsSet());
    EXPECT_NE(barrel->GetPhysicData(), nullptr);
    ASSERT_NE(FrameOf("barrel&tank.anm", 2), nullptr);
    EXPECT_EQ(FrameOf("barrel&tank.anm", 2)->vertices[0].position, D3DXVECTOR3(12, 0, 0));
    EXPECT_EQ(FrameOf("turret&tank.anm", 1)->vertices[0].diffuse, kColour);
    // Without an own box record the node's box spans the animation's frames.
    EXPECT_EQ(root->GetOwnBox().GetCentre(), D3DXVECTOR3(1, 0.5f, 0));
    // Frame 0 covers x from 0 to 1 and frame 1 from 1 to 2. Together that is 0 to 2, so the centre
    // and the half extent in x are both 1.
    EXPECT_EQ(root->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(1, 0.5f, 0));
}

TEST_F(MeshFileLoadTest, AnOwnBoxRecordWithMassGivesTheNodesBox)
{
    AnimatedNode node = AnimatedMeshFileBuilder::Animated("door", 1);
    node.ownBox.size1 = 2;
    node.ownBox.size2 = 4;
    node.ownBox.size3 = 6;
    node.ownBox.position = D3DXVECTOR3(1, 1, 1);
    node.ownBox.mass = 1;
    const CPRefPtrT<CPGameObject> door = LoadAnimated(node, "door.anm", "open");
    // Halved, with the last two sizes changing places: 2 / 2 on x, 6 / 2 on y and 4 / 2 on z.
    EXPECT_EQ(door->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(1, 3, 2));
    // Element (3, 2) is the z translation. The box is raised by half of size2: 1 + 4 / 2 = 3.
    EXPECT_EQ(door->GetOwnBox().GetLocalMatrix()(3, 2), 3.0f);
}

TEST_F(MeshFileLoadTest, LoadingTheSameAnimatedFileAgainRereadsTheSameResources)
{
    AnimatedNode turret = AnimatedMeshFileBuilder::Animated("turret", 2);
    LoadAnimated(turret, "tank.anm", "idle");
    const CPAnimation* first = g_AnimationManager->Find("turret&tank.anm");

    // One frame at x = 50 in place of two, so both the frame count and the position show whether
    // the second load replaced the old contents.
    turret.frames = {AnimatedMeshFileBuilder::Triangle(50)};
    LoadAnimated(turret, "tank.anm", "idle");

    // The same object has to be refilled, not swapped for a new one, or pointers taken from the
    // first load would no longer refer to the current animation.
    EXPECT_EQ(g_AnimationManager->Find("turret&tank.anm"), first);
    EXPECT_EQ(first->GetFrameCount(), 1);
    EXPECT_EQ(first->GetFrame(0)->vertices[0].position, D3DXVECTOR3(50, 0, 0));
}

TEST_F(MeshFileLoadTest, AFurtherFileAddsAnimationsToChildrenMatchedRegardlessOfCase)
{
    AnimatedNode tank = AnimatedMeshFileBuilder::Animated("tank", 1);
    tank.children = {AnimatedMeshFileBuilder::Animated("turret", 1),
                     AnimatedMeshFileBuilder::Animated("hatch", 1)};
    const CPRefPtrT<CPGameObject> root = LoadAnimated(tank, "tank.anm", "idle");

    AnimatedNode further = AnimatedMeshFileBuilder::Animated("tank", 2, 100);
    // The tree has no "Ghost". Its child carries the name of a real node, so a loader that skipped
    // only the ghost itself would give the turret frames from x = 400.
    AnimatedNode ghost = AnimatedMeshFileBuilder::Animated("Ghost", 4, 300);
    ghost.children = {AnimatedMeshFileBuilder::Animated("turret", 2, 400)};
    further.children = {ghost, AnimatedMeshFileBuilder::Animated("TURRET", 3, 200)};
    g_CurrentMeshFile = "fire.anm";
    const auto file = AfterHeader(AnimatedMeshFileBuilder(further).Bytes(), "fire.anm");
    // AddAnimationNode is called with the position 260 bytes further on than for LoadAnimatedNode.
    // The temporary string is just a buffer for the skipped bytes and lives until the end of this
    // statement.
    file->Read(std::string(260, '\0').data(), 260);

    EXPECT_TRUE(m_loader.AddAnimationNode(*root, *file, m_sections, 0, "fire"));

    EXPECT_EQ(file->GetPosition(), file->GetLength());
    EXPECT_TRUE(root->GetAnimatedObject()->HasAnimation("fire"));
    EXPECT_TRUE(root->GetChild("turret")->GetAnimatedObject()->HasAnimation("fire"));
    EXPECT_FALSE(root->GetChild("hatch")->GetAnimatedObject()->HasAnimation("fire"));
    // The unmatched record and its children are passed over: the turret's
    // frames are its own record's.
    ASSERT_NE(FrameOf("turret&fire.anm", 2), nullptr);
    // The record written as "TURRET" starts at x = 200, and frame 2 adds 2. The ghost's turret has
    // only two frames, so it could not supply this one.
    EXPECT_EQ(FrameOf("turret&fire.anm", 2)->vertices[0].position, D3DXVECTOR3(202, 0, 0));
    EXPECT_EQ(g_AnimationManager->Find("ghost&fire.anm"), nullptr);
    EXPECT_EQ(root->GetChildren().size(), 2u);
}

TEST_F(MeshFileLoadTest, AnAnimatedRecordCutShortMakesNothing)
{
    AnimatedNode tank = AnimatedMeshFileBuilder::Animated("tank", 2);
    tank.children = {AnimatedMeshFileBuilder::Animated("turret", 1)};
    const AnimatedMeshFileBuilder builder(tank);
    const std::size_t whole = builder.Bytes().size();
    // Steps of 11 also cut at every offset within a four-byte value: 8, 19, 30 and 41 leave
    // remainders 0, 3, 2 and 1.
    for (std::size_t length = 8; length < whole; length += 11)
    {
        g_CurrentMeshFile = "tank.anm";
        const auto file = AfterHeader(builder.Truncated(length));
        EXPECT_FALSE(m_loader.LoadAnimatedNode(*file, m_sections, 0, "idle").IsSet()) << length;
        EXPECT_EQ(file->GetPosition(), file->GetLength()) << length;
    }
    EXPECT_EQ(m_sweep.CountMade<CPGameObject>(), 0u);
    // No animation may be registered either, as it would stay findable by name without a node that
    // uses it.
    EXPECT_EQ(g_AnimationManager->Count(), 0u);
}

TEST_F(MeshFileLoadTest, PartAnimationsAreReadFromTheAnimationsFolder)
{
    PartAnimationFileBuilder builder;
    builder.Add(PartAnimationFileBuilder::Sample("Door", 3));
    builder.Add(PartAnimationFileBuilder::Sample("lid", 2));
    // Differs from the first track only in case, so three tracks give two entries. Its four keys
    // against three show which of the two was kept.
    builder.Add(PartAnimationFileBuilder::Sample("DOOR", 4));
    m_folder.WriteFile("Data/Animations/open.pan", builder.Bytes());
    CPSceneLoader::PartAnimationMap animations;

    // The capital letter differs from the name on disk, so the file has to be found regardless of
    // case.
    ASSERT_TRUE(m_loader.LoadAnimations("Open.pan", animations));

    ASSERT_EQ(animations.size(), 2u);
    ASSERT_TRUE(animations["door"].IsSet());
    EXPECT_EQ(animations["door"]->GetKeyTimes().size(), 4u) << "the last track of a name counts";
    EXPECT_EQ(animations["lid"]->GetKeyMatrices().size(), 2u);
    EXPECT_EQ(animations["lid"]->GetKeyMatrices()[1](3, 2), 3.0f);
    EXPECT_EQ(m_sweep.CountMade<CPPartAnimation>(), 2u) << "no track made only to be replaced";
}

TEST_F(MeshFileLoadTest, AMissingOrInvalidPartAnimationFileLeavesTheMapUnchanged)
{
    CPSceneLoader::PartAnimationMap animations;
    const CPRefPtrT<CPPartAnimation> kept = new CPPartAnimation();
    animations["door"] = kept;
    EXPECT_FALSE(m_loader.LoadAnimations("missing.pan", animations));

    PartAnimationFileBuilder builder;
    builder.Add(PartAnimationFileBuilder::Sample("door", 3));
    m_folder.WriteFile("Data/Animations/cut.pan", builder.Truncated(30));
    EXPECT_FALSE(m_loader.LoadAnimations("cut.pan", animations));

    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(animations["door"].Get(), kept.Get());
    // The one object counted is the test's own "kept"; the cut file must not have produced a
    // track.
    EXPECT_EQ(m_sweep.CountMade<CPPartAnimation>(), 1u);
}

// Two nodes of one name in one file: each draws its own frames, and the
// clash is reported once.
TEST_F(MeshFileLoadTest, TwoNodesOfOneNameKeepTheirOwnGeometryAndTheClashIsReported)
{
    AnimatedNode car = AnimatedMeshFileBuilder::Animated("car", 1);
    // All three share the resource name "wheel&car.anm". The different start positions reveal a
    // wheel that draws another one's frames.
    car.children = {AnimatedMeshFileBuilder::Animated("wheel", 1, 10),
                    AnimatedMeshFileBuilder::Animated("wheel", 1, 30),
                    AnimatedMeshFileBuilder::Animated("wheel", 1, 50)};
    GetLog().ClearReports();
    const CPRefPtrT<CPGameObject> root = LoadAnimated(car, "car.anm", "idle");
    ASSERT_TRUE(root.IsSet());
    ASSERT_EQ(root->GetChildren().size(), 3u);
    std::vector<float> firstX;
    for (const CPRefPtrT<CPGameObject>& wheel : root->GetChildren())
    {
        CPAnimatedObject* node = wheel->GetAnimatedObject();
        ASSERT_NE(node, nullptr);
        // Fill writes into the caller's buffers, so they must be sized from the node's counts
        // beforehand.
        std::vector<CPRenderVertex> vertices(static_cast<std::size_t>(node->GetVertexCount()));
        std::vector<CPRenderIndex> indices(static_cast<std::size_t>(node->GetIndexCount()));
        ASSERT_FALSE(vertices.empty());
        node->Fill(vertices.data(), indices.data(), 0, 0);
        firstX.push_back(vertices[0].position.x);
    }
    // Comparing differences leaves out any shift common to the wheels: 30 - 10 = 20, and 50 - 10 =
    // 40 below.
    EXPECT_FLOAT_EQ(firstX[1] - firstX[0], 20.0f);
    EXPECT_FLOAT_EQ(firstX[2] - firstX[0], 40.0f);
    // Two of the three wheels meet a name already taken, yet there must be a single report.
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_NE(GetLog().Reports().front().text.find("wheel"), std::string::npos);
}

// Numbers beyond a million either way, or not finite, would draw infinite
// vertices: a node record holding one is refused, a frame of a vertex
// animation reads it as 0; a million itself is kept.
TEST_F(MeshFileLoadTest, NumbersBeyondTheMeshRangeAreRefusedOrReadAsZero)
{
    for (const float huge : {3e38f, -1.5e6f, INFINITY, NAN})
    {
        MeshNode node = MeshFileBuilder::Triangle("Hull");
        node.vertices[1].position.y = huge;
        const auto file =
            AfterHeader(MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(node).Bytes());
        EXPECT_FALSE(m_loader.LoadMeshNode(*file, m_sections, 0).IsSet()) << huge;
        EXPECT_EQ(file->GetPosition(), file->GetLength());
    }
    MeshNode kept = MeshFileBuilder::Triangle("Hull");
    // Exactly on the limit, so the range check has to be inclusive.
    kept.vertices[1].texture1.x = -1e6f;
    const auto keptFile =
        AfterHeader(MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(kept).Bytes());
    EXPECT_TRUE(m_loader.LoadMeshNode(*keptFile, m_sections, 0).IsSet());

    AnimatedNode flag = AnimatedMeshFileBuilder::Animated("flag", 1);
    flag.frames[0].vertices[0].position.x = 3e38f;
    flag.frames[0].vertices[1].normal.z = NAN;
    // LoadAnimated also expects the file to be read to its end, so a replaced number must still
    // use up its bytes.
    ASSERT_TRUE(LoadAnimated(flag, "flag.anm", "wave").IsSet());
    const CPAnimationFrame* frame = FrameOf("flag&flag.anm", 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->vertices[0].position.x, 0.0f);
    EXPECT_EQ(frame->vertices[1].normal.z, 0.0f);
}
