#include "world/PPhysicsWorld.h"

#include "Sound/PSoundManager.h"
#include "car/PCar.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PLog.h"
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "world/KitConversions.h"
#include "world/PPhysicData.h"

#include <algorithm>

namespace
{
constexpr PhysicsKitVector3 kGravity{0.0f, 0.0f, -9.8f};

PhysicsKitSizeInfo LevelSizeInfo()
{
    PhysicsKitSizeInfo sizes;
    sizes.rigidBodiesCount = 500;
    sizes.animatedBodiesCount = 1000;
    sizes.rigidParticleCount = 500;
    sizes.controllersCount = 50;
    sizes.overlappedPairsCount = 1500;
    sizes.geometriesCount = 5000;
    sizes.constraintsCount = 150;
    sizes.constraintSetsCount = 150;
    sizes.constraintBufferSize = 10;
    sizes.sensorsCount = 1000;
    sizes.terrainNodesStartCount = 200;
    sizes.terrainNodesGrowByCount = -1;
    return sizes;
}

PhysicsKitPose GeometryPose(const CPPhysicGeometry& record)
{
    return {KitRotationOf(record.rotation), ToKit(record.position)};
}

// False for a kind without a shape: its geometry gets no shape, pose or
// material.
bool ShapeGeometry(PhysicsKitGeometry& geometry, const CPPhysicGeometry& record)
{
    if (record.kind == CPPhysicGeometry::kBox)
        geometry.SetBoxSize(record.size1, record.size3, record.size2);
    else if (record.kind == CPPhysicGeometry::kCylinder)
        geometry.SetCylinder(record.diameter, record.size2);
    else
        return false;
    geometry.SetTransform(GeometryPose(record));
    return true;
}
} // namespace

CPPhysicsWorld::CPPhysicsWorld()
{
    SetKey(kTaskKey);
}

CPPhysicsWorld::~CPPhysicsWorld()
{
    ForgetBodies();
}

unsigned int CPPhysicsWorld::GetInstanceSize() const
{
    return sizeof(CPPhysicsWorld);
}

std::string CPPhysicsWorld::GetTypeName() const
{
    return "CPPhysicsWorld";
}

void CPPhysicsWorld::Update()
{
    if (m_simulator == nullptr)
        return;
    if (!PhysicsKitSimulator::IsValidFrameTime(g_FrameTime))
    {
        ReportInvalidFrameTime(g_FrameTime);
        return;
    }
    m_simulator->Advance(g_FrameTime);
    FollowBodies();
}

void CPPhysicsWorld::ReportInvalidFrameTime(float frameTime)
{
    if (m_invalidFrameTimeReported)
        return;
    m_invalidFrameTimeReported = true;
    GetLog().Print(0, "Physics: frame time %g skipped; it is not a finite time of zero or more\n",
                   static_cast<double>(frameTime));
}

void CPPhysicsWorld::Create(const D3DXVECTOR3&, const D3DXVECTOR3&, std::int32_t, std::int32_t,
                            std::int32_t)
{
    EndSimulation();
    m_simulator = PhysicsKitSimulator::CreateSimulator(LevelSizeInfo(), kGravity);
    SetUpSimulator();
}

void CPPhysicsWorld::EndSimulation()
{
    ForgetBodies();
    ClearRegisteredObjects();
    DropEarlierLevelSupplies();
    m_parked.clear();
    m_parkingDepth = kFirstParkingDepth;
    m_invalidFrameTimeReported = false;
    m_simulator.reset();
}

void CPPhysicsWorld::ForgetBodies()
{
    for (CPPhysicData* data : m_bodyHolders)
        data->ForgetBody();
    m_bodyHolders.clear();
    m_bodyObjects.clear();
}

void CPPhysicsWorld::ClearRegisteredObjects()
{
    for (CPGameObject* object : GetRegisteredObjects())
    {
        if (object->GetPhysicData() != nullptr)
            object->GetPhysicData()->SetActive(false);
    }
    m_registered.clear();
}

// The terrain and the meshes supplied since the last Create belong to the
// level being created; older ones belong to the level that ends.
void CPPhysicsWorld::DropEarlierLevelSupplies()
{
    if (!m_terrainIsForNextLevel)
        m_terrain.Clear();
    m_terrainIsForNextLevel = false;
    m_meshes.erase(m_meshes.begin(),
                   m_meshes.begin() + static_cast<std::ptrdiff_t>(m_meshesOfCurrentLevel));
    m_meshesOfCurrentLevel = m_meshes.size();
}

void CPPhysicsWorld::SetUpSimulator()
{
    m_simulator->SetMaterial(kCarMaterial, g_Friction, g_Restitution);
    m_simulator->SetMaterial(kWorldMaterial, g_Friction, g_Restitution);
    m_simulator->SetCollisionCallback([this](const PhysicsKitCollisionInfo& collision)
                                      { OnCollision(collision); });
    PhysicsKitCollisionTable& table = m_simulator->GetCollisionTable();
    table.Set(0, PhysicsKitCollisionTable::kTerrainId, PhysicsKitResponse::ImpulseAndCallback);
    table.Set(0, 0, PhysicsKitResponse::ImpulseAndCallback);
    m_simulator->SetTerrainTriangleQueryCallback(
        [this](const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
               PhysicsKitRigidBody& body, PhysicsKitTerrainCandidates& answer)
        { QueryTerrainTriangles(minimum, maximum, body, answer); });
}

