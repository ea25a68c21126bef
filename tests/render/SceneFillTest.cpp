// A whole scene from its files: a plain mesh with an effect, a shared static
// node and a part animation, a sprite, a light and a particle system, and
// levels of detail with a "p3d" body and a vertex animation. The render
// nodes of the tree fill the vertices the files describe, where the tree
// places them.

#include "tests/render/SceneLoaderFixture.h"

#include "Render/PAnimatedObject.h"
#include "Render/PLight.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "core/PPartAnimation.h"
#include "world/PPhysicData.h"

#include "tests/support/AnimatedMeshFileBuilder.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/PartAnimationFileBuilder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Vectors print as their three components.
void PrintTo(const D3DXVECTOR3& v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace
{

// What one Draw call got out of a node; both vectors have the sizes the node itself reported.
struct Written
{
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;
};

// One frame of the render queue for the node: counts, then the fill.
Written Draw(CPRenderNode& node, int baseIndex = 0)
{
    // Moves to a new frame before the node is asked for anything, so each Draw counts as a frame
    // of its own.
    ++g_FrameCounter;
    Written written;
    // Fill writes through bare pointers, so the buffers must already have the sizes the node
    // reports.
    written.vertices.resize(static_cast<std::size_t>(node.GetVertexCount()));
    written.indices.resize(static_cast<std::size_t>(node.GetIndexCount()));
    node.Fill(written.vertices.data(), written.indices.data(), baseIndex, 0);
    return written;
}

std::vector<D3DXVECTOR3> Positions(const std::vector<CPRenderVertex>& vertices)
{
    std::vector<D3DXVECTOR3> positions;
    for (const CPRenderVertex& vertex : vertices)
        positions.push_back(vertex.position);
    return positions;
}

// The corners of a right triangle with legs of length 1, in the order the mesh builder's triangles
// are expected to come out; x, y and z place its first corner.
std::vector<D3DXVECTOR3> TriangleAt(float x, float y, float z)
{
    return {{x, y, z}, {x + 1.0f, y, z}, {x, y + 1.0f, z}};
}

class SceneFill : public SceneLoaderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the file writing and loading below rely on its setup.
        SceneLoaderTest::SetUp();
        // The door is a child of the house at x = 5 and the shed is a second top-level node at x =
        // 3, so each triangle can be told by its position.
        MeshFileBuilder::Node house = MeshFileBuilder::Triangle("House");
        house.children.push_back(MeshFileBuilder::Triangle("Door", 5.0f));
        WriteMeshFile("yard.msh", MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
                                      .Add(house)
                                      .Add(MeshFileBuilder::Triangle("Shed", 3.0f))
                                      .Bytes());
        MeshFileBuilder::Node crate = MeshFileBuilder::Triangle("Crate");
        crate.placement.position = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        // The last value is the mass. It is zero on purpose: the crate must get a physics body all
        // the same.
        crate.body = {1.0f, 1.0f, 1.0f, 0.0f};
        WriteMeshFile("crate.p3d",
                      MeshFileBuilder(MeshFileBuilder::Variant::kP3d).Add(crate).Bytes());
        WriteMeshFile(
            "man.anm",
            AnimatedMeshFileBuilder(AnimatedMeshFileBuilder::Animated("Body", 2)).Bytes());
        m_folder.WriteFile(
            "Data/Animations/door.pan",
            PartAnimationFileBuilder().Add(PartAnimationFileBuilder::Sample("Door", 2)).Bytes());
        WriteMeshFile("crate.rdf", "type=crate.p3d\n");
        WriteMeshFile("man.rdf", "type=anim;walk,man.anm\n");
        // The lamp and the bulb name the house as their parent, and the two lod lines bring in the
        // descriptions written just above. The files have to exist before Load runs.
        WriteMeshFile("yard.rdf", "type=yard.msh\n"
                                  "sprite=lamp,0,0,4,0.5,house\n"
                                  "light=bulb,house,0,1,2,3,1,0.5,0.25,0.1,20\n"
                                  "psystem=smoke,yard.rdf,0,0,5,0.2,puff\n"
                                  "lod=crate.rdf,50\n"
                                  "lod=man.rdf,80\n"
                                  "[house]\n"
                                  "vertexeffect=fade 0\n"
                                  "animation=open,door.pan\n");
        // No time passes while the scene loads, so animations stay at their start.
        g_FrameTime = 0.0f;
        root = Load("yard.rdf");
        ASSERT_TRUE(root.IsSet());
        // Moving the root to x = 10 separates placed positions from those in the files.
        // UpdateTransforms then carries the move down the tree, so the tests can expect 10 plus
        // the local x.
        root->SetPosition(10.0f, 0.0f, 0.0f);
        root->UpdateTransforms();
    }

    void TearDown() override
    {
        // Releases the tree before the base class takes down its setup.
        root = nullptr;
        SceneLoaderTest::TearDown();
    }

    // Falls back to the root when the name is missing, so the test fails with a message instead of
    // following a null pointer. The reference stays valid because the tree holds the object after
    // the local pointer has gone.
    CPGameObject& Find(const std::string& name) const
    {
        CPRefPtrT<CPGameObject> found = root->FindChild(name);
        EXPECT_TRUE(found.IsSet()) << name;
        return found.IsSet() ? *found : *root;
    }

    // The crate is at index 1 and the man at 2, in the order of the lod lines; at() throws if an
    // entry is missing.
    CPGameObject& Lod(std::size_t index) const
    {
        return *root->GetAttachedObjects().at(index).object;
    }

    CPRefPtrT<CPGameObject> root;
};

} // namespace

