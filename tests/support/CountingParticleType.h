#pragma once
// A particle type of the test host that keeps every emission it receives, so
// tests can see which effects emitted particles, where and how fast.

#include "Render/PEmissionRecord.h"
#include "Render/PParticleType.h"

#include <string>
#include <vector>

class CountingParticleType : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(CountingParticleType); }
    std::string GetTypeName() const override { return "CountingParticleType"; }
    void Emit(const CPEmissionRecord& record) override { records.push_back(record); }
    void Reset() override { records.clear(); }

    std::vector<CPEmissionRecord> records;
};
