// Loading a scene of 2,000 objects from its files: 400 placements of 40 kinds
// of object, each kind a scene description with its mesh file (a node with
// three children, 24 triangles each), one section per node, a sprite, and an
// XML description. "LoadScene" runs the scene loader over the placements;
// "ReadSceneFiles" only reads the same files through the data-file layer, as
// often. The share of the loader's own code is 1 - read time / load time.

#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PGameObject.h"

#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"
#include "bench/SceneLoadRun.h"
#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// Times two passes over one set of generated files and prints how much of the load time is left
// after subtracting the reading. Files() writes the set once, before either timed loop starts.
// LoadScene gives LoadEveryPlacement to RunSceneLoads, while ReadSceneFiles opens the same files
// in the same order of kinds, so the two medians can be compared. Both pass through Report, which
// derives the byte total from the sizes noted while writing. main registers the pair, runs it and
// works out the share from the medians.
constexpr int kKinds = 40;
constexpr int kPlacementsPerKind = 10;
// Description spells out the sections part0 to part2 by hand, so that list has to change together
// with this count.
constexpr int kChildrenPerNode = 3;
constexpr int kTrianglesPerNode = 24;
constexpr int kRepetitions = 5;

std::string KindName(int kind)
{
    return "kind" + std::to_string(kind);
}

// Builds triangles that share no vertices, so a node holds 24 * 3 = 72 vertices and as many
// indices, well within 16-bit indices.
MeshFileBuilder::Node Node(const std::string& name, int kind)
{
    MeshFileBuilder::Node node;
    node.name = name;
    for (int i = 0; i < kTrianglesPerNode; ++i)
    {
        // Shifting by the kind gives each kind's mesh different coordinates.
        const auto x = static_cast<float>(i + kind);
        // Taken before the three vertices are added, so it is the index of the triangle's first
        // one: the third triangle starts at 6 and uses 6, 7 and 8.
        const auto first = static_cast<std::uint16_t>(node.vertices.size());
        node.vertices.push_back(FixtureVertex(x, 0.0f, 0.0f));
        node.vertices.push_back(FixtureVertex(x + 1.0f, 0.0f, 0.0f));
        node.vertices.push_back(FixtureVertex(x, 1.0f, 0.0f));
        // Adding 1 to a 16-bit value yields an int, which a braced list will not narrow back
        // without the casts.
        node.indices.insert(node.indices.end(), {first, static_cast<std::uint16_t>(first + 1),
                                                 static_cast<std::uint16_t>(first + 2)});
    }
    return node;
}

std::string Description(int kind)
{
    const std::string name = KindName(kind);
    std::string text = "type=" + name +
                       ".msh\n"
                       "sprite=glow,0,0,2,0.5,part0,0,0,1,0.5\n"
                       "description=" +
                       name + ".xml\n";
    // The root node carries the kind's own name, so its section is [kind7] for kind 7. The other
    // sections name its children and the sprite.
    for (const std::string& section : {name, std::string("part0"), std::string("part1"),
                                       std::string("part2"), std::string("glow")})
    {
        // The type cycles through 0 to 4, so kind 7 gets 2. SceneFiles writes neither the effect
        // nor the texture named here, so they are not part of its byte count.
        text += "[" + section + "]\neffectfile=plain.fx\ntexturefile1=" + name +
                ".tga\ntype=" + std::to_string(kind % 5) + "\n";
    }
    return text;
}

// The game folder with every kind's files; the files each placement reads.
struct SceneFiles
{
    SceneFiles()
    {
        for (int kind = 0; kind < kKinds; ++kind)
        {
            const std::string name = KindName(kind);
            MeshFileBuilder::Node root = Node(name, kind);
            // The children must be in place before the root goes to the builder, which turns the
            // node into bytes below.
            for (int child = 0; child < kChildrenPerNode; ++child)
                root.children.push_back(Node("part" + std::to_string(child), kind));
            const std::string mesh =
                MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(root).Bytes();
            const std::string description = Description(kind);
            const std::string xml = "<object kind=\"" + name + "\"/>";
            folder.WriteFile("Data/Meshes/" + name + ".rdf", description);
            folder.WriteFile("Data/Meshes/" + name + ".msh", mesh);
            folder.WriteFile("Data/Descriptions/" + name + ".xml", xml);
            // Sums one reading of the three files of every kind; Report multiplies it by the
            // placements per kind.
            bytesPerKindRound += mesh.size() + description.size() + xml.size();
        }
    }

    TempFolder folder;
    std::size_t bytesPerKindRound = 0;
};

SceneFiles& Files()
{
    static SceneFiles files;
    return files;
}

