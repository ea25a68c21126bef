/*
 * Follows a mesh from its object-space vertices to the arrays a draw would read: the owner's world
 * matrix gives world vertices, effects alter the output, and Fill writes vertices and offset
 * indices. The fixture supplies plain arrays whose unused slots are recognisable, so a missing or
 * surplus write shows up. The owner's transform-changed flag ties the calls together: moving the
 * owner and updating its transforms raises it, and Fill recomputes the world vertices and clears
 * it. The remaining tests cover sharing, copying, part boxes, ended owners and materials, and the
 * light node.
 */
#include "Render/PAnimEffect.h"
#include "Render/PFadeEffect.h"
#include "Render/PLight.h"
#include "Render/PMovingTexEffect.h"
#include "Render/PRenderObject.h"
#include "tests/render/NodeTestObjects.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace
{
// Far above any index these tests write (the highest is 5 + 2 = 7), so a slot that still holds it
// was not written.
constexpr CPRenderIndex kSentinelIndex = 0xBEEF;

class RenderObjectTest : public NodeTest
{
protected:
    // A triangle mesh of the owner with its world vertices copied from the
    // vertices, as the loader leaves it.
    CPRenderObject* MakeMesh(CPGameObject* owner)
    {
        auto* mesh = new CPRenderObject(owner);
        // Each vertex lies on its own axis at its own distance, 1, 2 or 3, so a mixed-up axis or
        // vertex changes the expected numbers.
        mesh->SetGeometry(
            {MakeNodeVertex(1, 0, 0), MakeNodeVertex(0, 2, 0), MakeNodeVertex(0, 0, 3)}, {0, 1, 2});
        // Without an owner there is no world matrix to apply; tests of copying and index handling
        // use that form.
        if (owner != nullptr)
            owner->SetVisual(mesh, CPGameObject::kStaticMesh);
        return mesh;
    }

    // Eight slots leave room behind the three vertices of MakeMesh, where a write past the end can
    // be seen.
    std::array<CPRenderVertex, 8> vertices;
    std::array<CPRenderIndex, 8> indices;

    void SetUp() override
    {
        NodeTest::SetUp();
        vertices.fill(CPRenderVertex{});
        indices.fill(kSentinelIndex);
    }
};
} // namespace

TEST_F(RenderObjectTest, NamesItsTypeAndStartsEmpty)
{
    CPRenderObject mesh(nullptr);
    EXPECT_EQ(mesh.GetTypeName(), "CPRenderObject");
    EXPECT_EQ(mesh.GetInstanceSize(), sizeof(CPRenderObject));
    EXPECT_FALSE(mesh.IsShared());
    EXPECT_FALSE(mesh.HasEffects());
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_EQ(mesh.GetIndexCount(), 0);
    EXPECT_FALSE(mesh.GetMaterial().IsSet());
    // The arrays are valid here, so only the mesh's own empty state keeps Fill from writing.
    mesh.Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(indices[0], kSentinelIndex);
}

TEST_F(RenderObjectTest, FillPlacesTheVerticesWithTheOwnersWorldMatrixAndOffsetsTheIndices)
{
    CPGameObject* owner = MakeOwner(10, 20, 30);
    CPRenderObject* mesh = MakeMesh(owner);
    // The flag has to be up before the fill, or its being down at the end would prove nothing.
    ASSERT_TRUE(owner->HasTransformChanged());

    ASSERT_EQ(mesh->GetVertexCount(), 3);
    ASSERT_EQ(mesh->GetIndexCount(), 3);
    // The third argument is added to each index and does not move the vertices: indices 0, 1, 2
    // become 5, 6, 7 while the vertices still start at slot 0.
    mesh->Fill(vertices.data(), indices.data(), 5, 0);

    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(11, 20, 30));
    EXPECT_EQ(vertices[1].position, D3DXVECTOR3(10, 22, 30));
    EXPECT_EQ(vertices[2].position, D3DXVECTOR3(10, 20, 33));
    EXPECT_EQ(vertices[0].diffuse, 0x80402010u);
    EXPECT_EQ(vertices[0].texture1, D3DXVECTOR2(0.5f, 1.5f));
    EXPECT_EQ(indices[0], 5);
    EXPECT_EQ(indices[1], 6);
    EXPECT_EQ(indices[2], 7);
    // The first slot behind the mesh is untouched in both arrays: the index keeps the sentinel and
    // the vertex its zeroes.
    EXPECT_EQ(indices[3], kSentinelIndex);
    EXPECT_EQ(vertices[3].position, D3DXVECTOR3(0, 0, 0));
    EXPECT_FALSE(owner->HasTransformChanged()) << "the fill used the new world matrix";
}

