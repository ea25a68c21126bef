#pragma once
// The physics simulation of the current level: the physics kit's simulator
// with its materials, collision handler and terrain query, the kit bodies made
// from the objects' physics data, the cars' physical models, the set of
// registered objects and the level's terrain grid. One instance, reached
// through g_PhysicsWorld.
//
// As a task (key 400) it advances the kit by the frame time and then moves
// every registered object to the pose of its active rigid body, its world
// matrix brought up to date at once; the pose the
// simulation gave the body is not written back into it. A frame time
// that is not finite or is negative advances nothing and moves nothing; the
// first such frame of a level is logged.
//
// Create starts the simulation of a new level and ends the previous one: the
// old bodies are forgotten by their physics data, the registered set and the
// parked bodies are emptied, and the terrain and meshes are dropped unless they
// were supplied for the new level (BuildTerrain and AddMesh are called before
// Create).

#include "core/PRefPtr.h"
#include "core/PRenderVertex.h"
#include "core/PTask.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"
#include "platform/physics/PhysicsKitTypes.h"
#include "world/PTerrainGrid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class CPCarModelMaker;
class CPGameObject;
class CPPhysicData;
class CPRenderNode;
class CPSparkEmitter;
class PhysicsKitBody;
class PhysicsKitRigidBody;
class PhysicsKitSimulator;

class CPPhysicsWorld : public CPTask
{
public:
    static constexpr int kTaskKey = 400;
    // Material of the terrain and the level's objects, and of the cars.
    static constexpr std::int32_t kWorldMaterial = 0;
    static constexpr std::int32_t kCarMaterial = 1;
    // Where the first removed body is parked; each next one 500 below, back
    // to this depth after passing kLowestParkingDepth.
    static constexpr float kFirstParkingDepth = -1000.0f;
    static constexpr float kParkingStep = 500.0f;
    static constexpr float kLowestParkingDepth = -100000.0f;
    // Short-lived particles (sparks and dust) a frame may start.
    static constexpr int kShortParticleBudget = 40;
    // Seconds between the sparks of two cars hitting each other.
    static constexpr float kCarSparkInterval = 0.038f;
    // Dent strength per unit of relative speed against the world and
    // against another car.
    static constexpr float kWorldDentFactor = 0.008f;
    static constexpr float kCarDentFactor = 0.08f;
    // A contact normal counts as vertical while its horizontal part is at
    // most this fraction of its vertical part.
    static constexpr float kVerticalNormalTolerance = 1e-3f;

