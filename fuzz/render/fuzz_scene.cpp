// Scene descriptions from arbitrary text, loaded by the scene loader in a
// private game folder that holds small plain, "p3d" and vertex-animation mesh
// files, a part-animation file, a texture and two descriptions that name the
// fuzzed one in "lod" entries ("wrong.rdf" among them). The input is the text
// of "Data\Meshes\fuzz.rdf"; every load starts from the same files, and every
// object a load makes is deleted before the next input. Each loaded tree is
// queued and drawn in a frame; every vertex drawn must be finite.

#include "Render/PBaseCamera.h"
#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PGameObject.h"
#include "core/PScriptTask.h"
#include "core/PTaskList.h"

#include "fuzz/script/FuzzGameFolder.h"
#include "tests/support/AnimatedMeshFileBuilder.h"
#include "tests/support/DrawnVertexValues.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/NewObjectSweep.h"
#include "tests/support/PartAnimationFileBuilder.h"
#include "tests/support/RenderTestHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string HouseMesh(MeshFileBuilder::Variant variant)
{
    MeshFileBuilder::Node house = MeshFileBuilder::Triangle("House");
    house.children.push_back(MeshFileBuilder::Triangle("Chimney", 1.0f));
    house.children.push_back(MeshFileBuilder::Triangle("chimney", 2.0f));
    return MeshFileBuilder(variant).Add(house).Add(MeshFileBuilder::Triangle("yard")).Bytes();
}

std::string ManMesh()
{
    AnimatedMeshFileBuilder::Node body = AnimatedMeshFileBuilder::Animated("Body", 2);
    body.children.push_back(AnimatedMeshFileBuilder::Animated("Arm", 2, 3.0f));
    return AnimatedMeshFileBuilder(body).Bytes();
}

void WriteFixtures(const std::filesystem::path& folder)
{
    const std::filesystem::path meshes = folder / "Data" / "Meshes";
    WriteFile(meshes / "house.msh", HouseMesh(MeshFileBuilder::Variant::kPlain));
    WriteFile(meshes / "house.p3d", HouseMesh(MeshFileBuilder::Variant::kP3d));
    WriteFile(meshes / "one.msh", MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
                                      .Add(MeshFileBuilder::Triangle("one"))
                                      .Bytes());
    WriteFile(meshes / "man.anm", ManMesh());
    WriteFile(meshes / "wrong.rdf", "type=one.msh\nlod=fuzz.rdf,10\n");
    WriteFile(meshes / "outer.rdf", "type=house.msh\nlod=fuzz.rdf,10\nlod=outer.rdf,20\n");
    WriteFile(folder / "Data" / "Animations" / "wave.anm",
              PartAnimationFileBuilder()
                  .Add(PartAnimationFileBuilder::Sample("chimney", 2))
                  .Add(PartAnimationFileBuilder::Sample("arm", 2))
                  .Bytes());
    WriteFile(folder / "Data" / "Textures" / "wood_fire.tga", "x");
    WriteFile(folder / "Data" / "Textures" / "shadows" / "house_s.tga", "x");
    WriteFile(folder / "Data" / "Effects" / "base_s.fx", "x");
    WriteFile(folder / "Data" / "Descriptions" / "car.xml", "<car/>");
}

// The process-wide host: the game folder, the renderer and its managers, the
// task list, the dispatcher with one named receiver, and the loader.
struct SceneFuzzHost
{
    SceneFuzzHost()
    {
        WriteFixtures(folder.Path());
        g_TaskList = &taskList;
        g_CommandDispatcher = &dispatcher;
        g_SceneLoader = &loader;
        dispatcher.RegisterName("door", &receiver);
        recorder = &render.RecordDraws();
        render.Render().SetViewCamera(kViewKey, camera.get());
    }

    static constexpr int kViewKey = 10;

    FuzzGameFolder folder;
    FolderScope scope{folder.Path()};
    RenderTestHost render;
    CPTaskList taskList;
    CPCommandDispatcher dispatcher;
    CPScriptTask receiver;
    CPSceneLoader loader;
    D3DDrawRecorder* recorder = nullptr;
    std::unique_ptr<CPBaseCamera> camera = std::make_unique<CPBaseCamera>();
};

// Queues the loaded tree, draws a frame and checks what reached the device.
void DrawAndCheck(SceneFuzzHost& host, const CPRefPtrT<CPGameObject>& root)
{
    if (!root.IsSet())
        return;
    root->UpdateTransforms();
    host.render.Queue().AddTree(root);
    host.render.DrawFrame();
    for (const D3DDrawRecord& record : host.recorder->Draws())
    {
        if (!AllDrawnValuesFinite(record))
            std::abort();
    }
    host.recorder->DropRecords();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SceneFuzzHost* host = new SceneFuzzHost;
    WriteFile(host->folder.Path() / "Data" / "Meshes" / "fuzz.rdf",
              std::string(reinterpret_cast<const char*>(data), size));
    NewObjectSweep sweep;
    DrawAndCheck(*host, host->loader.LoadObject("fuzz.rdf", 0));
    DrawAndCheck(*host, host->loader.LoadObject("outer.rdf", 20));
    return 0;
}
