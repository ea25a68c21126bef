#pragma once
// What the physics world's collision response needs to make sparks: the
// particle layer emits a spark's particles into the game's particle manager.
// The physics layer declares it and the particle layer implements and
// registers it (CPPhysicsWorld::SetSparkEmitter), so the collision response
// never reaches up into the renderer's particles. Without a registered
// emitter, collisions make no sparks.

class CPSpawnDescriptor;

class CPSparkEmitter
{
public:
    // False while there is nothing to emit into (no particle manager).
    virtual bool CanEmit() const = 0;
    virtual void Emit(const CPSpawnDescriptor& spark) const = 0;

protected:
    CPSparkEmitter() = default;
    CPSparkEmitter(const CPSparkEmitter&) = default;
    CPSparkEmitter& operator=(const CPSparkEmitter&) = default;
    ~CPSparkEmitter() = default;
};
