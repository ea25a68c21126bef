#pragma once
// The physics side of a game object: the description of its body (the shape of
// the whole body with its mass, and the collision shapes) and, once the physics
// world has made it, the physics kit's body for the object: a rigid body, a
// rigid particle or an animated body, never two at once.
//
// Every mass given to it is divided by the mass scale ("weight_div"). As a kit
// controller of its rigid body it can hold the body's velocities fixed.

#include "core/PGameObjectBody.h"
#include "core/PObject.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"
#include "platform/physics/PhysicsKitControllerCallback.h"
#include "world/PPhysicGeometry.h"
#include "world/PTerrainCandidates.h"

#include <vector>

class CPGameObject;
class CPPhysicsWorld;
class PhysicsKitAnimatedBody;
class PhysicsKitBody;
class PhysicsKitRigidBody;

class CPPhysicData : public CPGameObjectBody, public PhysicsKitControllerCallback
{
public:
    // The owner holds the data; the data holds a weak reference on it.
    explicit CPPhysicData(CPGameObject* owner = nullptr);
    // A body still held leaves the simulation with the data.
    ~CPPhysicData() override;
    CPPhysicData(const CPPhysicData&) = delete;
    CPPhysicData& operator=(const CPPhysicData&) = delete;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // The divisor of every mass: "weight_div" as a float, where 0 counts as 1.
    static float GetMassScale();

    // The shape of the whole body: a box with size 2 = first, size 1 = second
    // and size 3 = third.
    void SetBox(float first, float second, float third, float mass);
    void AddBoxGeometry(const D3DXVECTOR3& position, const D3DXQUATERNION& rotation, float size1,
                        float size2, float size3, float mass);
    void AddCylinderGeometry(const D3DXVECTOR3& position, const D3DXQUATERNION& rotation,
                             float diameter, float height, float mass);

    // Moves the body (the animated one when there is one, else the rigid one);
    // nothing without a body, or while the data places its object at the
    // rigid body. The owner's own position is not touched.
    void SetPosition(float x, float y, float z) override;
    // Rotates the body in the same way.
    void SetRotation(float x, float y, float z, float w) override;
    // New physics data for `owner` with this one's shape and collision
    // shapes, without a body.
    virtual CPRefPtrT<CPPhysicData> CopyFor(CPGameObject* owner) const;
    // The game object's requests (CPGameObjectBody).
    CPPhysicData* AsPhysicData() override { return this; }
    CPRefPtrT<CPGameObjectBody> CopyBodyFor(CPGameObject* owner) const override
    {
        return CopyFor(owner).Get();
    }

    // Moves and turns the object (and its followers) to the rigid body's pose
    // without writing that pose back into the body, which the simulation
    // placed there; nothing without a rigid body.
    void PlaceObjectAtBody(CPGameObject& object);

    // Completes the rigid body: the box inertia of a shape with a positive
    // mass, the mass, the owner's pose, the hold controller when wanted.
    // Nothing without a rigid body.
    void BuildBody();
    // Asks the physics world to park and forget the body; nothing without one.
    void Remove();

    // Puts the held velocities back on the body while the hold flag is set.
    void ControllerCallback(PhysicsKitController& controller, float timeStep) override;

    // The owner while it lives, else null (never a later object at its
    // address).
    CPGameObject* GetOwner() const;
    const CPPhysicGeometry& GetShape() const { return m_shape; }
    std::vector<CPPhysicGeometry>& GetGeometries() { return m_geometries; }
    const std::vector<CPPhysicGeometry>& GetGeometries() const { return m_geometries; }

    bool IsParticle() const { return m_particle; }
    void SetParticle(bool particle) { m_particle = particle; }
    // True while the physics world counts the object among its registered ones.
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    bool IsControllerWanted() const { return m_controllerWanted; }
    void SetControllerWanted(bool wanted) { m_controllerWanted = wanted; }
    PhysicsKitController* GetController() const { return m_controller; }
    bool IsHolding() const { return m_hold; }
    void SetHolding(bool hold) { m_hold = hold; }
    void SetHeldVelocities(const D3DXVECTOR3& angularMomentum, const D3DXVECTOR3& velocity);

    PhysicsKitRigidBody* GetRigidBody() const { return m_rigidBody; }
    PhysicsKitAnimatedBody* GetAnimatedBody() const { return m_animatedBody; }
    // The animated body when there is one, else the rigid body, else null.
    PhysicsKitBody* GetBody() const;
    bool HasBody() const { return GetBody() != nullptr; }

    // For the physics world: the body it made for this data, and forgetting it
    // again (the bodies, their controller and the kit geometries of the
    // records).
    void AttachRigidBody(PhysicsKitRigidBody* body, CPPhysicsWorld& world);
    void AttachAnimatedBody(PhysicsKitAnimatedBody* body, CPPhysicsWorld& world);
    void ForgetBody();

    CPTerrainCandidates& GetTerrainCandidates() { return m_terrainCandidates; }
    const CPTerrainCandidates& GetTerrainCandidates() const { return m_terrainCandidates; }

private:
    void ApplyBoxInertia();
    void PlaceAtOwner();

    CPWeakRef<CPGameObject> m_owner;
    bool m_controllerWanted = false;
    PhysicsKitController* m_controller = nullptr;
    D3DXVECTOR3 m_heldAngularMomentum;
    D3DXVECTOR3 m_heldVelocity;
    bool m_hold = false;
    bool m_active = false;
    PhysicsKitAnimatedBody* m_animatedBody = nullptr;
    PhysicsKitRigidBody* m_rigidBody = nullptr;
    // The world whose simulator made the body; null without a body.
    CPPhysicsWorld* m_world = nullptr;
    bool m_particle = false;
    bool m_placingObject = false;
    CPPhysicGeometry m_shape;
    std::vector<CPPhysicGeometry> m_geometries;
    CPTerrainCandidates m_terrainCandidates;
};
