/*
 * Steps a lightning bolt through the level and checks its setup, its path, what it touches and the
 * ribbon that draws it. Setup reads the parameter list and builds the ribbon, Start places the
 * bolt, and each Update moves the head and returns whether it runs, has finished or touched a car.
 * Update takes no time argument: the step comes from the global frame time, which the fixture
 * sets. At speed 10 and 0.05 s a frame, the head moves 0.5 units per step.
 */
#include "weapons/PLightning.h"

#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "tests/weapons/CombatFixture.h"

#include <cmath>
#include <memory>

namespace
{
const std::vector<std::string> kScriptParameters = {
    "enemy", "10", "1.5", "1.5", "razlom.dds", "light_nofog.fx", "103", "sparks", "morvane.wav,3d"};

class LightningTest : public CombatFixture
{
protected:
    LightningTest() { g_FrameTime = 0.05f; }
    // The frame time is global, so it is set back to zero for the tests that follow.
    ~LightningTest() override { g_FrameTime = 0.0f; }

    std::unique_ptr<CPLightning> Strike(const D3DXVECTOR3& start, const D3DXVECTOR3& direction)
    {
        auto lightning = std::make_unique<CPLightning>("enemy");
        EXPECT_TRUE(lightning->Setup(kScriptParameters));
        lightning->Start(&start, &direction, 10.0f, {}, nullptr);
        return lightning;
    }
};

TEST_F(LightningTest, SetupReadsTheParameterListAndBuildsTheRibbon)
{
    CPLightning lightning("enemy");
    ASSERT_TRUE(lightning.Setup(kScriptParameters));
    EXPECT_EQ(lightning.GetSpeed(), 10.0f);
    EXPECT_EQ(lightning.GetHalfWidth(), 1.5f);
    EXPECT_EQ(lightning.GetTexture(), "razlom.dds");
    EXPECT_EQ(lightning.GetEffectFile(), "light_nofog.fx");
    EXPECT_EQ(lightning.GetMaterialId(), 103);
    EXPECT_EQ(lightning.GetHitEffect(), "sparks");
    // The ",3d" after the comma in the parameter is not part of the sound's name.
    EXPECT_EQ(lightning.GetSoundName(), "morvane.wav");
    ASSERT_NE(lightning.GetRibbon(), nullptr);
    EXPECT_EQ(lightning.GetRenderObject(), lightning.GetRibbon());
    const auto& vertices = lightning.GetRibbon()->GetVertices();
    ASSERT_EQ(vertices.size(), 4u);
    // The corners go round the unit square of the texture, and the two triangles share the
    // diagonal from corner 0 to corner 2. Corners 0 and 3 lie at the bolt's origin, 1 and 2 at its
    // head, so u runs along the bolt.
    const float u[] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float v[] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(vertices[k].diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(vertices[k].texture0.x, u[k]);
        EXPECT_EQ(vertices[k].texture0.y, v[k]);
    }
    EXPECT_EQ(lightning.GetRibbon()->GetIndices(), (std::vector<CPRenderIndex>{0, 1, 2, 0, 2, 3}));
}

TEST_F(LightningTest, ShortOrUnreadableParameterListsFailCleanly)
{
    // The third list is complete but for its ninth entry, the sound. The later ones have the full
    // length and fail on one number that is not finite, not positive or too large.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"enemy"},
        {"enemy", "10", "1.5", "1.5", "razlom.dds", "light_nofog.fx", "103", "sparks"},
        {"enemy", "nan", "1.5", "1.5", "a.dds", "b.fx", "1", "sparks", "none"},
        {"enemy", "10", "1.5", "inf", "a.dds", "b.fx", "1", "sparks", "none"},
        {"enemy", "-10", "1.5", "1", "a.dds", "b.fx", "1", "sparks", "none"},
        {"enemy", "0", "1.5", "1", "a.dds", "b.fx", "1", "sparks", "none"},
        {"enemy", "1e30", "1.5", "1", "a.dds", "b.fx", "1", "sparks", "none"},
    };
    for (const auto& parameters : refused)
    {
        // A fresh bolt for each list, so the missing ribbon shows that the refused Setup built
        // nothing.
        CPLightning lightning("enemy");
        EXPECT_FALSE(lightning.Setup(parameters)) << parameters.size();
        EXPECT_EQ(lightning.GetRibbon(), nullptr);
        // Started and updated anyway, it ends at once.
        const D3DXVECTOR3 start(0.0f, 0.0f, 50.0f);
        const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        lightning.Start(&start, &up, 10.0f, {}, nullptr);
        CPRefPtrT<CPGameObject> owner;
        EXPECT_EQ(lightning.Update(owner), CPLightning::kFinished);
    }
}

