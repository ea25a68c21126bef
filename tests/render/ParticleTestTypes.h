#pragma once
// What the particle tests share: a particle type that keeps every emission
// record it receives, and a fixture that installs its own particle manager as
// g_ParticleManager over the render-node fixture (which deletes the engine
// objects a test leaves alive).

#include "Render/PEmissionRecord.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleType.h"
#include "core/Globals.h"

#include "tests/render/NodeTestObjects.h"

#include <string>
#include <vector>

class RecordingParticleType : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(RecordingParticleType); }
    std::string GetTypeName() const override { return "RecordingParticleType"; }
    void Emit(const CPEmissionRecord& record) override { records.push_back(record); }
    void Reset() override { ++resets; }

    std::vector<CPEmissionRecord> records;
    int resets = 0;
};

class ParticleTest : public NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        m_previous = g_ParticleManager;
        g_ParticleManager = &manager;
    }
    void TearDown() override
    {
        g_ParticleManager = m_previous;
        NodeTest::TearDown();
    }

    // A recording type registered under the name.
    RecordingParticleType* AddRecordingType(const std::string& name)
    {
        auto* type = new RecordingParticleType;
        manager.AddType(name, type);
        return type;
    }

    CPParticleManager manager;

private:
    CPParticleManager* m_previous = nullptr;
};
