// The scene entries that add objects to a loaded root: levels of detail,
// sprites, lights and particle systems.

#include "Render/PLight.h"
#include "Render/PParticleSystem.h"
#include "Render/PSceneDescription.h"
#include "Render/PSceneLoader.h"
#include "Render/PSceneObjectIndex.h"
#include "Render/PSprite.h"
#include "Render/SceneText.h"
#include "core/ConfigSettings.h"
#include "core/PGameObject.h"
#include "core/POrientedBox.h"
#include "platform/win32/AsciiCase.h"

#include <array>
#include <string>
#include <vector>

namespace
{

constexpr float kParticleBoxHalfExtent = 0.5f;
constexpr std::size_t kSpriteParentField = 5;
constexpr std::size_t kParticleFirstEmitterField = 6;

// Ends an object made for an entry that found no place, with its visual
// (which the object does not own).
void Discard(CPRefPtrT<CPGameObject>& object)
{
    CPGameObject* entry = object.Get();
    CPObject* visual = entry->GetVisual();
    object = nullptr;
    delete entry;
    delete visual;
}

CPOrientedBox CubeBox(float halfExtent)
{
    return CPOrientedBox(D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                         D3DXVECTOR3(halfExtent, halfExtent, halfExtent));
}

void PlaceAt(CPGameObject& object, const std::vector<std::string>& fields, std::size_t first)
{
    object.SetPosition(SceneMagnitude(SceneField(fields, first)),
                       SceneMagnitude(SceneField(fields, first + 1)),
                       SceneMagnitude(SceneField(fields, first + 2)));
}

// A direct child of `root` by name; names are compared without regard to
// case when no child carries the name exactly.
CPRefPtrT<CPGameObject> ChildOf(const CPGameObject& root, const std::string& name)
{
    if (CPRefPtrT<CPGameObject> found = root.GetChild(name); found.IsSet())
        return found;
    for (const CPRefPtrT<CPGameObject>& child : root.GetChildren())
    {
        if (EqualsIgnoringCase(child->GetName(), name))
            return child;
    }
    return {};
}

bool IsRootName(const CPGameObject& root, const std::string& name)
{
    return EqualsIgnoringCase(root.GetName(), name);
}

// Attaches the entry's object to `parent`, or ends it when there is none.
void AttachOrDiscard(CPRefPtrT<CPGameObject>& object, const CPRefPtrT<CPGameObject>& parent)
{
    if (parent.IsSet() && parent->AddChild(object.Get()))
        return;
    Discard(object);
}

// As AttachOrDiscard; an attached object can be the parent of later entries.
void AttachIndexed(CPRefPtrT<CPGameObject>& object, const CPRefPtrT<CPGameObject>& parent,
                   CPSceneObjectIndex& index)
{
    AttachOrDiscard(object, parent);
    if (object.IsSet())
        index.Add(*object);
}

bool IsSnow(const std::string& name)
{
    return name == "snow" || name == "snow2" || name == "snow3";
}

} // namespace

void CPSceneLoader::AddLods(const CPSceneDescription& scene, CPGameObject& root, int materialBase)
{
    for (const std::string& entry : scene.GetLods())
    {
        const std::vector<std::string> fields = SplitSceneFields(entry, ",");
        const std::string& name = SceneField(fields, 0);
        const int distance = SceneInt(SceneField(fields, 1));
        if (name == "null")
        {
            root.AddLod(nullptr, distance);
            continue;
        }
        bool refused = false;
        const CPRefPtrT<CPGameObject> level = LoadNested(name, materialBase, refused);
        if (!refused)
            root.AddLod(level, distance);
    }
}

// "name,x,y,z,size,parent": a dynamic sprite with a box; left out when its
// parent is neither the root nor found below it. The parent is found first,
// so a sprite that is left out is never made and its section (materials,
// part animations) never applied.
void CPSceneLoader::AddShortSprites(CPSceneDescription& scene, CPGameObject& root, int materialBase)
{
    CPSceneObjectIndex index(root);
    index.Reserve(scene.GetSprites().size());
    for (const std::string& entry : scene.GetSprites())
    {
        const std::vector<std::string> fields = SplitSceneFields(entry, ",");
        const std::string& parentName = SceneField(fields, kSpriteParentField);
        const CPRefPtrT<CPGameObject> parent = parentName.empty() || IsRootName(root, parentName)
                                                   ? CPRefPtrT(&root)
                                                   : index.Find(parentName);
        if (!parent.IsSet())
            continue;
        CPRefPtrT<CPGameObject> sprite =
            MakeSprite(fields, scene, materialBase, {false, true, false});
        AttachIndexed(sprite, parent, index);
    }
}

