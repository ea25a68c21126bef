/*
 * Runs a level's rigid-body simulation and turns its results into moved objects, dented cars and
 * sparks. Create comes first: it builds the simulator and hooks OnCollision and
 * QueryTerrainTriangles into it; AddObject then fills it with bodies. Update advances the kit and
 * afterwards reads the new poses into the registered objects. Kit bodies, the data that hold them
 * and the objects they were made for are tied together by m_bodyHolders and m_bodyObjects, which
 * have to change in step. Bodies belong to the simulator and are plain pointers here, so the data
 * must forget them before the simulator goes.
 */
#include "world/PPhysicsWorld.h"

#include "Sound/PSoundManager.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PLog.h"
#include "core/PSpawnDescriptor.h"
#include "core/Random.h"
#include "core/UnitVector.h"
#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitGeometry.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "world/KitConversions.h"
#include "world/PCarModelMaker.h"
#include "world/PCollisionCar.h"
#include "world/PPhysicData.h"
#include "world/PSparkEmitter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Up is positive z; parking depths and the sparks' fall use the same axis.
constexpr PhysicsKitVector3 kGravity{0.0f, 0.0f, -9.8f};

// Capacities for one simulator. A create call that comes back null is tolerated by
// MakeAnimatedBody, MakeRigidBody and AddGeometries, which then leave that body or shape out.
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
    // The kit takes size 3 before size 2: a record with sizes 2, 3, 4 becomes a kit box of 2, 4,
    // 3. A cylinder's height is size 2; its sizes 1 and 3 are not read here.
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

// Physics data can outlive the world and would be left with pointers to bodies that die with the
// simulator.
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
    // An invalid time also skips FollowBodies, so objects keep the pose of the last valid frame.
    if (!PhysicsKitSimulator::IsValidFrameTime(g_FrameTime))
    {
        ReportInvalidFrameTime(g_FrameTime);
        return;
    }
    m_simulator->Advance(g_FrameTime);
    // Runs after the advance so that objects show this frame's poses rather than those of the
    // frame before.
    FollowBodies();
}

// Logs once, then stays quiet until EndSimulation clears the flag, so a run of bad frames does not
// flood the log.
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

// The order matters: data and lists let go of their plain body pointers first, and the simulator
// that owns the bodies is destroyed last. It also works before the first Create, when there is
// nothing to end.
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

// Bodies are not handed back to the pool one by one, because both callers destroy the simulator
// next. The loop walks m_bodyHolders itself, so ForgetBody must not lead back into code that
// erases from that list.
void CPPhysicsWorld::ForgetBodies()
{
    for (CPPhysicData* data : m_bodyHolders)
        data->ForgetBody();
    m_bodyHolders.clear();
    m_bodyObjects.clear();
}

// Clears the active flag in the data of objects that still live; ended ones are only dropped with
// the set. The kit bodies are not touched.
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
    // BuildTerrain sets the flag and this clears it, so a terrain survives exactly one Create: a
    // second Create without a new BuildTerrain empties the grid.
    if (!m_terrainIsForNextLevel)
        m_terrain.Clear();
    m_terrainIsForNextLevel = false;
    // The ending level's meshes stand at the front of the list. With 3 of them and 2 added since,
    // the first 3 are erased, 2 remain and the count becomes 2. This relies on AddMesh only
    // appending.
    m_meshes.erase(m_meshes.begin(),
                   m_meshes.begin() + static_cast<std::ptrdiff_t>(m_meshesOfCurrentLevel));
    m_meshesOfCurrentLevel = m_meshes.size();
}

void CPPhysicsWorld::SetUpSimulator()
{
    // Both materials get the same friction and restitution; the separate indexes let OnCollision
    // tell a car from the world.
    m_simulator->SetMaterial(kCarMaterial, g_Friction, g_Restitution);
    m_simulator->SetMaterial(kWorldMaterial, g_Friction, g_Restitution);
    // The callbacks capture this world by address, which holds because the world owns the
    // simulator and cannot be copied.
    m_simulator->SetCollisionCallback([this](const PhysicsKitCollisionInfo& collision)
                                      { OnCollision(collision); });
    PhysicsKitCollisionTable& table = m_simulator->GetCollisionTable();
    // These pairs are collision ids, not material indexes. The callback part of the response is
    // what brings contacts to OnCollision.
    table.Set(0, PhysicsKitCollisionTable::kTerrainId, PhysicsKitResponse::ImpulseAndCallback);
    table.Set(0, 0, PhysicsKitResponse::ImpulseAndCallback);
    m_simulator->SetTerrainTriangleQueryCallback(
        [this](const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
               PhysicsKitRigidBody& body, PhysicsKitTerrainCandidates& answer)
        { QueryTerrainTriangles(minimum, maximum, body, answer); });
}

