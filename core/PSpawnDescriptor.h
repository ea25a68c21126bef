#pragma once
// What the particle manager needs to start particles of one type: the type's
// name, a start position and velocity, the values passed through to the
// type, and a chain of further descriptors emitted with it. A descriptor
// owns its chain; copies copy the whole chain. The chain is built and ended
// without recursion, so chains of any length are safe.

#include "core/PGameObject.h"
#include "core/PHeldRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct CPParticleState;

class CPSpawnDescriptor
{
public:
    // Called by a particle type when one of its particles may touch
    // something, with the descriptor's object while it lives (see
    // CPParticleHitReport); the flame thrower's particles report their hits
    // to the car through it.
    using HitCallback = void (*)(CPGameObject& object, CPParticleState& particle);

    CPSpawnDescriptor() = default;
    CPSpawnDescriptor(const CPSpawnDescriptor& other);
    CPSpawnDescriptor& operator=(const CPSpawnDescriptor& other);
    CPSpawnDescriptor(CPSpawnDescriptor&& other) = default;
    CPSpawnDescriptor& operator=(CPSpawnDescriptor&& other);
    ~CPSpawnDescriptor();

    // The number of descriptors in the chain, this one included.
    std::size_t ChainLength() const;

    std::string typeName;
    D3DXVECTOR3 position;
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 parameterVector;
    float thirdParameter = 0.0f;
    float secondParameter = 0.0f;
    float firstParameter = 0.0f;
    std::uint8_t flag = 0;
    std::uint8_t secondFlag = 0;
    std::unique_ptr<CPSpawnDescriptor> next;
    std::uint32_t count = 0;
    HitCallback hitCallback = nullptr;
    // The object the particles belong to, or none; it reads as none once it
    // has ended.
    CPHeldRef<CPGameObject> object;

private:
    friend std::unique_ptr<CPSpawnDescriptor> CopySpawnChain(const CPSpawnDescriptor* first);

    void CopyOwnFields(const CPSpawnDescriptor& other);
};

// A deep copy of the chain that starts at `first`; empty for null.
std::unique_ptr<CPSpawnDescriptor> CopySpawnChain(const CPSpawnDescriptor* first);
