/*
 * Writes small text descriptions and binary meshes into the private game folder, loads them by
 * name, and checks the object tree that comes back: names, parents, visuals, boxes and attached
 * entries. The SceneLoad fixture puts house.msh on disk before a test body runs, so most
 * descriptions here can name it without writing it. Results are read in two ways: by walking the
 * returned root, and by counting live engine objects, which shows that a refused line left nothing
 * behind. The limits on nested and repeated descriptions are tested against the loader's own
 * constants, so those tests follow a change of the constants.
 */
#include "tests/render/SceneLoaderFixture.h"

#include "Render/PAnimatedObject.h"
#include "Render/PLight.h"
#include "Render/PParticleSystem.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "core/ConfigSettings.h"

#include "tests/support/AnimatedMeshFileBuilder.h"
#include "tests/support/MeshFileBuilder.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

// Takes the nodes by value so that they can be moved into the builder. An empty list is valid and
// gives a mesh file with no nodes.
std::string PlainMesh(std::vector<MeshFileBuilder::Node> nodes)
{
    MeshFileBuilder builder(MeshFileBuilder::Variant::kPlain);
    for (MeshFileBuilder::Node& node : nodes)
        builder.Add(std::move(node));
    return builder.Bytes();
}

// A plain mesh "house.msh": one node "house" with a child "chimney".
std::string HouseMesh()
{
    // The capitals are deliberate: the tests expect "house" and "chimney", so they also check that
    // the loader lower-cases node names.
    MeshFileBuilder::Node house = MeshFileBuilder::Triangle("House");
    house.children.push_back(MeshFileBuilder::Triangle("Chimney", 1.0f));
    return PlainMesh({house});
}

// The distances of the attached entries in their stored order. A mesh root's own entry comes first
// with distance 0, so a mesh without levels of detail gives {0}, while a root of type "empty" has
// no entries at all.
std::vector<int> LodDistances(const CPGameObject& object)
{
    std::vector<int> distances;
    for (const CPGameObject::AttachedRecord& record : object.GetAttachedObjects())
        distances.push_back(record.value);
    return distances;
}

// Sets the global weather for one scope and puts the old value back at its end, also when a failed
// ASSERT leaves the test early. Copying is deleted because a second destructor would restore the
// value again at some other time.
class ScopedWeather
{
public:
    explicit ScopedWeather(int weather) : m_previous(g_Weather) { g_Weather = weather; }
    ~ScopedWeather() { g_Weather = m_previous; }
    ScopedWeather(const ScopedWeather&) = delete;
    ScopedWeather& operator=(const ScopedWeather&) = delete;

private:
    std::int32_t m_previous;
};

class SceneLoad : public SceneLoaderTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it starts the record of new engine objects that CountMade reads.
        SceneLoaderTest::SetUp();
        WriteMeshFile("house.msh", HouseMesh());
    }
};