// Only bodies made through here are linked to a game object. One made by calling AddBodyFromData
// directly gets no terrain triangles and never counts as a car, since both lookups go through
// m_bodyObjects.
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

// The position and rotation are used for an animated body alone; a rigid body gets its pose later
// from CPPhysicData::BuildBody.
void CPPhysicsWorld::AddBodyFromData(CPPhysicData& data, const D3DXVECTOR3& position,
                                     const D3DXQUATERNION& rotation, bool active,
                                     std::int32_t material)
{
    if (m_simulator == nullptr)
        return;
    // Done before creating, so the old body is back in the pool and its entries are gone;
    // otherwise the data would be listed twice in m_bodyHolders.
    data.Remove();
    // The sign of the mass picks the kind: -1 gives an animated body, while 0 and 5 both give a
    // rigid one.
    if (data.GetShape().mass < 0.0f)
    {
        MakeAnimatedBody(data, position, rotation, material);
    }
    else
    {
        MakeRigidBody(data, material);
        // Sets the data's flag only, even when the kit made no body; the kit body's own activity
        // is not changed here.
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
    // The kit may have handed out a parked body; left in m_parked, it would be reported as removed
    // while in use.
    Unpark(*body);
    data.AttachAnimatedBody(body, *this);
    AddGeometries(data, *body, material);
    // Comes after the geometries are added, since the bounds are worked out from them.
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
        // The result is stored even when null, which replaces a pointer from an earlier body. A
        // record of unknown kind still takes up a kit geometry, because its kind is looked at only
        // afterwards.
        record.kitGeometry = body.AddGeometry();
        if (record.kitGeometry != nullptr && ShapeGeometry(*record.kitGeometry, record))
            record.kitGeometry->SetMaterialIndex(material);
    }
}

// The pointer is not owned. Whoever sets it must keep the maker alive while it is set, or pass
// null first.
void CPPhysicsWorld::SetCarModelMaker(const CPCarModelMaker* maker)
{
    s_carModelMaker = maker;
}

void CPPhysicsWorld::SetSparkEmitter(const CPSparkEmitter* emitter)
{
    s_sparkEmitter = emitter;
}

// Before Create the maker is handed a null simulator.
void CPPhysicsWorld::CreateCar(CPGameObject* object, bool withSounds)
{
    if (object != nullptr && s_carModelMaker != nullptr)
        s_carModelMaker->CreateCar(*object, m_simulator.get(), withSounds);
}

void CPPhysicsWorld::DriveCar(CPGameObject* object, float throttle, float steering)
{
    if (object != nullptr && s_carModelMaker != nullptr)
        s_carModelMaker->DriveCar(*object, throttle, steering);
}

// Works in a fixed order: the body is parked while the data still names it, the data then forgets
// it, and the local pointer is used for the release. Unlike ForgetData, this lists the body as
// parked.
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

// Successive bodies lie 500 apart on the z axis until the depth wraps round.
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

// Depths run -1000, -1500 and so on to -100000, which is still used; the next step gives -100500
// and wraps to -1000. That makes 199 depths before one repeats.
void CPPhysicsWorld::LowerParkingDepth()
{
    m_parkingDepth -= kParkingStep;
    if (m_parkingDepth < kLowestParkingDepth)
        m_parkingDepth = kFirstParkingDepth;
}

// The map entry goes first because its key is read from the data, and ForgetBody clears it. In the
// other order the entry would stay behind under the old body. Data without a body pass through
// harmlessly, as null is never a key.
void CPPhysicsWorld::ReleaseBodyOf(CPPhysicData& data)
{
    m_bodyObjects.erase(data.GetBody());
    data.ForgetBody();
    std::erase(m_bodyHolders, &data);
}

void CPPhysicsWorld::ForgetData(CPPhysicData& data)
{
    // Kept in a local because ReleaseBodyOf leaves the data without it.
    PhysicsKitBody* body = data.GetBody();
    ReleaseBodyOf(data);
    if (body != nullptr)
        m_simulator->ReleaseBody(*body);
}

// Registering twice keeps one entry but sets the active flag again. The kit body is not woken
// here, and FollowBody skips an object whose body is inactive.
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
    // The flag was just cleared, so this amounts to switching off a body that is still active.
    if (body != nullptr && body->IsActive() != data.IsActive())
        body->SetActive(data.IsActive());
}