TEST_F(RenderObjectTest, WorldVerticesAreRecomputedOnlyWhenTheOwnersFlagIsSet)
{
    CPGameObject* owner = MakeOwner(10, 0, 0);
    CPRenderObject* mesh = MakeMesh(owner);
    mesh->Fill(vertices.data(), indices.data(), 0, 0);

    owner->SetPosition(50, 0, 0);
    owner->UpdateTransforms();
    // Lowering the flag by hand makes the move to 50 invisible to Fill, which then reuses the
    // world vertex of the first fill, 10 + 1 = 11.
    owner->ClearTransformChanged();
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(11, 0, 0)) << "flag clear: stale world vertices";

    // The position does not change this time; updating the transforms again is what raises the
    // flag, and the fill now gives 50 + 1 = 51.
    owner->SetPosition(50, 0, 0);
    owner->UpdateTransforms();
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(51, 0, 0));
}

TEST_F(RenderObjectTest, UpdateWorldVerticesTurnsNormalsByTheRotationAndCopiesTheDiffuse)
{
    CPGameObject* owner = new CPGameObject("turned");
    D3DXQUATERNION quarter;
    const D3DXVECTOR3 up(0, 0, 1);
    // A quarter turn about z takes the x axis to the y axis, so both the position (1, 0, 0) and
    // the normal end up at (0, 1, 0). The cosine of a rounded pi / 2 is not exactly zero, hence
    // the tolerance below.
    D3DXQuaternionRotationAxis(&quarter, &up, D3DX_PI / 2);
    owner->SetRotation(quarter.x, quarter.y, quarter.z, quarter.w);
    owner->UpdateTransforms();
    CPRenderObject* mesh = MakeMesh(owner);
    mesh->GetVertices()[0].diffuse = 0x11223344;
    // Set on the world vertex alone, so copying whole vertices from object space would overwrite
    // it and fail the last check.
    mesh->GetWorldVertices()[0].specular = 0x55667788;

    mesh->UpdateWorldVertices();
    const CPRenderVertex& world = mesh->GetWorldVertices()[0];
    EXPECT_NEAR(world.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(world.position.y, 1.0f, 1e-6f);
    EXPECT_NEAR(world.normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(world.normal.y, 1.0f, 1e-6f);
    EXPECT_EQ(world.diffuse, 0x11223344u);
    EXPECT_EQ(world.specular, 0x55667788u) << "fields other than position, normal, diffuse stay";
}

TEST_F(RenderObjectTest, FewerWorldVerticesThanVerticesAreNeverWrittenPast)
{
    CPGameObject* owner = MakeOwner(1, 1, 1);
    CPRenderObject* mesh = MakeMesh(owner);
    // The two vertex lists now differ in length, 3 against 1. The count follows the shorter one,
    // and neither the update nor the fill may grow the world list back.
    mesh->GetWorldVertices().resize(1);
    ASSERT_EQ(mesh->GetVertexCount(), 1);
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(mesh->GetWorldVertices().size(), 1u);
    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(2, 1, 1));
}

TEST_F(RenderObjectTest, ASharedMeshReservesAndWritesNothing)
{
    CPGameObject* owner = MakeOwner(0, 0, 0);
    CPRenderObject* mesh = MakeMesh(owner);
    // The geometry stays in the mesh, but both counts read zero, so a caller that reserves space
    // by them reserves none.
    mesh->SetShared(true);
    EXPECT_TRUE(mesh->IsShared());
    EXPECT_EQ(mesh->GetVertexCount(), 0);
    EXPECT_EQ(mesh->GetIndexCount(), 0);
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(indices[0], kSentinelIndex);
    EXPECT_TRUE(owner->HasTransformChanged()) << "a shared mesh leaves the flag to the frame draw";
}

TEST_F(RenderObjectTest, AMeshWithoutWorldVerticesWritesNoIndices)
{
    CPRenderObject* mesh = MakeMesh(MakeOwner(0, 0, 0));
    // The three indices are still stored, but they would refer to vertices that are not written,
    // so their count reads zero too.
    mesh->GetWorldVertices().clear();
    EXPECT_EQ(mesh->GetIndexCount(), 0);
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(indices[0], kSentinelIndex);
}

TEST_F(RenderObjectTest, TheFirstEffectReadsTheWorldVerticesAndTheOthersWorkInPlace)
{
    CPRenderObject* mesh = MakeMesh(MakeOwner(0, 0, 0));
    // Order matters: the first effect reads the world vertices and writes the output, and each
    // later one reads that output. The coordinate goes 0.25, 0.125, 0.0625; if the second effect
    // read the world vertices again, it would stop at 0.125.
    mesh->AddVertexEffect(std::make_unique<CPAnimEffect>(2, 1, 0.0f));
    mesh->AddVertexEffect(std::make_unique<CPAnimEffect>(2, 1, 0.0f));
    mesh->AddVertexEffect(std::make_unique<CPFadeEffect>(0.0f));
    // A null effect is dropped when added, so Fill does not meet one in the list.
    mesh->AddVertexEffect(nullptr);
    EXPECT_EQ(mesh->GetEffects().size(), 3u);

    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_FLOAT_EQ(vertices[0].texture0.x, 0.0625f); // 0.25 halved twice
    EXPECT_EQ(vertices[0].diffuse, 0xFFFFFFFFu);
    // The world vertices keep their values, so effects do not pile up from one fill to the next.
    EXPECT_FLOAT_EQ(mesh->GetWorldVertices()[0].texture0.x, 0.25f);
    EXPECT_EQ(mesh->GetWorldVertices()[0].diffuse, 0x80402010u);
}

TEST_F(RenderObjectTest, TransformVerticesBakesTheMatrixIntoTheObjectSpaceVertices)
{
    CPRenderObject mesh(nullptr);
    mesh.SetGeometry({MakeNodeVertex(1, 2, 3)}, {});
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    // Adds a translation to the scaling: x becomes 1 * 2 + 100 = 102, while y and z only double.
    // The normal doubles as well but is not moved by the 100.
    scale._41 = 100;
    mesh.TransformVertices(scale);
    EXPECT_EQ(mesh.GetVertices()[0].position, D3DXVECTOR3(102, 4, 6));
    EXPECT_EQ(mesh.GetVertices()[0].normal, D3DXVECTOR3(2, 0, 0)) << "not renormalised";
    // Baking leaves the world vertices as they were; they match the new geometry only after a
    // later recomputation.
    EXPECT_EQ(mesh.GetWorldVertices()[0].position, D3DXVECTOR3(1, 2, 3));
}

TEST_F(RenderObjectTest, CopyIndicesCopiesThemUnchanged)
{
    CPRenderObject* mesh = MakeMesh(nullptr);
    // Both start at a value the call cannot report for these indices, which shows that it sets
    // them itself.
    int first = -1;
    int last = -1;
    mesh->CopyIndices(indices.data(), 0, first, last);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[2], 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
}

TEST_F(RenderObjectTest, ACopyDrawsAtItsNewOwnerWithItsOwnGeometryAndEffects)
{
    CPGameObject* templateOwner = MakeOwner(100, 0, 0, "template");
    CPRenderObject* source = MakeMesh(templateOwner);
    CPRefPtrT<CPMaterial> material = new CPMaterial;
    source->SetMaterial(material);
    source->AddVertexEffect(std::make_unique<CPFadeEffect>(10.0f));

    CPGameObject* copyOwner = MakeOwner(-5, 0, 0, "copy");
    // The copy refers to the same material object, while its effects are separate objects, so
    // changing an effect on one mesh leaves the other alone.
    CPRefPtrT<CPRenderNode> node = source->CopyFor(copyOwner);
    auto* copy = dynamic_cast<CPRenderObject*>(node.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), copyOwner);
    EXPECT_EQ(copy->GetMaterial().Get(), material.Get());
    ASSERT_EQ(copy->GetEffects().size(), 1u);
    EXPECT_NE(copy->GetEffects()[0].get(), source->GetEffects()[0].get());

    copy->GetVertices()[0].position.x = 7;
    EXPECT_EQ(source->GetVertices()[0].position.x, 1.0f);

    copy->Fill(vertices.data(), indices.data(), 0, 0);
    // Checks the second vertex because the first was edited above: 0 - 5 = -5 in x, with y still
    // 2.
    EXPECT_EQ(vertices[1].position, D3DXVECTOR3(-5, 2, 0));
}

