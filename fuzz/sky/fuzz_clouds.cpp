// Weather lists, cloud sets and cloud files from arbitrary text, read from the
// sky folder of a private game folder. The first byte picks the kind (weather
// list, cloud set or cloud file); the bytes up to the first zero byte are
// that file, those after it the cloud file "c" that a cloud set may name. The
// weather list then chooses states and draws durations; the cloud set is
// faded in and out and its puffs drawn by the volume clouds on a device.

#include "DynamicSky/PActiveCloudSets.h"
#include "DynamicSky/PCloudSet.h"
#include "DynamicSky/PVolumeClouds.h"
#include "DynamicSky/PWeatherList.h"
#include "core/Globals.h"
#include "core/Random.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "tests/support/RenderTestHost.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void WriteCloudFile(const FuzzGameFolder& folder, const std::string& name, const std::string& text)
{
    const std::filesystem::path path = folder.Path() / "Data" / "Clouds" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void CheckCloud(const CPCloud& cloud)
{
    Check(cloud.GetPoints().size() <= CPCloud::kMaxPoints);
    Check(cloud.GetPuffs().size() <= CPCloud::kMaxPuffs);
    for (const PCloudPuff& puff : cloud.GetPuffs())
        Check(puff.point >= -1 && puff.point < static_cast<int>(cloud.GetPoints().size()));
}

void RunWeatherList()
{
    CPWeatherList list;
    list.Load("w");
    Check(list.GetStates().size() <= CPWeatherList::kMaxStates);
    EngineSeed(1);
    int current = 0;
    for (int change = 0; change < 8; ++change)
    {
        current = list.ChooseNext(current);
        Check(current >= -1 && current < list.GetCount());
        if (const PWeatherState* state = list.GetState(current))
            CPWeatherList::DrawDuration(*state);
    }
}

void RunCloudSet(CPVolumeClouds& clouds)
{
    CPCloudSet set;
    set.Load("s");
    Check(set.GetClouds().size() <= CPCloudSet::kMaxClouds);
    Check(set.GetClouds().size() == set.GetCloudPointers().size());
    for (const CPCloud* cloud : set.GetCloudPointers())
        CheckCloud(*cloud);
    CPActiveCloudSets active;
    active.Start(nullptr);
    active.Change(&set);
    active.Update(0.5f, set.GetValue1());
    D3DXMATRIX view;
    D3DXMatrixRotationYawPitchRoll(&view, set.GetValue3(), set.GetVector().x, set.GetVector().y);
    clouds.DrawSets(active.GetSets(), view, 0.02f);
    active.Change(nullptr);
    active.Update(1.0f, set.GetValue3());
    clouds.DrawSets(active.GetSets(), view, 0.02f);
}

void RunCloud()
{
    CPCloud cloud;
    cloud.Load("c", 1.5f, 0.3f);
    CheckCloud(cloud);
    cloud.StartFade(true, true);
    cloud.UpdateFade(cloud.GetValue1());
}

struct CloudsFuzzHost
{
    CloudsFuzzHost()
    {
        g_SkyDevice = &render.Device();
        render.Device().BeginScene();
    }

    FuzzGameFolder folder;
    RenderTestHost render;
    CPVolumeClouds clouds;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CloudsFuzzHost* host = new CloudsFuzzHost;
    if (size == 0)
        return 0;
    const FolderScope scope(host->folder.Path());
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = std::min(bytes.find('\0'), bytes.size());
    const std::string file = bytes.substr(0, split);
    const std::string cloudFile = split < bytes.size() ? bytes.substr(split + 1) : std::string();
    switch (data[0] % 3)
    {
    case 0:
        WriteCloudFile(host->folder, "w", file);
        RunWeatherList();
        break;
    case 1:
        WriteCloudFile(host->folder, "s", file);
        WriteCloudFile(host->folder, "c", cloudFile);
        RunCloudSet(host->clouds);
        break;
    default:
        WriteCloudFile(host->folder, "c", file);
        RunCloud();
        break;
    }
    return 0;
}
