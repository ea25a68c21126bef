// The scene loader's readers of mesh, animated-mesh and part-animation files.
// Each reader first reads its whole record (children included) from the
// file's bytes, then makes the objects; a record that is cut short or invalid
// makes nothing and moves the file's read position to its end.

#include "Render/PAnimatedNodeBuilder.h"
#include "Render/PAnimatedNodeReader.h"
#include "Render/PMeshNodeBuilder.h"
#include "Render/PMeshNodeReader.h"
#include "Render/PMeshRecordReader.h"
#include "Render/PPartAnimationReader.h"
#include "Render/PSceneLoader.h"
#include "Render/SceneText.h"
#include "core/PDataFile.h"
#include "core/PGameObject.h"
#include "core/PPartAnimation.h"
#include "platform/win32/AsciiCase.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

constexpr const char* kAnimationFolder = "Data\\Animations";

// Applies to an object the section named after it, made empty when missing.
std::function<void(CPGameObject&)>
SectionApplier(CPSceneLoader& loader, CPSceneLoader::SectionMap& sections, int materialBase)
{
    return [&loader, &sections, materialBase](CPGameObject& object)
    { loader.ApplyDescription(object, sections[object.GetName()], materialBase); };
}

CPRefPtrT<CPGameObject> LoadStaticNode(CPSceneLoader& loader, CPDataFile& file,
                                       CPSceneLoader::SectionMap& sections, int materialBase,
                                       CPMeshNodeReader::Variant variant)
{
    CPMeshNodeReader reader(file, variant, loader.GetVertexColour());
    CPMeshNodeRecord record;
    const bool read = reader.Read(record);
    CPMeshRecordReader::SkipTo(file, read ? reader.GetPosition() : file.GetLength());
    if (!read)
        return {};
    const CPMeshNodeBuilder builder(SectionApplier(loader, sections, materialBase));
    return variant == CPMeshNodeReader::Variant::kP3d ? builder.BuildP3d(record)
                                                      : builder.BuildPlain(record);
}

// The tracks of the file by name; of tracks of the same name the last one
// counts.
std::optional<CPSceneLoader::TrackMap> ReadTracks(const std::string& fileName)
{
    CPDataFile file(std::string(kAnimationFolder) + "\\" + fileName);
    std::vector<CPPartAnimationTrack> tracks;
    if (FAILED(file.Load()) || !CPPartAnimationReader(file).Read(tracks))
        return std::nullopt;
    CPSceneLoader::TrackMap byName;
    byName.reserve(tracks.size());
    for (CPPartAnimationTrack& track : tracks)
        byName[track.name] = std::move(track);
    return byName;
}

} // namespace

CPRefPtrT<CPGameObject> CPSceneLoader::LoadMeshNode(CPDataFile& file, SectionMap& sections,
                                                    int materialBase)
{
    return LoadStaticNode(*this, file, sections, materialBase, CPMeshNodeReader::Variant::kPlain);
}

CPRefPtrT<CPGameObject> CPSceneLoader::LoadP3dNode(CPDataFile& file, SectionMap& sections,
                                                   int materialBase)
{
    return LoadStaticNode(*this, file, sections, materialBase, CPMeshNodeReader::Variant::kP3d);
}

CPRefPtrT<CPGameObject> CPSceneLoader::LoadAnimatedNode(CPDataFile& file, SectionMap& sections,
                                                        int materialBase,
                                                        const std::string& animationName)
{
    CPAnimatedNodeReader reader(file);
    CPAnimatedNodeRecord record;
    if (!reader.Read(record))
    {
        CPMeshRecordReader::SkipTo(file, file.GetLength());
        return {};
    }
    CPAnimatedNodeBuilder builder(file, g_CurrentMeshFile, animationName,
                                  SectionApplier(*this, sections, materialBase));
    CPRefPtrT<CPGameObject> root = builder.Build(record);
    CPMeshRecordReader::SkipTo(file, reader.GetPosition());
    return root;
}

bool CPSceneLoader::AddAnimationNode(CPGameObject& target, CPDataFile& file, SectionMap&, int,
                                     const std::string& animationName)
{
    CPAnimatedNodeReader reader(file);
    CPAnimatedNodeRecord record;
    if (!reader.ReadWithoutName(record))
    {
        CPMeshRecordReader::SkipTo(file, file.GetLength());
        return false;
    }
    CPAnimatedNodeBuilder(file, g_CurrentMeshFile, animationName, nullptr).Merge(target, record);
    CPMeshRecordReader::SkipTo(file, reader.GetPosition());
    return true;
}

bool CPSceneLoader::LoadAnimations(const std::string& fileName, PartAnimationMap& animations)
{
    const TrackMap* tracks = ReadAnimationFile(fileName);
    if (tracks == nullptr)
        return false;
    for (const auto& [name, track] : *tracks)
        animations[name] = MakePartAnimation(track);
    return true;
}

CPRefPtrT<CPPartAnimation> CPSceneLoader::MakePartAnimation(const CPPartAnimationTrack& track)
{
    CPRefPtrT<CPPartAnimation> animation = new CPPartAnimation();
    animation->SetKeys(track.matrices, track.times);
    return animation;
}

// Within a load each file is read once: every object of a level that names
// the same file shares its tracks. Outside a load nothing is kept.
const CPSceneLoader::TrackMap* CPSceneLoader::ReadAnimationFile(const std::string& fileName)
{
    if (m_loading.empty())
        m_animationFiles.clear();
    const auto [entry, added] = m_animationFiles.try_emplace(ToLowerAscii(fileName));
    if (added)
        entry->second = ReadTracks(fileName);
    return entry->second ? &*entry->second : nullptr;
}
