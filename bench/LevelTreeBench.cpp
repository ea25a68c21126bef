// The level's spatial tree over 5,000 static objects (meshes of 20 materials
// scattered over a 2,000 x 2,000 ground): building it, and one frame's cull
// with a camera that turns a little every frame, at the view distances 200
// (the default "distance") and 1,000, against testing every object's box
// against the same camera (a linear scan). Prints the work (objects,
// branches, depth; per frame the branch boxes tested and the visible objects
// of both walks) and the cull's ratio to the scan at each distance.

#include "Render/PMaterial.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNodeSink.h"
#include "Render/PRenderObject.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/POrientedBox.h"
#include "level/PLevelBranch.h"

#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{

constexpr int kObjects = 5000;
constexpr int kMaterials = 20;
// Half the ground's side: it shifts positions from 0..1999 to -1000..999. The 2000 in MakeObject's
// remainders is the full side, so the two change together.
constexpr float kGroundHalf = 1000.0f;
constexpr int kRepetitions = 5;
constexpr int kViewDistances[] = {200, 1000};
constexpr int kFramesPerTurn = 360;

// Counts what the walk hands over.
class CountingSink : public CPQuadNodeSink
{
public:
    // Both hooks feed one counter, so an object counts the same whichever way it is handed over,
    // and the linear scan can use AddTree for its own count.
    void AddTree(CPGameObject&) override { ++count; }
    void AddObject(CPGameObject&) override { ++count; }

    long long count = 0;
};

