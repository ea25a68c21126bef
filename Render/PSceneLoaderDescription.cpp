// Object sections: how one object of a scene looks and behaves.

#include "Render/PAnimatedObject.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "Render/PSprite.h"
#include "Render/PVertexEffect.h"
#include "Render/SceneText.h"
#include "Render/StaticGeometryKey.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PFileFinder.h"
#include "core/PGameObject.h"
#include "core/PPartAnimation.h"
#include "core/PScriptTask.h"
#include "platform/win32/AsciiCase.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Turns one section of a scene's text into settings on one object. ApplyDescription drives the
// steps: it reads a material request from the section, lets AddShadowTexture alter it, then hands
// materials, flags, flame, receiver, vertex effects or a shared buffer, and part animations to the
// object. The order matters, because later steps use the altered request and the object's state so
// far. Sprites and mesh nodes both pass through here, so the helpers pick the visual the object
// really has. File checks go through a cache kept by the loader.
constexpr int kHoleyShadowMaterialId = 16;
constexpr int kFlameMaterialId = 20;
// Both limits count items of the text, not effects or animations made: of 70 items the last 6 are
// ignored, and an item that yields nothing still uses up a place.
constexpr std::size_t kMaxVertexEffects = 64;
constexpr std::size_t kMaxAnimationItems = 64;
constexpr const char* kHoleyEffect = "holey.fx";
constexpr const char* kTextureFolder = "Data\\Textures";
constexpr const char* kEffectFolder = "Data\\Effects";

// True when the file exists on disk; a name with wildcards names no file.
bool FileExists(const std::string& folder, const std::string& name)
{
    if (name.empty() || name.find_first_of("*?") != std::string::npos)
        return false;
    CPFileFinder finder(folder + "\\" + name);
    return SUCCEEDED(finder.FindFirst());
}

// Checks the kind before the cast, so objects with another visual, or with none, give null.
CPSprite* SpriteOf(const CPGameObject& object)
{
    return object.GetVisualKind() == CPGameObject::kSprite
               ? dynamic_cast<CPSprite*>(object.GetVisual())
               : nullptr;
}

// Looks a key up without inserting it, so callers can tell a missing key, which leaves the object
// as it was, from one that is present with an empty value.
const std::string* Find(const CPSceneLoader::Section& section, const char* key)
{
    const auto found = section.find(key);
    return found != section.end() ? &found->second : nullptr;
}