TEST_F(SceneFill, AMeshWithAnEffectFillsItsOwnVerticesWhereTheTreePlacesIt)
{
    CPRenderObject* house = Find("house").GetRenderObject();
    ASSERT_NE(house, nullptr);
    EXPECT_FALSE(house->IsShared());
    // The base index is added to the node's own 0, 1, 2 and gives 7, 8, 9, as needed when several
    // nodes share one buffer.
    const Written written = Draw(*house, 7);
    EXPECT_EQ(Positions(written.vertices), TriangleAt(10, 0, 0));
    EXPECT_EQ(written.vertices[0].diffuse, 0xFFFFFFFFu) << "fade 0 keeps it opaque white";
    EXPECT_EQ(written.indices, (std::vector<CPRenderIndex>{7, 8, 9}));

    CPRenderObject* door = Find("door").GetRenderObject();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->IsShared()) << "no effect of its own";
    // Shared vertices stay as the file has them: x is 5, without the root's 10.
    EXPECT_EQ(Positions(door->GetSharedBuffer()->vertices), TriangleAt(5, 0, 0));
}

TEST_F(SceneFill, AStaticNodeWithoutEffectsDrawsFromItsSharedBuffer)
{
    CPRenderObject* shed = Find("shed").GetRenderObject();
    ASSERT_NE(shed, nullptr);
    EXPECT_TRUE(shed->IsShared());
    // A shared node reports no vertices of its own, so Draw gets nothing from it and the geometry
    // has to come from the shared buffer.
    EXPECT_EQ(shed->GetVertexCount(), 0);
    EXPECT_TRUE(Draw(*shed).indices.empty());
    ASSERT_NE(shed->GetSharedBuffer(), nullptr);
    EXPECT_EQ(Positions(shed->GetSharedBuffer()->vertices), TriangleAt(3, 0, 0));
    // rfind with position 0 tests for a prefix: mesh file, lower-cased node name and "#". What
    // follows is left open.
    EXPECT_EQ(shed->GetSharedName().rfind("yard.mshshed#", 0), 0u);
}

TEST_F(SceneFill, SpriteLightAndParticlesSitInTheTree)
{
    CPGameObject& lamp = Find("lamp");
    ASSERT_EQ(lamp.GetVisualKind(), CPGameObject::kSprite);
    EXPECT_EQ(lamp.GetParent().Get(), &Find("house"));
    const Written corners = Draw(*dynamic_cast<CPRenderNode*>(lamp.GetVisual()), 4);
    ASSERT_EQ(corners.vertices.size(), 4u);
    // The size is half the width: around the centre (10, 0, 4), a size of 0.5 puts opposite
    // corners at 9.5 and 10.5.
    EXPECT_EQ(corners.vertices[0].position, D3DXVECTOR3(9.5f, -0.5f, 4.0f));
    EXPECT_EQ(corners.vertices[2].position, D3DXVECTOR3(10.5f, 0.5f, 4.0f));
    EXPECT_EQ(corners.indices, (std::vector<CPRenderIndex>{4, 6, 5, 4, 7, 6}));

    CPGameObject& bulb = Find("bulb");
    auto* light = dynamic_cast<CPLight*>(bulb.GetVisual());
    ASSERT_NE(light, nullptr);
    const D3DLIGHT9* record = light->GetLightRecord();
    // The bulb's place (1, 2, 3) is relative to the house, which stands at x = 10, so the light
    // record holds 11, 2, 3.
    EXPECT_EQ(D3DXVECTOR3(record->Position.x, record->Position.y, record->Position.z),
              D3DXVECTOR3(11, 2, 3));
    EXPECT_EQ(record->Diffuse.g, 0.5f);
    EXPECT_EQ(record->Range, 20.0f);

    CPGameObject& smoke = Find("smoke");
    EXPECT_EQ(smoke.GetVisualKind(), CPGameObject::kParticleSystem);
    EXPECT_EQ(smoke.GetParent().Get(), root.Get());
}

TEST_F(SceneFill, ThePartAnimationMovesTheDoor)
{
    CPGameObject& door = Find("door");
    CPRefPtrT<CPPartAnimation> open = door.GetAnimation("open");
    ASSERT_TRUE(open.IsSet());
    EXPECT_EQ(open->GetTarget(), &door);
    // The step is taken by hand: a quarter of a second for this one update, then back to zero so
    // nothing else advances.
    g_FrameTime = 0.25f;
    open->Update();
    g_FrameTime = 0.0f;
    EXPECT_NEAR(door.GetPosition().x, 0.5f, 1e-5f) << "halfway through the first step";
    EXPECT_NEAR(door.GetPosition().z, 1.5f, 1e-5f);
}

TEST_F(SceneFill, LevelsOfDetailFollowTheRootWithABodyAndAVertexAnimationThatPlays)
{
    ASSERT_EQ(root->GetAttachedObjects().size(), 3u);
    CPGameObject& crate = Lod(1);
    EXPECT_EQ(crate.GetName(), "crate");
    EXPECT_NE(crate.GetPhysicData(), nullptr) << "a body even without mass";
    // The crate's own offset of z = 1 in its mesh file does not show up here; the object sits
    // exactly where the root is.
    EXPECT_EQ(crate.GetPosition(), D3DXVECTOR3(10, 0, 0)) << "levels of detail follow the root";

    CPGameObject& man = Lod(2);
    CPAnimatedObject* body = man.GetAnimatedObject();
    ASSERT_NE(body, nullptr);
    // Set before Draw, since the total time decides which frame is filled. The second frame lies
    // one unit further along x than the root, hence 11.
    g_TotalTime = 1.5;
    const Written written = Draw(*body);
    EXPECT_EQ(Positions(written.vertices), TriangleAt(11, 0, 0)) << "the second frame";
    EXPECT_EQ(written.indices, (std::vector<CPRenderIndex>{0, 1, 2}));
}
