// How the scene loader's time grows with the entries of a description: each
// load is run at 1x, 4x and 16x its entries, and the ratio of the 16x time to
// the 1x time should stay within 20 (linear time gives 16).
//  - "Tracks": 16 sprites whose sections all name one part-animation file of
//    2,000 tracks per 1x; every sprite takes the track of its name.
//  - "Sprites": 500 sprites per 1x, each the child of an earlier one that it
//    names in other letter case.
//  - "Lods": 200 "lod" entries per 1x, each naming the description itself.

#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PPartAnimation.h"

#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"
#include "bench/SceneLoadRun.h"
#include "tests/support/PartAnimationFileBuilder.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// Writes a set of generated scene descriptions per scale to a temp folder, times loading each one,
// and prints whether the largest scale stays within the goal. main pairs the kinds with kScales to
// form the description names; SceneFiles writes files under those same names, so the two must
// agree. LoadScaled makes sure the files exist, then hands RunSceneLoads a lambda that loads a
// description and counts the resulting tree, and that count falls inside the timed part. The
// medians that main prints are looked up by benchmark name once the run is over.
constexpr std::array<int, 3> kScales = {1, 4, 16};
constexpr int kTracksPerScale = 2000;
// Stays the same at every scale, so only the number of tracks grows. It must not exceed
// kTracksPerScale, or the last sprites would have no track of their name.
constexpr int kAnimatedSprites = 16;
constexpr int kSpritesPerScale = 500;
constexpr int kLodsPerScale = 200;
constexpr int kRepetitions = 3;
constexpr double kGoalRatio = 20.0;

std::string SpriteLine(const std::string& name, const std::string& parent)
{
    // An empty parent leaves two commas side by side, so the values after it keep their positions.
    return "sprite=" + name + ",1,0,0,0.5," + parent + ",0,0,1,0.5\n";
}

