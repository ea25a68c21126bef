// Loading a level of 5,000 object records through CPLevel::Load, the whole
// load: the level file, 4,988 placements of 50 kinds of scene (each a scene
// description, a mesh file of a node with up to three children, 24 triangles
// and a part box each, an XML description, a texture and a shared effect),
// the small fixture level's starts, posts, checkpoints, numbered object and
// cars, three track splines of about 600 lines each laid onto the road, a
// road collision mesh of 8,192 triangles, a level mesh of 16 nodes and the
// ground plane. Every load starts cold: a fresh renderer with empty texture,
// effect and material caches, a fresh physics world and scene loader. A
// smoke run ("--smoke") loads a level of 1,000 records once.
//
// "LoadLevel" times CPLevel::Load alone (making the host and ending the
// level are outside the timing). "ReadLevelFiles" reads, through the
// data-file layer, every file the level names, as often as it names it (each
// placement its scene's description, mesh file and XML description); the
// load itself reads each of them from disk once (its data-file cache copies
// the later reads from memory), which "ReadDistinctFiles" times.
// "BuildTree" builds the spatial tree (SetObjects and Build) over the
// objects of a loaded level, as the load does; the load without the tree
// is LoadLevel - BuildTree. Prints the work done (objects, bytes, files,
// tree branches and depth) and the load time per level against the goal
// of one second.

#include "Render/PEffect.h"
#include "Render/PSceneLoader.h"
#include "Render/PTexture.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PGameObject.h"
#include "level/LevelObjectNames.h"
#include "level/PLevel.h"
#include "level/PLevelBranch.h"
#include "level/PLevelFile.h"
#include "world/PPhysicsWorld.h"

#include "bench/BenchPropLevel.h"
#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/SplineRecordBuilder.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kObjectRecords = 5000;
// A smoke run only shows that the benchmark still works.
constexpr int kSmokeObjectRecords = 1000;
constexpr int kSplinePoints = 32;
constexpr int kRepetitions = 5;
constexpr double kGoalSeconds = 1.0;
constexpr const char* kLevelName = LevelFileBuilder::kSmallLevelName;
constexpr const char* kPlayerCar = "jeep";
constexpr const char* kShadowScene = "shadow.rdf";
constexpr const char* kDescriptionFolder = "Data\\Descriptions\\";

std::string MeshPath(const std::string& file)
{
    return std::string(CPSceneLoader::kMeshFolder) + "\\" + file;
}

// A closed loop of straight segments through kSplinePoints points of an
// ellipse around the origin.
std::vector<SplineSegmentPoints> EllipseLoop(float halfWidth, float halfDepth)
{
    std::vector<SplineSegmentPoints> loop;
    const auto at = [&](int i)
    {
        const double angle = 2.0 * M_PI * static_cast<double>(i) / kSplinePoints;
        return D3DXVECTOR3(halfWidth * static_cast<float>(std::cos(angle)),
                           halfDepth * static_cast<float>(std::sin(angle)), 0.0f);
    };
    for (int i = 0; i < kSplinePoints; ++i)
        loop.push_back(StraightSegment(at(i), at(i + 1)));
    return loop;
}

// The scene a record of the level file loads, as the level reads its names;
// empty for starts, posts and source points.
std::string SceneOfRecord(const std::string& name)
{
    const std::string kind = LevelObjectKind(name);
    const auto startsWith = [&kind](const char* prefix) { return kind.rfind(prefix, 0) == 0; };
    if (kind == "player" || startsWith("enemy") || startsWith("src") ||
        kind == "stolb_start_left" || kind == "stolb_start_right")
        return {};
    if (startsWith("che"))
        return ParseCheckpointName(name).kind + ".rdf";
    CPNumberedName numbered;
    if (startsWith("chk"))
        return ParseNumberedName(name, numbered) ? numbered.kind + ".rdf" : std::string();
    return kind + ".rdf";
}

// The game folder with the level and every file it names, and the files a
// load reads, each as often as the load reads it: every scene description
// with its mesh file and XML description, the level file, and each texture
// and effect the scenes name once (the managers keep them).
class LevelFiles
{
public:
    explicit LevelFiles(int objectRecords)
    {
        LevelFileBuilder::WriteSmallLevelScenes(m_folder);
        BenchPropLevel::WriteScenes(m_folder);
        const LevelFileBuilder level = WriteLevel(objectRecords);
        RecordReads(level);
    }

