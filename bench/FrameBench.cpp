// A whole game frame: the race of RaceBench (six cars, the player's driven
// like the opponents) on the prop level of LevelLoadBench (50 kinds of scene
// scattered at the density of 5,000 placements over 2,800 x 2,800, the level
// mesh and the road mesh), with the cars' dust particles, the sky and a HUD
// screen, the view distance ("distance") at 1,000. Every frame is the test
// host's frame: the opponents' manager and the player's driver, the physics
// world, the level's tick (race rules, camera, the spatial tree's cull and
// the queue), the effect pool, the screens' submit, the sky, the batches'
// fill and the draw on the device stand-in.
//
// "Frame<N>" runs kFrames frames of the race on a level of N placements at
// the same density (so the same view sees about as much at 5,000 as at
// 20,000); loading is outside the timing. After the timed frames, frames
// recorded on the device are checked against a brute-force visibility
// oracle: every placed object whose box lies in the camera's frustum must be
// drawn exactly once (each of its nodes' vertices once, found among the
// drawn vertices by their world positions), and none drawn twice; a failed
// check exits non-zero. "CopyFillBytes" copies the bytes the fill wrote in a
// frame with memcpy.
//
// Prints the real-time factor (frames per CPU second over 60, goal at least
// 8 at 5,000), each stage's share, the objects and vertices drawn, the
// fill's speed over memcpy's (goal at least 0.25) and the 20,000 frame over
// the 5,000 one (goal at most 1.5). "--smoke" runs a few frames at 1,000 and
// 5,000 placements, checks included.

#include "Render/PParticleManager.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRenderObject.h"
#include "bench/BenchPropLevel.h"
#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "gui/PInterface.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "level/PLevelBranch.h"
#include "tests/support/CountingParticleType.h"
#include "tests/support/FrameStageClock.h"
#include "tests/support/RaceHost.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int kOpponents = 5;
constexpr std::int32_t kLaps = 3;
constexpr int kFrames = 1200;
constexpr int kSmokeFrames = 10;
constexpr int kRepetitions = 3;
constexpr int kCheckedFrames = 4;
constexpr int kFramesBetweenChecks = 45;
constexpr int kCullSamples = 200;
constexpr std::int32_t kViewDistance = 1000;
// One moving object to every ten static ones.
constexpr int kPlacementsPerMover = 10;
constexpr double kFrameSeconds = 1.0 / 60.0;
// Props stay off the race track and its verges.
const D3DXVECTOR2 kTrackClearance(170.0f, 130.0f);
constexpr int kHudWindows = 24;
constexpr int kStages = static_cast<int>(FrameStageClock::Stage::kCount);
constexpr std::array<const char*, kStages> kStageNames = {"opponents",
                                                          "physics",
                                                          "level tick (race, camera, cull, queue)",
                                                          "effects and animations",
                                                          "screens",
                                                          "sky",
                                                          "fill",
                                                          "draw",
                                                          "referee"};

// The sky of level 1: two keyframes over a dome of 16 segments.
std::string SkyText()
{
    std::string text = "// the bench sky\ntimescale 2\nstart 0\nradius 900\nheight 1\nsegments "
                       "16\ncentre 0 0 0\ntexture none.tga\neffect none.fx\nstops 2\nkeyframes "
                       "2\nlayers 0\nlayerfx0 layer0.fx\nlayerfx1 layer1.fx\nclouds 0\nweather "
                       "weather.txt\n";
    for (const char* keyframe : {"duration 10\nalpha 200\nfog 10 20 30\nambient 20 40 60\n",
                                 "duration 5\nalpha 100\nfog 110 220 30\nambient 70 40 10\n"})
    {
        const std::string lines = keyframe;
        const std::size_t ambient = lines.find("ambient");
        const std::size_t fog = lines.find("fog");
        text += lines.substr(0, fog) + "rotation 0\ntint 3\nstop 0 100 200\nstop 100 50 250\n" +
                "light 100 100 100\n" + lines.substr(ambient) + "colour3 1 2 3\ncolour4 4 5 6\n" +
                lines.substr(fog, ambient - fog) + "f1 1\nf2 2\nf3 3\nbrighten 0\n";
    }
    return text;
}

