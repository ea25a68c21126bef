// A loaded level drawn through the host's frame: every static mesh that the
// camera sees is drawn once, where its object stands. A referee finds each
// mesh's vertices, placed by its object, among the vertices of the device's
// draw records, each placed by the world transform the draw was made with.

#include "level/PLevel.h"

#include "Render/PPerspectiveCamera.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "level/PCamera.h"
#include "tests/support/DrawnPoints.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Per axis, in world units. The two points compared come out of separate transforms, so equal
// places may differ by float rounding.
constexpr float kPlaceTolerance = 1e-3f;

using Points = DrawnPointList;

bool Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::fabs(a.x - b.x) <= kPlaceTolerance && std::fabs(a.y - b.y) <= kPlaceTolerance &&
           std::fabs(a.z - b.z) <= kPlaceTolerance;
}

// How often `wanted` stands, in order, as a run of `drawn`.
int Occurrences(const Points& drawn, const Points& wanted)
{
    int found = 0;
    // An empty `wanted` would match at every start, so it counts as 0. The bound adds instead of
    // subtracting because sizes are unsigned: drawn.size() - wanted.size() would wrap when
    // `wanted` is longer. With 10 drawn and 4 wanted points the starts run from 0 to 6.
    for (std::size_t start = 0; !wanted.empty() && start + wanted.size() <= drawn.size(); ++start)
    {
        bool same = true;
        for (std::size_t k = 0; k < wanted.size() && same; ++k)
            same = Near(drawn[start + k], wanted[k]);
        found += same ? 1 : 0;
    }
    return found;
}

// Asks the frame's own camera about the object's drawn box, so a draw is expected for what that
// box test lets through.
bool IsSeen(const CPPerspectiveCamera& camera, const CPGameObject& object)
{
    const CPAABox box = object.GetDrawnBox();
    return camera.IsBoxVisible(box.minimum, box.maximum);
}

class LevelDrawTest : public testing::Test
{
protected:
    LevelDrawTest() { LevelFileBuilder::WriteSmallLevel(folder); }
    // The level is dropped while the globals, the world, the loader and the host still exist.
    ~LevelDrawTest() override { level.reset(); }

    TempFolder folder;
    RenderTestHost host;
    ScopedRuntime runtime;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState gameState;
    // Must stay below loader, world and gameState, as members are built in the order they are
    // declared.
    ScopedLevelGlobals globals{loader, world, gameState};
    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

} // namespace

TEST_F(LevelDrawTest, EveryStaticMeshTheCameraSeesIsDrawnOnceAtItsPlace)
{
    ASSERT_TRUE(level->Load(LevelFileBuilder::kSmallLevelName, false, false));
    ASSERT_NE(level->GetCamera(), nullptr);
    level->GetCamera()->BindMainView(CPCamera::kMainViewKey);
    D3DDrawRecorder& recorder = host.RecordDraws();
    level->Tick();
    host.DrawFrame();
    const CPPerspectiveCamera& camera = level->GetCamera()->GetMainView();

    std::vector<Points> drawn;
    // Each record keeps its own list, so a run cannot begin in one draw and end in the next.
    for (const D3DDrawRecord& record : recorder.Draws())
        drawn.push_back(DrawnPoints(record));
    int checked = 0;
    int shared = 0;
    for (const CPRefPtrT<CPGameObject>& placed : level->GetDynamicObjects())
    {
        if (!placed->IsStatic() || !placed->IsVisible() || placed->GetAttachedObjects().size() > 1)
            continue;
        CPGameObject::ObjectList tree;
        placed->CollectTree(tree);
        for (const CPRefPtrT<CPGameObject>& object : tree)
        {
            const CPRenderObject* mesh = object->GetRenderObject();
            // The null test comes first because the later ones use `mesh`. A mesh without indices
            // has no triangles to draw, so none is expected.
            if (mesh == nullptr || !object->IsVisible() || mesh->GetIndices().empty() ||
                !IsSeen(camera, *object))
            {
                continue;
            }
            const Points wanted = PlacedPoints(mesh->GetVertices(), object->GetWorldMatrix());
            int times = 0;
            // Summed over all draws: a mesh drawn by two records gives 2, one never drawn gives 0,
            // and both fail.
            for (const Points& points : drawn)
                times += Occurrences(points, wanted);
            EXPECT_EQ(times, 1) << object->GetName() << " of " << placed->GetName();
            ++checked;
            shared += mesh->IsShared() ? 1 : 0;
        }
    }
    // Without these floors the test would pass when the camera sees nothing and the loops check no
    // mesh.
    EXPECT_GE(checked, 2) << "the camera sees the level's meshes";
    EXPECT_GE(shared, 1) << "the loader shares static meshes";
}