TEST_F(RenderObjectTest, ACopiedGameObjectGetsAMeshOfItsOwn)
{
    CPGameObject* templateObject = MakeOwner(100, 0, 0, "car");
    MakeMesh(templateObject);

    // The new object is moved after the copy, so its mesh must read the new owner's matrix at the
    // fill: 1 - 20 = -19. A mesh still tied to the template would give 101.
    auto* car = new CPGameObject("car");
    car->CopyFrom(templateObject);
    car->SetPosition(-20, 0, 0);
    car->UpdateTransforms();

    CPRenderObject* mesh = car->GetRenderObject();
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh, templateObject->GetRenderObject());
    EXPECT_EQ(mesh->GetOwner(), car);
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(-19, 0, 0)) << "drawn where the copy is";
}

TEST_F(RenderObjectTest, ASharedCopyFetchesTheNamedBufferFromTheRenderer)
{
    // The copy asks the renderer for its buffer, so the host that provides the renderer has to
    // exist before CopyFor is called.
    RenderTestHost host;
    CPRenderObject* source = MakeMesh(nullptr);
    source->SetShared(true);
    source->SetSharedName("Rocks");
    CPRefPtrT<CPRenderNode> node = source->CopyFor(nullptr);
    auto* copy = dynamic_cast<CPRenderObject*>(node.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsShared());
    EXPECT_EQ(copy->GetSharedName(), "Rocks");
    ASSERT_NE(copy->GetSharedBuffer(), nullptr);
    EXPECT_EQ(copy->GetSharedBuffer()->vertexCount, 3);
    // The lookup passes no geometry and spells the name in lower case, yet gets the same buffer:
    // names match regardless of case.
    EXPECT_EQ(copy->GetSharedBuffer(),
              host.Render().GetStaticBuffer("rocks", nullptr, nullptr, 0, 0));
}

