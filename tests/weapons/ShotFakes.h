#pragma once
// A shot kind for the weapons tests: it records its starts, lives for a set
// number of frame passes and clones itself (or, when told, gives no clone).

#include "weapons/PShot.h"

#include <string>
#include <vector>

class RecordingShot : public CPShot
{
public:
    struct StartRecord
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 direction;
        float value = 0.0f;
        CPGameObject* owner = nullptr;
        void* extra = nullptr;
    };

    RecordingShot(std::string name, int lifeFrames, bool clones = true)
        : CPShot(std::move(name)), m_lifeFrames(lifeFrames), m_clones(clones)
    {
    }

    void Clone(CPRefPtrT<CPShot>& copy) const override
    {
        copy = m_clones ? new RecordingShot(GetName(), m_lifeFrames) : nullptr;
    }
    bool IsAlive() override { return m_framesLeft > 0; }
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
               CPRefPtrT<CPGameObject> owner, void* extra) override
    {
        starts.push_back({*position, *direction, value, owner.Get(), extra});
        m_framesLeft = m_lifeFrames;
        CPShot::Start(position, direction, value, owner, extra);
    }
    void Advance(float) override { --m_framesLeft; }

    std::vector<StartRecord> starts;

private:
    int m_lifeFrames;
    int m_framesLeft = 0;
    bool m_clones;
};
