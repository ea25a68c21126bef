// Mesh, animated-mesh and part-animation files from arbitrary bytes. The
// first byte picks the format; the rest is written as the file into a private
// game folder and read through the data-file layer:
//   0 plain static node, 1 "p3d" static node (record read, then built),
//   2 animated node (built with the vertex animations from the animation
//     manager, then a second pass merges the same file's records into it as a
//     further file would),
//   3 part-animation file (read into a map by the scene loader).
// Every object made is deleted after the input, so no state carries over.
// Every vertex a built static node would draw must be finite.

#include "Render/PAnimatedNodeBuilder.h"
#include "Render/PAnimatedNodeReader.h"
#include "Render/PAnimationManager.h"
#include "Render/PMeshNodeBuilder.h"
#include "Render/PMeshNodeReader.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PGameObject.h"
#include "core/PObject.h"
#include "core/PPartAnimation.h"
#include "core/PWeakRef.h"
#include "fuzz/script/FuzzGameFolder.h"
#include "fuzz/script/FuzzInput.h"
#include "world/PPhysicData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr const char* kMeshFile = "input.bin";
constexpr const char* kPartAnimationFile = "input.pan";
constexpr const char* kPartAnimationPath = "Data/Animations/input.pan";

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CPDataFile LoadedFile(const std::string& path)
{
    CPDataFile file(path);
    if (FAILED(file.Load()))
        std::abort();
    return file;
}

bool IsFiniteVertex(const CPRenderVertex& vertex)
{
    for (const float value : {vertex.position.x, vertex.position.y, vertex.position.z,
                              vertex.normal.x, vertex.normal.y, vertex.normal.z, vertex.texture0.x,
                              vertex.texture0.y, vertex.texture1.x, vertex.texture1.y})
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// The world vertices each render object of the tree fills for drawing.
void CheckDrawnVertices(CPGameObject& root)
{
    root.UpdateTransforms();
    CPGameObject::ObjectList tree;
    root.CollectTree(tree);
    for (const CPRefPtrT<CPGameObject>& object : tree)
    {
        CPRenderObject* mesh = object->GetRenderObject();
        if (mesh == nullptr || mesh->GetVertexCount() <= 0)
            continue;
        std::vector<CPRenderVertex> vertices(static_cast<std::size_t>(mesh->GetVertexCount()));
        std::vector<CPRenderIndex> indices(static_cast<std::size_t>(mesh->GetIndexCount()));
        mesh->Fill(vertices.data(), indices.data(), 0, 0);
        for (const CPRenderVertex& vertex : vertices)
        {
            if (!IsFiniteVertex(vertex))
                std::abort();
        }
    }
}

void FuzzStaticNode(CPMeshNodeReader::Variant variant)
{
    const CPDataFile file = LoadedFile(kMeshFile);
    CPMeshNodeReader reader(file, variant, 0xFFFFFFFF);
    CPMeshNodeRecord record;
    if (!reader.Read(record))
        return;
    const CPMeshNodeBuilder builder(nullptr);
    CPRefPtrT<CPGameObject> root = variant == CPMeshNodeReader::Variant::kP3d
                                       ? builder.BuildP3d(record)
                                       : builder.BuildPlain(record);
    if (root.IsSet())
        CheckDrawnVertices(*root);
    CPGameObject::DeleteTree(root);
}

// The tree of the file's record, then the same records merged into it.
CPGameObject* BuildAnimated()
{
    CPDataFile file = LoadedFile(kMeshFile);
    CPAnimatedNodeReader reader(file);
    CPAnimatedNodeRecord record;
    if (!reader.Read(record))
        return nullptr;
    CPGameObject* root = CPAnimatedNodeBuilder(file, "fuzz", "first", nullptr).Build(record).Get();

    CPDataFile further = LoadedFile(kMeshFile);
    CPAnimatedNodeReader furtherReader(
        CPMeshRecordReader(further.GetData(), further.GetLength(), CPMeshRecordReader::kNameBytes));
    CPAnimatedNodeRecord furtherRecord;
    if (furtherReader.ReadWithoutName(furtherRecord))
        CPAnimatedNodeBuilder(further, "further", "second", nullptr).Merge(*root, furtherRecord);
    return root;
}

void FuzzAnimatedNode()
{
    CPAnimationManager manager;
    g_AnimationManager = &manager;
    CPRefPtrT<CPGameObject> root = BuildAnimated();
    CPGameObject::DeleteTree(root);
}

void FuzzPartAnimations(CPSceneLoader& loader)
{
    CPSceneLoader::PartAnimationMap animations;
    loader.LoadAnimations(kPartAnimationFile, animations);
    std::vector<CPPartAnimation*> made;
    for (const auto& [name, animation] : animations)
        made.push_back(animation.Get());
    animations.clear();
    for (CPPartAnimation* animation : made)
        delete animation;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzGameFolder folder;
    folder.Reset();
    const FolderScope scope(folder.Path());

    FuzzInput input(data, size);
    const std::uint8_t format = input.Byte() % 4;
    const std::string bytes = input.Bytes(size);
    CPSceneLoader loader;
    g_SceneLoader = &loader;
    if (format == 3)
    {
        std::filesystem::create_directories("Data/Animations");
        WriteFile(kPartAnimationPath, bytes);
        FuzzPartAnimations(loader);
    }
    else
    {
        WriteFile(kMeshFile, bytes);
        if (format == 2)
            FuzzAnimatedNode();
        else
            FuzzStaticNode(format == 1 ? CPMeshNodeReader::Variant::kP3d
                                       : CPMeshNodeReader::Variant::kPlain);
    }
    g_SceneLoader = nullptr;
    DeleteQueuedObjects();
    return 0;
}
