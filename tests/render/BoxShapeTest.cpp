// Where the collision box of a "p3d" box record stands against the mesh it
// belongs to. The node draws a long box turned a sixth of a turn about z; its
// box record describes the same box, its rotation stored inverted as the
// files store it. Line sensors of the physics kit, dropped through a point on
// the drawn box's long axis and through its mirror image across the x axis,
// find the collision box only where the drawn box is.

#include "tests/render/SceneLoaderFixture.h"

#include "Render/PRenderObject.h"
#include "core/PGameObject.h"
#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSensor.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "world/PPhysicsWorld.h"

#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

constexpr float kLength = 8.0f;
constexpr float kWidth = 2.0f;
constexpr float kHeight = 2.0f;
constexpr float kTurn = 1.0471976f; // a sixth of a turn

D3DXQUATERNION TurnAboutZ(float angle)
{
    return D3DXQUATERNION(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
}

// The box standing on the origin, turned by kTurn about z, as drawn.
MeshFileBuilder::Node TurnedBoxNode()
{
    MeshFileBuilder::Node node;
    node.name = "ramp";
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, kTurn);
    for (int corner = 0; corner < 8; ++corner)
    {
        const D3DXVECTOR3 local((corner & 1) != 0 ? kLength / 2 : -kLength / 2,
                                (corner & 2) != 0 ? kWidth / 2 : -kWidth / 2,
                                (corner & 4) != 0 ? kHeight : 0.0f);
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &local, &turn);
        node.vertices.push_back(FixtureVertex(placed.x, placed.y, placed.z));
    }
    node.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    node.body.size1 = node.body.size2 = node.body.size3 = 0.1f;
    node.body.mass = 10.0f;
    CPMeshGeometry box;
    box.kind = CPMeshGeometry::kBox;
    box.size1 = kLength;
    box.size2 = kHeight;
    box.size3 = kWidth;
    const D3DXQUATERNION drawnTurn = TurnAboutZ(kTurn);
    D3DXQuaternionConjugate(&box.rotation, &drawnTurn);
    box.mass = 10.0f;
    node.geometries = {box};
    return node;
}

class BoxShapeTest : public SceneLoaderTest
{
protected:
    BoxShapeTest()
    {
        m_world.Create(D3DXVECTOR3(-100.0f, -100.0f, -100.0f), D3DXVECTOR3(100.0f, 100.0f, 100.0f),
                       500, 500, 500);
    }

    // How deep a line dropped from high above through (x, y) reaches into
    // what it hits; 0 when it hits nothing.
    static float DepthBelow(PhysicsKitSimulator& simulator, float x, float y)
    {
        PhysicsKitRigidBody& probe = *simulator.CreateRigidBody();
        PhysicsKitGeometry& shape = *probe.AddGeometry();
        shape.SetBoxSize({0.1f, 0.1f, 0.1f});
        probe.UpdateBoundingInfo();
        probe.SetPosition({x, y, 40.0f});
        PhysicsKitSensor& sensor = *probe.AddSensor();
        sensor.SetLineSensor({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -50.0f});
        simulator.Advance(PhysicsKitSimulator::kStepTime);
        const float depth = sensor.GetDetectionDepth();
        simulator.ReleaseBody(probe);
        return depth;
    }

    CPPhysicsWorld m_world;
};

} // namespace

TEST_F(BoxShapeTest, TheCollisionBoxStandsWhereTheDrawnBoxIs)
{
    WriteMeshFile("ramp.p3d",
                  MeshFileBuilder(MeshFileBuilder::Variant::kP3d).Add(TurnedBoxNode()).Bytes());
    WriteMeshFile("ramp.rdf", "type=ramp.p3d\n");
    const CPRefPtrT<CPGameObject> ramp = Load("ramp.rdf");
    ASSERT_TRUE(ramp.IsSet());
    ASSERT_NE(ramp->GetPhysicData(), nullptr);
    m_world.AddObject(ramp.Get(), true, 0);
    PhysicsKitSimulator* simulator = m_world.GetSimulator();
    ASSERT_NE(simulator, nullptr);

    const float along = 3.0f;
    const float onAxisX = along * std::cos(kTurn);
    const float onAxisY = along * std::sin(kTurn);
    // The line runs from 40 down to -10: past the box's top (2) it reaches 12.
    EXPECT_NEAR(DepthBelow(*simulator, onAxisX, onAxisY), 12.0f, 0.1f)
        << "on the drawn box's long axis";
    EXPECT_EQ(DepthBelow(*simulator, onAxisX, -onAxisY), 0.0f)
        << "on the axis of the box turned the other way";
    EXPECT_EQ(DepthBelow(*simulator, 0.0f, along), 0.0f) << "beside both";
}
