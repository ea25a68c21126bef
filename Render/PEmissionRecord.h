#pragma once
// What a particle type receives for one emission: the descriptor's start
// values, a fresh random yaw and a copy of the descriptor's chain. The record
// lives for one call of the type's emit operation and owns its chain copy and
// its reference on the object.

#include "core/PGameObject.h"
#include "core/PHeldRef.h"
#include "core/PSpawnDescriptor.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <memory>

struct CPEmissionRecord
{
    CPEmissionRecord() = default;
    // The descriptor's values with a deep copy of its chain.
    CPEmissionRecord(const CPSpawnDescriptor& descriptor, float yawRadians);
    CPEmissionRecord(const CPEmissionRecord& other);
    CPEmissionRecord& operator=(const CPEmissionRecord& other);
    CPEmissionRecord(CPEmissionRecord&& other) = default;
    CPEmissionRecord& operator=(CPEmissionRecord&& other) = default;
    ~CPEmissionRecord() = default;

    D3DXVECTOR3 position;
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 parameterVector;
    float secondParameter = 0.0f;
    float thirdParameter = 0.0f;
    float firstParameter = 0.0f;
    std::uint8_t flag = 0;
    float yaw = 0.0f;
    std::uint8_t secondFlag = 0;
    std::unique_ptr<CPSpawnDescriptor> chain;
    std::uint32_t count = 0;
    CPSpawnDescriptor::HitCallback hitCallback = nullptr;
    CPHeldRef<CPGameObject> object;
};