struct WorkCounts
{
    std::int64_t objects = 0;
    std::int64_t vertices = 0;
};

// An object without a render object still counts as an object but adds no vertices.
WorkCounts CountTree(CPGameObject& root)
{
    const SceneTreeCount count = CountSceneTree(
        root,
        [](const CPGameObject& object)
        {
            const CPRenderObject* mesh = object.GetRenderObject();
            return mesh != nullptr ? static_cast<std::int64_t>(mesh->GetVertices().size()) : 0;
        });
    return {count.objects, count.measured};
}

void Report(benchmark::State& state, const WorkCounts& perIteration)
{
    // One iteration goes through all the kinds ten times, so the round's size is scaled by
    // kPlacementsPerKind.
    const std::int64_t bytes =
        static_cast<std::int64_t>(Files().bytesPerKindRound) * kPlacementsPerKind;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["objects"] = static_cast<double>(perIteration.objects);
    state.counters["vertices"] = static_cast<double>(perIteration.vertices);
    state.counters["bytes"] = static_cast<double>(bytes);
    // A rate counter is divided by the elapsed time, so it needs the total over all iterations,
    // whereas the plain counters above describe a single one.
    state.counters["objects_per_second"] = benchmark::Counter(
        static_cast<double>(perIteration.objects) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

WorkCounts LoadEveryPlacement(CPSceneLoader& loader)
{
    WorkCounts counts;
    for (int placement = 0; placement < kPlacementsPerKind; ++placement)
    {
        // The kinds form the inner loop, so a file comes up again only after the other 39 kinds
        // have been loaded.
        for (int kind = 0; kind < kKinds; ++kind)
        {
            // The tree is counted right after its load, so the counting is part of the measured
            // time. The objects stay until RunSceneLoads deletes them at the end of the iteration.
            const WorkCounts tree = CountTree(*loader.LoadObject(KindName(kind) + ".rdf", 20));
            counts.objects += tree.objects;
            counts.vertices += tree.vertices;
        }
    }
    return counts;
}

void LoadScene(benchmark::State& state)
{
    Files();
    Report(state, RunSceneLoads<WorkCounts>(state, LoadEveryPlacement));
}

void ReadSceneFiles(benchmark::State& state)
{
    Files();
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        // Reset in each iteration, so "bytes_read" covers one iteration and can be checked against
        // the computed "bytes" counter.
        bytes = 0;
        for (int placement = 0; placement < kPlacementsPerKind; ++placement)
        {
            for (int kind = 0; kind < kKinds; ++kind)
            {
                const std::string name = KindName(kind);
                for (const std::string& path :
                     {"Data\\Meshes\\" + name + ".rdf", "Data\\Meshes\\" + name + ".msh",
                      "Data\\Descriptions\\" + name + ".xml"})
                {
                    // A new file object for each path, as often as the loader is asked for that
                    // kind.
                    CPDataFile file(path);
                    file.Load();
                    bytes += file.GetLength();
                    // Keeps the compiler from treating the loaded data as unused.
                    benchmark::DoNotOptimize(file.GetData());
                }
            }
        }
    }
    // No objects are made here, so the object and vertex counters are zero and only the byte
    // figures carry meaning.
    Report(state, {});
    state.counters["bytes_read"] = static_cast<double>(bytes);
}

void Configure(benchmark::internal::Benchmark* benchmark, const BenchOptions& options)
{
    benchmark->Unit(benchmark::kMillisecond);
    if (options.smoke)
        benchmark->Iterations(1);
    options.SetRepetitions(benchmark, kRepetitions);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    Configure(benchmark::RegisterBenchmark("LoadScene", LoadScene), options);
    Configure(benchmark::RegisterBenchmark("ReadSceneFiles", ReadSceneFiles), options);
    // The names must equal the registered ones, since the medians are fetched by them.
    const RatioReporter::Pair pair{"LoadScene", "ReadSceneFiles"};
    RatioReporter reporter({pair});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.MedianCpuSeconds(pair.first);
    const double read = reporter.MedianCpuSeconds(pair.second);
    // The share divides by the load time, so the summary is left out when that is zero.
    if (load > 0.0)
    {
        // The 2 stands for the root and the sprite beside the three children: 40 * 10 * 5 = 2,000
        // objects. A load of 50 ms with 20 ms of reading gives a share of 60 %.
        std::cout << "scene of " << kKinds * kPlacementsPerKind * (kChildrenPerNode + 2)
                  << " objects: load " << load * 1e3 << " ms, reading the files " << read * 1e3
                  << " ms; the loader's own share " << (1.0 - read / load) * 100.0 << " %\n";
    }
    benchmark::Shutdown();
    return 0;
}