// A HUD screen of kHudWindows windows from the ground texture.
std::string HudText()
{
    std::string text = "hud_events\nground.tga,256,256\nlight,off,0,0,0,0,0,0\n";
    for (int i = 0; i < kHudWindows; ++i)
    {
        text += "window\npanel" + std::to_string(i) + " " + std::to_string(20 * i) + "," +
                std::to_string(10 * (i % 4)) + ",30,40,0,0,30,40\n";
    }
    return text;
}

// The race level with `placements` props kept off the track.
LevelFileBuilder FrameLevel(int placements)
{
    LevelFileBuilder level = LevelFileBuilder::RaceLevel(kOpponents);
    BenchPropLevel::AddProps(level, placements, BenchPropLevel::SpreadFor(placements),
                             kTrackClearance);
    BenchPropLevel::AddMovers(level, placements / kPlacementsPerMover,
                              BenchPropLevel::SpreadFor(placements), kTrackClearance);
    return level;
}

// Wall-clock time of each stage of the frames it watches.
class StageTimes : public FrameStageClock
{
public:
    void Start() { m_last = Clock::now(); }
    void StageEnded(Stage stage) override
    {
        const Clock::time_point now = Clock::now();
        m_seconds[static_cast<std::size_t>(stage)] +=
            std::chrono::duration<double>(now - m_last).count();
        m_last = now;
    }
    double Seconds(int stage) const { return m_seconds[static_cast<std::size_t>(stage)]; }
    double Total() const
    {
        double total = 0.0;
        for (const double seconds : m_seconds)
            total += seconds;
        return total;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_last;
    std::array<double, kStages> m_seconds{};
};

// What the checked frames saw, summed over them.
struct CheckTotals
{
    int frames = 0;
    long long visibleObjects = 0;
    long long drawnObjects = 0;
    long long drawnVertices = 0;
    long long filledBytes = 0;
    long long faults = 0;
};

// True when the draw was made through the camera's view and projection.
bool DrawnThrough(const D3DDrawRecord& draw, const CPBaseCamera& camera)
{
    return D3DXMATRIX(draw.state.Transform(D3DTS_VIEW)) == camera.GetViewMatrix() &&
           D3DXMATRIX(draw.state.Transform(D3DTS_PROJECTION)) == camera.GetProjectionMatrix();
}

// True when the draw places its vertices where they are: the batches the
// fill wrote in world space.
bool DrawnInWorldSpace(const D3DDrawRecord& draw)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return D3DXMATRIX(draw.state.Transform(D3DTS_WORLD)) == identity;
}