    const std::vector<std::string>& Reads() const { return m_reads; }
    const std::vector<std::string>& DistinctReads() const { return m_distinctReads; }
    int ObjectRecords() const { return m_objectRecords; }

private:
    // The small level's records and its cars, with longer track splines, then
    // placements of the kinds in turn, scattered by a multiplicative step (no
    // random source, so every run loads the same level).
    LevelFileBuilder WriteLevel(int objectRecords)
    {
        const LevelFileBuilder small = LevelFileBuilder::SmallLevel();
        LevelFileBuilder level;
        for (const LevelFileBuilder::Object& object : small.Objects())
            level.Add(object);
        level.AddSpline(SplineRecord("c_path", true, EllipseLoop(1200.0f, 800.0f)))
            .AddSpline(SplineRecord("left", true, EllipseLoop(1208.0f, 808.0f)))
            .AddSpline(SplineRecord("right", true, EllipseLoop(1192.0f, 792.0f)));
        BenchPropLevel::AddProps(level, objectRecords - static_cast<int>(small.Objects().size()),
                                 BenchPropLevel::kSpread);
        m_objectRecords = static_cast<int>(level.Objects().size());
        m_folder.WriteFile(std::string("Data/Levels/") + kLevelName + ".lvl", level.Bytes());
        return level;
    }

    // The scenes in the order the level loads them: the records' scenes, the
    // level mesh, the ground plane, the road, the opponents' cars, the
    // player's car, each scene's files as often as the level names them. The
    // distinct ones are the files a load opens (strace), besides a probe of
    // each texture that reads nothing.
    void RecordReads(const LevelFileBuilder& level)
    {
        m_reads.push_back(std::string(CPLevelFile::kFolder) + "\\" + kLevelName +
                          CPLevelFile::kExtension);
        int opponents = 0;
        for (const LevelFileBuilder::Object& object : level.Objects())
        {
            if (const std::string scene = SceneOfRecord(object.name); !scene.empty())
                RecordScene(scene);
            opponents += LevelObjectKind(object.name).rfind("enemy", 0) == 0 ? 1 : 0;
        }
        RecordScene(std::string(kLevelName) + ".rdf");
        RecordScene("land.rdf");
        RecordScene("road_phys" + std::to_string(LevelNumberOf(kLevelName)) + ".rdf");
        const std::string car = OpponentCarName(LevelNumberOf(kLevelName), false, kPlayerCar);
        for (int i = 1; i <= opponents; ++i)
            RecordCar(car + std::to_string(i) + "_enemy.rdf");
        RecordCar(std::string(kPlayerCar) + ".rdf");
        for (const std::string& texture : m_textures)
            m_reads.push_back(std::string(CPTexture::kFolder) + "\\" + texture);
        for (const std::string& effect : m_effects)
            m_reads.push_back(std::string(CPEffect::kFolder) + "\\" + effect);
        std::set<std::string> seen;
        for (const std::string& read : m_reads)
        {
            if (seen.insert(read).second)
                m_distinctReads.push_back(read);
        }
    }

    // A car's scene and its blob shadow's, which the car reads whole to see
    // that it is there before loading it.
    void RecordCar(const std::string& scene)
    {
        RecordScene(scene);
        m_reads.push_back(MeshPath(kShadowScene));
        RecordScene(kShadowScene);
    }

    // The description, the mesh file its type line names and its XML
    // description; its textures and effects are kept for once per load.
    void RecordScene(const std::string& scene)
    {
        m_reads.push_back(MeshPath(scene));
        std::istringstream lines(m_folder.ReadFile("Data/Meshes/" + scene));
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t equals = line.find('=');
            const std::string key = line.substr(0, equals);
            const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
            if (key == "type" && value != "empty" && value.rfind("anim", 0) != 0)
                m_reads.push_back(MeshPath(value));
            else if (key == "description")
                m_reads.push_back(kDescriptionFolder + value);
            else if (key.rfind("texturefile", 0) == 0)
                m_textures.insert(value);
            else if (key == "effectfile")
                m_effects.insert(value);
        }
    }

    TempFolder m_folder;
    std::vector<std::string> m_reads;
    std::vector<std::string> m_distinctReads;
    std::set<std::string> m_textures;
    std::set<std::string> m_effects;
    int m_objectRecords = 0;
};

// Written on the first call, with that call's record count.
LevelFiles& Files(int objectRecords = kObjectRecords)
{
    static LevelFiles files(objectRecords);
    return files;
}

// What a level needs from its host, made fresh for every load so that no
// cache of an earlier load helps: renderer and resource managers, task list,
// scene loader, physics world and game state with the player car "jeep".
class LevelHost
{
public:
    LevelHost()
    {
        g_SceneLoader = &m_loader;
        g_PhysicsWorld = &m_world;
        g_GameState = &m_gameState;
        m_gameState.SetPlayerName(kPlayerCar);
        m_level->SetClock([] { return DWORD{1234}; });
    }
    ~LevelHost()
    {
        m_level.reset();
        g_GameState = nullptr;
        g_PhysicsWorld = nullptr;
        g_SceneLoader = nullptr;
    }
    LevelHost(const LevelHost&) = delete;
    LevelHost& operator=(const LevelHost&) = delete;

    bool Load() { return m_level->Load(kLevelName, false, false); }
    CPLevel& Level() { return *m_level; }

private:
    RenderTestHost m_host;
    ScopedRuntime m_runtime;
    CPSceneLoader m_loader;
    CPPhysicsWorld m_world;
    CPGameState m_gameState;
    std::unique_ptr<CPLevel> m_level = std::make_unique<CPLevel>();
};

