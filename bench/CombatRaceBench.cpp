// The whole headless race of RaceBench (six cars, three laps of the race
// level) as a car-combat race: every car carries a machine gun and fires it
// at the car after it in the field every frame, the tracers fly through the
// effect pool and hit or run out, and pickups lie on every line of the track
// (halos that each car tests every tick, and repair pickups the first car to
// pass consumes). Reported as simulated seconds per CPU second (goal: at
// least 150) with the shots fired and the hits, and as its cost over the same
// race with the pickups but without weapons (goal: at most 2x), printed as a
// ratio line.

#include "Render/PParticleManager.h"
#include "Render/PParticleType.h"
#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"
#include "car/PVehicle.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/POrientedBox.h"
#include "level/PLine.h"
#include "tests/support/RaceHost.h"
#include "weapons/PEffectPool.h"
#include "weapons/PEffectPoolTask.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kOpponents = 5;
constexpr std::int32_t kLaps = 3;
constexpr float kMaxSeconds = 900.0f;
// A load that lasts the whole race at 7 shots a second.
constexpr std::int32_t kShotsPerLoad = 100000;
constexpr float kShotsPerSecond = 7.0f;
constexpr float kTracerDamage = 5.0f;

class CountingParticles : public CPParticleType
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(CountingParticles); }
    std::string GetTypeName() const override { return "CountingParticles"; }
    void Emit(const CPEmissionRecord&) override { ++count; }
    void Reset() override {}

    long count = 0;
};

// The race's weapons and pickups around a RaceHost.
class Combat
{
public:
    explicit Combat(RaceHost& host) : m_host(host)
    {
        g_EffectPool = &m_pool;
        host.Runtime().TaskList().AddTask(&m_poolTask);
    }
    ~Combat()
    {
        m_host.GameState().GetBonusList().Clear();
        m_pool.Clear();
        g_EffectPool = nullptr;
    }
    Combat(const Combat&) = delete;
    Combat& operator=(const Combat&) = delete;

    void LayPickups()
    {
        const std::vector<CPLine*>& lines = m_host.Level().GetPathLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            Lay(i % 4 == 0 ? "bonus_remont" : "halo", lines[i]->centre);
    }
    void Arm()
    {
        g_ParticleManager->AddType("gilze", &m_casings);
        g_ParticleManager->AddType("hit", &m_hits);
        m_pool.Register("trasser11",
                        {"projectile", "150", "120", "1", "hit_sparks", "none", "world", "none"});
        m_pool.Register("hit_sparks", {"visual", "hit", "0.2", "1", "none"});
        PWeaponItem gun;
        gun.name = "mgun";
        gun.value1 = 1;
        gun.value4 = kTracerDamage;
        gun.value6 = kShotsPerLoad;
        gun.value7 = kShotsPerSecond;
        m_host.GameState().Weapons().Add(gun);
        m_host.GameState().GetCommittedCarSetup().weapon1 = "mgun";
        for (CPVehicle* car : Cars())
        {
            FitGun(*car);
            car->SetWeaponSlot(0);
            car->MountCurrentWeapon();
            car->SetFiring(true);
        }
        m_armed = true;
    }
    // Every car aims at the next car of the field and fires; the pool's task
    // runs the tracers in the next frame.
    void AfterFrame()
    {
        if (m_armed)
        {
            const std::vector<CPVehicle*> cars = Cars();
            for (std::size_t i = 0; i < cars.size(); ++i)
            {
                CPVehicle* target = cars[(i + 1) % cars.size()];
                cars[i]->Fire(target->GetPosition(), target);
            }
        }
    }
    float RunRace()
    {
        float seconds = 0.0f;
        while (seconds < kMaxSeconds && !m_host.EveryCarFinished())
        {
            m_host.Frame();
            AfterFrame();
            seconds += RaceHost::kFrameTime;
        }
        return seconds;
    }
    long Shots() const { return m_casings.count; }
    long Hits() const { return m_hits.count; }

private:
    std::vector<CPVehicle*> Cars() const
    {
        std::vector<CPVehicle*> cars{m_host.Level().GetPlayerCar()};
        for (const CPRefPtrT<CPVehicle>& car : m_host.Level().GetOpponents())
            cars.push_back(car.Get());
        return cars;
    }
    void Lay(const char* name, const D3DXVECTOR3& at)
    {
        auto pickup = std::make_unique<CPGameObject>(name);
        pickup->SetPosition(at.x, at.y, 0.5f);
        pickup->SetBoundingBox(
            CPOrientedBox(D3DXVECTOR3(at.x, at.y, 0.5f), D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
        m_host.GameState().GetBonusList().Add(pickup.get(), 1);
        m_pickups.push_back(std::move(pickup));
    }
    // The gun and its muzzle flare as the car's scene would hold them; they
    // end with the car.
    static void FitGun(CPVehicle& car)
    {
        auto* gun = new CPGameObject("mgun");
        gun->SetPosition(0.0f, -2.4f, 0.9f);
        auto* flare = new CPGameObject("flare_mgun");
        flare->SetPosition(0.0f, -0.3f, 0.0f);
        gun->AddChild(flare);
        car.AddChild(gun);
        car.UpdateTransforms();
    }

    RaceHost& m_host;
    CPEffectPool m_pool;
    CPEffectPoolTask m_poolTask;
    CountingParticles m_casings;
    CountingParticles m_hits;
    std::vector<std::unique_ptr<CPGameObject>> m_pickups;
    bool m_armed = false;
};

void Race(benchmark::State& state, bool armed)
{
    double simulated = 0.0;
    long shots = 0;
    long hits = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto host = std::make_unique<RaceHost>(kOpponents, kLaps);
        if (!host->Start())
        {
            state.SkipWithError("the race level did not load");
            return;
        }
        auto combat = std::make_unique<Combat>(*host);
        combat->LayPickups();
        if (armed)
            combat->Arm();
        state.ResumeTiming();
        simulated += combat->RunRace();
        state.PauseTiming();
        const bool finished = host->EveryCarFinished();
        shots += combat->Shots();
        hits += combat->Hits();
        combat.reset();
        host.reset();
        state.ResumeTiming();
        if (!finished)
        {
            state.SkipWithError("not every car finished its laps");
            return;
        }
    }
    const double races = static_cast<double>(state.iterations());
    state.counters["cars"] = kOpponents + 1;
    state.counters["shots_fired_per_race"] = static_cast<double>(shots) / races;
    state.counters["hits_per_race"] = static_cast<double>(hits) / races;
    state.counters["simulated_s_per_race"] = simulated / races;
    state.counters["simulated_s_per_cpu_s"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

void CombatRace(benchmark::State& state)
{
    Race(state, true);
}

void PlainRace(benchmark::State& state)
{
    Race(state, false);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (auto* race : {benchmark::RegisterBenchmark("CombatRace", CombatRace),
                       benchmark::RegisterBenchmark("PlainRace", PlainRace)})
    {
        race->Unit(benchmark::kMillisecond)->Iterations(1);
        options.SetRepetitions(race, 3);
    }
    RatioReporter reporter({RatioReporter::Pair{"CombatRace", "PlainRace"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = reporter.Ratio({"CombatRace", "PlainRace"});
    if (ratio > 0.0)
        std::cout << "combat race cost over the race without weapons: " << ratio << "x\n";
    return 0;
}
