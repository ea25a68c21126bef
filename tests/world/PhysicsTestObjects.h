#pragma once
// Building blocks of the physics tests: game objects with physics data, a
// created physics world, flat terrain meshes and settings put back afterwards.

#include "Render/PMaterial.h"
#include "car/PCar.h"
#include "core/ConfigSettings.h"
#include "core/PGameObject.h"
#include "core/PPartAnimation.h"
#include "core/PRenderVertex.h"
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

inline const D3DXQUATERNION kNoRotation{0.0f, 0.0f, 0.0f, 1.0f};

// Objects a test makes in the storage of a game object it destroyed: one of the
// same kind and one of another kind.
struct NewcomerCase
{
    const char* newcomer;
    CPObject* (*make)(void* storage);
};
inline const NewcomerCase kNewcomers[] = {
    {"game object",
     [](void* storage) -> CPObject* { return new (storage) CPGameObject("newcomer"); }},
    {"physics data", [](void* storage) -> CPObject* { return new (storage) CPPhysicData; }},
};
inline constexpr std::size_t kNewcomerStorageSize =
    std::max(sizeof(CPGameObject), sizeof(CPPhysicData));

// Sets "weight_div" for the test and puts the previous value back.
class ScopedWeightDiv
{
public:
    explicit ScopedWeightDiv(std::int32_t value) : m_saved(g_WeightDiv) { g_WeightDiv = value; }
    ~ScopedWeightDiv() { g_WeightDiv = m_saved; }
    ScopedWeightDiv(const ScopedWeightDiv&) = delete;
    ScopedWeightDiv& operator=(const ScopedWeightDiv&) = delete;

private:
    std::int32_t m_saved;
};

// A game object holding physics data. The object ends before its data, and a
// car model the physics world gave it ends with the object.
struct PhysicalObject
{
    explicit PhysicalObject(const std::string& name) : object(std::make_unique<CPGameObject>(name))
    {
        data = std::make_unique<CPPhysicData>(object.get());
        object->SetPhysicData(data.get());
    }
    ~PhysicalObject()
    {
        if (object == nullptr)
            return;
        CPCar* car = object->GetCar().Get();
        object->SetCar(nullptr);
        delete car;
        object.reset();
    }
    PhysicalObject(const PhysicalObject&) = delete;
    PhysicalObject& operator=(const PhysicalObject&) = delete;

    // A box of the given extents along x, y and z and the given mass, as the
    // whole body and as its one collision shape.
    PhysicalObject& WithBox(float sizeX, float sizeY, float sizeZ, float mass)
    {
        data->SetBox(sizeZ, sizeX, sizeY, mass);
        data->AddBoxGeometry(D3DXVECTOR3(), kNoRotation, sizeX, sizeZ, sizeY, mass);
        return *this;
    }

    std::unique_ptr<CPPhysicData> data;
    std::unique_ptr<CPGameObject> object;
};

inline void CreateLevelWorld(CPPhysicsWorld& world)
{
    world.Create(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(100.0f, 100.0f, 100.0f), 500, 500, 500);
}

inline D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    return *D3DXMatrixIdentity(&identity);
}

inline CPRenderVertex VertexAt(float x, float y, float z)
{
    CPRenderVertex vertex;
    vertex.position = D3DXVECTOR3(x, y, z);
    return vertex;
}

// A mesh as the terrain builder takes it.
struct TestMesh
{
    std::vector<CPRenderVertex> vertices;
    std::vector<CPRenderIndex> indices;

    // Appends a triangle with its own three vertices.
    TestMesh& Triangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
    {
        const auto first = static_cast<CPRenderIndex>(vertices.size());
        for (const D3DXVECTOR3& corner : {a, b, c})
            vertices.push_back(VertexAt(corner.x, corner.y, corner.z));
        indices.insert(indices.end(), {first, static_cast<CPRenderIndex>(first + 1),
                                       static_cast<CPRenderIndex>(first + 2)});
        return *this;
    }
    // Appends a square from (x0, y0) to (x1, y1) at height z, as two triangles.
    TestMesh& Square(float x0, float y0, float x1, float y1, float z)
    {
        Triangle({x0, y0, z}, {x1, y0, z}, {x0, y1, z});
        return Triangle({x1, y0, z}, {x1, y1, z}, {x0, y1, z});
    }
};

inline void BuildTerrain(CPPhysicsWorld& world, const TestMesh& mesh,
                         const D3DXMATRIX& placement = Identity())
{
    world.BuildTerrain(mesh.vertices, mesh.indices, placement);
}

inline void ExpectNear(const PhysicsKitVector3& actual, const D3DXVECTOR3& expected,
                       float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
