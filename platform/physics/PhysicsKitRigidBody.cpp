/*
 * Connects a body's mass, forces, controllers and sensors to the Bullet body that holds its pose
 * and velocities. Velocities are read and written in Bullet directly, while mass, inertia and
 * lasting forces are kept here and handed over, the forces anew in each step. In a step,
 * QueryTerrain fetches the terrain, DetectWithSensors casts the sensor lines, ApplyForces clears
 * the forces and applies the lasting ones, and RunControllers adds to them, so it has to come
 * after ApplyForces. Release returns controllers and sensors to their pools, and Renew restores
 * the starting values.
 */
#include "platform/physics/PhysicsKitRigidBody.h"

#include "platform/physics/PhysicsKitController.h"
#include "platform/physics/PhysicsKitFiniteValues.h"
#include "platform/physics/PhysicsKitMessages.h"
#include "platform/physics/PhysicsKitPools.h"
#include "platform/physics/PhysicsKitSensor.h"
#include "platform/physics/PhysicsKitSimulator.h"
#include "platform/physics/internal/PhysicsKitBodyState.h"
#include "platform/physics/internal/PhysicsKitBulletMath.h"
#include "platform/physics/internal/PhysicsKitWorld.h"

#include <algorithm>

namespace
{
// Grows the box just enough to hold the point; a point already inside changes nothing.
void Include(PhysicsKitBounds& bounds, const btVector3& point)
{
    bounds.minimum = {std::min(bounds.minimum.x, point.x()), std::min(bounds.minimum.y, point.y()),
                      std::min(bounds.minimum.z, point.z())};
    bounds.maximum = {std::max(bounds.maximum.x, point.x()), std::max(bounds.maximum.y, point.y()),
                      std::max(bounds.maximum.z, point.z())};
}
} // namespace

PhysicsKitRigidBody::PhysicsKitRigidBody(PhysicsKitWorld& world, PhysicsKitPools& pools,
                                         PhysicsKitMessages& messages, int32_t serial,
                                         bool particle)
    : PhysicsKitBody(world, pools, messages, serial, false), m_Particle(particle)
{
    ApplyNewBodyProperties();
}

// Defined here, where the controller and sensor types are complete, because the unique_ptr members
// need that to delete them.
PhysicsKitRigidBody::~PhysicsKitRigidBody() = default;

bool PhysicsKitRigidBody::SetMass(float mass)
{
    if (!IsFinite(mass))
    {
        return Messages().RefuseNonFinite("SetMass");
    }
    // Read before m_Mass changes, since IsImmovable looks at m_Mass.
    const bool wasImmovable = IsImmovable();
    m_Mass = mass;
    ApplyMassProperties();
    // Bullet sorts bodies into static and dynamic as they are added to a world, so crossing that
    // border needs a new insertion. Going from mass 1 to 0 or back does, from 1 to 5 or from 0 to
    // -1 does not.
    if (wasImmovable != IsImmovable())
    {
        Reinsert();
    }
    return true;
}

bool PhysicsKitRigidBody::SetInertiaTensor(const PhysicsKitVector3& inertia)
{
    if (!IsFinite(inertia))
    {
        return Messages().RefuseNonFinite("SetInertiaTensor");
    }
    m_Inertia = inertia;
    ApplyMassProperties();
    return true;
}

PhysicsKitVector3 PhysicsKitRigidBody::GetVelocity() const
{
    return ToKit(State().GetBulletBody().getLinearVelocity());
}

bool PhysicsKitRigidBody::SetVelocity(const PhysicsKitVector3& velocity)
{
    if (!IsFinite(velocity))
    {
        return Messages().RefuseNonFinite("SetVelocity");
    }
    State().GetBulletBody().setLinearVelocity(ToBullet(velocity));
    return true;
}

PhysicsKitVector3 PhysicsKitRigidBody::GetAngularVelocity() const
{
    return ToKit(State().GetBulletBody().getAngularVelocity());
}