// The world positions of drawn vertices (placed by the draw's world
// transform), bucketed for lookups near a point.
class DrawnPositions
{
public:
    // The draws made with the view and projection of `camera`.
    DrawnPositions(const std::vector<D3DDrawRecord>& draws, const CPBaseCamera& camera)
    {
        for (const D3DDrawRecord& draw : draws)
        {
            if ((draw.state.fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || draw.vertexStride < 12 ||
                !DrawnThrough(draw, camera))
                continue;
            const D3DXMATRIX world(draw.state.Transform(D3DTS_WORLD));
            for (std::size_t at = 0; at + draw.vertexStride <= draw.vertices.size();
                 at += draw.vertexStride)
            {
                D3DXVECTOR3 local;
                std::memcpy(&local, draw.vertices.data() + at, sizeof local);
                D3DXVECTOR3 position;
                D3DXVec3TransformCoord(&position, &local, &world);
                m_buckets[KeyOf(position)].push_back(position);
            }
        }
    }

    // Drawn vertices within kTolerance of `point`.
    int CountNear(const D3DXVECTOR3& point) const
    {
        int count = 0;
        for (int dx = -1; dx <= 1; ++dx)
        {
            for (int dy = -1; dy <= 1; ++dy)
            {
                for (int dz = -1; dz <= 1; ++dz)
                {
                    const auto found = m_buckets.find(KeyOf(point, dx, dy, dz));
                    if (found == m_buckets.end())
                        continue;
                    for (const D3DXVECTOR3& drawn : found->second)
                    {
                        const D3DXVECTOR3 gap = drawn - point;
                        count += D3DXVec3Length(&gap) <= kTolerance ? 1 : 0;
                    }
                }
            }
        }
        return count;
    }

private:
    static constexpr float kTolerance = 1e-3f;
    static constexpr float kBucket = 0.25f;

    static std::uint64_t KeyOf(const D3DXVECTOR3& point, int dx = 0, int dy = 0, int dz = 0)
    {
        const auto cell = [](float value, int step)
        {
            return static_cast<std::uint64_t>(
                       static_cast<std::int64_t>(std::floor(value / kBucket)) + step) &
                   0x1FFFFF;
        };
        return cell(point.x, dx) << 42 | cell(point.y, dy) << 21 | cell(point.z, dz);
    }

    std::unordered_map<std::uint64_t, std::vector<D3DXVECTOR3>> m_buckets;
};

// The six planes of the view-projection's frustum (clip space x and y in
// [-w, w], z in [0, w]), each with its inside where ax + by + cz + d >= 0.
std::array<D3DXVECTOR4, 6> FrustumPlanes(const D3DXMATRIX& viewProjection)
{
    const D3DXMATRIX& m = viewProjection;
    const auto column = [&m](int c) { return D3DXVECTOR4(m(0, c), m(1, c), m(2, c), m(3, c)); };
    const D3DXVECTOR4 x = column(0);
    const D3DXVECTOR4 y = column(1);
    const D3DXVECTOR4 z = column(2);
    const D3DXVECTOR4 w = column(3);
    return {w + x, w - x, w + y, w - y, z, w - z};
}

// True unless the box lies wholly outside one of the planes.
bool BoxMeetsFrustum(const std::array<D3DXVECTOR4, 6>& planes, const D3DXVECTOR3& low,
                     const D3DXVECTOR3& high)
{
    for (const D3DXVECTOR4& plane : planes)
    {
        const D3DXVECTOR3 far(plane.x >= 0.0f ? high.x : low.x, plane.y >= 0.0f ? high.y : low.y,
                              plane.z >= 0.0f ? high.z : low.z);
        if (plane.x * far.x + plane.y * far.y + plane.z * far.z + plane.w < 0.0f)
            return false;
    }
    return true;
}

// A placed prop as the level placed it: its world matrix, the distinct
// positions of its root mesh's vertices with how many vertices share each,
// and the meshes of its tree, which share the root's geometry.
struct PlacedProp
{
    D3DXMATRIX world;
    std::map<std::array<float, 3>, int> positions;
    int nodes = 0;
};

std::vector<PlacedProp> PropsOf(const CPLevel& level)
{
    std::vector<PlacedProp> props;
    for (const CPRefPtrT<CPGameObject>& object : level.GetDynamicObjects())
    {
        const CPRenderObject* mesh = object->GetRenderObject();
        if (object->GetName().rfind("prop", 0) != 0 || mesh == nullptr)
            continue;
        PlacedProp prop{object->GetWorldMatrix(), {}, 0};
        for (const CPRenderVertex& vertex : mesh->GetVertices())
            ++prop.positions[{vertex.position.x, vertex.position.y, vertex.position.z}];
        CPGameObject::ObjectList tree;
        object->CollectTree(tree);
        for (const CPRefPtrT<CPGameObject>& node : tree)
            prop.nodes += node->GetRenderObject() != nullptr ? 1 : 0;
        props.push_back(std::move(prop));
    }
    return props;
}

// The level, its race and its extras (sky, HUD screen, dust particles).
class FrameScene
{
public:
    explicit FrameScene(int placements) : m_level(FrameLevel(placements))
    {
        m_previousDistance = g_Distance;
        g_Distance = kViewDistance;
        m_host = std::make_unique<RaceHost>(
            kLaps,
            [this](const TempFolder& folder)
            {
                LevelFileBuilder::WriteSmallLevel(folder, m_level);
                BenchPropLevel::WriteScenes(folder);
                folder.WriteFile("Data/Clouds/skyscape1.txt", SkyText());
                folder.WriteFile("Data/Interface/hud1024.int", HudText());
            },
            RaceHost::RaceLevelReferee());
    }
    ~FrameScene()
    {
        m_hud.reset();
        m_host.reset();
        g_Distance = m_previousDistance;
    }
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;

