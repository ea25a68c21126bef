#pragma once
// What the weapons tests share: the headless race (one opponent, one lap)
// with the host's combat effects, hand-made targets whose hits a recording
// weapon component keeps, recording prototypes that replace named effects,
// and listeners that keep the commands sent to a receiver name or category.

#include "core/PCommand.h"
#include "core/PScriptTask.h"
#include "tests/support/CombatEffects.h"
#include "tests/support/RaceHost.h"
#include "tests/weapons/ShotFakes.h"
#include "weapons/PWeaponComponent.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// A weapon component that keeps the hits of its owner.
class HitRecorder : public CPWeaponComponent
{
public:
    struct Hit
    {
        D3DXVECTOR3 point;
        D3DXVECTOR3 direction;
        float amount = 0.0f;
    };
    void OnHit(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount, bool,
               bool) override
    {
        hits.push_back({point, direction, amount});
    }
    float Total() const
    {
        float total = 0.0f;
        for (const Hit& hit : hits)
            total += hit.amount;
        return total;
    }
    std::vector<Hit> hits;
};

class CombatFixture : public testing::Test
{
protected:
    struct Target
    {
        std::unique_ptr<CPGameObject> object;
        std::unique_ptr<HitRecorder> hits;
    };

    CombatFixture()
    {
        EXPECT_TRUE(race.Start());
        level = &race.Level();
    }
    ~CombatFixture() override
    {
        level->GetSecondObjects().clear();
        for (Target& target : targets)
            target.object->SetWeaponComponent(nullptr);
    }

    // A box of the given half extents around `centre`, hit-recording, listed
    // among the level's second objects.
    Target& AddTarget(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfExtents)
    {
        Target& target = targets.emplace_back();
        target.object = std::make_unique<CPGameObject>("target" + std::to_string(targets.size()));
        target.hits = std::make_unique<HitRecorder>();
        target.object->AddPartBox(CPOrientedBox(D3DXVECTOR3(), halfExtents));
        target.object->SetPosition(centre.x, centre.y, centre.z);
        target.object->UpdateTransforms();
        target.object->SetWeaponComponent(target.hits.get());
        level->GetSecondObjects().emplace_back(target.object.get());
        return target;
    }

    // Replaces the named effect with a recording prototype (owned by the pool).
    RecordingShot* RecordEffect(const std::string& name, int lifeFrames = 1)
    {
        auto* prototype = new RecordingShot(name, lifeFrames);
        EXPECT_TRUE(effects.Pool().AddPrototype(prototype));
        return prototype;
    }
    // Every start of the named effect's running instances, in start order.
    std::vector<RecordingShot::StartRecord> Starts(const std::string& name) const
    {
        std::vector<RecordingShot::StartRecord> starts;
        for (const CPRefPtrT<CPShot>& shot : effects.Pool().GetActive())
            if (shot->GetName() == name)
                if (auto* recording = dynamic_cast<RecordingShot*>(shot.Get()))
                    starts.insert(starts.end(), recording->starts.begin(), recording->starts.end());
        return starts;
    }

    // A script task that keeps what the dispatcher sends under the name (or
    // to the category).
    CPScriptTask& Listen(const std::string& name, bool category = false)
    {
        listeners.push_back(std::make_unique<CPScriptTask>());
        listeners.back()->Begin();
        if (category)
            race.Runtime().Dispatcher().AddToCategory(name, listeners.back().get());
        else
            race.Runtime().Dispatcher().RegisterName(name, listeners.back().get());
        return *listeners.back();
    }
    // The commands a listener received, as "command params...", oldest first.
    static std::vector<std::string> Received(CPScriptTask& listener)
    {
        std::vector<std::string> received;
        if (listener.GetCurrentCommand() == nullptr && !listener.SetNextCommand())
            return received;
        do
        {
            const CPCommand* command = listener.GetCurrentCommand();
            std::string text = command->GetName();
            for (const std::string& parameter : command->GetParams())
                text += " " + parameter;
            received.push_back(text);
        } while (listener.SetNextCommand());
        return received;
    }

    RaceHost race{1, 1};
    CPLevel* level = nullptr;
    CombatEffects effects;
    std::deque<Target> targets;
    std::vector<std::unique_ptr<CPScriptTask>> listeners;
};
