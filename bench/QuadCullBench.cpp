// One frame's culling and queueing work: a level of 5,000 static objects
// (meshes of 20 materials on a 2,000 x 2,000 ground, "quadlevels" 4) walked
// by the quadtree with a camera that turns a little every frame, plus 500
// dynamic objects queued with their trees; the queue's frame is then ended.
// The frame draw itself is the host's and is not measured. Reports the cost
// per frame and its share of a 16.7 ms frame (goal: under 10 %).

#include "Render/PMaterial.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PQuadNode.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/POrientedBox.h"

#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace
{

constexpr int kStaticObjects = 5000;
constexpr int kDynamicObjects = 500;
constexpr int kMaterials = 20;
constexpr float kGroundHalf = 1000.0f;
constexpr int kQuadLevels = 4;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kRepetitions = 5;

// The scene: objects, their meshes and materials, the tree and the camera.
// Everything it makes it ends.
class CullScene
{
public:
    CullScene()
    {
        g_QuadLevels = kQuadLevels;
        m_previousRender = g_Render;
        g_Render = &m_render;
        m_queue = new CPRenderQueue;
        m_render.SetRenderQueue(m_queue);
        for (int i = 0; i < kMaterials; ++i)
            m_materials.push_back(new CPMaterial);
        CPGameObject::ObjectList statics;
        for (int i = 0; i < kStaticObjects; ++i)
            statics.emplace_back(MakeObject(i, 7919));
        for (int i = 0; i < kDynamicObjects; ++i)
            m_dynamic.push_back(MakeObject(i, 104729));
        m_root.SetBounds({0.0f, 0.0f, 0.0f}, {kGroundHalf, kGroundHalf, 100.0f});
        m_root.Build(statics, 0);
        m_camera.SetUp({0.0f, 0.0f, 1.0f});
        m_camera.SetFieldOfView(1.2217305f);
        m_camera.SetNear(1.0f);
        m_camera.SetFar(1000.0f);
    }
    ~CullScene()
    {
        m_render.SetRenderQueue(nullptr);
        delete m_queue;
        for (CPGameObject* object : m_objects)
            delete object;
        for (CPObject* node : m_nodes)
            delete node;
        for (CPMaterial* material : m_materials)
            delete material;
        g_Render = m_previousRender;
        ResetConfigSettings();
    }
    CullScene(const CullScene&) = delete;
    CullScene& operator=(const CullScene&) = delete;

    // One frame: the camera turns, the tree is walked, the dynamic objects
    // are queued and the frame's batches are emptied. Returns the objects the
    // tree handed over.
    int Frame(int frame)
    {
        const float heading = static_cast<float>(frame % 360) * 0.017453292f;
        const D3DXVECTOR3 eye(0.0f, 0.0f, 20.0f);
        m_camera.SetEye(eye);
        m_camera.SetTarget(eye + D3DXVECTOR3(std::cos(heading), std::sin(heading), -0.1f));
        m_camera.MarkViewDirty();
        m_camera.MarkProjectionDirty();
        m_camera.Update();
        m_render.ResetObjectCount();
        m_root.Render(m_camera);
        for (CPGameObject* object : m_dynamic)
            m_queue->AddTree(object);
        m_queue->EndFrame();
        return m_render.GetObjectCount();
    }

private:
    // Scattered over the ground by a multiplicative step, without a random
    // source, so every run measures the same scene.
    CPGameObject* MakeObject(int index, int step)
    {
        const float x = static_cast<float>((index * step) % 2000) - kGroundHalf;
        const float y = static_cast<float>((index * step / 2000 * 37) % 2000) - kGroundHalf;
        auto* object = new CPGameObject("object");
        object->SetPosition(x, y, 0.0f);
        object->SetBoundingBox(CPOrientedBox({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}));
        object->UpdateTransforms();
        auto* mesh = new CPRenderObject(object);
        mesh->SetMaterial(m_materials[index % kMaterials]);
        object->SetVisual(mesh, CPGameObject::kStaticMesh);
        m_objects.push_back(object);
        m_nodes.push_back(mesh);
        return object;
    }

    CPRender m_render;
    CPRender* m_previousRender = nullptr;
    CPRenderQueue* m_queue = nullptr;
    std::vector<CPMaterial*> m_materials;
    std::vector<CPGameObject*> m_objects;
    std::vector<CPObject*> m_nodes;
    std::vector<CPGameObject*> m_dynamic;
    CPQuadNode m_root;
    CPPerspectiveCamera m_camera;
};

void CullAndQueue(benchmark::State& state)
{
    CullScene scene;
    int frame = 0;
    long long drawn = 0;
    for (auto _ : state)
        drawn += scene.Frame(frame++);
    state.counters["tree_objects_per_frame"] =
        static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto* benchmark = benchmark::RegisterBenchmark("CullAndQueue", CullAndQueue);
    benchmark->Unit(benchmark::kMicrosecond);
    if (options.smoke)
        benchmark->Iterations(1);
    options.SetRepetitions(benchmark, kRepetitions);
    RatioReporter reporter({});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double seconds = reporter.MedianCpuSeconds("CullAndQueue");
    if (seconds > 0.0)
    {
        std::cout << "cull and queue: " << seconds * 1e6 << " us a frame, "
                  << seconds / kFrameSeconds * 100.0 << " % of a 16.7 ms frame\n";
    }
    benchmark::Shutdown();
    return 0;
}