std::int64_t CountGameObjects(const CPLevel& level)
{
    CPGameObject::ObjectList trees;
    for (const CPRefPtrT<CPGameObject>& object : level.GetDynamicObjects())
        object->CollectTree(trees);
    return static_cast<std::int64_t>(trees.size());
}

void LoadLevel(benchmark::State& state)
{
    Files();
    std::int64_t sceneObjects = 0;
    std::int64_t gameObjects = 0;
    int pathLines = 0;
    int branches = 0;
    int depth = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto host = std::make_unique<LevelHost>();
        state.ResumeTiming();
        if (!host->Load())
        {
            state.SkipWithError("the level did not load");
            break;
        }
        state.PauseTiming();
        const CPLevel& level = host->Level();
        sceneObjects = static_cast<std::int64_t>(level.GetDynamicObjects().size());
        gameObjects = CountGameObjects(level);
        pathLines = 0;
        for (const CPSpline* spline : {level.GetPathSpline().Get(), level.GetLeftSpline().Get(),
                                       level.GetRightSpline().Get()})
            pathLines += spline != nullptr ? spline->GetLineCount() : 0;
        branches = level.GetTree() != nullptr ? level.GetTree()->CountBranches() : 0;
        depth = level.GetTree() != nullptr ? level.GetTree()->GetDepth() : 0;
        host.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = Files().ObjectRecords();
    state.counters["scene_objects"] = static_cast<double>(sceneObjects);
    state.counters["game_objects"] = static_cast<double>(gameObjects);
    state.counters["spline_lines"] = pathLines;
    state.counters["branches"] = branches;
    state.counters["depth"] = depth;
}

void ReadFiles(benchmark::State& state, const std::vector<std::string>& paths)
{
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        bytes = 0;
        for (const std::string& path : paths)
        {
            CPDataFile file(path);
            if (FAILED(file.Load()))
            {
                state.SkipWithError(("cannot read " + path).c_str());
                return;
            }
            bytes += file.GetLength();
            benchmark::DoNotOptimize(file.GetData());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = static_cast<double>(paths.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}

void ReadLevelFiles(benchmark::State& state)
{
    ReadFiles(state, Files().Reads());
}

void ReadDistinctFiles(benchmark::State& state)
{
    ReadFiles(state, Files().DistinctReads());
}

// The tree over the loaded level's objects, built as the load builds it;
// ending it is outside the timing.
void BuildTree(benchmark::State& state)
{
    Files();
    LevelHost host;
    if (!host.Load())
    {
        state.SkipWithError("the level did not load");
        return;
    }
    const std::vector<CPRefPtrT<CPGameObject>>& objects = host.Level().GetDynamicObjects();
    int branches = 0;
    int depth = 0;
    for (auto _ : state)
    {
        auto root = std::make_unique<CPLevelBranch>();
        root->SetObjects(objects);
        root->Build();
        state.PauseTiming();
        branches = root->CountBranches();
        depth = root->GetDepth();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects.size());
    state.counters["branches"] = branches;
    state.counters["depth"] = depth;
}

void PrintSummary(const RatioReporter& reporter)
{
    const double load = reporter.MedianCpuSeconds("LoadLevel");
    const double read = reporter.MedianCpuSeconds("ReadLevelFiles");
    const double tree = reporter.MedianCpuSeconds("BuildTree");
    if (load <= 0.0 || tree <= 0.0 || tree >= load)
        return;
    const double withoutTree = load - tree;
    std::cout << "ratio LoadLevel / LoadLevel without the tree build (median CPU time): "
              << load / withoutTree << "\n";
    std::cout << "level of " << Files().ObjectRecords() << " object records: load " << load * 1e3
              << " ms (without the tree " << withoutTree * 1e3 << " ms, the tree " << tree * 1e3
              << " ms = " << tree / load * 100.0 << " %), reading its " << Files().Reads().size()
              << " files " << read * 1e3 << " ms";
    if (Files().ObjectRecords() == kObjectRecords)
        std::cout << "; goal under " << kGoalSeconds * 1e3 << " ms "
                  << (load < kGoalSeconds ? "met" : "missed");
    std::cout << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    Files(options.smoke ? kSmokeObjectRecords : kObjectRecords);
    for (auto [name, function] :
         {std::pair{"LoadLevel", &LoadLevel}, std::pair{"ReadLevelFiles", &ReadLevelFiles},
          std::pair{"ReadDistinctFiles", &ReadDistinctFiles}, std::pair{"BuildTree", &BuildTree}})
    {
        auto* benchmark = benchmark::RegisterBenchmark(name, function);
        benchmark->Unit(benchmark::kMillisecond);
        if (options.smoke)
            benchmark->Iterations(1);
        options.SetRepetitions(benchmark, kRepetitions);
    }
    RatioReporter reporter({RatioReporter::Pair{"LoadLevel", "ReadLevelFiles"},
                            RatioReporter::Pair{"LoadLevel", "ReadDistinctFiles"},
                            RatioReporter::Pair{"BuildTree", "LoadLevel"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