std::string Upper(std::string text)
{
    // toupper is undefined for negative values other than EOF, and char may be signed, hence the
    // detour through unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string TracksDescription(int scale)
{
    std::string text = "type=empty\n";
    for (int i = 0; i < kAnimatedSprites; ++i)
        text += SpriteLine("s" + std::to_string(i), "");
    for (int i = 0; i < kAnimatedSprites; ++i)
    {
        // The file name must match the one SceneFiles writes for this scale, and "walk" is the
        // name CountWork asks for.
        text +=
            "[s" + std::to_string(i) + "]\nanimation=walk,walk" + std::to_string(scale) + ".anm\n";
    }
    return text;
}

std::string TrackFile(int scale)
{
    PartAnimationFileBuilder builder;
    // Names run from s0 to s1999 at 1x and to s31999 at 16x. Only the first 16 belong to sprites;
    // the rest make the file longer.
    for (int i = 0; i < kTracksPerScale * scale; ++i)
        builder.Add(PartAnimationFileBuilder::Sample("s" + std::to_string(i), 2));
    return builder.Bytes();
}

std::string SpritesDescription(int scale)
{
    std::string text = "type=empty\n";
    // Halving the index always names a sprite already written: s1 goes under S0, s5 under S2, s499
    // under S249. The tree stays shallow, with s7999 only 13 steps below s0 at 16x.
    for (int i = 0; i < kSpritesPerScale * scale; ++i)
        text +=
            SpriteLine("s" + std::to_string(i), i == 0 ? "" : Upper("s" + std::to_string(i / 2)));
    return text;
}

std::string LodsDescription(int scale)
{
    std::string text = "type=empty\n";
    // The name must be the one SceneFiles gives this very text, such as lods4.rdf at scale 4, or
    // the entries would stop naming their own description.
    for (int i = 0; i < kLodsPerScale * scale; ++i)
        text += "lod=lods" + std::to_string(scale) + ".rdf,10\n";
    return text;
}

struct SceneFiles
{
    SceneFiles()
    {
        for (const int scale : kScales)
        {
            const std::string s = std::to_string(scale);
            folder.WriteFile("Data/Meshes/tracks" + s + ".rdf", TracksDescription(scale));
            folder.WriteFile("Data/Animations/walk" + s + ".anm", TrackFile(scale));
            folder.WriteFile("Data/Meshes/sprites" + s + ".rdf", SpritesDescription(scale));
            folder.WriteFile("Data/Meshes/lods" + s + ".rdf", LodsDescription(scale));
        }
    }

    TempFolder folder;
};

SceneFiles& Files()
{
    // Built on the first call and kept until the program ends, so repeated runs of a benchmark
    // reuse the same files.
    static SceneFiles files;
    return files;
}

// filePrefix plus the scale and ".rdf" gives the file to load. entriesPerScale only feeds the
// reported counts; the file contents come from the description functions.
struct Kind
{
    const char* name;
    const char* filePrefix;
    int entriesPerScale;
};

constexpr std::array<Kind, 3> kKinds = {Kind{"Tracks", "tracks", kTracksPerScale},
                                        Kind{"Sprites", "sprites", kSpritesPerScale},
                                        Kind{"Lods", "lods", kLodsPerScale}};

struct Work
{
    std::int64_t objects = 0;
    std::int64_t animations = 0;
};

Work CountWork(CPGameObject& root)
{
    // The tree is walked for objects with a "walk" animation set, so a sprite that failed to get
    // its track shows up as a lower "animations" counter.
    const SceneTreeCount count =
        CountSceneTree(root, [](const CPGameObject& object)
                       { return std::int64_t{object.GetAnimation("walk").IsSet() ? 1 : 0}; });
    return {count.objects, count.measured};
}

void LoadScaled(benchmark::State& state, const std::string& description, int entries)
{
    // Called ahead of the timed loop so that writing the files is not measured.
    Files();
    // Counting has to happen inside the lambda, because RunSceneLoads deletes the loaded objects
    // as soon as it returns.
    const Work work =
        RunSceneLoads<Work>(state, [&](CPSceneLoader& loader)
                            { return CountWork(*loader.LoadObject(description, 20)); });
    state.counters["objects"] = static_cast<double>(work.objects);
    state.counters["animations"] = static_cast<double>(work.animations);
    state.counters["entries"] = static_cast<double>(entries);
}

// Used for registering, pairing and looking up medians alike, so the names cannot drift apart.
// Tracks at scale 4 gives "LoadTracks4x".
std::string BenchName(const std::string& kind, int scale)
{
    return "Load" + kind + std::to_string(scale) + "x";
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<RatioReporter::Pair> pairs;
    for (const Kind& kind : kKinds)
    {
        for (const int scale : kScales)
        {
            const std::string description = kind.filePrefix + std::to_string(scale) + ".rdf";
            const int entries = kind.entriesPerScale * scale;
            // The lambda runs later, in RunSpecifiedBenchmarks, when these loop variables are
            // gone, so it captures them by value.
            auto* bench = benchmark::RegisterBenchmark(
                BenchName(kind.name, scale).c_str(), [description, entries](benchmark::State& state)
                { LoadScaled(state, description, entries); });
            bench->Unit(benchmark::kMillisecond);
            if (options.smoke)
                bench->Iterations(1);
            options.SetRepetitions(bench, kRepetitions);
        }
        pairs.push_back({BenchName(kind.name, 4), BenchName(kind.name, 1)});
        pairs.push_back({BenchName(kind.name, 16), BenchName(kind.name, 1)});
    }
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Kind& kind : kKinds)
    {
        std::cout << kind.name << ": load at 1x / 4x / 16x entries (" << kind.entriesPerScale
                  << " / " << kind.entriesPerScale * 4 << " / " << kind.entriesPerScale * 16
                  << "):";
        for (const int scale : kScales)
            std::cout << " " << reporter.MedianCpuSeconds(BenchName(kind.name, scale)) * 1e3
                      << " ms";
        // With medians of 2 ms at 1x and 34 ms at 16x the ratio is 17, which meets the goal. The
        // verdict is only printed; the exit code does not depend on it.
        const double ratio = reporter.MedianCpuSeconds(BenchName(kind.name, 16)) /
                             reporter.MedianCpuSeconds(BenchName(kind.name, 1));
        std::cout << " (goal: 16x within " << kGoalRatio << " times the 1x time: " << ratio << ", "
                  << (ratio <= kGoalRatio ? "met" : "not met") << ")\n";
    }
    benchmark::Shutdown();
    return 0;
}