TEST_F(RenderObjectTest, NewGeometryABakingTransformOrAClearedFlagEndsSharing)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXMATRIX doubled;
    D3DXMatrixScaling(&doubled, 2, 2, 2);
    const struct
    {
        const char* change;
        std::function<void(CPRenderObject&)> apply;
        bool staysShared;
        D3DXVECTOR3 firstVertex; // of the fill after the change, owner at (10, 0, 0)
    } cases[] = {
        {"identity",
         [&identity](CPRenderObject& mesh) { mesh.TransformVertices(identity); },
         true,
         {}},
        {"scaling",
         [&doubled](CPRenderObject& mesh) { mesh.TransformVertices(doubled); },
         false,
         {12, 0, 0}},
        {"flag cleared", [](CPRenderObject& mesh) { mesh.SetShared(false); }, false, {11, 0, 0}},
        {"new geometry",
         [](CPRenderObject& mesh) {
             mesh.SetGeometry({MakeNodeVertex(5, 0, 0), MakeNodeVertex(6, 0, 0)}, {0, 1, 1});
         },
         false,
         {15, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        CPGameObject* owner = MakeOwner(10, 0, 0);
        CPRenderObject* mesh = MakeMesh(owner);
        CPStaticBuffer buffer;
        mesh->SetSharedName("house.mshroof#1");
        mesh->SetSharedBuffer(&buffer);
        mesh->SetShared(true);
        // With the flag down, a correct position after the change shows that the change itself
        // brings the world vertices up to date. Scaling gives 1 * 2 + 10 = 12, and clearing the
        // shared flag gives 1 + 10 = 11.
        owner->ClearTransformChanged();

        c.apply(*mesh);

        EXPECT_EQ(mesh->IsShared(), c.staysShared);
        if (c.staysShared)
        {
            EXPECT_EQ(mesh->GetSharedBuffer(), &buffer);
            EXPECT_EQ(mesh->GetVertexCount(), 0);
            continue;
        }
        // Ending the sharing drops the buffer and the name together, so no later copy can fetch a
        // buffer that no longer matches the geometry.
        EXPECT_EQ(mesh->GetSharedBuffer(), nullptr);
        EXPECT_EQ(mesh->GetSharedName(), "");
        ASSERT_EQ(mesh->GetVertexCount(), static_cast<int>(mesh->GetVertices().size()));
        // Wipes the result of the previous case, which could otherwise pass for this one.
        vertices.fill(CPRenderVertex{});
        mesh->Fill(vertices.data(), indices.data(), 0, 0);
        EXPECT_EQ(vertices[0].position, c.firstVertex) << "its own geometry at its owner";
    }
}

TEST_F(RenderObjectTest, PartBoxesFollowTheOwnerUnlessTheirWeightHoldsThem)
{
    CPGameObject* owner = MakeOwner(10, 0, 0);
    CPRenderObject* mesh = MakeMesh(owner);
    CPPartBox loose;
    loose.box = CPOrientedBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1));
    CPPartBox held = loose;
    // Both boxes start at the origin and differ only in weight; a weight of 1 keeps a box in place
    // when the owner's matrix is applied.
    held.weight = 1.0f;
    mesh->GetPartBoxes() = {loose, held};

    mesh->UpdateWorldVertices();
    EXPECT_EQ(mesh->GetPartBoxes()[0].box.GetWorldMatrix()._41, 0.0f) << "boxes do not follow";

    // Following is off by default and is read at each update, so the same call now moves the loose
    // box to x = 10.
    mesh->SetBoxesFollow(true);
    mesh->UpdateWorldVertices();
    EXPECT_EQ(mesh->GetPartBoxes()[0].box.GetWorldMatrix()._41, 10.0f);
    EXPECT_EQ(mesh->GetPartBoxes()[1].box.GetWorldMatrix()._41, 0.0f);
}

