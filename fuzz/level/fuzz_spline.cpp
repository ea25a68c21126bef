// Feeds arbitrary bytes to the spline reader as a run of spline records, the
// way the level loader reads them: each spline read builds a ring of at most
// kMaxLineSteps lines that the next links walk round and the previous links
// walk back, with three debug vertices per line; the closest-line search,
// started from several lines and from outside the spline, always answers
// with a line of the spline.

#include "Render/PRenderObject.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "level/PSpline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace
{

constexpr int kMaxSplines = 8;
constexpr int kMaxSearchStarts = 16;
// A search may walk the whole ring: long rings get fewer starts.
constexpr int kLongRing = 1000;
constexpr int kLongRingSearchStarts = 2;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckRing(const CPSpline& spline)
{
    const int count = spline.GetLineCount();
    Check(count >= 0 && count <= CPSpline::kMaxLineSteps);
    Check(spline.GetDebugMesh()->GetVertices().size() == 3 * static_cast<std::size_t>(count));
    const CPLine* line = spline.GetFirstLine();
    Check(line != nullptr);
    if (count == 0)
    {
        Check(line->next == nullptr && line->previous == nullptr);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        Check(line == spline.GetLine(i));
        Check(line->next != nullptr && line->next->previous == line);
        line = line->next;
    }
    Check(line == spline.GetFirstLine());
}

void Search(CPSpline& spline, const D3DXVECTOR3& p)
{
    const int count = spline.GetLineCount();
    const int starts =
        std::min(count, count > kLongRing ? kLongRingSearchStarts : kMaxSearchStarts);
    for (int i = -1; i < starts; ++i)
    {
        CPLine* line = i < 0 ? nullptr : spline.GetLine(i * count / std::max(starts, 1));
        float radius = 40.0f;
        spline.FindClosestLine(p, radius, i & 3, line, 0);
        Check(spline.ContainsLine(line) && spline.GetLastFoundLine() == line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzGameFolder folder;
    const FolderScope scope(folder.Path());
    {
        std::ofstream out(folder.Path() / "splines.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CPDataFile file("splines.bin");
    if (FAILED(file.Load()))
        return 0;
    for (int i = 0; i < kMaxSplines && file.GetPosition() < file.GetLength(); ++i)
    {
        CPSpline spline;
        const bool read = spline.Read(file);
        Check(file.GetPosition() <= file.GetLength());
        CheckRing(spline);
        if (!read)
        {
            Check(spline.GetSegments().empty() && spline.GetLineCount() == 0);
            break;
        }
        Search(spline, D3DXVECTOR3(1.0f, 2.0f, 0.0f));
        if (const CPLine* line = spline.GetLine(spline.GetLineCount() / 2))
            Search(spline, line->centre);
    }
    GetLog().ClearReports();
    return 0;
}
