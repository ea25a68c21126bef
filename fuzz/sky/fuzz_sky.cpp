// Sky descriptions from arbitrary text, read as "Data\Clouds\sky.txt" of a
// private game folder that also holds a weather list "w" of two states (the
// second overcast) and a cloud set "s". The bytes up to the first zero byte
// are the description, those after it the frame times (one byte each, in
// hundredths of a second) of the updates that follow the load; the sky draws
// on the device stand-in and lights a level. Every vertex it draws, and the
// sun's place, must be finite.

#include "DynamicSky/PDynamicSky.h"
#include "DynamicSky/PSkyDescription.h"
#include "DynamicSky/PSkyLayer.h"
#include "core/Globals.h"
#include "core/Random.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "level/PLevel.h"
#include "tests/support/DrawnVertexValues.h"
#include "tests/support/RenderTestHost.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

constexpr std::size_t kMaxFrames = 16;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void WriteSkyFile(const FuzzGameFolder& folder, const std::string& name, const std::string& text)
{
    const std::filesystem::path path = folder.Path() / "Data" / "Clouds" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string WeatherState(const char* set, int overcast)
{
    return std::string("fade 2\nbase 3\nspread 0.5\nset ") + set +
           "\nv 1\nv 2\nv 3\nv 4\nv 5\nv 6\nv 7\nv 8\novercast " + std::to_string(overcast) +
           "\np 1\nv 9\n";
}

struct SkyFuzzHost
{
    SkyFuzzHost()
    {
        WriteSkyFile(folder, "w", "states 2\n" + WeatherState("s", 0) + WeatherState("t", 1));
        WriteSkyFile(folder, "s",
                     "base 0 0 0\nv 1\nv 2\nvec 0 0 1\nv 3\nclouds 1\nfile c\npos 1 2 3\n"
                     "scale 1\nangle 0\nweight 1\n");
        WriteSkyFile(folder, "c",
                     "points 1\np 0 0 0\npuffs 1\npos 0 0 0\nv 0 0\nv 0\n"
                     "point 0\nsize 1 1\nv 1\nv 1\nc 1\nc 2\nc 3\nc 4\nc 5\nc 6\n");
        recorder = &render.RecordDraws();
        g_SkyDevice = &render.Device();
        render.Device().BeginScene();
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        level->SetLight(light);
    }

    FuzzGameFolder folder;
    RenderTestHost render;
    D3DDrawRecorder* recorder = nullptr;
    CPLevel* level = new CPLevel;
};

void CheckDrawnVertices(D3DDrawRecorder& recorder)
{
    for (const D3DDrawRecord& record : recorder.Draws())
        Check(AllDrawnValuesFinite(record));
    recorder.DropRecords();
    Check(std::isfinite(g_SunPosition.x) && std::isfinite(g_SunPosition.y) &&
          std::isfinite(g_SunPosition.z));
}

void CheckSky(const CPDynamicSky& sky)
{
    Check(sky.GetKeyframes().size() <= CPSkyDescription::kMaxKeyframes);
    Check(sky.GetLayerCount() <= CPSkyDescription::kMaxLayers);
    Check(sky.GetSourceVertices().size() <= CPVertexObject::kMaxVertices);
    Check(sky.GetIndices().size() <= CPVertexObject::kMaxIndices);
    Check(sky.GetActiveCloudSets().GetSets().size() <= 2);
    Check(sky.GetKeyframeIndex() >= 0 &&
          (sky.GetKeyframes().empty() ||
           sky.GetKeyframeIndex() < static_cast<int>(sky.GetKeyframes().size())));
    for (int i = 0; i < sky.GetLayerCount(); ++i)
        Check(sky.GetLayer(i)->GetTextureNames().size() <= CPSkyDescription::kMaxLayerTextures);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SkyFuzzHost* host = new SkyFuzzHost;
    const FolderScope scope(host->folder.Path());
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(bytes.find('\0'), bytes.size());
    WriteSkyFile(host->folder, "sky.txt", bytes.substr(0, split));
    const std::string frames = split < bytes.size() ? bytes.substr(split + 1) : std::string();

    EngineSeed(1);
    host->render.Render().SetFogColour(0);
    host->recorder->DropRecords();
    CPDynamicSky sky;
    sky.Load("sky.txt");
    CheckSky(sky);
    CheckDrawnVertices(*host->recorder);
    for (std::size_t i = 0; i < std::min(frames.size(), kMaxFrames); ++i)
    {
        sky.Update(static_cast<float>(static_cast<unsigned char>(frames[i])) * 0.01f);
        CheckSky(sky);
        CheckDrawnVertices(*host->recorder);
        Check(sky.GetKeyframes().empty() || host->render.Render().GetFogColour() >> 24 == 0xFF);
    }
    return 0;
}