TEST_F(RenderObjectTest, AMeshWhoseOwnerEndedKeepsItsLastWorldVertices)
{
    CPGameObject* owner = MakeOwner(3, 0, 0);
    CPRenderObject* mesh = MakeMesh(owner);
    // Places the world vertices at 3 + 1 = 4 while the owner still exists.
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    delete owner;
    EXPECT_EQ(mesh->GetOwner(), nullptr);

    vertices.fill(CPRenderVertex{});
    // With no owner there is no matrix to apply, so the update leaves the vertices alone instead
    // of resetting them to object space.
    mesh->UpdateWorldVertices();
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(4, 0, 0));
}

TEST_F(RenderObjectTest, AMaterialEndedByItsCacheReadsAsNone)
{
    CPRenderObject mesh(nullptr);
    auto* material = new CPMaterial;
    mesh.SetMaterial(material);
    EXPECT_EQ(mesh.GetMaterial().Get(), material);
    // The mesh does not keep its material alive; its reference reads as unset once the material is
    // deleted, rather than pointing at freed memory.
    delete material;
    EXPECT_FALSE(mesh.GetMaterial().IsSet());
}

TEST_F(RenderObjectTest, ALightCarriesItsRecordToTheOwnersPosition)
{
    CPLight light;
    EXPECT_EQ(light.GetTypeName(), "CPLight");
    // Without an owner the record keeps the position it has, here zero.
    EXPECT_EQ(light.GetLightRecord()->Position.x, 0.0f);
    light.GetLight().Range = 40.0f;

    auto* owner = new CPGameObject("lamp");
    owner->SetPosition(1, 2, 3);
    owner->UpdateTransforms();
    light.SetOwner(owner);
    // The position is brought up to date when the record is requested, so the request comes after
    // the owner's transforms are updated. The range set earlier is kept.
    const D3DLIGHT9* record = light.GetLightRecord();
    EXPECT_EQ(record->Position.x, 1.0f);
    EXPECT_EQ(record->Position.z, 3.0f);
    EXPECT_EQ(record->Range, 40.0f);

    // A copy takes over the light's settings but belongs to the owner passed in, here none.
    CPRefPtrT<CPRenderNode> copy = light.CopyFor(nullptr);
    auto* copied = dynamic_cast<CPLight*>(copy.Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetLight().Range, 40.0f);
    EXPECT_EQ(copied->GetOwner(), nullptr);

    delete owner;
    EXPECT_EQ(light.GetLightRecord()->Position.y, 2.0f) << "an ended owner leaves the position";
}

TEST_F(RenderObjectTest, NewGeometryOfAPlacedMeshIsDrawnAtItsOwnerAtOnce)
{
    CPGameObject* owner = MakeOwner(10, 20, 30);
    CPRenderObject* mesh = MakeMesh(owner);
    mesh->Fill(vertices.data(), indices.data(), 0, 0);
    // The first fill has lowered the flag, so the second cannot rely on it. New geometry must
    // cause its own recomputation, giving 4 + 10 = 14 in x for the first vertex.
    ASSERT_FALSE(owner->HasTransformChanged());

    mesh->SetGeometry({MakeNodeVertex(4, 0, 0), MakeNodeVertex(0, 5, 0), MakeNodeVertex(0, 0, 6)},
                      {0, 1, 2});
    mesh->Fill(vertices.data(), indices.data(), 0, 0);

    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(14, 20, 30));
    EXPECT_EQ(vertices[1].position, D3DXVECTOR3(10, 25, 30));
    EXPECT_EQ(vertices[2].position, D3DXVECTOR3(10, 20, 36));
}