PhysicsKitVector3 PhysicsKitRigidBody::GetAngularMomentum() const
{
    const btRigidBody& body = State().GetBulletBody();
    const btMatrix3x3& rotation = body.getWorldTransform().getBasis();
    // The inertia is a diagonal only in the body's axes, so the world velocity is turned into them
    // (the transpose of a rotation is its inverse), scaled per axis and turned back. An unrotated
    // body with inertia (1, 2, 3) spinning at (0, 1, 0) has momentum (0, 2, 0).
    const btVector3 localVelocity = rotation.transpose() * body.getAngularVelocity();
    return ToKit(rotation * (ToBullet(m_Inertia) * localVelocity));
}

bool PhysicsKitRigidBody::SetAngularMomentum(const PhysicsKitVector3& angularMomentum)
{
    if (!IsFinite(angularMomentum))
    {
        return Messages().RefuseNonFinite("SetAngularMomentum");
    }
    // A particle accepts the call without effect. The test is needed because Bullet's
    // setAngularVelocity does not apply the angular factor that otherwise keeps a particle from
    // turning.
    if (m_Particle)
    {
        return true;
    }
    btRigidBody& body = State().GetBulletBody();
    // Bullet stores 0 as the inverse of a zero inertia entry, so a locked axis gets no spin from
    // this.
    body.setAngularVelocity(body.getInvInertiaTensorWorld() * ToBullet(angularMomentum));
    return true;
}

PhysicsKitVector3
PhysicsKitRigidBody::GetVelocityAtPoint(const PhysicsKitVector3& relativePoint) const
{
    // In spite of its name, the Bullet function takes the offset in world axes; it returns the
    // linear velocity plus the angular velocity crossed with the offset.
    return ToKit(State().GetBulletBody().getVelocityInLocalPoint(ToBullet(relativePoint)));
}

bool PhysicsKitRigidBody::SetForce(const PhysicsKitVector3& force)
{
    if (!IsFinite(force))
    {
        return Messages().RefuseNonFinite("SetForce");
    }
    m_Force = force;
    // Drops the torque of an earlier force set at a position, which would otherwise go on turning
    // the body. The torque from SetTorque is kept apart and stays.
    m_ForceTorque = {};
    return true;
}

bool PhysicsKitRigidBody::SetForce(const PhysicsKitVector3& force,
                                   const PhysicsKitVector3& position)
{
    if (!IsFinite(force) || !IsFinite(position))
    {
        return Messages().RefuseNonFinite("SetForce");
    }
    m_Force = force;
    // The arm is measured once, so the torque stays the same as the body moves on. A force (0, 10,
    // 0) acting 2 along x from the centre gives the torque (0, 0, 20).
    const btVector3 arm = ToBullet(position) - State().GetBulletBody().getCenterOfMassPosition();
    m_ForceTorque = ToKit(arm.cross(ToBullet(force)));
    return true;
}

bool PhysicsKitRigidBody::SetTorque(const PhysicsKitVector3& torque)
{
    if (!IsFinite(torque))
    {
        return Messages().RefuseNonFinite("SetTorque");
    }
    m_Torque = torque;
    return true;
}

bool PhysicsKitRigidBody::ApplyImpulse(const PhysicsKitVector3& impulse)
{
    if (!IsFinite(impulse))
    {
        return Messages().RefuseNonFinite("ApplyImpulse");
    }
    State().GetBulletBody().applyCentralImpulse(ToBullet(impulse));
    return true;
}

bool PhysicsKitRigidBody::ApplyImpulse(const PhysicsKitVector3& impulse,
                                       const PhysicsKitVector3& position)
{
    if (!IsFinite(impulse) || !IsFinite(position))
    {
        return Messages().RefuseNonFinite("ApplyImpulse");
    }
    btRigidBody& body = State().GetBulletBody();
    // Bullet wants the offset from the centre of mass in world axes, not the world position
    // itself.
    body.applyImpulse(ToBullet(impulse), ToBullet(position) - body.getCenterOfMassPosition());
    return true;
}

