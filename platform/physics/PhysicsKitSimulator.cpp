/*
 * Turns uneven frame times into fixed physics steps and hands out bodies from counted pools. The
 * create calls first take a place in the pool, then make a body or renew a released one. Released
 * bodies stay in the owning lists, so their addresses hold until the simulator is destroyed.
 * Advance applies changed shapes, works out how many steps are due and runs them through the
 * world, which received BeforeStep at construction as the hook for terrain queries, sensors,
 * forces and controllers.
 */
#include "platform/physics/PhysicsKitSimulator.h"

#include "platform/physics/PhysicsKitAnimatedBody.h"
#include "platform/physics/PhysicsKitFiniteValues.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "platform/physics/internal/PhysicsKitWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
// A frame time a rounding error short of a whole number of steps still completes them.
constexpr double kStepTolerance = 1.0e-3;

// Compares addresses only, so a body of another simulator or of the other kind gives null, and a
// match comes back as its concrete type without a downcast.
template <typename Body>
Body* FindOwned(const std::vector<std::unique_ptr<Body>>& bodies, const PhysicsKitBody& body)
{
    const auto found =
        std::find_if(bodies.begin(), bodies.end(),
                     [&body](const std::unique_ptr<Body>& owned) { return owned.get() == &body; });
    return found == bodies.end() ? nullptr : found->get();
}
} // namespace

std::unique_ptr<PhysicsKitSimulator>
PhysicsKitSimulator::CreateSimulator(const PhysicsKitSizeInfo& sizeInfo,
                                     const PhysicsKitVector3& gravity)
{
    if (!IsFinite(gravity))
    {
        return nullptr;
    }
    return std::unique_ptr<PhysicsKitSimulator>(new PhysicsKitSimulator(sizeInfo, gravity));
}

// Members are initialised in the order the class declares them, so the messages exist before the
// pools that receive them, and both tables before the world. The callback's captured this stays
// valid because the simulator cannot be copied or moved.
PhysicsKitSimulator::PhysicsKitSimulator(const PhysicsKitSizeInfo& sizeInfo,
                                         const PhysicsKitVector3& gravity)
    : m_SizeInfo(sizeInfo), m_Gravity(gravity), m_Pools(sizeInfo, m_Messages),
      m_World(std::make_unique<PhysicsKitWorld>(m_Materials, m_CollisionTable,
                                                [this](float timeStep) { BeforeStep(timeStep); }))
{
}

// Defaulted here, where the world and body types are complete, as std::unique_ptr needs. The
// bodies are declared after the world and so are destroyed before it, while the world they were
// built with still exists.
PhysicsKitSimulator::~PhysicsKitSimulator() = default;

bool PhysicsKitSimulator::SetMaterial(int32_t index, float friction, float restitution)
{
    if (!IsFinite(friction) || !IsFinite(restitution))
    {
        return m_Messages.RefuseNonFinite("SetMaterial");
    }
    return m_Materials.Set(index, friction, restitution);
}

bool PhysicsKitSimulator::GetMaterial(int32_t index, float& friction, float& restitution) const
{
    return m_Materials.Get(index, friction, restitution);
}

void PhysicsKitSimulator::SetCollisionCallback(PhysicsKitCollisionCallback callback)
{
    m_CollisionCallback = std::move(callback);
}

void PhysicsKitSimulator::SetTerrainTriangleQueryCallback(PhysicsKitTerrainQueryCallback callback)
{
    m_TerrainQuery = std::move(callback);
}

PhysicsKitRigidBody* PhysicsKitSimulator::CreateRigidBody()
{
    return m_Pools.TakeRigidBody() ? ProvideRigidBody(false) : nullptr;
}

PhysicsKitRigidBody* PhysicsKitSimulator::CreateRigidParticle()
{
    return m_Pools.TakeRigidParticle() ? ProvideRigidBody(true) : nullptr;
}

