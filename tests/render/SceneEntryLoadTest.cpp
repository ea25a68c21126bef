// What one load reads and makes for the entries of a description: a
// part-animation file named by many objects is read once, a description that
// names itself through "lod" entries once, a sprite that is left out makes
// nothing, and entry parents are found as a walk of the tree finds them.

#include "tests/render/SceneLoaderFixture.h"

#include "Render/PSprite.h"
#include "core/PPartAnimation.h"

#include "tests/support/AnimatedMeshFileBuilder.h"
#include "tests/support/FileOpenCounter.h"
#include "tests/support/PartAnimationFileBuilder.h"

#include <gmock/gmock.h>

#include <string>

namespace
{

class SceneEntryLoad : public SceneLoaderTest
{
protected:
    std::filesystem::path WriteAnimationFile(const std::string& name,
                                             const PartAnimationFileBuilder& builder) const
    {
        return m_folder.WriteFile("Data/Animations/" + name, builder.Bytes());
    }

    static std::string Sprite(const std::string& name, const std::string& parent)
    {
        return "sprite=" + name + ",0,0,0,1," + parent + ",0,0,1,1\n";
    }
};

} // namespace

// Three sprites name one file in four items: it is read once, and every
// object gets an animation of its own of the track of its name (of two tracks
// of one name, the last).
TEST_F(SceneEntryLoad, APartAnimationFileNamedByManyObjectsIsReadOncePerLoad)
{
    PartAnimationFileBuilder builder;
    builder.Add(PartAnimationFileBuilder::Sample("wheel", 2))
        .Add(PartAnimationFileBuilder::Sample("door", 2))
        .Add(PartAnimationFileBuilder::Sample("hood", 2))
        .Add(PartAnimationFileBuilder::Sample("door", 3));
    const std::filesystem::path file = WriteAnimationFile("parts.anm", builder);
    WriteMeshFile("car.rdf", "type=empty\n" + Sprite("wheel", "") + Sprite("door", "") +
                                 Sprite("hood", "") +
                                 "[wheel]\nanimation=spin,parts.anm\n"
                                 "[door]\nanimation=spin,parts.anm\n"
                                 "[hood]\nanimation=spin,parts.anm;open,PARTS.anm\n");
    FileOpenCounter opens(file);

    const CPRefPtrT<CPGameObject> root = Load("car.rdf");
    ASSERT_TRUE(root.IsSet());
    EXPECT_EQ(opens.Opens(), 1);
    for (const char* name : {"wheel", "door", "hood"})
    {
        const CPRefPtrT<CPGameObject> part = root->GetChild(name);
        ASSERT_TRUE(part.IsSet()) << name;
        const CPRefPtrT<CPPartAnimation> spin = part->GetAnimation("spin");
        ASSERT_TRUE(spin.IsSet()) << name;
        EXPECT_EQ(spin->GetTarget(), part.Get()) << name;
    }
    EXPECT_EQ(root->GetChild("door")->GetAnimation("spin")->GetKeyTimes().size(), 3u);
    const CPRefPtrT<CPGameObject> hood = root->GetChild("hood");
    ASSERT_TRUE(hood->GetAnimation("open").IsSet());
    EXPECT_NE(hood->GetAnimation("open").Get(), hood->GetAnimation("spin").Get());
    EXPECT_EQ(CountMade<CPPartAnimation>(), 4u);

    ASSERT_TRUE(Load("car.rdf").IsSet());
    EXPECT_EQ(opens.Opens(), 2) << "a new load reads the file again";
}

TEST_F(SceneEntryLoad, LodEntriesNamingTheDescriptionItselfAreLeftOutUnread)
{
    std::string text = "type=empty\n";
    for (int i = 0; i < 50; ++i)
        text += "lod=self.rdf," + std::to_string(i) + "\n";
    const std::filesystem::path file = m_folder.WriteFile("Data/Meshes/self.rdf", text);
    FileOpenCounter opens(file);
    ASSERT_TRUE(Load("self.rdf").IsSet());
    EXPECT_EQ(opens.Opens(), 1);
}

