/*
 * Checks what a shot makes of the values given to Start and Setup: the rotation derived from its
 * direction, the bounds on bad numbers and the sound chosen by a specification string.
 * RecordingShot passes its Start on to CPShot::Start, so the results read back come from the base
 * class. The sound tests add a fixture that swaps its own library into g_SoundLibrary and puts the
 * earlier one back afterwards.
 */
#include "weapons/PShot.h"

#include "Sound/PSoundLibrary.h"
#include "core/Globals.h"
#include "tests/sound/SoundFixture.h"
#include "tests/weapons/ShotFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Turns v by the quaternion q (row vectors, as the engine's matrices).
D3DXVECTOR3 Turned(const D3DXQUATERNION& q, const D3DXVECTOR3& v)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &v, &m);
    return out;
}

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void StartShot(CPShot& shot, const D3DXVECTOR3& direction, float value = -1.0f)
{
    const D3DXVECTOR3 start(1.0f, 2.0f, 3.0f);
    shot.Start(&start, &direction, value, {}, nullptr);
}

TEST(ShotTest, RotationTurnsTheShotsDownAxisOntoTheDirection)
{
    // The hard cases are the down axis itself, which needs no turn, and its opposite (0, 1, 0),
    // where the cross product with the down axis is zero and gives no axis for the half turn.
    // Several entries are not unit length.
    const D3DXVECTOR3 directions[] = {
        {1.0f, 0.0f, 0.0f},  {0.0f, 0.0f, -5.0f}, {0.3f, -0.4f, 0.8f},
        {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f},  {-2.0f, 7.0f, 0.5f},
    };
    for (const D3DXVECTOR3& direction : directions)
    {
        RecordingShot shot("spark", 1);
        StartShot(shot, direction);
        D3DXVECTOR3 unit;
        D3DXVec3Normalize(&unit, &direction);
        // The rotation follows the unit direction, while GetDirection returns the vector as it was
        // passed, length included.
        ExpectNear(Turned(shot.GetRotation(), D3DXVECTOR3(0.0f, -1.0f, 0.0f)), unit);
        ExpectNear(shot.GetDirection(), direction);
    }
}

TEST(ShotTest, DirectionAlongXTurnsByMinusAQuarterAboutMinusZ)
{
    RecordingShot shot("spark", 1);
    StartShot(shot, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    D3DXQUATERNION expected;
    const D3DXVECTOR3 axis(0.0f, 0.0f, -1.0f);
    // Minus a quarter about -z equals plus a quarter about +z, which takes (0, -1, 0) to (1, 0,
    // 0). Comparing components also fixes the sign, since q and -q are the same rotation.
    D3DXQuaternionRotationAxis(&expected, &axis, -1.5707964f);
    EXPECT_NEAR(shot.GetRotation().x, expected.x, 1e-6f);
    EXPECT_NEAR(shot.GetRotation().y, expected.y, 1e-6f);
    EXPECT_NEAR(shot.GetRotation().z, expected.z, 1e-6f);
    EXPECT_NEAR(shot.GetRotation().w, expected.w, 1e-6f);
}

TEST(ShotTest, LengthOfTheDirectionChangesNothingButTheStoredDirection)
{
    RecordingShot unit("spark", 1);
    RecordingShot longer("spark", 1);
    StartShot(unit, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    StartShot(longer, D3DXVECTOR3(0.0f, 0.0f, -5.0f));
    // Compared exactly, without a tolerance: both directions normalise to (0, 0, -1).
    EXPECT_EQ(unit.GetRotation(), longer.GetRotation());
    ExpectNear(longer.GetDirection(), D3DXVECTOR3(0.0f, 0.0f, -5.0f));
}

TEST(ShotTest, StartOutsideFiniteRangeIsBounded)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    RecordingShot shot("spark", 1);
    const D3DXVECTOR3 start(nan, 0.0f, 0.0f);
    const D3DXVECTOR3 direction(inf, 1.0f, 0.0f);
    shot.Start(&start, &direction, nan, {}, nullptr);
    // One bad component discards the whole vector: the direction (inf, 1, 0) becomes zero, not (0,
    // 1, 0). A zero direction gives the identity rotation, and a NaN value falls back to -1.
    ExpectNear(shot.GetShotPosition(), D3DXVECTOR3());
    ExpectNear(shot.GetDirection(), D3DXVECTOR3());
    EXPECT_EQ(shot.GetValue(), -1.0f);
    EXPECT_EQ(shot.GetRotation(), D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));

    // Finite but huge input is limited instead of zeroed; the same shot is started again with it.
    const D3DXVECTOR3 huge(1e30f, -1e30f, 0.0f);
    shot.Start(&huge, &huge, 1.0f, {}, nullptr);
    EXPECT_TRUE(std::isfinite(shot.GetShotPosition().x));
    EXPECT_LE(std::fabs(shot.GetShotPosition().x), 1e6f);
}