PhysicsKitAnimatedBody* PhysicsKitSimulator::CreateAnimatedBody()
{
    return m_Pools.TakeAnimatedBody() ? ProvideAnimatedBody() : nullptr;
}

// Expects the caller to have taken a place from the pool. The size check counts the bodies made,
// not those in use, so a released body is renewed only once the pool has made its full number.
PhysicsKitAnimatedBody* PhysicsKitSimulator::ProvideAnimatedBody()
{
    if (!m_ReleasedAnimatedBodies.empty() &&
        static_cast<int32_t>(m_AnimatedBodies.size()) >= m_SizeInfo.animatedBodiesCount)
    {
        return RenewOldest(m_ReleasedAnimatedBodies);
    }
    m_AnimatedBodies.push_back(std::unique_ptr<PhysicsKitAnimatedBody>(
        new PhysicsKitAnimatedBody(*m_World, m_Pools, m_Messages, NextSerial())));
    return m_AnimatedBodies.back().get();
}

bool PhysicsKitSimulator::ReleaseBody(PhysicsKitBody& body)
{
    // The released check comes first: a released body is still in its owning list, so a second
    // release would return its place and queue it twice.
    if (body.IsReleased() || !(ReleaseRigidBody(body) || ReleaseAnimatedBody(body)))
    {
        return m_Messages.Refuse(
            "ReleaseBody: refused a body that is not in use in this simulator.");
    }
    return true;
}

bool PhysicsKitSimulator::IsValidFrameTime(float frameTime)
{
    return IsFinite(frameTime) && frameTime >= 0.0f;
}

int32_t PhysicsKitSimulator::Advance(float frameTime)
{
    if (!IsValidFrameTime(frameTime))
    {
        m_Messages.Report("Advance: refused a frame time that is not finite or is negative.");
        return 0;
    }
    // Runs once per call, even when no step falls due, and ahead of the steps that collide with
    // these shapes.
    ApplyChangedShapes();
    const int32_t steps = TakeDueSteps(frameTime);
    for (int32_t step = 0; step < steps; ++step)
    {
        SettleEntryPoses();
        m_World->Step(kStepTime, m_CollisionCallback);
    }
    return steps;
}

PhysicsKitRigidBody* PhysicsKitSimulator::ProvideRigidBody(bool particle)
{
    std::deque<PhysicsKitRigidBody*>& released =
        particle ? m_ReleasedParticles : m_ReleasedRigidBodies;
    const int32_t poolSize = particle ? m_SizeInfo.rigidParticleCount : m_SizeInfo.rigidBodiesCount;
    // With a pool of 3, make A and B and release A: the next call makes C, because only 2 exist.
    // The call after that finds 3 and renews A.
    if (!released.empty() && CountRigidBodies(particle) >= poolSize)
    {
        return RenewOldest(released);
    }
    return AddRigidBody(particle);
}

PhysicsKitRigidBody* PhysicsKitSimulator::AddRigidBody(bool particle)
{
    m_RigidBodies.push_back(std::unique_ptr<PhysicsKitRigidBody>(
        new PhysicsKitRigidBody(*m_World, m_Pools, m_Messages, NextSerial(), particle)));
    return m_RigidBodies.back().get();
}

int32_t PhysicsKitSimulator::CountRigidBodies(bool particle) const
{
    return static_cast<int32_t>(
        std::count_if(m_RigidBodies.begin(), m_RigidBodies.end(),
                      [particle](const std::unique_ptr<PhysicsKitRigidBody>& body)
                      { return body->IsParticle() == particle; }));
}

bool PhysicsKitSimulator::ReleaseRigidBody(PhysicsKitBody& body)
{
    PhysicsKitRigidBody* rigidBody = FindOwned(m_RigidBodies, body);
    if (rigidBody == nullptr)
    {
        return false;
    }
    body.Release();
    if (rigidBody->IsParticle())
    {
        m_Pools.ReturnRigidParticle();
        m_ReleasedParticles.push_back(rigidBody);
    }
    else
    {
        m_Pools.ReturnRigidBody();
        m_ReleasedRigidBodies.push_back(rigidBody);
    }
    return true;
}

