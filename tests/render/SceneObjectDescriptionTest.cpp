/*
 * Calls the loader's ApplyDescription on objects built by hand, so that one section's keys can be
 * tested without a scene file. A section is a map of keys to text; the tests pass one in and then
 * read the object's flags, materials, effects, shared buffer or animation tracks. Materials are
 * compared by pointer: asking the manager again for the same id, effect and textures gives the
 * same material. The fixture's Apply uses one loader for the whole test, so what that loader
 * remembers carries over from one call to the next.
 */
#include "tests/render/SceneLoaderFixture.h"

#include "Render/PLight.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "Render/StaticGeometryKey.h"
#include "core/PPartAnimation.h"
#include "core/PScriptTask.h"

#include "tests/support/LittleEndianBytes.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/PartAnimationFileBuilder.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using testing::Contains;
using testing::Key;
using testing::StartsWith;

namespace
{

class ObjectDescription : public SceneLoaderTest
{
protected:
    void SetUp() override
    {
        SceneLoaderTest::SetUp();
        // Id 99 stands apart from the ids the other tests ask for, so a match with it means the
        // renderer's common shadow material was used.
        m_host.Render().SetShadowMaterial(Material(99, "shadow.fx", {""}));
    }

    // A static mesh object holding one triangle offset by `offset`.
    CPGameObject* MakeMesh(const std::string& name, float offset = 0.0f)
    {
        // The object is not deleted here or by the tests; the fixture deletes it when the test
        // ends.
        auto* object = new CPGameObject(name);
        auto* mesh = new CPRenderObject(object);
        const MeshFileBuilder::Node triangle = MeshFileBuilder::Triangle(name, offset);
        // The offset moves the triangle, so two objects of one name can have different geometry.
        // The sharing tests depend on this.
        mesh->SetGeometry(triangle.vertices, triangle.indices);
        object->SetVisual(mesh, CPGameObject::kStaticMesh);
        return object;
    }

    CPGameObject* MakeSprite(const std::string& name)
    {
        auto* object = new CPGameObject(name);
        auto* sprite = new CPSprite(1.0f);
        // The sprite's constructor takes a size alone, so its owner has to be set separately.
        sprite->SetOwner(object);
        object->SetVisual(sprite, CPGameObject::kSprite);
        return object;
    }

    // The manager creates the material if it does not exist yet. A test that counts materials must
    // therefore take its counts before it calls this.
    CPRefPtrT<CPMaterial> Material(int id, const std::string& effect,
                                   const std::vector<std::string>& textures)
    {
        return m_host.Materials().GetMaterial(id, effect, textures);
    }