int MaterialId(int type, int materialBase)
{
    // The sum is taken in 64 bits so that it cannot overflow, then clamped to the int range: type
    // 2147483647 with base 100 gives 2147483647 instead of wrapping to a negative id.
    const std::int64_t id = static_cast<std::int64_t>(type) + materialBase;
    if (id > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (id < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(id);
}

CPRefPtrT<CPMaterial> GetMaterial(int id, const std::string& effect,
                                  const std::vector<std::string>& textures)
{
    CPMaterialManager* manager = GetMaterialManager();
    return manager != nullptr ? manager->GetMaterial(id, effect, textures) : nullptr;
}

struct MaterialRequest
{
    std::string effect;
    std::vector<std::string> textures;
};

MaterialRequest ReadMaterialRequest(CPSceneLoader::Section& section)
{
    // Indexing adds these two keys as empty strings when they are missing, which is why the
    // section is not const. The list therefore has at least one entry, possibly an empty one.
    MaterialRequest request{section["effectfile"], {section["texturefile1"]}};
    for (const char* key : {"texturefile2", "texturefile3", "texturefile4"})
    {
        // Missing keys leave no gap: with texturefile1 and texturefile3 only, the latter ends up
        // at index 1, not 2.
        if (const std::string* texture = Find(section, key))
            request.textures.push_back(*texture);
    }
    return request;
}

// The first visual that matches takes the material; an object with none of the three, such as a
// light, is left without it.
void GiveMaterial(CPGameObject& object, const CPRefPtrT<CPMaterial>& material)
{
    if (CPRenderObject* mesh = object.GetRenderObject())
        mesh->SetMaterial(material);
    else if (CPAnimatedObject* animated = object.GetAnimatedObject())
        animated->SetMaterial(material);
    else if (CPSprite* sprite = SpriteOf(object))
        sprite->SetMaterial(material);
}

void ApplyShadowMaterial(CPGameObject& object, const MaterialRequest& request)
{
    if (!object.CastsShadow())
        return;
    CPRefPtrT<CPMaterial> shadow;
    // Compares the effect as AddShadowTexture left it, exactly and with regard to case. An object
    // whose effect was replaced by another name takes the renderer's common shadow material
    // instead.
    if (request.effect == kHoleyEffect)
        shadow = GetMaterial(kHoleyShadowMaterialId, "holey_shadow.fx", request.textures);
    else if (CPRender* render = GetRender())
        shadow = render->GetShadowMaterial();
    object.SetShadowMaterial(shadow.Get());
}

void ApplyFlags(CPGameObject& object, const CPSceneLoader::Section& section)
{
    if (const std::string* visible = Find(section, "visible"))
        object.SetVisible(SceneInt(*visible) != 0);
    if (const std::string* shadow = Find(section, "shadow"))
        object.SetCastsShadow(SceneInt(*shadow) != 0);
    if (const std::string* parameters = Find(section, "param"))
        object.SetParameters(*parameters);
    if (const std::string* collision = Find(section, "collision"))
        object.SetPickable(SceneInt(*collision) != 0);
    if (const std::string* flameType = Find(section, "flametype"))
        object.SetFlameType(SceneInt(*flameType));
}

// "<texturefile1 up to its first '.'>_fire.tga".
std::string FlameTextureOf(const std::string& firstTexture)
{
    // Without a '.' the whole name is kept: "wall.tga" and "wall" both give "wall_fire.tga", and
    // "a.b.tga" gives "a_fire.tga".
    return firstTexture.substr(0, firstTexture.find('.')) + "_fire.tga";
}

void ApplyFlameMaterial(CPGameObject& object, const std::string& flameTexture)
{
    const CPRefPtrT<CPMaterial> flame = GetMaterial(kFlameMaterialId, kHoleyEffect, {flameTexture});
    object.SetFlameMaterial(flame.Get());
}

void ApplyReceiver(CPGameObject& object, const std::string& name)
{
    CPCommandDispatcher* dispatcher = GetCommandDispatcher();
    // Without a dispatcher the receiver is set to null, not left as it was.
    object.SetReceiver(dispatcher != nullptr ? dispatcher->FindReceiver(name) : nullptr);
}

// Hands the effect to the visual; false when the visual takes no effects.
bool AttachVertexEffect(CPGameObject& object, std::unique_ptr<CPVertexEffect> effect)
{
    if (CPSprite* sprite = SpriteOf(object))
    {
        sprite->AddVertexEffect(std::move(effect));
        return true;
    }
    if (CPRenderObject* mesh = object.GetRenderObject())
        mesh->AddVertexEffect(std::move(effect));
    else if (CPAnimatedObject* animated = object.GetAnimatedObject())
        animated->AddVertexEffect(std::move(effect));
    else
        return false;
    // Reached by meshes and animated objects only. Sprites have returned above and keep the static
    // flag their maker chose.
    object.SetStatic(false);
    return true;
}

// "keyword arguments;keyword arguments...", arguments separated by ",".
void ApplyVertexEffects(CPGameObject& object, const std::string& value)
{
    const std::vector<std::string> items = SplitSceneFields(value, ";");
    for (std::size_t i = 0; i < items.size() && i < kMaxVertexEffects; ++i)
    {
        const std::vector<std::string> words = SplitSceneFields(items[i], " ");
        // Only the second word is read as arguments, so the list must hold no spaces: in "keyword
        // 1, 2" the 2 is lost.
        std::unique_ptr<CPVertexEffect> effect =
            CreateVertexEffect(SceneField(words, 0), SplitSceneFields(SceneField(words, 1), ","));
        // An item that makes no effect is skipped, but a visual that refuses one would refuse the
        // rest too, so the loop ends.
        if (effect != nullptr && !AttachVertexEffect(object, std::move(effect)))
            return;
    }
}

bool HoldsGeometry(const CPStaticBuffer& buffer, const std::vector<CPRenderVertex>& vertices,
                   const std::vector<CPRenderIndex>& indices)
{
    // The sizes are compared first, which keeps both memcmp calls within the buffer's copies. The
    // comparison is of raw bytes, so values that are equal but stored differently count as
    // different geometry.
    return buffer.vertexBuffer != nullptr && buffer.indexBuffer != nullptr &&
           buffer.vertices.size() == vertices.size() && buffer.indices.size() == indices.size() &&
           std::memcmp(buffer.vertices.data(), vertices.data(),
                       vertices.size() * sizeof(CPRenderVertex)) == 0 &&
           std::memcmp(buffer.indices.data(), indices.data(),
                       indices.size() * sizeof(CPRenderIndex)) == 0;
}

} // namespace

void CPSceneLoader::ApplyDescription(CPGameObject& object, Section& section, int materialBase)
{
    MaterialRequest request = ReadMaterialRequest(section);
    // Must come before any material is fetched: it may add a texture and swap the effect, and both
    // the main and the shadow material are built from the result. It edits the request's copies,
    // so the section keeps its own text.
    AddShadowTexture(object, request.effect, request.textures);
    const CPRefPtrT<CPMaterial> material = GetMaterial(
        MaterialId(SceneInt(section["type"]), materialBase), request.effect, request.textures);
    // Runs before ApplyFlags, so it goes by the shadow flag the object had on entry, not by the
    // section's "shadow" key.
    ApplyShadowMaterial(object, request);
    GiveMaterial(object, material);
    ApplyFlags(object, section);
    if (const std::string flame = FlameTextureOf(section["texturefile1"]);
        OptionalFileExists(kTextureFolder, flame))
        ApplyFlameMaterial(object, flame);
    if (const std::string* script = Find(section, "script"))
        ApplyReceiver(object, *script);
    // The mere presence of the key, even with an empty value, keeps the object out of sharing
    // here, since effects belong to one object's visual while a shared buffer serves several.
    if (const std::string* effects = Find(section, "vertexeffect"))
        ApplyVertexEffects(object, *effects);
    else
        ShareStaticGeometry(object);
    if (const std::string* animations = Find(section, "animation"))
        ApplyPartAnimations(object, *animations);
}

// "<shadow folder>\<object><texture suffix>" with the effect whose last three
// characters give way to the effect suffix, when both files exist.
void CPSceneLoader::AddShadowTexture(const CPGameObject& object, std::string& effect,
                                     std::vector<std::string>& textures) const
{
    if (!m_shadowTextures)
        return;
    const std::string texture = m_shadowFolder + "\\" + object.GetName() + m_shadowTextureSuffix;
    if (!OptionalFileExists(kTextureFolder, texture))
        return;
    // With the suffix "_s.fx", "stone.fx" has 8 characters, keeps the first 5 and becomes
    // "stone_s.fx". The size test stops the unsigned subtraction from wrapping for names of three
    // characters or fewer, which leave only the suffix.
    const std::string shadowEffect =
        effect.substr(0, effect.size() > 3 ? effect.size() - 3 : 0) + m_shadowEffectSuffix;
    if (!OptionalFileExists(kEffectFolder, shadowEffect))
        return;
    // Texture and effect change together, after both files were found. The texture goes last, so
    // its index depends on how many textures the section named.
    textures.push_back(texture);
    effect = shadowEffect;
}

bool CPSceneLoader::OptionalFileExists(const std::string& folder, const std::string& name) const
{
    // The key is lower case so that spellings differing only in case share one answer. Misses are
    // remembered as well, so a file that appears later goes unnoticed while its entry stays.
    const std::string key = ToLowerAscii(folder + "\\" + name);
    const auto known = m_optionalFiles.find(key);
    if (known != m_optionalFiles.end())
        return known->second;
    const bool exists = FileExists(folder, name);
    m_optionalFiles.emplace(key, exists);
    return exists;
}

// A static mesh draws from a static buffer named after the mesh file, the
// object and its geometry, so every placement of the same mesh shares one
// buffer and meshes that only share a name never do. Meshes without vertices
// or indices, and buffers that hold other geometry or that the device
// refused, stay unshared. The mesh keeps its own geometry, so a user that deforms or
// bakes it can turn sharing off again.
void CPSceneLoader::ShareStaticGeometry(CPGameObject& object) const
{
    CPRenderObject* mesh = object.GetRenderObject();
    CPRender* render = GetRender();
    if (mesh == nullptr || mesh->IsShared() || render == nullptr)
        return;
    const std::vector<CPRenderVertex>& vertices = mesh->GetVertices();
    const std::vector<CPRenderIndex>& indices = mesh->GetIndices();
    const std::string key = StaticGeometryKey(object.GetName(), vertices, indices);
    if (key.empty())
        return;
    const std::string name = m_currentMeshFile + key;
    CPStaticBuffer* buffer = render->GetStaticBuffer(name, vertices.data(), indices.data(),
                                                     static_cast<int>(vertices.size()),
                                                     static_cast<int>(indices.size()));
    if (buffer == nullptr || !HoldsGeometry(*buffer, vertices, indices))
        return;
    // The flag is set last, once name and buffer are in place, so the mesh is not marked shared
    // without a buffer to draw from.
    mesh->SetSharedName(name);
    mesh->SetSharedBuffer(buffer);
    mesh->SetShared(true);
}

// "name,file;name,file...": each object of the tree that carries the name of
// a track of the file gets its own part animation of that track, under the
// animation's name.
void CPSceneLoader::ApplyPartAnimations(CPGameObject& object, const std::string& value)
{
    CPGameObject::ObjectList tree;
    object.CollectTree(tree);
    std::vector<std::string> lowerNames;
    lowerNames.reserve(tree.size());
    // Names are lowered once, before the items are walked. Both lists share the index k below, so
    // they must keep the same order and length.
    for (const CPRefPtrT<CPGameObject>& target : tree)
        lowerNames.push_back(ToLowerAscii(target->GetName()));
    const std::vector<std::string> items = SplitSceneFields(value, ";");
    for (std::size_t i = 0; i < items.size() && i < kMaxAnimationItems; ++i)
    {
        const std::vector<std::string> pair = SplitSceneFields(items[i], ",");
        // The pointer leads into the loader's cache, which the next call may clear when no load is
        // running, so it must not be kept beyond this item.
        const TrackMap* tracks = ReadAnimationFile(SceneField(pair, 1));
        if (tracks == nullptr)
            continue;
        for (std::size_t k = 0; k < tree.size(); ++k)
        {
            const auto track = tracks->find(lowerNames[k]);
            if (track == tracks->end())
                continue;
            // A new animation is made for each match because it is bound to a single target;
            // objects of the same name share the track but not the animation.
            CPRefPtrT<CPPartAnimation> animation = MakePartAnimation(track->second);
            animation->SetTarget(tree[k].Get());
            tree[k]->AddAnimation(SceneField(pair, 0), animation);
        }
    }
}