void CPPhysicsWorld::AddObject(CPGameObject* object, bool active, std::int32_t material)
{
    if (object == nullptr || object->GetPhysicData() == nullptr)
        return;
    CPPhysicData& data = *object->GetPhysicData();
    AddBodyFromData(data, object->GetPosition(), object->GetRotation(), active, material);
    if (PhysicsKitBody* body = data.GetBody())
    {
        body->SetUserData(object);
        m_bodyObjects[body] = object;
    }
}

void CPPhysicsWorld::AddBodyFromData(CPPhysicData& data, const D3DXVECTOR3& position,
                                     const D3DXQUATERNION& rotation, bool active,
                                     std::int32_t material)
{
    if (m_simulator == nullptr)
        return;
    data.Remove();
    if (data.GetShape().mass < 0.0f)
    {
        MakeAnimatedBody(data, position, rotation, material);
    }
    else
    {
        MakeRigidBody(data, material);
        data.SetActive(active);
    }
    if (data.HasBody())
        m_bodyHolders.push_back(&data);
}

void CPPhysicsWorld::MakeAnimatedBody(CPPhysicData& data, const D3DXVECTOR3& position,
                                      const D3DXQUATERNION& rotation, std::int32_t material)
{
    PhysicsKitAnimatedBody* body = m_simulator->CreateAnimatedBody();
    if (body == nullptr)
        return;
    Unpark(*body);
    data.AttachAnimatedBody(body, *this);
    AddGeometries(data, *body, material);
    body->UpdateBoundingInfo();
    body->SetPosition(ToKit(position));
    body->SetRotation(ToKit(DividedByLength(rotation)));
}

void CPPhysicsWorld::MakeRigidBody(CPPhysicData& data, std::int32_t material)
{
    PhysicsKitRigidBody* body =
        data.IsParticle() ? m_simulator->CreateRigidParticle() : m_simulator->CreateRigidBody();
    if (body == nullptr)
        return;
    Unpark(*body);
    data.AttachRigidBody(body, *this);
    AddGeometries(data, *body, material);
    body->UpdateBoundingInfo();
}

void CPPhysicsWorld::AddGeometries(CPPhysicData& data, PhysicsKitBody& body, std::int32_t material)
{
    for (CPPhysicGeometry& record : data.GetGeometries())
    {
        record.kitGeometry = body.AddGeometry();
        if (record.kitGeometry != nullptr && ShapeGeometry(*record.kitGeometry, record))
            record.kitGeometry->SetMaterialIndex(material);
    }
}

void CPPhysicsWorld::CreateCar(CPGameObject* object, bool withSounds)
{
    if (object == nullptr)
        return;
    auto* car = new CPCar(object);
    object->SetCar(car);
    if (car->Build(m_simulator.get(), withSounds) && withSounds && g_SoundManager != nullptr)
        car->SetSounds(g_SoundManager->LoadSound("main.wav", 0, true).Get(),
                       g_SoundManager->LoadSound("vizg.wav", 0, true).Get(),
                       g_SoundManager->LoadSound("nitro.wav", 0, false).Get());
}

void CPPhysicsWorld::DriveCar(CPGameObject* object, float throttle, float steering)
{
    if (object == nullptr)
        return;
    if (const CPRefPtrT<CPCar> car = object->GetCar(); car.IsSet())
        car->SetInputs(throttle, steering);
}

void CPPhysicsWorld::RemoveBody(CPPhysicData& data)
{
    if (PhysicsKitBody* body = data.GetBody())
    {
        ParkBody(*body);
        ReleaseBodyOf(data);
        m_simulator->ReleaseBody(*body);
    }
    LowerParkingDepth();
}

void CPPhysicsWorld::ParkBody(PhysicsKitBody& body)
{
    m_parked.push_back(&body);
    body.SetPosition({0.0f, 0.0f, m_parkingDepth});
    body.SetActive(false);
}

// The kit hands out a parked body again once it has made all the bodies its
// pool holds.
void CPPhysicsWorld::Unpark(const PhysicsKitBody& body)
{
    std::erase(m_parked, &body);
}

void CPPhysicsWorld::LowerParkingDepth()
{
    m_parkingDepth -= kParkingStep;
    if (m_parkingDepth < kLowestParkingDepth)
        m_parkingDepth = kFirstParkingDepth;
}

void CPPhysicsWorld::ReleaseBodyOf(CPPhysicData& data)
{
    m_bodyObjects.erase(data.GetBody());
    data.ForgetBody();
    std::erase(m_bodyHolders, &data);
}

void CPPhysicsWorld::ForgetData(CPPhysicData& data)
{
    PhysicsKitBody* body = data.GetBody();
    ReleaseBodyOf(data);
    if (body != nullptr)
        m_simulator->ReleaseBody(*body);
}