    CPPhysicsWorld();
    // Every physics data still holding a body of this world forgets it.
    ~CPPhysicsWorld() override;
    CPPhysicsWorld(const CPPhysicsWorld&) = delete;
    CPPhysicsWorld& operator=(const CPPhysicsWorld&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;
    int GetTag() const override { return 0; }
    void Update() override;

    // Ends the previous level's simulation and creates the simulator: the
    // kit's sizes, gravity (0, 0, -9.8), both materials from "friction" and
    // "restitution", impulse and callback for body against terrain and body
    // against body, the collision handler and the terrain query. The box and
    // the counts are not used.
    void Create(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, std::int32_t, std::int32_t,
                std::int32_t);
    // Null before Create.
    PhysicsKitSimulator* GetSimulator() const { return m_simulator.get(); }

    // Makes the object's body from its physics data at the object's pose and
    // gives the body the object as its user data. The world remembers that
    // very object, so a later object made at its address is never taken for
    // the body's. Nothing without physics data.
    void AddObject(CPGameObject* object, bool active, std::int32_t material);
    // Makes the kit body of the data: an animated body for a negative mass
    // (placed at once), else a rigid body or rigid particle (placed and given
    // its mass by CPPhysicData::BuildBody) whose data's active flag becomes
    // `active`; an animated body leaves the flag as it was. What the kit cannot
    // create is skipped. A body the data already had is removed first.
    void AddBodyFromData(CPPhysicData& data, const D3DXVECTOR3& position,
                         const D3DXQUATERNION& rotation, bool active, std::int32_t material);
    // The car layer's maker of car models, shared by every physics world;
    // none (the default) makes CreateCar and DriveCar do nothing.
    static void SetCarModelMaker(const CPCarModelMaker* maker);
    // The particle layer's spark emitter, shared by every physics world; none
    // (the default) makes collisions spark nothing.
    static void SetSparkEmitter(const CPSparkEmitter* emitter);
    // Gives the object a new physical car model in its car slot and builds it.
    void CreateCar(CPGameObject* object, bool withSounds);
    // Hands the inputs to the object's car model; nothing without one.
    void DriveCar(CPGameObject* object, float throttle, float steering);
    // Parks the data's body below the level, takes it out of the simulation,
    // gives it back to the kit's pool and makes the data forget it; the parking
    // depth moves down in every case.
    void RemoveBody(CPPhysicData& data);
    // A physics data that ends while holding a body of this world: the body
    // leaves the simulation, no longer names the data's owner and goes back to
    // the kit's pool.
    void ForgetData(CPPhysicData& data);

    // Objects with physics data join the registered set once; their data
    // becomes active. The set holds weak references: an object that ends
    // leaves it, and one made at its address later is not taken for it.
    void RegisterObject(CPGameObject* object);
    // The object leaves the set, its data becomes inactive and so does its body.
    void UnregisterObject(CPGameObject* object);
    bool IsRegistered(const CPGameObject* object) const;
    // The registered objects that still live, in order of registration.
    std::vector<CPGameObject*> GetRegisteredObjects() const;

    float GetParkingDepth() const { return m_parkingDepth; }
    // Removed bodies that the kit has not handed out again, in order of
    // removal.
    const std::vector<PhysicsKitBody*>& GetParkedBodies() const { return m_parked; }
    // Physics data that hold a body of the current simulator.
    std::size_t GetBodyCount() const { return m_bodyHolders.size(); }

    // The mesh list holds weak references: a mesh that ends reads as null.
    void AddMesh(CPWeakRef<CPRenderNode> mesh);
    const std::vector<CPWeakRef<CPRenderNode>>& GetMeshes() const { return m_meshes; }

    // Terrain.
    void BuildTerrain(std::span<const CPRenderVertex> vertices,
                      std::span<const CPRenderIndex> indices, const D3DXMATRIX& world);
    const CPTerrainGrid& GetTerrain() const { return m_terrain; }
    CPTerrainCellIndex GetCellOf(const D3DXVECTOR3& point) const;
    const CPTerrainCell& GetCell(std::int32_t column, std::int32_t row) const;
    bool CellHasTriangle(std::int32_t triangle, std::int32_t column, std::int32_t row) const;
    float GetGroundHeight(const D3DXVECTOR3& point) const;
    // The kit's terrain query: the candidates go into the physics data of the
    // body's game object. A body gets none unless the game object AddObject
    // gave it still lives and its physics data holds the body.
    void QueryTerrainTriangles(const PhysicsKitVector3& minimum, const PhysicsKitVector3& maximum,
                               PhysicsKitRigidBody& body, PhysicsKitTerrainCandidates& answer);

    // The kit's collision handler, called for every contact between a body
    // and the terrain or two bodies. A car (material 1, on either side)
    // against the world is dented, throws sparks and plays "slam" when the
    // camera follows it; a contact whose normal is not vertical also sets its
    // contact flag. Two cars are both dented and flagged; the faster one
    // throws sparks (and may play "slam") when more than kCarSparkInterval
    // passed since the last car-against-car sparks. The spark timer grows by
    // the frame time once per frame (g_FrameCounter). Bodies count as cars
    // only while the game object AddObject gave them still lives and is a
    // car of the collision response (CPCollisionCar).
    virtual void OnCollision(const PhysicsKitCollisionInfo& collision);
    // Emits `count` sparks ("iskra") at `position`, each flying with
    // `velocity` plus a random sideways push, as long as fewer than
    // kShortParticleBudget short-lived particles were counted this frame.
    // The normal is not used.
    void EmitSparks(const D3DXVECTOR3& position, const D3DXVECTOR3& normal,
                    const D3DXVECTOR3& velocity, int count);
    float GetSparkTimer() const { return m_sparkTimer; }

private:
    void EndSimulation();
    void ForgetBodies();
    void ClearRegisteredObjects();
    void DropEarlierLevelSupplies();
    void SetUpSimulator();
    void ReportInvalidFrameTime(float frameTime);
    void MakeAnimatedBody(CPPhysicData& data, const D3DXVECTOR3& position,
                          const D3DXQUATERNION& rotation, std::int32_t material);
    void MakeRigidBody(CPPhysicData& data, std::int32_t material);
    void AddGeometries(CPPhysicData& data, PhysicsKitBody& body, std::int32_t material);
    void ParkBody(PhysicsKitBody& body);
    void Unpark(const PhysicsKitBody& body);
    void LowerParkingDepth();
    void ReleaseBodyOf(CPPhysicData& data);
    void FollowBodies();
    static void FollowBody(CPGameObject& object);
    CPPhysicData* PhysicDataOf(const PhysicsKitRigidBody& body) const;
    void CountFrame();
    // The objects are cars (CarObjectOf).
    void OnCarAgainstWorld(const PhysicsKitCollisionInfo& contact, CPGameObject& object);
    void OnCarAgainstCar(const PhysicsKitCollisionInfo& contact, CPGameObject& objectA,
                         CPGameObject& objectB);
    // The game object of the body when it is a car (a CPCollisionCar).
    CPGameObject* CarObjectOf(const PhysicsKitBody* body) const;

    static inline const CPCarModelMaker* s_carModelMaker = nullptr;
    static inline const CPSparkEmitter* s_sparkEmitter = nullptr;
    std::unique_ptr<PhysicsKitSimulator> m_simulator;
    bool m_invalidFrameTimeReported = false;
    float m_parkingDepth = kFirstParkingDepth;
    std::vector<PhysicsKitBody*> m_parked;
    std::vector<CPPhysicData*> m_bodyHolders;
    // The game object each body was made for by AddObject, as a weak
    // reference: the kit's user data is only its address.
    std::unordered_map<const PhysicsKitBody*, CPWeakRef<CPGameObject>> m_bodyObjects;
    std::vector<CPWeakRef<CPGameObject>> m_registered;
    CPTerrainGrid m_terrain;
    bool m_terrainIsForNextLevel = false;
    std::vector<CPWeakRef<CPRenderNode>> m_meshes;
    std::size_t m_meshesOfCurrentLevel = 0;
    int m_lastFrameSeen = 0;
    float m_sparkTimer = 0.0f;
};