// A six-field sprite whose parent is nowhere is never made: no sprite, no
// part animation of its section outlives the load.
TEST_F(SceneEntryLoad, ASpriteLeftOutMakesNoPartAnimation)
{
    AnimatedMeshFileBuilder::Node body = AnimatedMeshFileBuilder::Animated("Body", 2);
    WriteMeshFile("walk.anm", AnimatedMeshFileBuilder(body).Bytes());
    PartAnimationFileBuilder builder;
    builder.Add(PartAnimationFileBuilder::Sample("lost", 2))
        .Add(PartAnimationFileBuilder::Sample("eye", 2));
    WriteAnimationFile("parts.anm", builder);
    WriteMeshFile("man.rdf", "type=anim;walk,walk.anm\n"
                             "sprite=lost,0,0,1,0.1,nowhere\nsprite=eye,0,0,1,0.1,body\n"
                             "[lost]\nanimation=blink,parts.anm\n"
                             "[eye]\nanimation=blink,parts.anm\n");
    const CPRefPtrT<CPGameObject> root = Load("man.rdf");
    ASSERT_TRUE(root.IsSet());
    ASSERT_TRUE(root->GetChild("eye").IsSet());
    EXPECT_EQ(CountMade<CPSprite>(), 1u);
    EXPECT_EQ(CountMade<CPPartAnimation>(), 1u) << "only the eye's";
}

// Of objects of one name, the walk meets first the one whose parent comes
// first in depth-first order, and of children of one parent the last one.
TEST_F(SceneEntryLoad, EntryParentsAreFoundAsTheTreeWalkFindsThem)
{
    WriteMeshFile("tree.rdf", "type=empty\n" + Sprite("a", "") + Sprite("b", "") +
                                  Sprite("x", "b") + Sprite("x", "a") + Sprite("x", "a") +
                                  Sprite("probe", "x") + Sprite("y", "x") + Sprite("y", "b") +
                                  Sprite("deep", "y") + Sprite("stray", "nowhere"));
    const CPRefPtrT<CPGameObject> root = Load("tree.rdf");
    ASSERT_TRUE(root.IsSet());
    const CPRefPtrT<CPGameObject> a = root->GetChild("a");
    ASSERT_TRUE(a.IsSet());
    ASSERT_EQ(a->GetChildren().size(), 2u);
    const CPRefPtrT<CPGameObject> lastX = a->GetChildren()[1];

    const CPRefPtrT<CPGameObject> probe = root->FindChild("probe");
    ASSERT_TRUE(probe.IsSet());
    EXPECT_EQ(probe->GetParent().Get(), lastX.Get());
    const CPRefPtrT<CPGameObject> deep = root->FindChild("deep");
    ASSERT_TRUE(deep.IsSet());
    EXPECT_EQ(deep->GetParent()->GetParent().Get(), lastX.Get()) << "the y below a's x";
    EXPECT_EQ(root->GetChild("stray")->GetParent().Get(), root.Get());
}

// Places and sizes beyond a million either way read as 0, so sprites never
// draw infinite vertices; a million itself is kept.
TEST_F(SceneEntryLoad, NumbersBeyondTheSceneRangeReadAsZero)
{
    WriteMeshFile("far.rdf", "type=empty\nsprite=big,3e38,-1e7,1e6,3e38,,0,0,1,1\n");
    const CPRefPtrT<CPGameObject> root = Load("far.rdf");
    ASSERT_TRUE(root.IsSet());
    const CPRefPtrT<CPGameObject> big = root->GetChild("big");
    ASSERT_TRUE(big.IsSet());
    EXPECT_EQ(big->GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 1e6f));
    const auto* sprite = dynamic_cast<const CPSprite*>(big->GetVisual());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetSize(), 0.0f);
}
