#include "Render/PAnimatedNodeBuilder.h"

#include "Render/MeshNodeShapes.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimation.h"
#include "Render/PAnimationManager.h"
#include "Render/PMeshRecordReader.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PLog.h"
#include "core/StringHelpers.h"
#include "world/PPhysicData.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

std::string LowerCase(std::string text)
{
    ToLower(text);
    return text;
}

} // namespace

CPAnimatedNodeBuilder::CPAnimatedNodeBuilder(CPDataFile& file, std::string meshFile,
                                             std::string animationName, FinishObject finish)
    : m_file(file), m_meshFile(std::move(meshFile)), m_animationName(std::move(animationName)),
      m_finish(std::move(finish))
{
}

CPRefPtrT<CPGameObject> CPAnimatedNodeBuilder::Build(const CPAnimatedNodeRecord& record)
{
    CPRefPtrT<CPGameObject> object = new CPGameObject(record.name);
    CPPhysicData* physicData = nullptr;
    if (record.body.mass > 0.0f)
    {
        physicData = new CPPhysicData(object.Get());
        physicData->SetBox(record.body.size1, record.body.size2, record.body.size3,
                           record.body.mass);
        object->SetPhysicData(physicData);
    }
    auto* node = new CPAnimatedObject();
    node->SetOwner(object.Get());
    object->SetVisual(node, CPGameObject::kAnimatedMesh);
    const CPRefPtrT<CPAnimation> animation = LoadAnimation(record.name, record.animationOffset);
    node->AddAnimation(m_animationName, animation.Get());
    if (record.ownBox.mass > 0.0f)
        object->SetBoundingBox(GeometryBox(record.ownBox));
    else if (animation.IsSet())
        object->SetBoundingBox(animation->GetBox());
    for (const CPMeshGeometry& geometry : record.geometries)
        AddGeometry(*object, physicData, geometry);
    for (const CPAnimatedNodeRecord& child : record.children)
        object->AddChild(Build(child).Get());
    if (m_finish)
        m_finish(*object);
    return object;
}

void CPAnimatedNodeBuilder::Merge(CPGameObject& target, const CPAnimatedNodeRecord& record)
{
    const CPRefPtrT<CPAnimation> animation =
        LoadAnimation(target.GetName(), record.animationOffset);
    if (CPAnimatedObject* node = target.GetAnimatedObject())
        node->AddAnimation(m_animationName, animation.Get());
    std::unordered_map<std::string, int> childUses;
    for (const CPAnimatedNodeRecord& child : record.children)
    {
        const int occurrence = childUses[LowerCase(child.name)]++;
        if (CPGameObject* match = MatchingChild(target, child.name, occurrence))
            Merge(*match, child);
    }
}

CPRefPtrT<CPAnimation> CPAnimatedNodeBuilder::LoadAnimation(const std::string& objectName,
                                                            int blockOffset)
{
    CPAnimationManager* manager = GetAnimationManager();
    if (manager == nullptr)
        return {};
    const std::string key = AnimationKey(objectName);
    CPMeshRecordReader::SkipTo(m_file, blockOffset);
    return manager->GetAnimation(key, m_file);
}

std::string CPAnimatedNodeBuilder::AnimationKey(const std::string& objectName)
{
    const int use = ++m_nameUses[LowerCase(objectName)];
    if (use == 1)
        return objectName + "&" + m_meshFile;
    if (use == 2)
    {
        GetLog().Print(0, "%s: nodes named \"%s\" more than once; each keeps its own geometry\n",
                       m_meshFile.c_str(), objectName.c_str());
    }
    return objectName + "#" + std::to_string(use) + "&" + m_meshFile;
}

// The `occurrence`-th child whose name matches regardless of case.
CPGameObject* CPAnimatedNodeBuilder::MatchingChild(const CPGameObject& parent,
                                                   const std::string& name, int occurrence)
{
    const std::string wanted = LowerCase(name);
    std::vector<CPGameObject*> matches;
    for (const CPRefPtrT<CPGameObject>& child : parent.GetChildren())
    {
        if (LowerCase(child->GetName()) == wanted)
            matches.push_back(child.Get());
    }
    return static_cast<std::size_t>(occurrence) < matches.size() ? matches[occurrence] : nullptr;
}
