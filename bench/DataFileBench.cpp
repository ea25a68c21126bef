// Reading a 64 MB pack archive entry whole (read from the archive and
// unscrambled, as every packed game file is) against memcpy of the same bytes
// between two buffers that are already in memory.

#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"
#include "core/PDataFile.h"
#include "core/PPackArchive.h"
#include "core/PackArchiveFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// Times loading one large archive entry through CPDataFile and a plain memcpy of the same length,
// then prints the first's bandwidth as a fraction of the second's. ArchiveFolder writes the
// archive and registers it globally, so it has to outlive the loads in ReadPackEntry. Both runs
// take their size from g_entryLength, which main settles before they start.
constexpr const char* kEntryPath = "data\\levels\\big.bin";

// The fixed seed gives the same bytes for the same length on every call. The state wraps at 32
// bits, and its top byte is used because the low bits of such a generator repeat after short
// periods. The first step leaves 87628868, whose top byte is 5.
std::string PatternBytes(std::size_t length)
{
    std::string bytes(length, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A scratch game folder holding one archive with one entry; the current
// folder while it lives.
class ArchiveFolder
{
public:
    explicit ArchiveFolder(std::size_t entryLength) : m_bytes(PatternBytes(entryLength))
    {
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() / "data_file_bench";
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
        // Emptied first, so the entry can only come from the archive written here.
        g_PackArchives().clear();
        if (WritePackArchive("bench.pak", {{kEntryPath, m_bytes}}) != S_OK ||
            AddPackArchive("bench.pak") != S_OK)
            throw std::runtime_error("cannot write the benchmark's pack archive");
    }
    // The archive is dropped from the global list before its file goes, and the old folder is
    // restored before the removal because Windows does not delete a process's current folder.
    ~ArchiveFolder()
    {
        g_PackArchives().clear();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

constexpr int kRepetitions = 7;
std::size_t g_entryLength = 64u << 20;

void ReadPackEntry(benchmark::State& state)
{
    ArchiveFolder folder(g_entryLength);
    std::size_t matching = 0;
    for (auto _ : state)
    {
        // A new object for each iteration makes every pass load the entry again; its construction
        // and destruction are timed too.
        CPDataFile file(kEntryPath);
        if (file.Load() != S_OK)
            state.SkipWithError("the entry did not load");
        benchmark::DoNotOptimize(file.GetData());
        state.PauseTiming();
        // The lengths are compared first, so memcmp never reads past a shorter result.
        matching += static_cast<std::size_t>(file.GetLength()) == folder.Bytes().size() &&
                    std::memcmp(file.GetData(), folder.Bytes().data(), folder.Bytes().size()) == 0;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_entryLength));
    state.counters["bytes"] = static_cast<double>(g_entryLength);
    state.counters["loads_matching_source"] = static_cast<double>(matching);
}

void CopyInMemory(benchmark::State& state)
{
    const std::string source = PatternBytes(g_entryLength);
    std::vector<char> destination(g_entryLength);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), g_entryLength);
        // Makes the copied bytes count as used, so the compiler cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_entryLength));
    state.counters["bytes"] = static_cast<double>(g_entryLength);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    // The benchmarks read the length when they run, so changing it before RunSpecifiedBenchmarks
    // is early enough.
    if (options.smoke)
        g_entryLength = 1u << 20;
    const int iterations = options.smoke ? 1 : 10;
    for (auto* registered : {benchmark::RegisterBenchmark("ReadPackEntry", ReadPackEntry),
                             benchmark::RegisterBenchmark("CopyInMemory", CopyInMemory)})
    {
        registered->Iterations(iterations)->Unit(benchmark::kMillisecond);
        options.SetRepetitions(registered, kRepetitions);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({RatioReporter::Pair{"ReadPackEntry", "CopyInMemory"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = reporter.Ratio({"ReadPackEntry", "CopyInMemory"});
    // The ratio is read time over copy time, so its inverse is the bandwidth share: 4 prints 0.25.
    // The check also keeps a zero out of the division.
    if (ratio > 0.0)
        std::cout << "pack entry read bandwidth: " << 1.0 / ratio << " of memcpy's\n";
    return 0;
}