    // Takes the section by value because ApplyDescription changes it, and a braced list cannot
    // bind to a non-const reference. A test that needs the changed section calls the loader
    // directly.
    void Apply(CPGameObject& object, CPSceneLoader::Section section, int materialBase = 0)
    {
        m_loader.ApplyDescription(object, section, materialBase);
    }
};

// Does not check for null: the object must have a mesh as its visual.
CPRenderObject& Mesh(const CPGameObject& object)
{
    return *object.GetRenderObject();
}

// The cast gives null for another kind of visual, so pass sprites alone.
CPSprite& Sprite(const CPGameObject& object)
{
    return *dynamic_cast<CPSprite*>(object.GetVisual());
}

TEST_F(ObjectDescription, AnEmptySectionStillRequestsAMaterialAndGainsItsThreeKeys)
{
    CPGameObject* object = MakeMesh("wall");
    CPSceneLoader::Section section;
    // Called without Apply, to see the keys that reading adds to the caller's section. With no
    // type given, the material id is the base, 7.
    m_loader.ApplyDescription(*object, section, 7);
    EXPECT_EQ(Mesh(*object).GetMaterial().Get(), Material(7, "", {""}).Get());
    EXPECT_EQ(section.size(), 3u);
    EXPECT_THAT(section, Contains(Key("effectfile")));
    EXPECT_THAT(section, Contains(Key("texturefile1")));
    EXPECT_THAT(section, Contains(Key("type")));
    EXPECT_EQ(object->GetShadowMaterial(), Material(99, "shadow.fx", {""}).Get());
}

// The missing texturefile2 neither ends the list nor leaves a gap in it. The id is the base plus
// the type: 20 + 3 = 23.
TEST_F(ObjectDescription, TexturesAreListedInOrderSkippingMissingKeys)
{
    CPGameObject* object = MakeMesh("wall");
    Apply(*object,
          {{"effectfile", "plain.fx"},
           {"texturefile1", "a.tga"},
           {"texturefile3", "c.tga"},
           {"texturefile4", "d.tga"},
           {"type", "3"}},
          20);
    EXPECT_EQ(Mesh(*object).GetMaterial().Get(),
              Material(23, "plain.fx", {"a.tga", "c.tga", "d.tga"}).Get());
}

// The common shadow material would ignore the holes, so this effect gets a shadow effect of its
// own that uses the object's texture.
TEST_F(ObjectDescription, HoleyEffectGetsItsOwnShadowMaterial)
{
    CPGameObject* object = MakeMesh("fence");
    Apply(*object, {{"effectfile", "holey.fx"}, {"texturefile1", "fence.tga"}});
    EXPECT_EQ(object->GetShadowMaterial(), Material(16, "holey_shadow.fx", {"fence.tga"}).Get());
}

// The choice depends on whether the object cast a shadow before the call. The mesh did, so it
// keeps a shadow material although the key then turns its shadow off; the sprite did not, so it
// gets none although the key turns its shadow on.
TEST_F(ObjectDescription, TheShadowMaterialIsDecidedBeforeTheShadowKey)
{
    CPGameObject* caster = MakeMesh("a");
    Apply(*caster, {{"shadow", "0"}});
    EXPECT_EQ(caster->GetShadowMaterial(), Material(99, "shadow.fx", {""}).Get());
    EXPECT_FALSE(caster->CastsShadow());

    CPGameObject* sprite = MakeSprite("glow");
    sprite->SetCastsShadow(false);
    Apply(*sprite, {{"shadow", "1"}, {"texturefile1", "glow.tga"}});
    EXPECT_EQ(sprite->GetShadowMaterial(), nullptr);
    EXPECT_TRUE(sprite->CastsShadow());
    EXPECT_EQ(Sprite(*sprite).GetMaterial().Get(), Material(0, "", {"glow.tga"}).Get());
}

TEST_F(ObjectDescription, FlagsParametersAndFlameTypeApplyToEveryKind)
{
    auto* object = new CPGameObject("lamp");
    auto* light = new CPLight();
    object->SetVisual(light, CPGameObject::kLight);
    const std::size_t materials = m_host.Materials().Count();
    Apply(*object, {{"visible", "0"},
                    {"param", "x,y"},
                    {"collision", "0"},
                    {"flametype", "3"},
                    {"type", "5"}});
    EXPECT_FALSE(object->IsVisible());
    EXPECT_EQ(object->GetParameters(), "x,y");
    EXPECT_FALSE(object->IsPickable());
    EXPECT_EQ(object->GetFlameType(), 3);
    EXPECT_EQ(m_host.Materials().Count(), materials + 1); // requested, given to no visual
    // A number other than 0 counts as on, so "2" shows the object again. "x" is not a number and
    // does not make it pickable.
    Apply(*object, {{"visible", "2"}, {"collision", "x"}});
    EXPECT_TRUE(object->IsVisible());
    EXPECT_FALSE(object->IsPickable());
}

TEST_F(ObjectDescription, FlameMaterialComesFromTheFireTextureWhenItExists)
{
    // The file's presence is enough; its content does not matter.
    m_folder.WriteFile("Data/Textures/wood_fire.tga", "not read");
    CPGameObject* burning = MakeMesh("crate");
    // The name is cut at its first dot before the ending is added: "wood.old.tga" gives
    // "wood_fire.tga".
    Apply(*burning, {{"texturefile1", "wood.old.tga"}});
    EXPECT_EQ(burning->GetFlameMaterial(), Material(20, "holey.fx", {"wood_fire.tga"}).Get());
    CPGameObject* plain = MakeMesh("stone");
    Apply(*plain, {{"texturefile1", "stone.tga"}});
    EXPECT_EQ(plain->GetFlameMaterial(), nullptr);
    CPGameObject* wild = MakeMesh("wild");
    // Taken as a search pattern, "*_fire.tga" would match the wood_fire.tga written above. The
    // name has to be looked up literally.
    Apply(*wild, {{"texturefile1", "*"}});
    EXPECT_EQ(wild->GetFlameMaterial(), nullptr);
}

// The disk is asked once per fire texture for the life of the loader, in any
// spelling of its name; a new loader sees a texture added since.
TEST_F(ObjectDescription, FireTexturesAreLookedUpOncePerLoader)
{
    CPGameObject* first = MakeMesh("first");
    Apply(*first, {{"texturefile1", "Wood.tga"}});
    EXPECT_EQ(first->GetFlameMaterial(), nullptr);
    // The texture appears after the first lookup has failed. The second object still gets no
    // flame, because the loader remembers that answer.
    m_folder.WriteFile("Data/Textures/wood_fire.tga", "not read");
    CPGameObject* second = MakeMesh("second");
    Apply(*second, {{"texturefile1", "wood.tga"}});
    EXPECT_EQ(second->GetFlameMaterial(), nullptr);

    CPSceneLoader fresh;
    CPGameObject* third = MakeMesh("third");
    CPSceneLoader::Section section{{"texturefile1", "WOOD.tga"}};
    // Apply would use the fixture's loader, so the new one is called directly. The material keeps
    // the spelling of the section, "WOOD_fire.tga".
    fresh.ApplyDescription(*third, section, 0);
    ASSERT_NE(third->GetFlameMaterial(), nullptr);
    EXPECT_EQ(third->GetFlameMaterial(), Material(20, "holey.fx", {"WOOD_fire.tga"}).Get());
}

// An object with a receiver may be moved by its script, so it and its children stop being static.
// A name that nobody registered changes neither the receiver nor the static flag.
TEST_F(ObjectDescription, ScriptFindsItsReceiverByName)
{
    CPScriptTask receiver;
    m_runtime.Dispatcher().RegisterName("door", &receiver);
    CPGameObject* door = MakeMesh("door");
    door->AddChild(MakeMesh("handle"));
    Apply(*door, {{"script", "door"}});
    EXPECT_EQ(door->GetReceiver().Get(), &receiver);
    EXPECT_FALSE(door->IsStatic());
    EXPECT_FALSE(door->GetChild("handle")->IsStatic());

    CPGameObject* other = MakeMesh("other");
    Apply(*other, {{"script", "nobody"}});
    EXPECT_FALSE(other->GetReceiver().IsSet());
    EXPECT_TRUE(other->IsStatic());
}

// Entries are separated by semicolons, and one that cannot be made does not stop those after it:
// four entries give two effects here. On a mesh an effect ends both the static state and the
// sharing; a sprite stays static.
TEST_F(ObjectDescription, VertexEffectsAttachTheEffectsThatCanBeMade)
{
    CPGameObject* water = MakeMesh("water");
    Apply(*water, {{"vertexeffect", "movingtex 0.5,0;bogus 1;anim 4,4;fade 2 extra"}});
    EXPECT_EQ(Mesh(*water).GetEffects().size(), 2u);
    EXPECT_FALSE(water->IsStatic());
    EXPECT_FALSE(Mesh(*water).IsShared());

    CPGameObject* glow = MakeSprite("glow");
    Apply(*glow, {{"vertexeffect", "FADE 1"}});
    EXPECT_EQ(Sprite(*glow).GetEffects().size(), 1u);
    EXPECT_TRUE(glow->IsStatic());
}

// Two rules meet here: the key alone prevents sharing, but it takes an effect that was really made
// to end the static state.
TEST_F(ObjectDescription, VertexEffectKeyKeepsTheMeshUnsharedEvenWhenNoEffectIsMade)
{
    CPGameObject* object = MakeMesh("rock");
    Apply(*object, {{"vertexeffect", "nothing"}});
    EXPECT_FALSE(Mesh(*object).IsShared());
    EXPECT_TRUE(object->IsStatic());
}

// The shared name joins the mesh file, the object's name and a key made from the geometry. The
// first two trees match in all three and use one buffer. The third differs by its offset; under
// the same name it would be drawn in the place of the first.
TEST_F(ObjectDescription, StaticMeshesShareOneBufferPerMeshFileObjectAndGeometry)
{
    CPGameObject* first = MakeMesh("tree");
    CPGameObject* copy = MakeMesh("tree");
    CPGameObject* other = MakeMesh("tree", 5.0f);
    for (CPGameObject* object : {first, copy, other})
        Apply(*object, {});
    EXPECT_TRUE(Mesh(*first).IsShared());
    EXPECT_THAT(Mesh(*first).GetSharedName(), StartsWith(m_loader.GetCurrentMeshFile() + "tree#"));
    EXPECT_EQ(Mesh(*copy).GetSharedBuffer(), Mesh(*first).GetSharedBuffer());
    EXPECT_EQ(Mesh(*copy).GetSharedName(), Mesh(*first).GetSharedName());
    ASSERT_TRUE(Mesh(*other).IsShared());
    EXPECT_NE(Mesh(*other).GetSharedBuffer(), Mesh(*first).GetSharedBuffer());
    EXPECT_EQ(Mesh(*other).GetSharedBuffer()->vertices[0].position, D3DXVECTOR3(5, 0, 0));
    EXPECT_EQ(m_host.Render().GetStaticBufferCount(), 2u);
}

// A mesh with no geometry must not even ask for a buffer, hence the count of 0.
TEST_F(ObjectDescription, MeshesWithoutGeometryOrWithAForeignBufferStayUnshared)
{
    auto* empty = new CPGameObject("empty");
    auto* emptyMesh = new CPRenderObject(empty);
    empty->SetVisual(emptyMesh, CPGameObject::kStaticMesh);
    Apply(*empty, {});
    EXPECT_FALSE(emptyMesh->IsShared());
    EXPECT_EQ(m_host.Render().GetStaticBufferCount(), 0u);

    CPGameObject* object = MakeMesh("tree");
    // Builds the name the loader will use, to put a different triangle under it before the loader
    // asks. The counts are equal, so the clash shows in the vertex data alone, and the mesh has to
    // keep its own geometry.
    const std::string name =
        m_loader.GetCurrentMeshFile() +
        StaticGeometryKey("tree", Mesh(*object).GetVertices(), Mesh(*object).GetIndices());
    const CPRenderVertex other[3] = {FixtureVertex(9, 9, 9), FixtureVertex(8, 8, 8),
                                     FixtureVertex(7, 7, 7)};
    const CPRenderIndex indices[3] = {0, 1, 2};
    m_host.Render().GetStaticBuffer(name, other, indices, 3, 3);
    Apply(*object, {});
    EXPECT_FALSE(Mesh(*object).IsShared());
}

TEST_F(ObjectDescription, ShadowTexturesJoinWhenTextureAndEffectExist)
{
    m_folder.WriteFile("Data/Meshes/s.rdf", "type=empty\nshadowtextures=Shadows,_s.tga,_s.fx\n");
    m_folder.WriteFile("Data/Textures/Shadows/wall_s.tga", "x");
    m_folder.WriteFile("Data/Effects/base_s.fx", "x");
    Load("s.rdf");
    // Has to follow the load, which sets the folder and suffixes but clears this flag when it
    // ends.
    m_loader.SetShadowTextureFlag(true);
    CPGameObject* wall = MakeMesh("wall");
    // The shadow texture is named after the object, not after its texture: "wall" plus "_s.tga" in
    // the folder "shadows". The effect "base.fx" becomes "base_s.fx".
    Apply(*wall, {{"effectfile", "base.fx"}, {"texturefile1", "w.tga"}});
    EXPECT_EQ(Mesh(*wall).GetMaterial().Get(),
              Material(0, "base_s.fx", {"w.tga", "shadows\\wall_s.tga"}).Get());

    // The roof has the effect but no shadow texture, and the gate below has the texture but no
    // effect. Either one missing leaves the material as the section gave it.
    CPGameObject* roof = MakeMesh("roof");
    Apply(*roof, {{"effectfile", "base.fx"}, {"texturefile1", "r.tga"}});
    EXPECT_EQ(Mesh(*roof).GetMaterial().Get(), Material(0, "base.fx", {"r.tga"}).Get());

    m_folder.WriteFile("Data/Textures/Shadows/gate_s.tga", "x");
    CPGameObject* gate = MakeMesh("gate");
    Apply(*gate, {{"effectfile", "gate.fx"}, {"texturefile1", "g.tga"}});
    EXPECT_EQ(Mesh(*gate).GetMaterial().Get(), Material(0, "gate.fx", {"g.tga"}).Get());
}

// Both objects named "arm" get a track of their own, since a track has one target. The "ghost"
// track finds no object and is deleted, which leaves two alive, and the entry with the missing
// file adds nothing.
TEST_F(ObjectDescription, AnimationTracksGoToEveryObjectOfTheirNameAndUnusedOnesEnd)
{
    m_folder.WriteFile("Data/Animations/wave.anm",
                       PartAnimationFileBuilder()
                           .Add(PartAnimationFileBuilder::Sample("Arm", 2))
                           .Add(PartAnimationFileBuilder::Sample("ghost", 2))
                           .Bytes());
    CPGameObject* body = MakeMesh("body");
    CPGameObject* left = MakeMesh("arm");
    CPGameObject* right = MakeMesh("arm");
    body->AddChild(left);
    body->AddChild(right);
    Apply(*body, {{"animation", "wave,wave.anm;none,missing.anm"}});
    const CPRefPtrT<CPPartAnimation> leftWave = left->GetAnimation("wave");
    const CPRefPtrT<CPPartAnimation> rightWave = right->GetAnimation("wave");
    ASSERT_TRUE(leftWave.IsSet());
    ASSERT_TRUE(rightWave.IsSet());
    EXPECT_NE(leftWave.Get(), rightWave.Get());
    EXPECT_EQ(leftWave->GetTarget(), left);
    EXPECT_EQ(rightWave->GetTarget(), right);
    EXPECT_FALSE(body->GetAnimation("wave").IsSet());
    EXPECT_EQ(CountMade<CPPartAnimation>(), 2u);
}

} // namespace