    bool Start()
    {
        if (!m_host->Start())
            return false;
        // The chase camera behind the player, as the race's start script sets it.
        m_host->Level().SetCameraMode(CPCamera::kMainViewMode);
        g_ParticleManager->AddType("pil_", &m_dust);
        m_hud = std::make_unique<CPInterface>();
        if (FAILED(m_hud->Load("hud", 0)))
            return false;
        m_hud->SilentActivate(CPInterface::kActivationKey);
        m_props = PropsOf(m_host->Level());
        return !m_props.empty();
    }
    RaceHost& Host() { return *m_host; }
    long DustPuffs() const { return static_cast<long>(m_dust.records.size()); }
    void ForgetDust() { m_dust.records.clear(); }

    // One frame recorded on the device and checked against the oracle.
    void CheckFrame(CheckTotals& totals)
    {
        D3DDrawRecorder& recorder = m_host->RenderHost().RecordDraws();
        recorder.DropRecords();
        m_host->Frame();
        const CPCamera* camera = m_host->Level().GetCamera();
        if (camera == nullptr)
        {
            ++totals.faults;
            return;
        }
        const CPPerspectiveCamera& view = camera->GetMainView();
        const std::array<D3DXVECTOR4, 6> planes =
            FrustumPlanes(view.GetViewMatrix() * view.GetProjectionMatrix());
        const DrawnPositions drawn(recorder.Draws(), view);
        for (const PlacedProp& prop : m_props)
            CheckProp(prop, planes, drawn, totals);
        for (const D3DDrawRecord& draw : recorder.Draws())
        {
            if (draw.vertexStride > 0)
                totals.drawnVertices +=
                    static_cast<long long>(draw.vertices.size() / draw.vertexStride);
            if (draw.call == D3DDrawCall::IndexedPrimitive && DrawnThrough(draw, view) &&
                DrawnInWorldSpace(draw))
                totals.filledBytes +=
                    static_cast<long long>(draw.vertices.size() + draw.indices.size());
        }
        ++totals.frames;
        recorder.DropRecords();
        m_host->RenderHost().Device().SetRecorder(nullptr);
    }

