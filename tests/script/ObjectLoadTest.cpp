// LoadRenderObject: scene descriptions loaded for scripts, owned for them and
// read only from inside the game folder.

#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PObject.h"
#include "script/ScriptObjectOwner.h"
#include "tests/script/ObjectScriptFixture.h"
#include "tests/support/MeshFileBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ObjectLoadTest : public ObjectScriptTest
{
protected:
    // The loader pointer is saved in the initializer list, before the body puts the test's own
    // loader in its place. The mesh holds a parent and a child node, and house.rdf adds far.rdf as
    // a level of detail, so one load makes several objects.
    ObjectLoadTest() : m_previousLoader(g_SceneLoader)
    {
        MeshFileBuilder::Node house = MeshFileBuilder::Triangle("House");
        house.children.push_back(MeshFileBuilder::Triangle("Chimney", 1.0f));
        folder.WriteFile("Data/Meshes/house.msh",
                         MeshFileBuilder(MeshFileBuilder::Variant::kPlain).Add(house).Bytes());
        folder.WriteFile("Data/Meshes/one.msh", MeshFileBuilder(MeshFileBuilder::Variant::kPlain)
                                                    .Add(MeshFileBuilder::Triangle("one"))
                                                    .Bytes());
        folder.WriteFile("Data/Meshes/house.rdf", "type=house.msh\nlod=far.rdf,50\n");
        folder.WriteFile("Data/Meshes/far.rdf", "type=one.msh\n");
        folder.WriteFile("Data/Meshes/wrong.rdf", "type=one.msh\n");
        g_SceneLoader = &loader;
    }
    // The global must stop pointing at the loader member before that member is destroyed, which
    // happens after this body.
    ~ObjectLoadTest() override { g_SceneLoader = m_previousLoader; }

    TempFolder folder;
    CPSceneLoader loader;

private:
    CPSceneLoader* m_previousLoader;
};

} // namespace

TEST_F(ObjectLoadTest, LoadsTheTreeAndOwnsEveryPartMadeForIt)
{
    // Counting before the load keeps the fixture's own objects out of the comparison, as they are
    // in both counts.
    const std::size_t before = g_ObjectRegistry().size();
    // The mesh node is written as "Chimney", yet the script finds it in lower case.
    Run("house = LoadRenderObject('house.rdf', 2.9); chimney = FindObject(house, 'chimney')");
    CPGameObject* house = GlobalObject("house");
    ASSERT_NE(house, nullptr);
    ASSERT_NE(GlobalObject("chimney"), nullptr);
    EXPECT_GT(g_ObjectRegistry().size(), before);
    EXPECT_TRUE(g_ScriptObjectOwner().Owns(house));
    EXPECT_TRUE(g_ScriptObjectOwner().Owns(GlobalObject("chimney")));
    EXPECT_TRUE(g_ScriptObjectOwner().Owns(house->GetVisual()));
    // EndAll leaves the objects in the delete queue, and the frame empties it. The registry count
    // is therefore compared only after the step.
    g_ScriptObjectOwner().EndAll();
    runner.StepFrames(1);
    EXPECT_EQ(g_ObjectRegistry().size(), before) << "the tree, its levels of detail and parts";
    Run("gone = PointerToString(house)");
    EXPECT_EQ(runner.Global<std::string>("gone"), "0");
}

TEST_F(ObjectLoadTest, RepeatedLoadsEndWithTheirOwner)
{
    const std::size_t before = g_ObjectRegistry().size();
    Run("for i = 1, 50 do LoadRenderObject('house.rdf', 0) end");
    // Each load owns more than its top object, so fifty loads must leave more than fifty live
    // objects.
    EXPECT_GT(g_ScriptObjectOwner().CountLive(), 50u);
    g_ScriptObjectOwner().EndAll();
    runner.StepFrames(1);
    EXPECT_EQ(g_ObjectRegistry().size(), before);
}

TEST_F(ObjectLoadTest, NamesOutsideTheGameFolderLoadNothing)
{
    const std::size_t before = g_ObjectRegistry().size();
    // The four backslashes become two in the Lua source and one in the name itself. Taken from the
    // mesh folder, that path would lead back to an existing file, so its refusal cannot be put
    // down to a missing one.
    for (const char* name :
         {"../house.rdf", "..\\\\Meshes\\\\house.rdf", "/etc/passwd", "C:house.rdf", ""})
    {
        Run(std::string("loaded = LoadRenderObject('") + name + "', 0)");
        EXPECT_EQ(runner.GlobalType("loaded"), LUA_TLIGHTUSERDATA) << name;
        EXPECT_EQ(runner.Global<void*>("loaded"), nullptr) << name;
    }
    // An unchanged count shows that a refused name leaves no partly built objects behind.
    EXPECT_EQ(g_ObjectRegistry().size(), before);
}

TEST_F(ObjectLoadTest, WithoutALoaderNothingLoads)
{
    // The fixture set this global in its constructor. Its destructor puts back the loader from
    // before the test, so clearing it here does not leak into other tests.
    g_SceneLoader = nullptr;
    Run("loaded = LoadRenderObject('house.rdf', 0)");
    EXPECT_EQ(runner.GlobalType("loaded"), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(runner.Global<void*>("loaded"), nullptr);
}