TEST_F(SceneLoad, OneNodeMeshGivesTheNodeAsRootWithItsLoadName)
{
    // Mixed case on purpose: the load name keeps its spelling, while the mesh file name is
    // lower-cased.
    WriteMeshFile("House.rdf", "type=House.msh\n");
    const CPRefPtrT<CPGameObject> root = Load("House.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(root->GetName(), "house");
    EXPECT_EQ(root->GetLoadName(), "House.rdf");
    EXPECT_EQ(root->GetVisualKind(), CPGameObject::kStaticMesh);
    EXPECT_THAT(ChildNames(*root), ElementsAre("chimney"));
    EXPECT_EQ(m_loader.GetCurrentMeshFile(), "house.msh");
    // A mesh root is its own first attached entry, the nearest level of detail.
    ASSERT_EQ(root->GetAttachedObjects().size(), 1u);
    EXPECT_EQ(root->GetAttachedObjects()[0].object.Get(), root.Get());
}

// A single node becomes the root itself; three nodes, or none, are put under an extra empty root.
// That root takes its name from the load, with its capitals kept, unlike the node names.
TEST_F(SceneLoad, OtherNodeCountsAreGroupedUnderARootNamedByTheLoad)
{
    WriteMeshFile("three.msh",
                  PlainMesh({MeshFileBuilder::Triangle("a"), MeshFileBuilder::Triangle("b", 1.0f),
                             MeshFileBuilder::Triangle("c", 2.0f)}));
    WriteMeshFile("none.msh", PlainMesh({}));
    WriteMeshFile("Three.rdf", "type=three.msh\n");
    WriteMeshFile("none.rdf", "type=none.msh\n");

    const CPRefPtrT<CPGameObject> three = Load("Three.rdf");
    ASSERT_TRUE(three.IsSet());
    EXPECT_EQ(three->GetName(), "Three.rdf");
    EXPECT_EQ(three->GetLoadName(), "Three.rdf");
    EXPECT_EQ(three->GetVisualKind(), CPGameObject::kEmptyRoot);
    EXPECT_THAT(ChildNames(*three), ElementsAre("a", "b", "c"));

    const CPRefPtrT<CPGameObject> none = Load("none.rdf");
    ASSERT_TRUE(none.IsSet());
    EXPECT_THAT(ChildNames(*none), IsEmpty());
}

TEST_F(SceneLoad, NodesAfterOneThatCannotBeReadAreNotRead)
{
    MeshFileBuilder builder(MeshFileBuilder::Variant::kPlain);
    // The file claims a million nodes but holds one. Reading stops where the data ends and keeps
    // "a". It is a child here, not the root, so the grouping follows the claimed count and not the
    // number of nodes read.
    builder.Add(MeshFileBuilder::Triangle("a")).ForceNodeCount(1000000);
    WriteMeshFile("cut.msh", builder.Bytes());
    WriteMeshFile("cut.rdf", "type=cut.msh\n");
    const CPRefPtrT<CPGameObject> root = Load("cut.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_THAT(ChildNames(*root), ElementsAre("a"));
}

TEST_F(SceneLoad, MissingMeshFileGivesNothingAndAddsNoEntry)
{
    // The sprite and light lines would make objects if they were handled before the mesh was known
    // to be missing; the count of 0 rules that out.
    WriteMeshFile("lost.rdf",
                  "type=lost.msh\nsprite=s,0,0,0,1,\nlight=l,lost.rdf,0,0,0,0,1,1,1,0,5\n");
    EXPECT_FALSE(Load("lost.rdf").IsSet());
    EXPECT_EQ(CountMade<CPGameObject>(), 0u);
}

// The load name becomes that of the fallback, so a caller can tell from the root that the
// requested description was not found.
TEST_F(SceneLoad, MissingDescriptionFallsBackToWrongRdfOnce)
{
    WriteMeshFile("wrong.rdf", "type=house.msh\n");
    const CPRefPtrT<CPGameObject> root = Load("nothing.rdf", 20);
    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(root->GetName(), "house");
    EXPECT_EQ(root->GetLoadName(), "wrong.rdf");
}

// With wrong.rdf missing too, the search has to end after one fallback instead of asking for
// wrong.rdf again.
TEST_F(SceneLoad, MissingFallbackGivesAnEmptyResult)
{
    EXPECT_FALSE(Load("nothing.rdf").IsSet());
}

// Each text leaves the loader without a usable type: no line, no value, separators alone, or a
// value with no key.
TEST_F(SceneLoad, ShortOrMalformedTypeLinesLoadNothing)
{
    for (const char* text : {"", "// nothing\n", "type\n", "type=\n", "type=;;;\n", "=anim\n"})
    {
        WriteMeshFile("odd.rdf", text);
        EXPECT_FALSE(Load("odd.rdf").IsSet()) << text;
    }
    EXPECT_EQ(CountMade<CPGameObject>(), 0u);
}

TEST_F(SceneLoad, TypeAndBranchNamesAreCaseSensitive)
{
    // "Empty" with a capital does not select the "empty" branch, and nothing loads. The lower-case
    // form gives a root without a load name.
    WriteMeshFile("Empty.rdf", "type=Empty\n");
    EXPECT_FALSE(Load("Empty.rdf").IsSet());
    WriteMeshFile("e.rdf", "type=empty\n");
    const CPRefPtrT<CPGameObject> root = Load("e.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(root->GetName(), "empty");
    EXPECT_EQ(root->GetLoadName(), "");
    EXPECT_THAT(root->GetAttachedObjects(), IsEmpty());
}

// Entries are kept in file order and not sorted by distance. The value "null" keeps its place at
// 300 with no object, and a file named twice is loaded twice, giving two separate objects. The key
// and the file name may be in capitals.
TEST_F(SceneLoad, LodEntriesFollowTheRootsOwnEntryInFileOrder)
{
    WriteMeshFile("far.rdf", "type=house.msh\n");
    WriteMeshFile("near.rdf", "type=house.msh\nlod=far.rdf,100\nlod=null,300\nLOD=FAR.RDF,200\n");
    const CPRefPtrT<CPGameObject> root = Load("near.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_THAT(LodDistances(*root), ElementsAre(0, 100, 300, 200));
    const auto& lods = root->GetAttachedObjects();
    EXPECT_EQ(lods[1].object->GetLoadName(), "far.rdf");
    EXPECT_FALSE(lods[2].object.IsSet());
    EXPECT_NE(lods[3].object.Get(), lods[1].object.Get());
}

// A description that is still being loaded cannot be loaded again inside itself, or the recursion
// would not end. When a.rdf loads b.rdf, the entry in b that names a is dropped, so b is left with
// its own entry. The fallback counts as well: c asks for gone.rdf and gets wrong.rdf, whose
// missing.rdf would lead to wrong.rdf again.
TEST_F(SceneLoad, LodEntriesThatLeadBackToADescriptionBeingLoadedAreLeftOut)
{
    WriteMeshFile("self.rdf", "type=house.msh\nlod=SELF.rdf,50\n");
    WriteMeshFile("a.rdf", "type=house.msh\nlod=b.rdf,10\n");
    WriteMeshFile("b.rdf", "type=house.msh\nlod=a.rdf,20\n");
    WriteMeshFile("wrong.rdf", "type=house.msh\nlod=missing.rdf,30\n");
    WriteMeshFile("c.rdf", "type=house.msh\nlod=gone.rdf,40\n");

    EXPECT_THAT(LodDistances(*Load("self.rdf")), ElementsAre(0));
    const CPRefPtrT<CPGameObject> a = Load("a.rdf");
    ASSERT_THAT(LodDistances(*a), ElementsAre(0, 10));
    EXPECT_THAT(LodDistances(*a->GetAttachedObjects()[1].object), ElementsAre(0));
    const CPRefPtrT<CPGameObject> c = Load("c.rdf");
    ASSERT_THAT(LodDistances(*c), ElementsAre(0, 40));
    const CPRefPtrT<CPGameObject> fallback = c->GetAttachedObjects()[1].object.Ref();
    EXPECT_EQ(fallback->GetLoadName(), "wrong.rdf");
    EXPECT_THAT(LodDistances(*fallback), ElementsAre(0));
}

// A ".." spelling names no data file at all: it loads as a missing file,
// a level of detail that draws nothing.
TEST_F(SceneLoad, EverySpellingOfADescriptionBeingLoadedIsLeftOut)
{
    // Makes the folder "sub" exist, so the fourth spelling fails because of its ".." and not
    // because of a missing folder. Its entry stays with distance 4 and no object, while the three
    // other spellings are recognised as self.rdf and dropped.
    m_folder.WriteFile("Data/Meshes/sub/keep.txt", "");
    WriteMeshFile("self.rdf", "type=house.msh\n"
                              "lod=.\\self.rdf,1\nlod=./SELF.rdf,2\nlod=.\\.\\self.rdf,3\n"
                              "lod=sub\\..\\self.rdf,4\n");
    const CPRefPtrT<CPGameObject> root = Load("self.rdf");
    ASSERT_TRUE(root.IsSet());
    ASSERT_THAT(LodDistances(*root), ElementsAre(0, 4));
    EXPECT_EQ(root->GetAttachedObjects()[1].object.Get(), nullptr);
}

TEST_F(SceneLoad, OneLoadReadsAtMostItsShareOfDescriptions)
{
    // Each level names the next one twice: without a limit 2^15 descriptions.
    WriteMeshFile("one.msh", PlainMesh({MeshFileBuilder::Triangle("one")}));
    // The mesh has one node without children, so a loaded description makes exactly one game
    // object and CountMade gives the number of descriptions read. With house.msh it would be twice
    // that.
    const std::size_t files = CPSceneLoader::kMaxNestedLoads;
    for (std::size_t i = 0; i < files; ++i)
    {
        const std::string next = "fan" + std::to_string(i + 1) + ".rdf";
        WriteMeshFile("fan" + std::to_string(i) + ".rdf",
                      "type=one.msh\nlod=" + next + ",1\nlod=" + next + ",2\n");
    }
    ASSERT_TRUE(Load("fan0.rdf").IsSet());
    EXPECT_EQ(CountMade<CPGameObject>(), CPSceneLoader::kMaxLoadsPerCall);
    EXPECT_TRUE(Load("fan14.rdf").IsSet()) << "the next call starts a new count";
}

TEST_F(SceneLoad, LodChainsStopAtTheNestingLimit)
{
    // Four files more than the limit, so the chain ends at the limit and not for want of a file.
    const std::size_t files = CPSceneLoader::kMaxNestedLoads + 4;
    for (std::size_t i = 0; i < files; ++i)
    {
        WriteMeshFile("chain" + std::to_string(i) + ".rdf",
                      "type=house.msh\nlod=chain" + std::to_string(i + 1) + ".rdf,1\n");
    }
    CPRefPtrT<CPGameObject> level = Load("chain0.rdf");
    std::size_t depth = 1;
    // Entry 0 is the object itself, so entry 1 is the next level; the deepest one has its own
    // entry alone. Depth starts at 1 because the root counts as a load.
    while (level->GetAttachedObjects().size() > 1)
    {
        level = level->GetAttachedObjects()[1].object.Ref();
        ++depth;
    }
    EXPECT_EQ(depth, CPSceneLoader::kMaxNestedLoads);
}

// The key may be in capitals and the last line wins: first.xml is not on disk, and the root ends
// up with second.xml, its name lower-cased.
TEST_F(SceneLoad, DescriptionValueLoadsTheRootsXmlDescription)
{
    m_folder.WriteFile("Data/Descriptions/second.xml", "<car speed=\"3\"/>");
    WriteMeshFile("d.rdf", "type=house.msh\ndescription=first.xml\nDescription=Second.XML\n");
    const CPRefPtrT<CPGameObject> root = Load("d.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(root->GetDescriptionFile(), "second.xml");
    ASSERT_NE(root->GetDescription().RootElement(), nullptr);
    EXPECT_STREQ(root->GetDescription().RootElement()->Value(), "car");
}

TEST_F(SceneLoad, LineKeyPointsAndLineColourGoToTheRoot)
{
    // In "4,x" the y is not a number and the z is missing; both read as 0, which gives the point
    // (4, 0, 0). The colour is hexadecimal with alpha first.
    WriteMeshFile("line.rdf", "type=house.msh\nlinekeypoint=1,2,3\nlinekeypoint=4,x\n"
                              "linecolor=FF102030\n");
    const CPRefPtrT<CPGameObject> root = Load("line.rdf");
    ASSERT_TRUE(root.IsSet());
    ASSERT_EQ(root->GetLineKeyPoints().size(), 2u);
    EXPECT_EQ(root->GetLineKeyPoints()[0], D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(root->GetLineKeyPoints()[1], D3DXVECTOR3(4, 0, 0));
    EXPECT_EQ(root->GetLineColour(), 0xFF102030u);
}

// The fields of "glow" are name, position (1, 2, 3), size 0.5, parent, direction (0, 1, 0) and
// visibility limit 0.7. An unknown parent does not drop a sprite of a static mesh: "lost" goes to
// the root. The [glow] section is applied after the sprite exists, so it can hide it.
TEST_F(SceneLoad, MeshSpritesAreDynamicWithoutBoxAndFallBackToTheRoot)
{
    WriteMeshFile("s.rdf", "type=house.msh\n"
                           "sprite=glow,1,2,3,0.5,chimney,0,1,0,0.7\n"
                           "sprite=lost,0,0,0,1,nowhere\n"
                           "[glow]\nvisible=0\n");
    const CPRefPtrT<CPGameObject> root = Load("s.rdf");
    ASSERT_TRUE(root.IsSet());
    const CPRefPtrT<CPGameObject> glow = root->FindChild("glow");
    ASSERT_TRUE(glow.IsSet());
    EXPECT_EQ(glow->GetParent()->GetName(), "chimney");
    EXPECT_EQ(glow->GetVisualKind(), CPGameObject::kSprite);
    EXPECT_FALSE(glow->IsStatic());
    EXPECT_FALSE(glow->CastsShadow());
    EXPECT_FALSE(glow->IsVisible());
    EXPECT_EQ(glow->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(glow->GetPosition(), D3DXVECTOR3(1, 2, 3));
    const auto* sprite = dynamic_cast<CPSprite*>(glow->GetVisual());
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->GetSize(), 0.5f);
    EXPECT_EQ(sprite->GetDirection(), D3DXVECTOR3(0, 1, 0));
    EXPECT_FLOAT_EQ(sprite->GetVisibilityLimit(), 0.7f);
    EXPECT_EQ(sprite->GetOwner(), glow.Get());
    EXPECT_EQ(root->FindChild("lost")->GetParent().Get(), root.Get());
}

// Under an "empty" root a sprite keeps a box, with its size 2 as half extent on each axis. The
// light names the root as its parent and still is not made, because this type takes no lights.
TEST_F(SceneLoad, EmptyTypeSpritesStayStaticWithABox)
{
    WriteMeshFile("e.rdf",
                  "type=empty\nsprite=star,1,0,0,2,,0,0,1,\nlight=l,empty,0,0,0,0,1,1,1,0,5\n");
    const CPRefPtrT<CPGameObject> root = Load("e.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_THAT(ChildNames(*root), ElementsAre("star"));
    const CPRefPtrT<CPGameObject> star = root->GetChild("star");
    EXPECT_TRUE(star->IsStatic());
    EXPECT_EQ(star->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(2, 2, 2));
    const auto* sprite = dynamic_cast<CPSprite*>(star->GetVisual());
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->GetVisibilityLimit(), 0.0f); // no limit: no direction set
}

// The numbers of "lamp" after the parent are a 9 that is not checked here, position (1, 2, 3),
// colour (0.5, 0.25, 1), linear attenuation 0.1 and range 7. The range is also the half extent of
// the box. Unlike a sprite, a light with an unknown parent is dropped.
TEST_F(SceneLoad, LightsArePointLightsAttachedByParentOrDropped)
{
    WriteMeshFile("l.rdf", "type=house.msh\n"
                           "light=lamp,chimney,9,1,2,3,0.5,0.25,1,0.1,7\n"
                           "light=top,HOUSE,0,0,0,0,1,1,1,0,5\n"
                           "light=lost,nowhere,0,0,0,0,1,1,1,0,5\n");
    const CPRefPtrT<CPGameObject> root = Load("l.rdf");
    ASSERT_TRUE(root.IsSet());
    const CPRefPtrT<CPGameObject> lamp = root->FindChild("lamp");
    ASSERT_TRUE(lamp.IsSet());
    EXPECT_EQ(lamp->GetParent()->GetName(), "chimney");
    EXPECT_EQ(lamp->GetVisualKind(), CPGameObject::kLight);
    EXPECT_FALSE(lamp->CastsShadow());
    EXPECT_EQ(lamp->GetPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(lamp->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(7, 7, 7));
    auto* light = dynamic_cast<CPLight*>(lamp->GetVisual());
    ASSERT_NE(light, nullptr);
    const D3DLIGHT9& record = light->GetLight();
    EXPECT_EQ(record.Type, D3DLIGHT_POINT);
    for (const D3DCOLORVALUE& colour : {record.Diffuse, record.Specular, record.Ambient})
    {
        EXPECT_FLOAT_EQ(colour.r, 0.5f);
        EXPECT_FLOAT_EQ(colour.g, 0.25f);
        EXPECT_FLOAT_EQ(colour.b, 1.0f);
        EXPECT_FLOAT_EQ(colour.a, 0.0f);
    }
    EXPECT_FLOAT_EQ(record.Attenuation0, 0.0f);
    EXPECT_FLOAT_EQ(record.Attenuation1, 0.1f);
    EXPECT_FLOAT_EQ(record.Attenuation2, 0.0f);
    EXPECT_FLOAT_EQ(record.Range, 7.0f);
    EXPECT_EQ(light->GetOwner(), lamp.Get());
    EXPECT_EQ(root->GetChild("top")->GetParent().Get(), root.Get());
    EXPECT_FALSE(root->FindChild("lost").IsSet());
    EXPECT_EQ(CountMade<CPLight>(), 2u);
    // House, chimney, lamp and top: no object is left over from the dropped light.
    EXPECT_EQ(CountMade<CPGameObject>(), 4u);
}

// The fields are name, parent, position, interval and then the emitter names, which are
// lower-cased. An unknown parent drops the system, as with lights.
TEST_F(SceneLoad, ParticleSystemsAttachToTheRootOrADirectChild)
{
    WriteMeshFile("p.rdf", "type=house.msh\n"
                           "psystem=smoke,chimney,1,2,3,0.25,Puff,Spark\n"
                           "psystem=deep,nowhere,0,0,0,1\n"
                           "psystem=top,house,0,0,0,1\n");
    const CPRefPtrT<CPGameObject> root = Load("p.rdf");
    ASSERT_TRUE(root.IsSet());
    const CPRefPtrT<CPGameObject> smoke = root->FindChild("smoke");
    ASSERT_TRUE(smoke.IsSet());
    EXPECT_EQ(smoke->GetParent()->GetName(), "chimney");
    EXPECT_EQ(smoke->GetVisualKind(), CPGameObject::kParticleSystem);
    EXPECT_FALSE(smoke->CastsShadow());
    EXPECT_EQ(smoke->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(smoke->GetPosition(), D3DXVECTOR3(1, 2, 3));
    CPParticleSystem* particles = smoke->GetParticleSystem();
    ASSERT_NE(particles, nullptr);
    EXPECT_THAT(particles->GetEmitterNames(), ElementsAre("puff", "spark"));
    EXPECT_FLOAT_EQ(particles->GetInterval(), 0.25f);
    EXPECT_EQ(particles->GetOwner(), smoke.Get());
    EXPECT_EQ(root->GetChild("top")->GetParent().Get(), root.Get());
    EXPECT_FALSE(root->FindChild("deep").IsSet());
    EXPECT_EQ(CountMade<CPParticleSystem>(), 2u);
}

TEST_F(SceneLoad, SnowIsLeftOutWhileTheWeatherIsOff)
{
    WriteMeshFile("snow.rdf", "type=house.msh\npsystem=SNOW2,house,0,0,0,1\n"
                              "psystem=snow,house,0,0,0,1\npsystem=rain,house,0,0,0,1\n");
    {
        const ScopedWeather off(0);
        EXPECT_THAT(ChildNames(*Load("snow.rdf")), ElementsAre("chimney", "rain"));
    }
    const ScopedWeather on(1);
    EXPECT_THAT(ChildNames(*Load("snow.rdf")), ElementsAre("chimney", "snow2", "snow", "rain"));
}

// The files are tried in order: one is missing and one is cut short, so walk.anm supplies the tree
// and run.anm adds its animation to the nodes already there. An entry that gave no tree leaves no
// animation name. Sprites of this type have a box but are not static, and one with an unknown
// parent is dropped.
TEST_F(SceneLoad, AnimTypeReadsTheFirstFileThatGivesANodeAndAddsTheOthers)
{
    AnimatedMeshFileBuilder::Node body = AnimatedMeshFileBuilder::Animated("Body", 2);
    body.children.push_back(AnimatedMeshFileBuilder::Animated("Arm", 2, 5.0f));
    WriteMeshFile("walk.anm", AnimatedMeshFileBuilder(body).Bytes());
    WriteMeshFile("run.anm", AnimatedMeshFileBuilder(body).Bytes());
    WriteMeshFile("broken.anm", AnimatedMeshFileBuilder(body).Truncated(20));
    WriteMeshFile("man.rdf",
                  "type=anim;idle,missing.anm;stand,broken.anm;walk,walk.anm;run,run.anm\n"
                  "sprite=eye,0,0,1,0.1,arm\nsprite=lost,0,0,1,0.1,nowhere\n"
                  "light=l,body,0,0,0,0,1,1,1,0,5\n");
    const CPRefPtrT<CPGameObject> root = Load("man.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(root->GetName(), "body");
    EXPECT_EQ(root->GetLoadName(), "man.rdf");
    EXPECT_EQ(g_CurrentMeshFile, "run.anm");
    EXPECT_THAT(ChildNames(*root), ElementsAre("arm"));
    const CPRefPtrT<CPGameObject> arm = root->GetChild("arm");
    EXPECT_THAT(ChildNames(*arm), ElementsAre("eye"));
    ASSERT_NE(root->GetAnimatedObject(), nullptr);
    EXPECT_TRUE(root->GetAnimatedObject()->HasAnimation("walk"));
    EXPECT_TRUE(root->GetAnimatedObject()->HasAnimation("run"));
    EXPECT_FALSE(root->GetAnimatedObject()->HasAnimation("stand"));
    EXPECT_TRUE(arm->GetAnimatedObject()->HasAnimation("run"));
    const CPRefPtrT<CPGameObject> eye = arm->GetChild("eye");
    EXPECT_FALSE(eye->IsStatic());
    EXPECT_EQ(eye->GetOwnBox().GetHalfExtents(), D3DXVECTOR3(0.1f, 0.1f, 0.1f));
    EXPECT_THAT(LodDistances(*root), ElementsAre(0));
    EXPECT_EQ(CountMade<CPSprite>(), 1u);
    // The light line names a parent that exists, so the count of 0 shows that this type makes no
    // lights.
    EXPECT_EQ(CountMade<CPLight>(), 0u);
}

// Covers unreadable files, a name without a file and an entry that is a bare comma. The sprite has
// no root to go to and must not be made.
TEST_F(SceneLoad, AnimTypeWhoseFilesGiveNoNodeLoadsNothing)
{
    AnimatedMeshFileBuilder::Node body = AnimatedMeshFileBuilder::Animated("Body", 2);
    WriteMeshFile("broken.anm", AnimatedMeshFileBuilder(body).Truncated(40));
    WriteMeshFile("a.rdf", "type=anim;walk,broken.anm;run,broken.anm;jump;,\nsprite=s,0,0,0,1,\n");
    EXPECT_FALSE(Load("a.rdf").IsSet());
    EXPECT_EQ(CountMade<CPGameObject>(), 0u);
}

// The flag is cleared at the end of a load, also of one that fails, so it cannot affect later
// loads. The folder and the two suffixes stay set in the loader.
TEST_F(SceneLoad, TheShadowTextureFlagIsClearedWhenALoadEnds)
{
    WriteMeshFile("s.rdf", "type=house.msh\nshadowtextures=shadows,_s.tga,_s.fx\n");
    m_loader.SetShadowTextureFlag(false);
    Load("s.rdf");
    EXPECT_FALSE(m_loader.GetShadowTextureFlag());
    EXPECT_EQ(m_loader.GetShadowFolder(), "shadows");
    EXPECT_EQ(m_loader.GetShadowTextureSuffix(), "_s.tga");
    EXPECT_EQ(m_loader.GetShadowEffectSuffix(), "_s.fx");
    m_loader.SetShadowTextureFlag(true);
    Load("missing.rdf");
    EXPECT_FALSE(m_loader.GetShadowTextureFlag());
}

} // namespace
