// One frame of the render queue and its batches: 5,000 static meshes merged
// once into the static batch and 500 moving meshes, spread over 20 materials.
// Every frame the moving meshes move, all 5,500 objects are queued, each batch
// fills its buffers (the merged meshes are left out, drawn from the static
// buffer) and the frame ends. Reports the cost of a frame as a share of a
// 16.7 ms frame.

#include "Render/PIVBlock.h"
#include "Render/PMaterial.h"
#include "Render/PRenderObject.h"
#include "Render/PRenderQueue.h"
#include "Render/PStaticBatch.h"
#include "core/PGameObject.h"

#include "bench/BenchSmoke.h"
#include "tests/support/RenderTestHost.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kMaterials = 20;
constexpr int kStaticObjects = 5000;
constexpr int kMovingObjects = 500;
constexpr int kStaticTriangles = 4;
constexpr int kMovingTriangles = 12;
constexpr int kRepetitions = 5;
constexpr double kFrameSeconds = 1.0 / 60.0;

// Makes an object and its mesh, both left to the caller to delete: the mesh is found again through
// GetVisual. The material stays the caller's as well and is shared by many meshes.
CPGameObject* MakeMesh(CPMaterial* material, int triangles, float x, float y)
{
    auto* object = new CPGameObject("mesh");
    auto* mesh = new CPRenderObject(object);
    // Three vertices per triangle, none shared, so vertices and indices are equal in number: 4
    // triangles give 12 of each.
    std::vector<CPRenderVertex> vertices(static_cast<std::size_t>(triangles) * 3);
    std::vector<CPRenderIndex> indices(vertices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k)
    {
        vertices[k].position = D3DXVECTOR3(static_cast<float>(k % 3), static_cast<float>(k), 0.0f);
        vertices[k].normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        indices[k] = static_cast<CPRenderIndex>(k);
    }
    mesh->SetGeometry(std::move(vertices), std::move(indices));
    mesh->SetMaterial(material);
    object->SetVisual(mesh, CPGameObject::kStaticMesh);
    object->SetPosition(x, y, 0.0f);
    object->UpdateTransforms();
    return object;
}

// The scene, its objects ended with it (game objects first).
class Scene
{
public:
    explicit Scene(RenderTestHost& host)
    {
        for (int material = 0; material < kMaterials; ++material)
            m_materials.push_back(std::make_unique<CPMaterial>(material, nullptr, nullptr));
        for (int index = 0; index < kStaticObjects; ++index)
            staticObjects.push_back(MakeMesh(MaterialOf(index), kStaticTriangles,
                                             static_cast<float>(index % 100),
                                             static_cast<float>(index / 100)));
        for (int index = 0; index < kMovingObjects; ++index)
        {
            CPGameObject* object =
                MakeMesh(MaterialOf(index), kMovingTriangles, static_cast<float>(index), -5.0f);
            object->SetStatic(false);
            movingObjects.push_back(object);
        }
        CPStaticBatch& staticBatch = host.StaticBatch();
        // The static meshes are merged once, here, between lock and unlock, so the timed frames
        // pay nothing for merging.
        staticBatch.LockBuffer();
        for (CPGameObject* object : staticObjects)
            staticBatch.AddTree(object);
        staticBatch.UnlockBuffer();
    }
    ~Scene()
    {
        for (std::vector<CPGameObject*>* objects : {&staticObjects, &movingObjects})
        {
            for (CPGameObject* object : *objects)
            {
                // The visual is reached through its object, so it goes while the object still
                // exists. The materials follow after this body, when m_materials is destroyed.
                delete object->GetVisual();
                delete object;
            }
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::vector<CPGameObject*> staticObjects;
    std::vector<CPGameObject*> movingObjects;

private:
    // Deals materials out in turn: index 27 gets material 7, and each material ends up with 250
    // static and 25 moving meshes.
    CPMaterial* MaterialOf(int index) const { return m_materials[index % kMaterials].get(); }

    // Held by pointer so that a material keeps its address for the meshes while the vector grows.
    std::vector<std::unique_ptr<CPMaterial>> m_materials;
};

void QueueFrame(benchmark::State& state)
{
    RenderTestHost host;
    Scene scene(host);
    CPRenderQueue& queue = host.Queue();
    const CPIVertexBuffer* merged = &host.StaticBatch().GetBuffer();
    int frame = 0;
    int drawnVertices = 0;
    for (auto _ : state)
    {
        ++frame;
        for (CPGameObject* object : scene.movingObjects)
        {
            // Seven heights in turn, so a mesh never stands where it stood the frame before and
            // its transform really changes each time.
            object->SetPosition(object->GetPosition().x, static_cast<float>(frame % 7), 0.0f);
            object->UpdateTransforms();
        }
        // The merged meshes are queued as well, so the cost of passing over them is measured too.
        for (CPGameObject* object : scene.staticObjects)
            queue.AddObject(object);
        for (CPGameObject* object : scene.movingObjects)
            queue.AddObject(object);
        // Started afresh each frame, so the counter shows the last frame and not a sum. With the
        // merged meshes left out, 500 meshes of 36 vertices make 18,000.
        drawnVertices = 0;
        for (CPIVBlock* batch : queue.GetFrameBatches())
        {
            batch->FillBuffers(&host.Device(), merged);
            for (const CPIVBlock::DrawRange& range : batch->GetRanges())
                drawnVertices += range.vertexCount;
        }
        // Comes last, since the loop above still reads this frame's batches and ranges.
        queue.EndFrame();
    }
    state.counters["merged_vertices"] = host.StaticBatch().GetBuffer().GetVertexTotal();
    state.counters["batch_vertices"] = drawnVertices;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::internal::Benchmark* frame = benchmark::RegisterBenchmark("QueueFrame", QueueFrame);
    // With repetitions, only the aggregates are reported; ShareReporter relies on the median being
    // among them.
    frame->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
    if (options.smoke)
        frame->Iterations(1);
    options.SetRepetitions(frame, kRepetitions);

    class ShareReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs)
            {
                // The first usable run fills seconds and a median replaces it, so a single
                // repetition, which has no median, still gives a figure. GetAdjustedCPUTime
                // answers in the benchmark's unit, here milliseconds, hence 1e-3; another Unit
                // needs another factor.
                if (run.aggregate_name == "median" || (seconds == 0.0 && run.iterations > 0))
                    seconds = run.GetAdjustedCPUTime() * 1e-3;
            }
        }
        double seconds = 0.0;
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Zero means nothing was measured. As an example, 0.002 s over 1/60 s is printed as 12 %.
    if (reporter.seconds > 0.0)
    {
        std::cout << kStaticObjects << " static and " << kMovingObjects
                  << " moving objects: queue and batch fill " << reporter.seconds * 1e3
                  << " ms a frame, " << reporter.seconds / kFrameSeconds * 100.0
                  << " % of a 16.7 ms frame\n";
    }
    benchmark::Shutdown();
    return 0;
}
