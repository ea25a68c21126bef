// Shots drawn through the race host's frame: the effect pool's task queues
// every running shot after its pass, and the host's frame draw hands the
// queue to the device. A referee reads the vertices the device was given,
// placed by each draw's world transform, and looks for the shot's mesh where
// the shot stands.

#include "Render/PRenderObject.h"
#include "core/PRenderVertex.h"
#include "tests/support/DrawnPoints.h"
#include "tests/weapons/CombatFixture.h"
#include "weapons/PProjectileShot.h"
#include "weapons/PRocketShot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

class ShotDrawTest : public CombatFixture
{
protected:
    ShotDrawTest() : recorder(race.RenderHost().RecordDraws()) {}

    // One frame of the race host, drawn afresh.
    void Frame()
    {
        recorder.DropRecords();
        race.Frame();
    }
    // For each draw of the last frame that put vertices within `reach` of
    // the point, how many it put there.
    std::vector<int> DrawnNear(const D3DXVECTOR3& point, float reach) const
    {
        std::vector<int> draws;
        for (const D3DDrawRecord& record : recorder.Draws())
        {
            int near = 0;
            for (const D3DXVECTOR3& drawn : DrawnPoints(record))
            {
                const D3DXVECTOR3 gap = drawn - point;
                near += D3DXVec3Length(&gap) <= reach ? 1 : 0;
            }
            if (near > 0)
                draws.push_back(near);
        }
        return draws;
    }
    // High above the player car, where nothing else is drawn.
    D3DXVECTOR3 HighAbovePlayer() const
    {
        return level->GetPlayerCar()->GetPosition() + D3DXVECTOR3(0.0f, 0.0f, 150.0f);
    }
    CPShot& OnlyActive(const std::string& name) const
    {
        EXPECT_EQ(effects.Pool().CountActive(name), 1u);
        return *effects.Pool().GetActive().back();
    }

    D3DDrawRecorder& recorder;
};

struct FlyingShot
{
    const char* name;
    float halfWidth;
};

// A flying tracer and rocket are drawn each frame with their head where the
// shot stands; once they end nothing is drawn there any more.
TEST_F(ShotDrawTest, AFlyingShotIsDrawnWhereItIsAndNotOnceItEnded)
{
    for (const FlyingShot shot : {FlyingShot{"trasser11", CPProjectileShot::kStreakHalfWidth},
                                  FlyingShot{"srocket1", CPRocketShot::kBodyHalfWidth}})
    {
        const D3DXVECTOR3 start = HighAbovePlayer();
        effects.Pool().Play(shot.name, start, D3DXVECTOR3(1.0f, 0.0f, 0.0f), -1.0f, {}, nullptr);
        CPShot& flying = OnlyActive(shot.name);
        D3DXVECTOR3 last = start;
        int frames = 0;
        for (; effects.Pool().CountActive(shot.name) > 0 && frames < 600; ++frames)
        {
            Frame();
            if (effects.Pool().CountActive(shot.name) == 0)
                break;
            last = flying.GetShotPosition();
            ASSERT_GT(last.x, start.x) << shot.name << " flies";
            // The streak's head, in each view that draws it: two vertices on
            // each side of the head.
            const std::vector<int> draws = DrawnNear(last, shot.halfWidth + 1e-3f);
            ASSERT_FALSE(draws.empty()) << shot.name << " frame " << frames;
            EXPECT_EQ(draws, std::vector<int>(draws.size(), 4)) << shot.name << " frame " << frames;
        }
        EXPECT_GT(frames, 2) << shot.name;
        EXPECT_EQ(effects.Pool().CountActive(shot.name), 0u) << shot.name << " ended at its range";
        Frame();
        EXPECT_TRUE(DrawnNear(last, 5.0f).empty()) << shot.name << " is not drawn once it ended";
    }
}
} // namespace