PhysicsKitController* PhysicsKitRigidBody::AddController(PhysicsKitControllerCallback* callback,
                                                         int32_t period)
{
    // The callback is tested first, so that a null one takes no room from the pool.
    if (!callback || !Pools().TakeController())
    {
        return nullptr;
    }
    // The constructor is private and open to this class as a friend, which rules out make_unique.
    // Holding each controller by pointer keeps its address valid when the vector grows.
    m_Controllers.push_back(std::unique_ptr<PhysicsKitController>(
        new PhysicsKitController(*this, *callback, period, Messages())));
    return m_Controllers.back().get();
}

PhysicsKitSensor* PhysicsKitRigidBody::AddSensor()
{
    if (!Pools().TakeSensor())
    {
        return nullptr;
    }
    m_Sensors.push_back(std::unique_ptr<PhysicsKitSensor>(new PhysicsKitSensor(Messages())));
    return m_Sensors.back().get();
}

bool PhysicsKitRigidBody::RemoveControllers(const PhysicsKitControllerCallback* callback)
{
    // A null callback matches nothing; one callback may have several controllers, and all of them
    // go.
    const std::size_t removed =
        std::erase_if(m_Controllers, [callback](const std::unique_ptr<PhysicsKitController>& c)
                      { return callback != nullptr && &c->m_Callback == callback; });
    Pools().ReturnControllers(removed);
    return removed != 0;
}

bool PhysicsKitRigidBody::RemoveSensor(const PhysicsKitSensor* sensor)
{
    const std::size_t removed =
        std::erase_if(m_Sensors, [sensor](const std::unique_ptr<PhysicsKitSensor>& s)
                      { return s.get() == sensor; });
    Pools().ReturnSensors(removed);
    return removed != 0;
}

PhysicsKitBounds PhysicsKitRigidBody::GetBounds() const
{
    PhysicsKitBounds bounds = PhysicsKitBody::GetBounds();
    const btTransform& pose = State().GetBulletBody().getWorldTransform();
    for (const std::unique_ptr<PhysicsKitSensor>& sensor : m_Sensors)
    {
        // Sensor lines can reach beyond the shapes, so both ends are added in world space.
        // QueryTerrain starts from these bounds and so also asks for the terrain the sensors may
        // hit.
        const btVector3 start = ToBullet(sensor->GetLinePosition());
        Include(bounds, pose * start);
        Include(bounds, pose * (start + ToBullet(sensor->GetLineVector())));
    }
    return bounds;
}

void PhysicsKitRigidBody::Release()
{
    PhysicsKitBody::Release();
    // The sizes must be read before the vectors are cleared, or the pools would get no room back.
    Pools().ReturnControllers(m_Controllers.size());
    Pools().ReturnSensors(m_Sensors.size());
    m_Controllers.clear();
    m_Sensors.clear();
}

void PhysicsKitRigidBody::Renew()
{
    PhysicsKitBody::Renew();
    m_Mass = 1.0f;
    m_Inertia = {1.0f, 1.0f, 1.0f};
    m_Force = {};
    m_ForceTorque = {};
    m_Torque = {};
    m_IntegerSwitch = 0;
    // Comes after the resets, because it hands m_Mass and m_Inertia to Bullet. Controllers and
    // sensors need no reset, as Release has emptied both lists.
    ApplyNewBodyProperties();
}

void PhysicsKitRigidBody::ApplyNewBodyProperties()
{
    if (m_Particle)
    {
        // With an angular factor of 0, Bullet drops torques and the turning part of impulses.
        State().GetBulletBody().setAngularFactor(0.0f);
    }
    ApplyMassProperties();
}

void PhysicsKitRigidBody::ApplyMassProperties()
{
    // Bullet takes mass 0 as static, so a negative mass is passed as 0, while GetMass still
    // returns the value that was set.
    State().GetBulletBody().setMassProps(IsImmovable() ? 0.0f : m_Mass, ToBullet(m_Inertia));
    // setMassProps changes just the inverse inertia in body axes; this brings the world one, which
    // SetAngularMomentum uses, up to date.
    State().GetBulletBody().updateInertiaTensor();
}