// "name,x,y,z,size,parent,dx,dy,dz,limit": a parent not found below the root
// attaches the sprite to the root. The "empty" type keeps its sprites static
// with a box; the mesh type makes them dynamic without one.
void CPSceneLoader::AddLongSprites(CPSceneDescription& scene, CPGameObject& root, int materialBase,
                                   bool emptyType)
{
    CPSceneObjectIndex index(root);
    index.Reserve(scene.GetSprites().size());
    for (const std::string& entry : scene.GetSprites())
    {
        const std::vector<std::string> fields = SplitSceneFields(entry, ",");
        CPRefPtrT<CPGameObject> sprite =
            MakeSprite(fields, scene, materialBase, {emptyType, emptyType, true});
        const std::string& parent = SceneField(fields, kSpriteParentField);
        CPRefPtrT<CPGameObject> found = parent.empty() ? nullptr : index.Find(parent);
        AttachIndexed(sprite, found.IsSet() ? found : CPRefPtrT(&root), index);
    }
}

CPRefPtrT<CPGameObject> CPSceneLoader::MakeSprite(const std::vector<std::string>& fields,
                                                  CPSceneDescription& scene, int materialBase,
                                                  SpriteForm form)
{
    const std::string& name = SceneField(fields, 0);
    const float size = SceneMagnitude(SceneField(fields, 4));
    CPRefPtrT<CPGameObject> object = new CPGameObject(name);
    auto* sprite = new CPSprite(size);
    sprite->SetOwner(object.Get());
    object->SetVisual(sprite, CPGameObject::kSprite);
    if (!form.isStatic)
        object->SetStatic(false);
    object->SetCastsShadow(false);
    if (form.withBox)
        object->SetBoundingBox(CubeBox(size));
    if (form.withDirection && !SceneField(fields, 9).empty())
    {
        sprite->SetDirection(D3DXVECTOR3(SceneMagnitude(SceneField(fields, 6)),
                                         SceneMagnitude(SceneField(fields, 7)),
                                         SceneMagnitude(SceneField(fields, 8))),
                             SceneMagnitude(SceneField(fields, 9)));
    }
    PlaceAt(*object, fields, 1);
    // A sprite without a section of its own gets an empty one that is not
    // added to the description: thousands of sprites add no sections.
    Section none;
    SectionMap& sections = scene.GetSections();
    const auto section = sections.find(name);
    ApplyDescription(*object, section != sections.end() ? section->second : none, materialBase);
    return object;
}

// "name,parent,unused,x,y,z,r,g,b,attenuation,range": a point light attached
// to the root or to the named object below it, dropped when there is none.
void CPSceneLoader::AddLights(const CPSceneDescription& scene, CPGameObject& root)
{
    CPSceneObjectIndex index(root);
    index.Reserve(scene.GetLights().size());
    for (const std::string& entry : scene.GetLights())
    {
        const std::vector<std::string> fields = SplitSceneFields(entry, ",");
        const float range = SceneMagnitude(SceneField(fields, 10));
        CPRefPtrT<CPGameObject> object = new CPGameObject(SceneField(fields, 0));
        auto* light = new CPLight();
        light->SetOwner(object.Get());
        object->SetVisual(light, CPGameObject::kLight);
        object->SetCastsShadow(false);
        D3DLIGHT9& record = light->GetLight();
        record.Type = D3DLIGHT_POINT;
        const std::array<float, 3> colour = {SceneMagnitude(SceneField(fields, 6)),
                                             SceneMagnitude(SceneField(fields, 7)),
                                             SceneMagnitude(SceneField(fields, 8))};
        for (D3DCOLORVALUE* value : {&record.Diffuse, &record.Specular, &record.Ambient})
        {
            value->r = colour[0];
            value->g = colour[1];
            value->b = colour[2];
        }
        record.Attenuation0 = 0.0f;
        record.Attenuation1 = SceneMagnitude(SceneField(fields, 9));
        record.Attenuation2 = 0.0f;
        record.Range = range;
        object->SetBoundingBox(CubeBox(range));
        PlaceAt(*object, fields, 3);
        const std::string& parent = SceneField(fields, 1);
        AttachIndexed(object, IsRootName(root, parent) ? CPRefPtrT(&root) : index.Find(parent),
                      index);
    }
}

// "name,parent,x,y,z,interval,emitter...": an emitter attached to the root
// or to the named direct child, dropped when there is none. Snow is left out
// while the weather setting is off.
void CPSceneLoader::AddParticleSystems(const CPSceneDescription& scene, CPGameObject& root)
{
    for (const std::string& entry : scene.GetParticleSystems())
    {
        const std::vector<std::string> fields = SplitSceneFields(entry, ",");
        const std::string& name = SceneField(fields, 0);
        if (g_Weather == 0 && IsSnow(name))
            continue;
        std::vector<std::string> emitters;
        for (std::size_t i = kParticleFirstEmitterField; i < fields.size(); ++i)
            emitters.push_back(fields[i]);
        CPRefPtrT<CPGameObject> object = new CPGameObject(name);
        auto* particles = new CPParticleSystem(object.Get(), std::move(emitters));
        particles->SetInterval(SceneFloat(SceneField(fields, 5)));
        object->SetVisual(particles, CPGameObject::kParticleSystem);
        object->SetCastsShadow(false);
        object->SetBoundingBox(CubeBox(kParticleBoxHalfExtent));
        PlaceAt(*object, fields, 2);
        const std::string& parent = SceneField(fields, 1);
        AttachOrDiscard(object,
                        IsRootName(root, parent) ? CPRefPtrT(&root) : ChildOf(root, parent));
    }
}