bool CPPhysicsWorld::IsRegistered(const CPGameObject* object) const
{
    return std::ranges::any_of(m_registered, [object](const CPWeakRef<CPGameObject>& registered)
                               { return registered.RefersTo(object); });
}

// The result is a copy, so callers may change the set while looping over it. Its plain pointers
// keep no object alive and should be used at once, not stored.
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

// Moves only objects with an active rigid body or particle; an animated body does not drive its
// object. The pose is set before UpdateTransforms so that the world matrix is built from it.
void CPPhysicsWorld::FollowBody(CPGameObject& object)
{
    CPPhysicData* data = object.GetPhysicData();
    if (data == nullptr || data->GetRigidBody() == nullptr || !data->GetRigidBody()->IsActive())
        return;
    data->PlaceObjectAtBody(object);
    object.UpdateTransforms();
}

// Does not look for duplicates, and an ended mesh keeps its slot until a later Create drops its
// level's share.
void CPPhysicsWorld::AddMesh(CPWeakRef<CPRenderNode> mesh)
{
    m_meshes.emplace_back(mesh);
}

void CPPhysicsWorld::BuildTerrain(std::span<const CPRenderVertex> vertices,
                                  std::span<const CPRenderIndex> indices, const D3DXMATRIX& world)
{
    m_terrain.Build(vertices, indices, world);
    // Makes the next Create keep this terrain, even when it is built in the middle of a level.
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
    // For an unknown body the answer is left just as the kit passed it in.
    CPPhysicData* data = PhysicDataOf(body);
    if (data == nullptr)
        return;
    // Each physics data has its own buffer, so a query for one body does not overwrite another's
    // candidates. The answer points into this buffer and into the grid, so both must stay
    // unchanged while the kit reads it.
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
    // The object may have received another body since; its buffer then belongs to that one.
    if (data == nullptr || data->GetRigidBody() != &body)
        return nullptr;
    return data;
}