bool PhysicsKitSimulator::ReleaseAnimatedBody(PhysicsKitBody& body)
{
    PhysicsKitAnimatedBody* animatedBody = FindOwned(m_AnimatedBodies, body);
    if (animatedBody == nullptr)
    {
        return false;
    }
    body.Release();
    m_Pools.ReturnAnimatedBody();
    m_ReleasedAnimatedBodies.push_back(animatedBody);
    return true;
}

template <typename Body> Body* PhysicsKitSimulator::RenewOldest(std::deque<Body*>& released)
{
    // The queue must not be empty; both callers check this first.
    Body* body = released.front();
    released.pop_front();
    static_cast<PhysicsKitBody&>(*body).Renew();
    return body;
}

int32_t PhysicsKitSimulator::NextSerial()
{
    // Read before the new body is added: after two rigid bodies and one animated body the next
    // gets 3. Neither list shrinks, so no number repeats, and a renewed body does not pass through
    // here.
    return static_cast<int32_t>(m_RigidBodies.size() + m_AnimatedBodies.size());
}

int32_t PhysicsKitSimulator::TakeDueSteps(float frameTime)
{
    m_PendingTime += frameTime;
    // With 0.9995 of a step pending, the tolerance lifts the sum to 1.0005 and one step runs.
    const double due = std::floor(m_PendingTime / kStepTime + kStepTolerance);
    // Compared as a double before the cast, so a huge frame time cannot overflow the integer. With
    // nothing pending, a frame of 0.2 seconds has 12 steps due: 8 run and the rest is dropped,
    // along with any fraction.
    if (due > kMaximumStepsPerAdvance)
    {
        m_PendingTime = 0.0;
        return kMaximumStepsPerAdvance;
    }
    const auto steps = static_cast<int32_t>(due);
    // A step completed by the tolerance leaves a slightly negative remainder. The next frame makes
    // it up, so rounding does not add simulated time.
    m_PendingTime -= steps * static_cast<double>(kStepTime);
    return steps;
}

void PhysicsKitSimulator::ApplyChangedShapes()
{
    for (const std::unique_ptr<PhysicsKitRigidBody>& body : m_RigidBodies)
    {
        body->ApplyChangedShape();
    }
    for (const std::unique_ptr<PhysicsKitAnimatedBody>& body : m_AnimatedBodies)
    {
        body->ApplyChangedShape();
    }
}

void PhysicsKitSimulator::SettleEntryPoses()
{
    for (const std::unique_ptr<PhysicsKitAnimatedBody>& body : m_AnimatedBodies)
    {
        body->SettleEntryPose();
    }
}

// The broadphase bounds are brought up to the bodies' poses only for sensors to see them.
void PhysicsKitSimulator::BeforeStep(float timeStep)
{
    bool sensing = false;
    for (const std::unique_ptr<PhysicsKitRigidBody>& body : m_RigidBodies)
    {
        if (body->IsActive())
        {
            body->QueryTerrain(m_TerrainQuery);
            sensing = sensing || body->HasSensors();
        }
    }
    // By now every active body has had its terrain query for this step. The refresh is skipped
    // when no active body has a sensor.
    if (sensing)
    {
        m_World->RefreshBounds();
        for (const std::unique_ptr<PhysicsKitRigidBody>& body : m_RigidBodies)
        {
            if (body->IsActive())
            {
                body->DetectWithSensors();
            }
        }
    }
    // A separate pass, so that all sensors have finished before the first controller runs and
    // before forces are applied.
    for (const std::unique_ptr<PhysicsKitRigidBody>& body : m_RigidBodies)
    {
        if (body->IsActive())
        {
            body->ApplyForces(m_Gravity);
            body->RunControllers(timeStep);
        }
    }
}
