// Lens-flare lists from arbitrary text, read as "Data\Interface\f.int" of a
// private game folder: a flare must keep at most CPFlareList::kMaxLines
// sprites, draw finite vertices with 16-bit indices inside its mesh wherever
// the sun stands and however its clock runs, keep its alpha in 0 ... 255,
// and end everything it made.

#include "Render/PRenderObject.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "fuzz/script/FuzzInput.h"
#include "gui/PLensFlare.h"
#include "tests/support/RenderTestHost.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct FlareFuzzHost
{
    FuzzGameFolder folder;
    RenderTestHost render{1024, 768};
};

std::size_t CountLiveParts()
{
    std::size_t count = 0;
    for (const CPObject* object : g_ObjectRegistry().Objects())
        if (dynamic_cast<const CPGameObject*>(object) != nullptr ||
            dynamic_cast<const CPWindow*>(object) != nullptr ||
            dynamic_cast<const CPRenderObject*>(object) != nullptr)
            ++count;
    return count;
}

void CheckFlare(const CPLensFlare& flare)
{
    Check(flare.GetFlares().size() <= CPFlareList::kMaxLines);
    Check(flare.GetAlpha() >= 0.0f && flare.GetAlpha() <= CPLensFlare::kMaxAlpha);
    const CPRenderObject* mesh = flare.GetScreenMesh();
    for (const CPRenderIndex index : mesh->GetIndices())
        Check(index < mesh->GetVertices().size());
    for (const CPRenderVertex& vertex : mesh->GetVertices())
    {
        for (const float value : {vertex.position.x, vertex.position.y, vertex.position.z,
                                  vertex.texture0.x, vertex.texture0.y})
            Check(std::isfinite(value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FlareFuzzHost host;
    host.folder.Reset();
    const FolderScope scope(host.folder.Path());
    const std::filesystem::path path = host.folder.Path() / "Data" / "Interface" / "f.int";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The last bytes also steer the sun and the clock.
    FuzzInput steering(data, size);
    const std::size_t before = CountLiveParts();
    {
        CPLensFlare flare;
        DWORD now = 0;
        flare.SetClock([&now] { return now; });
        flare.Load("f", 198);
        CheckFlare(flare);
        const int positions[] = {0, 512, -70000, std::numeric_limits<int>::max(),
                                 std::numeric_limits<int>::min()};
        for (int step = 0; step < 8; ++step)
        {
            flare.SetVisible(step % 3 != 2);
            flare.SetScreenPosition(positions[steering.Choice(5)], positions[steering.Choice(5)]);
            now += static_cast<DWORD>(steering.Byte()) << (steering.Choice(4) * 8);
            flare.Submit();
            CheckFlare(flare);
        }
    }
    host.render.Queue().EndFrame();
    host.render.Render().SetLights();
    Check(CountLiveParts() == before);
    return 0;
}
