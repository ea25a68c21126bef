/*
 * Builds game objects straight from node records, without a file, and checks what the plain and
 * the P3d path make of them: meshes, boxes, physics shapes and the order in which objects are
 * finished. The fixture's builder reports finished objects by name into m_finished. Masses are
 * divided by the global g_WeightDiv, which the fixture sets to 10 for a test and then restores.
 * Geometry supplies a shape record with a distinct value for nearly every field, so that mixed-up
 * axes or sizes show.
 */
#include "Render/MeshNodeShapes.h"
#include "Render/PMeshNodeBuilder.h"
#include "Render/PRenderObject.h"
#include "core/ConfigSettings.h"
#include "core/PGameObject.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/NewObjectSweep.h"
#include "world/PPhysicData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A node record as the reader gives it.
CPMeshNodeRecord Node(const std::string& name, float offset = 0.0f)
{
    // A unit right triangle in the xy plane, moved along x by the offset, so that a vertex
    // position tells which node it came from.
    CPMeshNodeRecord node;
    node.name = name;
    node.vertices = {FixtureVertex(offset, 0, 0), FixtureVertex(offset + 1, 0, 0),
                     FixtureVertex(offset, 1, 0)};
    node.indices = {0, 1, 2};
    return node;
}

CPMeshGeometry Geometry(std::int32_t kind)
{
    CPMeshGeometry geometry;
    geometry.kind = kind;
    geometry.size1 = 2;
    geometry.size2 = 4;
    geometry.size3 = 6;
    geometry.position = D3DXVECTOR3(1, 2, 3);
    // Half a right angle about z, stored inverted.
    geometry.rotation = D3DXQUATERNION(0, 0, -0.38268343f, 0.92387953f);
    geometry.radius = 0.75f;
    geometry.mass = 30;
    return geometry;
}

// Treats the point as a row vector with w = 1, so the matrix's translation is applied along with
// its rotation.
D3DXVECTOR3 Transformed(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &matrix);
    return out;
}

// Compares with a tolerance, since rotated coordinates carry rounding errors that an exact
// comparison would reject.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The builder is declared last and so destroyed first, which keeps m_finished alive for as long as
// the callback that writes to it exists.
class MeshNodeBuilderTest : public testing::Test
{
protected:
    MeshNodeBuilderTest()
        : m_previousWeightDiv(g_WeightDiv),
          m_builder([this](CPGameObject& object) { m_finished.push_back(object.GetName()); })
    {
        // Runs after the initialiser has saved the old value, which the destructor puts back so
        // that other tests see it unchanged.
        g_WeightDiv = 10;
    }
    ~MeshNodeBuilderTest() override { g_WeightDiv = m_previousWeightDiv; }

    NewObjectSweep m_sweep;
    std::int32_t m_previousWeightDiv;
    std::vector<std::string> m_finished;
    CPMeshNodeBuilder m_builder;
};

} // namespace

