// Feeds arbitrary bytes to the level-file reader and to a level load (with no
// scene loader, renderer or physics world, so every object record is taken
// by its kind without loading scenes): the reader takes the whole file or
// nothing, never more records than the bytes could hold, and a level keeps
// its previous load when the file is refused.

#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "level/PLevel.h"
#include "level/PLevelFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckContents(const CPLevelFile& contents, bool read, std::size_t size)
{
    if (!read)
    {
        Check(contents.GetObjects().empty() && contents.GetSplines().empty());
        Check(contents.GetTransformCount() == 0);
        return;
    }
    Check(contents.GetObjects().size() * CPLevelFile::kObjectBytes <= size);
    Check(contents.GetSplines().size() * CPLevelFile::kSplineBytes <= size);
}

void CheckLevel(const CPLevel& level)
{
    Check(g_CurrentLevel == &level);
    Check(level.GetGridColumns() == 300 && level.GetGridRows() == 300);
    if (const CPSpline* path = level.GetPathSpline().Get())
        Check(level.GetNearestPathLine() == path->GetFirstLine());
    else
        Check(level.GetNearestPathLine() == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzGameFolder folder;
    const FolderScope scope(folder.Path());
    std::filesystem::create_directories(folder.Path() / "Data" / "Levels");
    {
        std::ofstream out(folder.Path() / "Data" / "Levels" / "fuzz.lvl",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CPLevelFile contents;
    CheckContents(contents, contents.Load("fuzz"), size);

    CPLevel level;
    level.SetClock([] { return DWORD{1}; });
    if (level.Load("fuzz", false, false))
        CheckLevel(level);
    GetLog().ClearReports();
    return 0;
}