namespace
{
constexpr float kTinySquaredLength = 1e-6f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSparkSpeed = 10.0f;
constexpr float kSparkRise = 0.45f;
constexpr float kSparkGravity = 9.8f;

// The length, or 0 for a vector whose squared length is below
// kTinySquaredLength or not a number.
float LengthOrZero(const D3DXVECTOR3& v)
{
    const float squared = D3DXVec3Dot(&v, &v);
    // The cut-off is a length of 0.001. The comparison fails for NaN, which therefore gives 0 too:
    // (0.03, 0.04, 0) gives 0.05, (0.0001, 0, 0) gives 0.
    return squared >= kTinySquaredLength ? std::sqrt(squared) : 0.0f;
}

// Compares squares, so the normal need not have unit length and may point up or down. With the
// tolerance of 0.001, (0.0005, 0, 1) is vertical and (0.002, 0, 1) is not. The test on z keeps a
// zero normal from passing as 0 <= 0.
bool IsVertical(const PhysicsKitVector3& normal)
{
    constexpr float tolerance = CPPhysicsWorld::kVerticalNormalTolerance;
    const float horizontal = normal.x * normal.x + normal.y * normal.y;
    return normal.z != 0.0f && horizontal <= tolerance * tolerance * normal.z * normal.z;
}

PhysicsKitVector3 Negated(const PhysicsKitVector3& v)
{
    return {-v.x, -v.y, -v.z};
}

// The contact seen from the car: when only the second body is a car, the
// sides swap, and so do the relative velocity's and the normal's directions.
PhysicsKitCollisionInfo CarFirst(const PhysicsKitCollisionInfo& contact)
{
    if (contact.materialIdA == CPPhysicsWorld::kCarMaterial ||
        contact.materialIdB != CPPhysicsWorld::kCarMaterial || contact.bodyB == nullptr)
        return contact;
    // Only the fields listed here are carried over; another field that the handlers come to use
    // must be swapped here as well.
    PhysicsKitCollisionInfo swapped;
    swapped.bodyA = contact.bodyB;
    swapped.bodyB = contact.bodyA;
    swapped.materialIdA = contact.materialIdB;
    swapped.materialIdB = contact.materialIdA;
    swapped.worldContactPointA = contact.worldContactPointB;
    swapped.worldContactPointB = contact.worldContactPointA;
    swapped.relativeVelocity = Negated(contact.relativeVelocity);
    swapped.collisionNormal = Negated(contact.collisionNormal);
    return swapped;
}

// A missing or non-rigid body counts as standing still.
D3DXVECTOR3 BodyVelocity(PhysicsKitBody* body)
{
    PhysicsKitRigidBody* rigid = body != nullptr ? body->AsRigidBody() : nullptr;
    return rigid != nullptr ? FromKit(rigid->GetVelocity()) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// The integer part of a spark amount, bounded to the frame's budget.
int SparkCount(float amount)
{
    // Negated so that NaN gives 0. The upper bound is tested before the cast because converting a
    // float beyond the range of int is undefined: 0.9 gives 0, 2.7 gives 2, 1e12 gives the budget
    // of 40.
    if (!(amount >= 1.0f))
        return 0;
    if (amount >= static_cast<float>(CPPhysicsWorld::kShortParticleBudget))
        return CPPhysicsWorld::kShortParticleBudget;
    return static_cast<int>(amount);
}

// Plays "slam" from the start unless it is playing already.
void PlaySlam()
{
    if (g_SoundManager == nullptr)
        return;
    const CPRefPtrT<CNSound> slam = g_SoundManager->GetSound("slam");
    if (!slam.IsSet() || slam->IsPlaying())
        return;
    slam->Play(0, 0);
}

// One spark; the random draws are the size, the share of the velocity the
// spark keeps, the push's yaw, its pitch and its length, in that order.
CPSpawnDescriptor Spark(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity)
{
    // The draws are separate statements because the order of calls inside one argument list is
    // unspecified, and the sequence of random numbers would then depend on the compiler.
    const float size = RandomFraction() * 0.02f + 0.01f;
    const float share = RandomFraction();
    const float yaw = static_cast<float>(EngineRand() % 360) * kDegreesToRadians;
    const float pitch = static_cast<float>(EngineRand() % 45) * kDegreesToRadians;
    const float push = RandomFraction() * 5.5f + 0.5f;
    CPSpawnDescriptor spark;
    spark.typeName = "iskra";
    spark.position = position;
    // The push is purely horizontal. With yaw 0, pitch 30 degrees and push 2, it adds 1 to x and
    // nothing to y.
    spark.velocity = D3DXVECTOR3(velocity.x + push * std::cos(yaw) * std::sin(pitch),
                                 velocity.y + push * std::sin(yaw) * std::sin(pitch), velocity.z);
    // With a share of 0.5 and a velocity of (2, 0, 4) this is (1, 0, -7.8).
    spark.parameterVector =
        D3DXVECTOR3(share * velocity.x, share * velocity.y, share * velocity.z - kSparkGravity);
    spark.thirdParameter = size;
    spark.secondParameter = 0.0f;
    spark.firstParameter = 1.0f;
    spark.flag = 1;
    spark.secondFlag = 1;
    return spark;
}
} // namespace

void CPPhysicsWorld::OnCollision(const PhysicsKitCollisionInfo& collision)
{
    // Comes before the early returns so that contacts without a car also keep the spark timer
    // running.
    CountFrame();
    const PhysicsKitCollisionInfo contact = CarFirst(collision);
    if (contact.materialIdA != kCarMaterial)
        return;
    CPGameObject* car = CarObjectOf(contact.bodyA);
    if (car == nullptr)
        return;
    if (contact.materialIdB == kWorldMaterial)
    {
        OnCarAgainstWorld(contact, *car);
    }
    else if (contact.materialIdB == kCarMaterial)
    {
        // If the second car's object cannot be found, the contact is dropped for the first car as
        // well.
        if (CPGameObject* other = CarObjectOf(contact.bodyB))
            OnCarAgainstCar(contact, *car, *other);
    }
}

// Frame times the simulation refuses do not count.
void CPPhysicsWorld::CountFrame()
{
    // A frame can bring many contacts; only the first adds the frame time. Being called from
    // OnCollision alone, this adds nothing in a frame without contacts.
    if (g_FrameCounter == m_lastFrameSeen)
        return;
    m_lastFrameSeen = g_FrameCounter;
    if (PhysicsKitSimulator::IsValidFrameTime(g_FrameTime))
        m_sparkTimer += g_FrameTime;
}

void CPPhysicsWorld::OnCarAgainstWorld(const PhysicsKitCollisionInfo& contact, CPGameObject& object)
{
    // The cast is not checked because CarObjectOf has already made it succeed; a new caller must
    // do the same.
    CPCollisionCar& car = *dynamic_cast<CPCollisionCar*>(&object);
    // Standing on level ground does not set the flag, though the dent and sparks below still
    // follow.
    if (!IsVertical(contact.collisionNormal))
        car.SetContact(true);
    const D3DXVECTOR3 point = FromKit(contact.worldContactPointA);
    const float strength = LengthOrZero(FromKit(contact.relativeVelocity)) * kWorldDentFactor;
    // The dent's direction runs from the contact point towards the car's position, and is zero if
    // the two nearly coincide. A relative speed of 10 gives a strength of 0.08.
    car.Deform(point, UnitOrZero(object.GetPosition() - point, kTinySquaredLength), strength);
    const D3DXVECTOR3 v = car.GetVelocity();
    // Sparks fly back against the horizontal motion and upwards: v = (10, 0, 0) gives (-10, 0,
    // 4.5), which is scaled to a speed of 10, about (-9.1, 0, 4.1). A car at rest gives a zero
    // velocity.
    const D3DXVECTOR3 away(-v.x, -v.y, kSparkRise * std::max(std::fabs(v.x), std::fabs(v.y)));
    EmitSparks(point, FromKit(contact.collisionNormal),
               UnitOrZero(away, kTinySquaredLength) * kSparkSpeed,
               SparkCount(static_cast<float>(g_PSystems) * strength * 0.5f));
    if (car.IsFollowedByCamera())
        PlaySlam();
}

void CPPhysicsWorld::OnCarAgainstCar(const PhysicsKitCollisionInfo& contact, CPGameObject& objectA,
                                     CPGameObject& objectB)
{
    CPCollisionCar& carA = *dynamic_cast<CPCollisionCar*>(&objectA);
    CPCollisionCar& carB = *dynamic_cast<CPCollisionCar*>(&objectB);
    const D3DXVECTOR3 velocityA = BodyVelocity(contact.bodyA);
    const D3DXVECTOR3 velocityB = BodyVelocity(contact.bodyB);
    // On equal speeds the second car counts as the faster one.
    const bool aIsFaster = LengthOrZero(velocityA) > LengthOrZero(velocityB);
    carA.SetContact(true);
    carB.SetContact(true);
    const float strength = LengthOrZero(FromKit(contact.relativeVelocity)) * kCarDentFactor;
    const D3DXVECTOR3 pointA = FromKit(contact.worldContactPointA);
    const D3DXVECTOR3 pointB = FromKit(contact.worldContactPointB);
    carA.Deform(pointA, UnitOrZero(objectA.GetPosition() - pointA, kTinySquaredLength), strength);
    carB.Deform(pointB, UnitOrZero(objectB.GetPosition() - pointB, kTinySquaredLength), strength);
    // Flags and dents above apply to every contact; only the sparks and the sound wait for the
    // interval.
    if (!(m_sparkTimer > kCarSparkInterval))
        return;
    // For a faster car heading along (1, 0, 0) the sparks get (-2, 0, 2); if both stand still, (0,
    // 0, 2).
    const D3DXVECTOR3 v = UnitOrZero(aIsFaster ? velocityA : velocityB, kTinySquaredLength);
    EmitSparks(pointA, FromKit(contact.collisionNormal),
               D3DXVECTOR3(-2.0f * v.x, -2.0f * v.y, 2.0f * (v.z + 1.0f)), g_PSystems);
    if ((aIsFaster ? carA : carB).IsFollowedByCamera())
        PlaySlam();
    // Restarts the interval even when the emitter or the budget let no spark through.
    m_sparkTimer = 0.0f;
}

// Like PhysicDataOf: the body's user data counts only while it is the very
// object AddObject gave the body, and only a car answers.
CPGameObject* CPPhysicsWorld::CarObjectOf(const PhysicsKitBody* body) const
{
    if (body == nullptr)
        return nullptr;
    const auto found = m_bodyObjects.find(body);
    if (found == m_bodyObjects.end())
        return nullptr;
    CPGameObject* object = found->second.Get();
    // Compares addresses only; the object is looked into by the cast below once it is known to be
    // alive and the right one.
    if (object == nullptr || object != body->GetUserData())
        return nullptr;
    return dynamic_cast<CPCollisionCar*>(object) != nullptr ? object : nullptr;
}

void CPPhysicsWorld::EmitSparks(const D3DXVECTOR3& position, const D3DXVECTOR3&,
                                const D3DXVECTOR3& velocity, int count)
{
    const CPSparkEmitter* sparks = s_sparkEmitter;
    // Tested before the counter is touched, so sparks that cannot be emitted use up no budget.
    if (sparks == nullptr || !sparks->CanEmit())
        return;
    // With 25 particles counted, a request for 30 is cut to 15; with 45 counted the result is
    // negative and the loop does not run. A negative counter is read as 0, so it cannot raise the
    // limit above 40.
    count = std::min(count, kShortParticleBudget - std::max(g_ShortParticleCount, 0));
    for (int spark = 0; spark < count; ++spark)
    {
        ++g_ShortParticleCount;
        sparks->Emit(Spark(position, velocity));
    }
}