bool PhysicsKitRigidBody::SetContinuousCollision(float motionThreshold)
{
    if (!IsFinite(motionThreshold) || motionThreshold < 0.0f)
    {
        return Messages().Refuse("SetContinuousCollision: refused a threshold that is negative or "
                                 "not finite.");
    }
    // Kept where Bullet keeps a swept sphere's radius: Bullet's own sweep stays off, as it runs
    // only for bodies with a motion threshold of Bullet's own.
    State().GetBulletBody().setCcdSweptSphereRadius(motionThreshold);
    return true;
}

float PhysicsKitRigidBody::GetContinuousCollision() const
{
    return State().GetBulletBody().getCcdSweptSphereRadius();
}

// A body with continuous collision asks for the terrain along its coming step too.
PhysicsKitBounds PhysicsKitRigidBody::TerrainQueryBounds() const
{
    PhysicsKitBounds bounds = GetBounds();
    if (GetContinuousCollision() <= 0.0f)
    {
        return bounds;
    }
    const btVector3 reach = State().GetBulletBody().getLinearVelocity() *
                            (kTerrainReachSteps * PhysicsKitSimulator::kStepTime);
    btVector3 minimum = ToBullet(bounds.minimum);
    btVector3 maximum = ToBullet(bounds.maximum);
    // Only the sides facing the motion move out: a reach of (3, 0, -1) raises maximum x by 3 and
    // lowers minimum z by 1, and the other sides stay.
    minimum.setMin(minimum + reach);
    maximum.setMax(maximum + reach);
    return {ToKit(minimum), ToKit(maximum)};
}

void PhysicsKitRigidBody::QueryTerrain(const PhysicsKitTerrainQueryCallback& query)
{
    if (!query)
    {
        return;
    }
    const PhysicsKitBounds bounds = TerrainQueryBounds();
    PhysicsKitTerrainCandidates answer;
    query(bounds.minimum, bounds.maximum, *this, answer);
    World().UpdateTerrainPatch(State(), answer);
}

void PhysicsKitRigidBody::DetectWithSensors()
{
    const btTransform& pose = State().GetBulletBody().getWorldTransform();
    for (const std::unique_ptr<PhysicsKitSensor>& sensor : m_Sensors)
    {
        const btVector3 from = pose * ToBullet(sensor->GetLinePosition());
        const btVector3 to =
            pose * (ToBullet(sensor->GetLinePosition()) + ToBullet(sensor->GetLineVector()));
        PhysicsKitWorld::RayHit hit;
        // Each sensor is told of a hit or a miss on every call. A line of no length counts as a
        // miss, without a ray cast.
        if (sensor->GetLineLength() > 0.0f && World().CastRay(from, to, State(), hit))
        {
            sensor->RecordHit(hit.fraction, ToKit(hit.normal), ToKit(hit.point));
        }
        else
        {
            sensor->RecordMiss();
        }
    }
}

void PhysicsKitRigidBody::ApplyForces(const PhysicsKitVector3& gravity)
{
    btRigidBody& body = State().GetBulletBody();
    // Bullet sums up forces until they are cleared, so any left over would count twice. This comes
    // before the immovable test so that such a body is cleared too.
    body.clearForces();
    if (IsImmovable())
    {
        return;
    }
    // Gravity is an acceleration and needs the mass to become a force: mass 2 under (0, -10, 0)
    // gets (0, -20, 0). m_Force is a force already.
    body.applyCentralForce(ToBullet(gravity) * m_Mass + ToBullet(m_Force));
    body.applyTorque(ToBullet(m_Torque) + ToBullet(m_ForceTorque));
}

void PhysicsKitRigidBody::RunControllers(float timeStep)
{
    btRigidBody& body = State().GetBulletBody();
    // A callback must not add or remove controllers of this body, as that can invalidate the
    // iterators of this loop.
    for (const std::unique_ptr<PhysicsKitController>& controller : m_Controllers)
    {
        // Called in every step, due or not, because the call itself counts the period down.
        if (!controller->CountStep())
        {
            continue;
        }
        controller->Run(timeStep);
        body.applyCentralForce(ToBullet(controller->GetControllerForce()));
        body.applyTorque(ToBullet(controller->GetControllerTorque()));
        // Without this, a callback that sets nothing in its next run would have its old force and
        // torque applied again.
        controller->ClearForces();
    }
}