TEST_F(LightningTest, RunsFortyUpdatesOfTwentiethsAndFinishesOnTheFortyFirst)
{
    const D3DXVECTOR3 start(0.0f, 0.0f, 80.0f);
    auto lightning = Strike(start, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    CPRefPtrT<CPGameObject> owner;
    for (int k = 1; k <= 40; ++k)
        ASSERT_EQ(lightning->Update(owner), CPLightning::kRunning) << k;
    EXPECT_EQ(lightning->Update(owner), CPLightning::kFinished);
    EXPECT_FALSE(owner.IsSet());
    // Forty steps of 0.5 make 20 units. The update that reports the finish adds no further step,
    // which would show here as 20.5.
    EXPECT_NEAR(lightning->GetShotPosition().z - start.z, 20.0f, 1e-3f);
}

TEST_F(LightningTest, TouchingACarStartsTheHitEffectAndReportsTheCarsOwner)
{
    RecordEffect("sparks");
    CPVehicle* opponent = level->GetOpponents().front().Get();
    const D3DXVECTOR3 centre = opponent->GetPartsBox().centre;
    // The bolt starts 0.2 above the top of the car's box and moves 0.5 a step, so the first update
    // already reaches the car.
    const D3DXVECTOR3 start =
        centre + D3DXVECTOR3(0.0f, 0.0f, opponent->GetPartsBox().halfExtents.z + 0.2f);
    auto lightning = Strike(start, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    CPRefPtrT<CPGameObject> owner;
    EXPECT_EQ(lightning->Update(owner), CPLightning::kTouchedCar);
    EXPECT_EQ(owner.Get(), opponent->GetScriptOwner().Get());
    const auto hits = Starts("sparks");
    ASSERT_EQ(hits.size(), 1u);
    // The hit effect starts at the head's position before the step, not at the point where the box
    // was met.
    EXPECT_EQ(hits[0].position, start);
    EXPECT_EQ(hits[0].value, -1.0f);
    // The head stays where it touched.
    EXPECT_EQ(lightning->GetShotPosition(), start);
}

TEST_F(LightningTest, RibbonLiesInThePlaneOfOriginHeadAndEye)
{
    const D3DXVECTOR3 start(5.0f, -3.0f, 60.0f);
    auto lightning = Strike(start, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    CPRefPtrT<CPGameObject> owner;
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(lightning->Update(owner), CPLightning::kRunning);
    const auto& world = lightning->GetRibbon()->GetWorldVertices();
    const D3DXVECTOR3 head = lightning->GetShotPosition();
    // Half the ribbon's width, from the bolt's axis to corner 0. It must be at right angles to the
    // bolt, and the other three corners must repeat it: the same offset at the head for corner 1,
    // the opposite one for corners 2 and 3. A different axis is compared at each corner.
    const D3DXVECTOR3 across = world[0].position - start;
    EXPECT_NEAR(D3DXVec3Length(&across), 1.5f, 1e-4f);
    const D3DXVECTOR3 along = head - start;
    EXPECT_NEAR(D3DXVec3Dot(&across, &along), 0.0f, 1e-3f);
    EXPECT_NEAR((world[1].position - head).x, across.x, 1e-4f);
    EXPECT_NEAR((world[2].position - head).y, -across.y, 1e-4f);
    EXPECT_NEAR((world[3].position - start).z, -across.z, 1e-4f);
    EXPECT_EQ(world[1].texture0.x, 1.0f);
    EXPECT_EQ(world[2].texture0.x, 1.0f);
}

TEST_F(LightningTest, CannotBeClonedAndIsAliveRunsAStep)
{
    auto lightning = Strike(D3DXVECTOR3(0.0f, 0.0f, 80.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    // The reference is filled beforehand so that the check means something: Clone has to empty it,
    // not merely leave it alone.
    CPRefPtrT<CPShot> copy = lightning.get();
    lightning->Clone(copy);
    EXPECT_FALSE(copy.IsSet());
    // IsAlive is not a plain query here. It moves the bolt one step, so a loop that asks it before
    // each update would move the bolt twice as fast.
    EXPECT_TRUE(lightning->IsAlive());
    EXPECT_FLOAT_EQ(lightning->GetTravelled(), 0.5f);
}
} // namespace