TEST_F(MeshNodeBuilderTest, APlainNodeBecomesAStaticMeshObjectWithItsPartBoxesAndChildren)
{
    CPMeshNodeRecord record = Node("body");
    record.partBoxes = {{D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6)}};
    record.children = {Node("wheel", 10), Node("door", 20)};
    // A third level, so the finishing order can show depth first: the hub comes before its wheel,
    // and the wheel before its sibling door.
    record.children[0].children = {Node("hub", 30)};

    const CPRefPtrT<CPGameObject> root = m_builder.BuildPlain(record);

    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(root->GetName(), "body");
    EXPECT_EQ(root->GetVisualKind(), CPGameObject::kStaticMesh);
    const CPRenderObject* mesh = root->GetRenderObject();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertices().size(), 3u);
    EXPECT_EQ(mesh->GetWorldVertices().size(), 3u);
    // Nothing has placed the object yet, so the world vertices equal the node's own: the second is
    // at 0 + 1 on x.
    EXPECT_EQ(mesh->GetWorldVertices()[1].position, D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(mesh->GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2}));
    ASSERT_EQ(root->GetPartBoxes().size(), 1u);
    EXPECT_EQ(root->GetPartBoxes()[0].GetCentre(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(root->GetPartBoxes()[0].GetHalfExtents(), D3DXVECTOR3(4, 5, 6));
    EXPECT_EQ(root->GetPhysicData(), nullptr);
    ASSERT_EQ(root->GetChildren().size(), 2u);
    EXPECT_EQ(root->GetChildren()[0]->GetName(), "wheel");
    EXPECT_EQ(root->GetChildren()[1]->GetName(), "door");
    EXPECT_EQ(
        root->GetChild("wheel")->GetChild("hub")->GetRenderObject()->GetVertices()[0].position,
        D3DXVECTOR3(30, 0, 0));
    // Each object is finished after its children are attached.
    EXPECT_EQ(m_finished, (std::vector<std::string>{"hub", "wheel", "door", "body"}));
}

TEST_F(MeshNodeBuilderTest, AP3dNodeGetsABodyEvenWithoutMassAndIsPlaced)
{
    CPMeshNodeRecord record = Node("crate");
    record.body = {1, 2, 3, 0};
    record.placement = {D3DXVECTOR3(5, 6, 7), D3DXQUATERNION(0, 0.6f, 0, 0.8f)};
    record.children = {Node("lid")};
    record.children[0].body.mass = 50;

    const CPRefPtrT<CPGameObject> root = m_builder.BuildP3d(record);

    const CPPhysicData* physicData = root->GetPhysicData();
    ASSERT_NE(physicData, nullptr);
    EXPECT_EQ(physicData->GetOwner(), root.Get());
    // The shape's size2 comes from the first of the record's body values and size1 from the
    // second; size3 and the mass keep their places.
    EXPECT_EQ(physicData->GetShape().size2, 1);
    EXPECT_EQ(physicData->GetShape().size1, 2);
    EXPECT_EQ(physicData->GetShape().size3, 3);
    EXPECT_EQ(physicData->GetShape().mass, 0);
    EXPECT_EQ(root->GetPosition(), D3DXVECTOR3(5, 6, 7));
    EXPECT_EQ(root->GetRotation(), D3DXQUATERNION(0, 0.6f, 0, 0.8f));
    const CPGameObject& lid = *root->GetChildren()[0];
    ASSERT_NE(lid.GetPhysicData(), nullptr);
    EXPECT_EQ(lid.GetPhysicData()->GetShape().mass, 5); // 50 over "weight_div" 10
    EXPECT_EQ(m_finished, (std::vector<std::string>{"lid", "crate"}));
}

TEST_F(MeshNodeBuilderTest, AP3dNodesOwnBoxSpansItsVerticesOnEveryAxis)
{
    CPMeshNodeRecord far = Node("far");
    // With all coordinates far below zero, a search for the maximum that began at 0 would give a
    // wrong box. On x the middle of -700000 and -600000 is -650000, with 50000 to either side.
    far.vertices = {FixtureVertex(-700000, -700000, -700000),
                    FixtureVertex(-600000, -650000, -690000)};
    far.indices = {0, 1, 1};
    const CPRefPtrT<CPGameObject> farObject = m_builder.BuildP3d(far);
    EXPECT_EQ(farObject->GetOwnBox().GetCentre(), D3DXVECTOR3(-650000, -675000, -695000));
    EXPECT_EQ(farObject->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(50000, 25000, 5000));

    // Without vertices there is no minimum or maximum to take, so the box must come out as zero
    // rather than as leftover start values.
    CPMeshNodeRecord empty;
    empty.name = "empty";
    const CPRefPtrT<CPGameObject> emptyObject = m_builder.BuildP3d(empty);
    EXPECT_EQ(emptyObject->GetOwnBox().GetCentre(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(emptyObject->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(0, 0, 0));
}

TEST_F(MeshNodeBuilderTest, ABoxRecordGivesAShapeAndAPartBoxThatTurnTheSameWay)
{
    CPMeshNodeRecord record = Node("ramp");
    record.geometries = {Geometry(CPMeshGeometry::kBox)};
    const CPRefPtrT<CPGameObject> ramp = m_builder.BuildP3d(record);

    ASSERT_EQ(ramp->GetPhysicData()->GetGeometries().size(), 1u);
    const CPPhysicGeometry& shape = ramp->GetPhysicData()->GetGeometries()[0];
    EXPECT_EQ(shape.kind, CPPhysicGeometry::kBox);
    // The height is size2, which runs along z: 3 + 4 / 2 = 5.
    EXPECT_EQ(shape.position, D3DXVECTOR3(1, 2, 5)); // raised by half its height
    EXPECT_EQ(shape.size1, 2);
    EXPECT_EQ(shape.size2, 4);
    EXPECT_EQ(shape.size3, 6);
    // Divided by the weight setting: 30 / 10 = 3.
    EXPECT_EQ(shape.mass, 3);
    ASSERT_EQ(ramp->GetPartBoxes().size(), 1u);
    const CPOrientedBox& box = ramp->GetPartBoxes()[0];
    // The box is centred in its own space; its position and rotation are held in the local matrix
    // used below.
    EXPECT_EQ(box.GetCentre(), D3DXVECTOR3(0, 0, 0));
    // The shape keeps the full sizes, while the part box takes halves with y and z exchanged: 2 /
    // 2, 6 / 2 and 4 / 2.
    EXPECT_EQ(box.GetHalfExtents(), D3DXVECTOR3(1, 3, 2));

    // The shape's rotation, as the physics world turns it, moves a corner of
    // the box where the part box's matrix moves it.
    D3DXMATRIX shapeMatrix;
    D3DXMatrixRotationQuaternion(&shapeMatrix, &shape.rotation);
    // The corner lies at the box's half extents. They differ on each axis, so a rotation in the
    // wrong direction would move it elsewhere.
    const D3DXVECTOR3 corner(1, 3, 2);
    ExpectNear(Transformed(corner, box.GetLocalMatrix()),
               Transformed(corner, shapeMatrix) + shape.position);
    // Turned a half right angle about z: the x axis goes toward +y.
    ExpectNear(Transformed(D3DXVECTOR3(1, 0, 0), box.GetLocalMatrix()),
               D3DXVECTOR3(1 + 0.70710678f, 2 + 0.70710678f, 5));
}

TEST_F(MeshNodeBuilderTest, ACylinderRecordGivesOnlyAShapeAndOtherKindsNothing)
{
    CPMeshNodeRecord record = Node("barrel");
    // Kinds 7 and -1 match no shape and must be passed over without disturbing the cylinder before
    // them.
    record.geometries = {Geometry(CPMeshGeometry::kCylinder), Geometry(7), Geometry(-1)};
    const CPRefPtrT<CPGameObject> barrel = m_builder.BuildP3d(record);

    ASSERT_EQ(barrel->GetPhysicData()->GetGeometries().size(), 1u);
    const CPPhysicGeometry& shape = barrel->GetPhysicData()->GetGeometries()[0];
    EXPECT_EQ(shape.kind, CPPhysicGeometry::kCylinder);
    // Unlike a box, a cylinder is not raised: z stays 3 although size2 is 4.
    EXPECT_EQ(shape.position, D3DXVECTOR3(1, 2, 3));
    // The sign of z is turned back from the record's, since the rotation is stored inverted there.
    EXPECT_EQ(shape.rotation, D3DXQUATERNION(0, 0, 0.38268343f, 0.92387953f));
    EXPECT_EQ(shape.diameter, 0.75f);
    EXPECT_EQ(shape.size2, 4);
    EXPECT_EQ(shape.mass, 3);
    EXPECT_TRUE(barrel->GetPartBoxes().empty());
}

TEST_F(MeshNodeBuilderTest, WithoutAFinishStepTheTreeIsStillBuilt)
{
    CPMeshNodeRecord record = Node("solo");
    record.children = {Node("child")};
    // A null finish step must be skipped, not called. The builder is a temporary that ends with
    // this statement, while the tree it built is used afterwards.
    const CPRefPtrT<CPGameObject> root = CPMeshNodeBuilder(nullptr).BuildPlain(record);
    EXPECT_EQ(root->GetChildren().size(), 1u);
}