    // Seconds of one cull of the spatial tree and its queueing at the
    // current view, the queue's frame ended after each.
    double CullSeconds()
    {
        const CPLevelBranch* tree = m_host->Level().GetTree();
        const CPCamera* camera = m_host->Level().GetCamera();
        if (tree == nullptr || camera == nullptr)
            return 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCullSamples; ++i)
        {
            tree->Cull(camera->GetMainView());
            m_host->RenderHost().Queue().EndFrame();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               kCullSamples;
    }

private:
    // A visible prop has each of its nodes drawn once, so each vertex of its
    // geometry is found once a node; any prop is drawn whole or not at all.
    static void CheckProp(const PlacedProp& prop, const std::array<D3DXVECTOR4, 6>& planes,
                          const DrawnPositions& drawn, CheckTotals& totals)
    {
        D3DXVECTOR3 low(INFINITY, INFINITY, INFINITY);
        D3DXVECTOR3 high(-INFINITY, -INFINITY, -INFINITY);
        int fewest = std::numeric_limits<int>::max();
        int most = 0;
        for (const auto& [position, sharing] : prop.positions)
        {
            const D3DXVECTOR3 local(position[0], position[1], position[2]);
            D3DXVECTOR3 world;
            D3DXVec3TransformCoord(&world, &local, &prop.world);
            D3DXVec3Minimize(&low, &low, &world);
            D3DXVec3Maximize(&high, &high, &world);
            // Drawn copies of the whole prop, as this position shows them.
            const int count = drawn.CountNear(world);
            const int copies = count % sharing == 0 ? count / sharing : -1;
            fewest = std::min(fewest, copies);
            most = std::max(most, copies);
        }
        const bool visible = BoxMeetsFrustum(planes, low, high);
        totals.visibleObjects += visible ? 1 : 0;
        totals.drawnObjects += most > 0 ? 1 : 0;
        const bool whole = fewest == most && (most == 0 || most == prop.nodes);
        if (!whole || (visible && most == 0))
            ++totals.faults;
    }