// The objects, their meshes and materials, and the camera. Everything it
// makes it ends.
class TreeScene
{
public:
    // The default argument is read at each call, so a scene made without a distance takes whatever
    // g_Distance holds then. The distance and the screen size are globals, so two scenes alive at
    // once would overwrite each other's.
    explicit TreeScene(int viewDistance = g_Distance)
    {
        g_Distance = viewDistance;
        for (int i = 0; i < kMaterials; ++i)
            m_materials.push_back(new CPMaterial);
        for (int i = 0; i < kObjects; ++i)
            m_list.emplace_back(MakeObject(i));
        m_camera.SetUp({0.0f, 0.0f, 1.0f});
        m_camera.SetFieldOfView(1.2217305f);
        m_camera.SetNear(1.0f);
        m_camera.SetFar(static_cast<float>(g_Distance));
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    ~TreeScene()
    {
        // The list's CPRefPtrT entries go first, while their objects still exist. Left to the
        // member's own destructor, the list would be emptied only after this body, when the
        // objects are already deleted.
        m_list.clear();
        // Then each thing goes before what it was given: objects before their meshes, meshes
        // before their materials.
        for (CPGameObject* object : m_objects)
            delete object;
        for (CPObject* node : m_nodes)
            delete node;
        for (CPMaterial* material : m_materials)
            delete material;
        ResetConfigSettings();
    }
    TreeScene(const TreeScene&) = delete;
    TreeScene& operator=(const TreeScene&) = delete;

    const CPGameObject::ObjectList& Objects() const { return m_list; }

    const CPPerspectiveCamera& TurnCamera(int frame)
    {
        // One degree a frame, in radians: frame 90 gives about 1.571 and looks along +y, and frame
        // 360 is back at 0, the view of frame 0.
        const float heading = static_cast<float>(frame % kFramesPerTurn) * 0.017453292f;
        const D3DXVECTOR3 eye(0.0f, 0.0f, 20.0f);
        m_camera.SetEye(eye);
        m_camera.SetTarget(eye + D3DXVECTOR3(std::cos(heading), std::sin(heading), -0.1f));
        m_camera.MarkViewDirty();
        m_camera.MarkProjectionDirty();
        m_camera.Update();
        // A reference to the scene's only camera: the next call turns it under whoever still holds
        // this.
        return m_camera;
    }

private:
    // Scattered by a multiplicative step, without a random source, so every
    // run measures the same scene.
    CPGameObject* MakeObject(int index)
    {
        // The step shares no factor with 2000, so x takes each of its 2000 values once before it
        // repeats, and y is then shifted by 1003 (modulo 2000). Object 1 gives 7919: x is 1919 -
        // 1000 = 919, and y is 3 * 37 - 1000 = -889. The largest product, 4999 * 7919 =
        // 39,587,081, fits an int; about 271,000 objects would be the limit.
        constexpr int kStep = 7919;
        const float x = static_cast<float>((index * kStep) % 2000) - kGroundHalf;
        const float y = static_cast<float>((index * kStep / 2000 * 37) % 2000) - kGroundHalf;
        auto* object = new CPGameObject("object");
        object->SetPosition(x, y, 0.0f);
        object->SetBoundingBox(CPOrientedBox({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}));
        object->UpdateTransforms();
        auto* mesh = new CPRenderObject(object);
        mesh->SetMaterial(m_materials[static_cast<std::size_t>(index % kMaterials)]);
        object->SetVisual(mesh, CPGameObject::kStaticMesh);
        m_objects.push_back(object);
        m_nodes.push_back(mesh);
        return object;
    }

    std::vector<CPMaterial*> m_materials;
    std::vector<CPGameObject*> m_objects;
    std::vector<CPObject*> m_nodes;
    CPGameObject::ObjectList m_list;
    CPPerspectiveCamera m_camera;
};

void Build(benchmark::State& state)
{
    TreeScene scene;
    int branches = 0;
    int depth = 0;
    for (auto _ : state)
    {
        // A fresh root each time, so every pass builds from nothing; its destruction and the two
        // counting calls fall inside the timing too.
        CPLevelBranch root;
        root.SetObjects(scene.Objects());
        root.Build();
        branches = root.CountBranches();
        depth = root.GetDepth();
    }
    state.counters["objects"] = kObjects;
    state.counters["branches"] = branches;
    state.counters["depth"] = depth;
}

void TreeCull(benchmark::State& state, int viewDistance)
{
    TreeScene scene(viewDistance);
    // Declared after the scene and so destroyed before it, while the objects it was given still
    // exist.
    CPLevelBranch root;
    root.SetObjects(scene.Objects());
    root.Build();
    CountingSink sink;
    long long tests = 0;
    int frame = 0;
    // The tree was built before the loop, so the time is the walk plus the camera's turn.
    // LinearCull times the same turn, which pulls the ratio a little towards 1.
    for (auto _ : state)
        tests += root.Cull(scene.TurnCamera(frame++), sink);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["branch_tests_per_frame"] = static_cast<double>(tests) / iterations;
    state.counters["visible_per_frame"] = static_cast<double>(sink.count) / iterations;
}

void LinearScan(TreeScene& scene, int frame, CountingSink& sink)
{
    const CPPerspectiveCamera& camera = scene.TurnCamera(frame);
    for (const CPRefPtrT<CPGameObject>& object : scene.Objects())
    {
        const CPAABox& box = object->GetBoundsBox();
        if (camera.IsBoxVisible(box.minimum, box.maximum))
            sink.AddTree(*object);
    }
}

void LinearCull(benchmark::State& state, int viewDistance)
{
    TreeScene scene(viewDistance);
    CountingSink sink;
    int frame = 0;
    for (auto _ : state)
        LinearScan(scene, frame++, sink);
    state.counters["visible_per_frame"] =
        static_cast<double>(sink.count) / static_cast<double>(state.iterations());
}

// One whole turn of the camera, outside the timing: what each walk did per
// frame.
void PrintWork(int viewDistance)
{
    TreeScene scene(viewDistance);
    CPLevelBranch root;
    root.SetObjects(scene.Objects());
    root.Build();
    CountingSink tree;
    CountingSink linear;
    long long tests = 0;
    // Both walks see the same 360 views: LinearScan sets the camera again, but for the same frame,
    // which leaves the view as the tree saw it.
    for (int frame = 0; frame < kFramesPerTurn; ++frame)
    {
        tests += root.Cull(scene.TurnCamera(frame), tree);
        LinearScan(scene, frame, linear);
    }
    const double frames = kFramesPerTurn;
    std::cout << "view distance " << viewDistance << ": branch tests per frame "
              << static_cast<double>(tests) / frames << ", visible objects per frame "
              << static_cast<double>(tree.count) / frames << " (linear scan "
              << static_cast<double>(linear.count) / frames << ", " << kObjects << " box tests)\n";
}

std::string NameAt(const char* name, int viewDistance)
{
    // Registration and the ratio pairs both take names from here, because the reporter looks times
    // up by exact text: TreeCull at 200 becomes "TreeCull/200".
    return std::string(name) + "/" + std::to_string(viewDistance);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<benchmark::internal::Benchmark*> benchmarks{
        benchmark::RegisterBenchmark("Build", &Build)};
    std::vector<RatioReporter::Pair> pairs;
    for (const int distance : kViewDistances)
    {
        // The lambda copies the distance, since it runs only in RunSpecifiedBenchmarks, after this
        // loop's variable is gone.
        benchmarks.push_back(benchmark::RegisterBenchmark(NameAt("TreeCull", distance).c_str(),
                                                          [distance](benchmark::State& state)
                                                          { TreeCull(state, distance); }));
        benchmarks.push_back(benchmark::RegisterBenchmark(NameAt("LinearCull", distance).c_str(),
                                                          [distance](benchmark::State& state)
                                                          { LinearCull(state, distance); }));
        pairs.emplace_back(NameAt("TreeCull", distance), NameAt("LinearCull", distance));
    }
    for (benchmark::internal::Benchmark* benchmark : benchmarks)
    {
        benchmark->Unit(benchmark::kMicrosecond);
        if (options.smoke)
            benchmark->Iterations(1);
        options.SetRepetitions(benchmark, kRepetitions);
    }
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double build = reporter.MedianCpuSeconds("Build");
    // Zero means that Build has no successful run, for instance when a command-line filter left it
    // out; no line is printed then.
    if (build > 0.0)
        std::cout << "tree build of " << kObjects << " objects: " << build * 1e3 << " ms\n";
    for (const int distance : kViewDistances)
        PrintWork(distance);
    benchmark::Shutdown();
    return 0;
}