TEST(ShotTest, NewShotHasItsNameValueAndRenderObject)
{
    RecordingShot shot("trasser11", 1);
    EXPECT_EQ(shot.GetName(), "trasser11");
    // GetName depends on the static type: through the base reference it gives the object name
    // "CPShot", not the shot's own.
    EXPECT_EQ(static_cast<CPGameObject&>(shot).GetName(), "CPShot");
    EXPECT_EQ(shot.GetValue(), -1.0f);
    EXPECT_TRUE(shot.GetSoundName().empty());
    ASSERT_NE(shot.GetShotRenderObject(), nullptr);
    EXPECT_EQ(shot.GetRenderObject(), shot.GetShotRenderObject());
    EXPECT_FALSE(shot.Setup({}));
}

class ShotSoundTest : public SoundFixture
{
protected:
    void SetUp() override
    {
        // The library is built on the base fixture's device, so the base set-up runs first.
        SoundFixture::SetUp();
        library = std::make_unique<CPSoundLibrary>(device.Get());
        previous = g_SoundLibrary;
        g_SoundLibrary = library.get();
        WriteSquareWave("morvane.wav", 16, 2000, 500);
    }
    void TearDown() override
    {
        // The global is restored before the library dies, so it does not point at a destroyed one,
        // and queued objects are deleted before the base fixture is torn down.
        g_SoundLibrary = previous;
        library.reset();
        DeleteQueuedObjects();
        SoundFixture::TearDown();
    }

    std::unique_ptr<CPSoundLibrary> library;
    CPSoundLibrary* previous = nullptr;
};

TEST_F(ShotSoundTest, SoundSpecificationChoosesTheSoundAndItsKind)
{
    struct Case
    {
        const char* specification;
        const char* name;
        bool loaded;
        bool twoD;
    };
    // Without a suffix the sound is 3D, and "none" stays non-2D even with ",2d". A missing file
    // still lets Setup succeed and keeps the name and kind, but leaves no sound.
    const Case cases[] = {
        {"morvane.wav,3d", "morvane.wav", true, false},
        {"morvane.wav,2d", "morvane.wav", true, true},
        {"morvane.wav", "morvane.wav", true, false},
        {"none", "none", false, false},
        {"none,2d", "none", false, false},
        {"missing.wav,2d", "missing.wav", false, true},
    };
    for (const Case& c : cases)
    {
        RecordingShot shot("spark", 1);
        EXPECT_TRUE(shot.Setup({"ignored", c.specification})) << c.specification;
        EXPECT_EQ(shot.GetSoundName(), c.name) << c.specification;
        EXPECT_EQ(shot.GetSound() != nullptr, c.loaded) << c.specification;
        EXPECT_EQ(shot.IsSound2D(), c.twoD) << c.specification;
        if (shot.GetSound() != nullptr)
        {
            EXPECT_EQ(shot.GetSound()->Is3D(), !c.twoD) << c.specification;
        }
    }
}

TEST_F(ShotSoundTest, StartPlaysTheSoundFromTheStart)
{
    RecordingShot shot("spark", 1);
    ASSERT_TRUE(shot.Setup({"morvane.wav,2d"}));
    ASSERT_NE(shot.GetSound(), nullptr);
    StartShot(shot, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(shot.GetSound()->IsPlaying());
}

TEST_F(ShotSoundTest, ShotOutlivingItsLibraryDropsTheSoundSafely)
{
    auto shot = std::make_unique<RecordingShot>("spark", 1);
    ASSERT_TRUE(shot->Setup({"morvane.wav,3d"}));
    // The library goes while the shot still refers to its sound. After the queue is emptied the
    // shot must read null, and both Start and destruction must cope with that.
    library.reset();
    g_SoundLibrary = nullptr;
    DeleteQueuedObjects();
    EXPECT_EQ(shot->GetSound(), nullptr);
    StartShot(*shot, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    shot.reset();
}
} // namespace