    LevelFileBuilder m_level;
    std::int32_t m_previousDistance = 0;
    std::unique_ptr<RaceHost> m_host;
    std::unique_ptr<CPInterface> m_hud;
    CountingParticleType m_dust;
    std::vector<PlacedProp> m_props;
};

struct FrameReport
{
    StageTimes stages;
    CheckTotals checks;
    double cullSeconds = 0.0;
    long dustPuffs = 0;
    long long frames = 0;
};

// By benchmark name.
std::map<std::string, FrameReport>& Reports()
{
    static std::map<std::string, FrameReport> reports;
    return reports;
}

bool& CheckFailed()
{
    static bool failed = false;
    return failed;
}

std::string FrameName(int placements, bool animated = false)
{
    return "Frame" + std::to_string(placements) + (animated ? "Animated" : "");
}

void Frame(benchmark::State& state, int placements, bool animated)
{
    FrameScene scene(placements);
    if (!scene.Start())
    {
        state.SkipWithError("the level did not load");
        CheckFailed() = true;
        return;
    }
    FrameReport& report = Reports()[FrameName(placements, animated)];
    scene.Host().SetRunsPartAnimations(animated);
    scene.Host().SetStageClock(&report.stages);
    for (auto _ : state)
    {
        report.stages.Start();
        scene.Host().Frame();
    }
    scene.Host().SetStageClock(nullptr);
    report.frames += state.iterations();
    report.dustPuffs += scene.DustPuffs();
    report.cullSeconds = scene.CullSeconds();
    for (int check = 0; check < kCheckedFrames; ++check)
    {
        for (int i = 0; i < kFramesBetweenChecks; ++i)
            scene.Host().Frame();
        scene.CheckFrame(report.checks);
    }
    if (report.checks.faults != 0)
    {
        state.SkipWithError("a visible object was not drawn exactly once");
        CheckFailed() = true;
    }
    state.counters["placements"] = placements;
    state.counters["race_s"] = scene.Host().RaceTime();
}

long long& FilledBytes()
{
    static long long bytes = 0;
    return bytes;
}

void CopyFillBytes(benchmark::State& state)
{
    const auto bytes = static_cast<std::size_t>(std::max(FilledBytes(), 1LL));
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void PrintFrame(int placements, bool animated, const RatioReporter& reporter)
{
    const FrameReport& report = Reports()[FrameName(placements, animated)];
    const double seconds = reporter.MedianCpuSeconds(FrameName(placements, animated));
    if (seconds <= 0.0 || report.checks.frames == 0)
        return;
    const CheckTotals& checks = report.checks;
    const double frames = checks.frames;
    std::cout << "level of " << placements << " placements: " << seconds * 1e3
              << " ms a frame; per frame " << checks.visibleObjects / frames << " props visible, "
              << checks.drawnObjects / frames << " drawn, " << checks.drawnVertices / frames
              << " vertices drawn, " << checks.filledBytes / frames / 1024.0
              << " KiB filled; dust puffs " << report.dustPuffs << "; checked frames "
              << checks.frames << ", faults " << checks.faults << "\n";
    const double total = report.stages.Total();
    if (total > 0.0)
    {
        std::cout << "  stage shares:";
        for (int stage = 0; stage < kStages; ++stage)
            std::cout << " " << kStageNames[static_cast<std::size_t>(stage)] << " "
                      << report.stages.Seconds(stage) / total * 100.0 << " %;";
        const double perFrame = total / static_cast<double>(report.frames);
        std::cout << "\n  of which the tree's cull and queue (measured apart): "
                  << report.cullSeconds / perFrame * 100.0 << " %\n";
    }
    std::cout << "ratio realtime factor at " << placements << " objects"
              << (animated ? " with the movers animated" : "") << ": " << kFrameSeconds / seconds
              << "\n";
}

// Fill seconds a frame of the named run.
double FillSeconds(const std::string& name)
{
    const FrameReport& report = Reports()[name];
    return report.frames > 0
               ? report.stages.Seconds(static_cast<int>(FrameStageClock::Stage::kFill)) /
                     static_cast<double>(report.frames)
               : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::vector<int> sizes =
        options.smoke ? std::vector<int>{1000, 5000} : std::vector<int>{1000, 5000, 20000};
    RatioReporter reporter({});
    std::vector<std::pair<int, bool>> runs;
    for (const int placements : sizes)
        runs.emplace_back(placements, false);
    runs.emplace_back(5000, true);
    for (const auto& [placements, animated] : runs)
    {
        auto* frame = benchmark::RegisterBenchmark(FrameName(placements, animated).c_str(),
                                                   [placements, animated](benchmark::State& state)
                                                   { Frame(state, placements, animated); });
        frame->Unit(benchmark::kMicrosecond)->Iterations(options.smoke ? kSmokeFrames : kFrames);
        options.SetRepetitions(frame, kRepetitions);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const CheckTotals& checks = Reports()[FrameName(5000)].checks;
    FilledBytes() = checks.frames > 0 ? checks.filledBytes / checks.frames : 0;
    benchmark::ClearRegisteredBenchmarks();
    auto* copy = benchmark::RegisterBenchmark("CopyFillBytes", CopyFillBytes);
    if (options.smoke)
        copy->Iterations(1);
    options.SetRepetitions(copy, 5);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const auto& [placements, animated] : runs)
        PrintFrame(placements, animated, reporter);
    const double frame5000 = reporter.MedianCpuSeconds(FrameName(5000));
    if (frame5000 > 0.0)
        std::cout << "ratio realtime factor: " << kFrameSeconds / frame5000 << "\n";
    const double copySeconds = reporter.MedianCpuSeconds("CopyFillBytes");
    const double fillSeconds = FillSeconds(FrameName(5000));
    if (fillSeconds > 0.0 && copySeconds > 0.0)
        std::cout << "ratio fill vs memcpy: " << copySeconds / fillSeconds << "\n";
    const double animatedFillSeconds = FillSeconds(FrameName(5000, true));
    if (animatedFillSeconds > 0.0 && copySeconds > 0.0)
        std::cout << "ratio fill vs memcpy with the movers animated (their moved parts' vertices "
                     "placed anew in the fill): "
                  << copySeconds / animatedFillSeconds << "\n";
    const double frame20000 = reporter.MedianCpuSeconds(FrameName(20000));
    if (frame20000 > 0.0 && frame5000 > 0.0)
        std::cout << "ratio 20000 vs 5000 objects: " << frame20000 / frame5000 << "\n";
    benchmark::Shutdown();
    if (CheckFailed())
    {
        std::cout << "frame check failed: a visible object was not drawn exactly once\n";
        return 1;
    }
    return 0;
}
