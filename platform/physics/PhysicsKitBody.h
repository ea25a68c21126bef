#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class PhysicsKitBodyState;
class PhysicsKitGeometry;
class PhysicsKitMessages;
class PhysicsKitPools;
class PhysicsKitRigidBody;
class PhysicsKitWorld;

// What rigid and animated bodies share: collision geometries, user data, the pose and the active
// state. Bodies belong to their simulator and live as long as it does; a body released to its
// simulator's pool may come back from a later Create call, as a new body. A setter given a value
// that is not finite returns false, with the kit's message, and changes nothing.
class PhysicsKitBody
{
public:
    virtual ~PhysicsKitBody();

    PhysicsKitBody(const PhysicsKitBody&) = delete;
    PhysicsKitBody& operator=(const PhysicsKitBody&) = delete;

    // Null, with the kit's message, when the simulator's geometry pool is exhausted.
    PhysicsKitGeometry* AddGeometry();
    int32_t GetGeometryCount() const { return static_cast<int32_t>(m_Geometries.size()); }
    // Brings the collision shape and the bounds up to the geometries.
    void UpdateBoundingInfo();
    // World-space box around the geometries (rigid bodies: and their sensor lines).
    virtual PhysicsKitBounds GetBounds() const;

    void SetUserData(void* userData) { m_UserData = userData; }
    void* GetUserData() const { return m_UserData; }

    // Position of the body's origin, which is its centre of mass.
    bool SetPosition(const PhysicsKitVector3& position);
    PhysicsKitVector3 GetPosition() const;
    // The quaternion is normalised; one of zero length is refused like a value that is not finite.
    bool SetRotation(const PhysicsKitQuaternion& rotation);
    PhysicsKitQuaternion GetRotation() const;
    PhysicsKitMatrix4 GetTransform() const;

    // An inactive body is out of the simulation: it neither moves nor collides, nor is it seen by
    // sensors, until it is made active again. Bodies start active.
    bool IsActive() const { return m_Active; }
    void SetActive(bool active);

    // This body as a rigid body, or null for an animated body.
    virtual PhysicsKitRigidBody* AsRigidBody() { return nullptr; }
    // Creation order within the simulator.
    int32_t GetSerial() const { return m_Serial; }

protected:
    PhysicsKitBody(PhysicsKitWorld& world, PhysicsKitPools& pools, PhysicsKitMessages& messages,
                   int32_t serial, bool kinematic);

    PhysicsKitBodyState& State() const { return *m_State; }
    PhysicsKitWorld& World() const { return m_World; }
    PhysicsKitPools& Pools() const { return m_Pools; }
    PhysicsKitMessages& Messages() const { return m_Messages; }
    // Takes the body out of the world and puts it back, so that the world sees a changed shape or
    // a change between static and dynamic.
    void Reinsert();
    // Release: the body leaves the simulation where it is, drops its user data and gives its parts
    // back to their pools.
    virtual void Release();
    // Renewal of a released body: it becomes what a new body of its kind is, in the simulation.
    virtual void Renew();

private:
    friend class PhysicsKitGeometry;
    friend class PhysicsKitSimulator;

    void OnGeometryChanged() { m_ShapeChanged = true; }
    void ApplyChangedShape();
    // Before the first step after the body entered the simulation: its pose so far is where it was
    // placed, not a move it made, so an animated body does not push with it.
    void SettleEntryPose();
    // Put an active body into the world and take it out; nothing for an inactive one.
    void EnterWorld();
    void LeaveWorld();
    bool IsReleased() const { return m_Released; }

    PhysicsKitWorld& m_World;
    PhysicsKitPools& m_Pools;
    PhysicsKitMessages& m_Messages;
    int32_t m_Serial;
    std::unique_ptr<PhysicsKitBodyState> m_State;
    std::vector<std::unique_ptr<PhysicsKitGeometry>> m_Geometries;
    void* m_UserData = nullptr;
    bool m_Active = true;
    bool m_ShapeChanged = false;
    bool m_Entering = true;
    bool m_Released = false;
};