void CPPhysicsWorld::RegisterObject(CPGameObject* object)
{
    if (object == nullptr || object->GetPhysicData() == nullptr)
        return;
    if (!IsRegistered(object))
        m_registered.emplace_back(object);
    object->GetPhysicData()->SetActive(true);
}

void CPPhysicsWorld::UnregisterObject(CPGameObject* object)
{
    if (object == nullptr || object->GetPhysicData() == nullptr)
        return;
    CPPhysicData& data = *object->GetPhysicData();
    std::erase_if(m_registered, [object](const CPWeakRef<CPGameObject>& registered)
                  { return registered.RefersTo(object); });
    data.SetActive(false);
    PhysicsKitBody* body = data.GetRigidBody();
    if (body == nullptr)
        body = data.GetAnimatedBody();
    if (body != nullptr && body->IsActive() != data.IsActive())
        body->SetActive(data.IsActive());
}

bool CPPhysicsWorld::IsRegistered(const CPGameObject* object) const
{
    return std::ranges::any_of(m_registered, [object](const CPWeakRef<CPGameObject>& registered)
                               { return registered.RefersTo(object); });
}

std::vector<CPGameObject*> CPPhysicsWorld::GetRegisteredObjects() const
{
    std::vector<CPGameObject*> objects;
    for (const CPWeakRef<CPGameObject>& registered : m_registered)
    {
        if (CPGameObject* object = registered.Get())
            objects.push_back(object);
    }
    return objects;
}

// Registered objects that ended since the last frame leave the set first.
void CPPhysicsWorld::FollowBodies()
{
    std::erase_if(m_registered, [](const CPWeakRef<CPGameObject>& registered)
                  { return registered.Get() == nullptr; });
    for (CPGameObject* object : GetRegisteredObjects())
        FollowBody(*object);
}

void CPPhysicsWorld::FollowBody(CPGameObject& object)
{
    CPPhysicData* data = object.GetPhysicData();
    if (data == nullptr || data->GetRigidBody() == nullptr || !data->GetRigidBody()->IsActive())
        return;
    data->PlaceObjectAtBody(object);
}

void CPPhysicsWorld::AddMesh(CPRenderNode* mesh)
{
    m_meshes.emplace_back(mesh);
}

void CPPhysicsWorld::BuildTerrain(std::span<const CPRenderVertex> vertices,
                                  std::span<const CPRenderIndex> indices, const D3DXMATRIX& world)
{
    m_terrain.Build(vertices, indices, world);
    m_terrainIsForNextLevel = true;
}

CPTerrainCellIndex CPPhysicsWorld::GetCellOf(const D3DXVECTOR3& point) const
{
    return m_terrain.GetCellOf(point);
}

const CPTerrainCell& CPPhysicsWorld::GetCell(std::int32_t column, std::int32_t row) const
{
    return m_terrain.GetCell(column, row);
}

bool CPPhysicsWorld::CellHasTriangle(std::int32_t triangle, std::int32_t column,
                                     std::int32_t row) const
{
    return m_terrain.CellHasTriangle(triangle, column, row);
}

float CPPhysicsWorld::GetGroundHeight(const D3DXVECTOR3& point) const
{
    return m_terrain.GetGroundHeight(point);
}

void CPPhysicsWorld::QueryTerrainTriangles(const PhysicsKitVector3& minimum,
                                           const PhysicsKitVector3& maximum,
                                           PhysicsKitRigidBody& body,
                                           PhysicsKitTerrainCandidates& answer)
{
    CPPhysicData* data = PhysicDataOf(body);
    if (data == nullptr)
        return;
    CPTerrainCandidates& candidates = data->GetTerrainCandidates();
    m_terrain.CollectCandidates(FromKit(minimum), FromKit(maximum), candidates);
    answer.candidates = candidates.indices.data();
    answer.candidateCount = candidates.count;
    answer.triangles = m_terrain.GetTriangles().data();
    answer.triangleCount = static_cast<std::int32_t>(m_terrain.GetTriangles().size());
    answer.vertices = m_terrain.GetVertices().data();
    answer.vertexCount = static_cast<std::int32_t>(m_terrain.GetVertices().size());
}

// The body's user data counts only while it is the very object AddObject gave
// the body, checked by its serial before it is read as a game object.
CPPhysicData* CPPhysicsWorld::PhysicDataOf(const PhysicsKitRigidBody& body) const
{
    const auto found = m_bodyObjects.find(&body);
    if (found == m_bodyObjects.end())
        return nullptr;
    CPGameObject* object = found->second.Get();
    if (object == nullptr || object != body.GetUserData())
        return nullptr;
    CPPhysicData* data = object->GetPhysicData();
    if (data == nullptr || data->GetRigidBody() != &body)
        return nullptr;
    return data;
}

// The response to contacts (dents, sparks and the "slam" sound for cars) is
// the collision response's work; nothing reacts to contacts yet.
void CPPhysicsWorld::OnCollision(const PhysicsKitCollisionInfo&) {}
