/*
 * These tests check the 3D interface of a sound buffer: its default values, reading back what was
 * set, the refusal of bad input and its hold on the buffer it came from. The fixture creates one
 * small 3D buffer and asks it for the second interface, so both pointers lead to the same object
 * state. Values are set through the 3D interface and read back through its getters or directly
 * from the DirectSoundBuffer behind it. Refused calls must leave the stored values as they were.
 */
#include "tests/platform/audio/DirectSoundFixture.h"

#include <limits>

namespace
{

class DirectSound3DBufferTest : public DirectSoundFixture
{
protected:
    void SetUp() override
    {
        DirectSoundFixture::SetUp();
        // The 3D flag is needed here: a buffer created without it answers the query below with
        // E_NOINTERFACE.
        ASSERT_EQ(CreateBuffer(DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 64, buffer.Out()), DS_OK);
        ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                         reinterpret_cast<void**>(threeD.Out())),
                  S_OK);
    }

    ComRef<IDirectSoundBuffer> buffer;
    ComRef<IDirectSound3DBuffer> threeD;
};

} // namespace

TEST_F(DirectSound3DBufferTest, StartsWithTheDefaultParameters)
{
    DS3DBUFFER parameters;
    // The caller states the structure size before the call; a wrong size is refused.
    parameters.dwSize = sizeof(DS3DBUFFER);
    ASSERT_EQ(threeD->GetAllParameters(&parameters), DS_OK);
    EXPECT_EQ(parameters.flMinDistance, DS3D_DEFAULTMINDISTANCE);
    EXPECT_EQ(parameters.flMaxDistance, DS3D_DEFAULTMAXDISTANCE);
    EXPECT_EQ(parameters.dwInsideConeAngle, DS3D_DEFAULTCONEANGLE);
    EXPECT_EQ(parameters.dwOutsideConeAngle, DS3D_DEFAULTCONEANGLE);
    EXPECT_EQ(parameters.vConeOrientation.z, 1.0f);
    EXPECT_EQ(parameters.dwMode, DS3DMODE_NORMAL);
}

TEST_F(DirectSound3DBufferTest, ParametersRoundTrip)
{
    DS3DBUFFER parameters;
    parameters.dwSize = sizeof(DS3DBUFFER);
    // Reading everything first leaves the fields that are not changed below with valid values, so
    // SetAllParameters can accept the whole structure.
    ASSERT_EQ(threeD->GetAllParameters(&parameters), DS_OK);
    parameters.vPosition = {1.0f, 2.0f, 3.0f};
    parameters.vVelocity = {-4.0f, 0.5f, 0.0f};
    parameters.flMinDistance = 2.0f;
    parameters.flMaxDistance = 50.0f;
    parameters.dwMode = DS3DMODE_HEADRELATIVE;
    ASSERT_EQ(threeD->SetAllParameters(&parameters, DS3D_IMMEDIATE), DS_OK);

    D3DVECTOR position = {};
    ASSERT_EQ(threeD->GetPosition(&position), DS_OK);
    EXPECT_EQ(position.y, 2.0f);
    D3DVECTOR velocity = {};
    ASSERT_EQ(threeD->GetVelocity(&velocity), DS_OK);
    EXPECT_EQ(velocity.x, -4.0f);
    D3DVALUE distance = 0.0f;
    ASSERT_EQ(threeD->GetMaxDistance(&distance), DS_OK);
    EXPECT_EQ(distance, 50.0f);
    DWORD mode = 0;
    ASSERT_EQ(threeD->GetMode(&mode), DS_OK);
    EXPECT_EQ(mode, DS3DMODE_HEADRELATIVE);

    // One deferred and one immediate change. Both show in the stored parameters afterwards without
    // a call to commit the deferred settings.
    ASSERT_EQ(threeD->SetPosition(7.0f, 8.0f, 9.0f, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(threeD->SetMinDistance(3.0f, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(DirectSoundBuffer::From(buffer.Get())->Parameters3D().vPosition.z, 9.0f);
    EXPECT_EQ(DirectSoundBuffer::From(buffer.Get())->Parameters3D().flMinDistance, 3.0f);
}

TEST_F(DirectSound3DBufferTest, RefusesWrongSizesAndValuesThatAreNoPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DS3DBUFFER parameters;
    // The structure takes 64 bytes, so this size is 4 too large, and both the getter and the
    // setter must refuse it.
    parameters.dwSize = 64 + 4;
    EXPECT_EQ(threeD->GetAllParameters(&parameters), DSERR_INVALIDPARAM);
    EXPECT_EQ(threeD->SetAllParameters(&parameters, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(threeD->GetAllParameters(nullptr), DSERR_INVALIDPARAM);

    EXPECT_EQ(threeD->SetPosition(nan, 0.0f, 0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(
        threeD->SetVelocity(0.0f, std::numeric_limits<float>::infinity(), 0.0f, DS3D_IMMEDIATE),
        DSERR_INVALIDPARAM);
    // The minimum distance must be above zero; zero itself is refused.
    EXPECT_EQ(threeD->SetMinDistance(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(threeD->SetMaxDistance(-1.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(threeD->SetMode(DS3DMODE_DISABLE + 1, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    // The inside angle of 10 is fine, so the refusal comes from the outside angle, which may be
    // 360 at most.
    EXPECT_EQ(threeD->SetConeAngles(10, 361, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(threeD->SetConeOutsideVolume(DSBVOLUME_MIN - 1, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    // The coordinates are valid here; only the apply flag is not, being neither DS3D_IMMEDIATE (0)
    // nor DS3D_DEFERRED (1).
    EXPECT_EQ(threeD->SetPosition(1.0f, 1.0f, 1.0f, 2), DSERR_INVALIDPARAM);

    // Starts at 9 so that the 0 below must have been written by GetPosition. It shows that neither
    // the NaN position nor the one with the bad flag was stored.
    D3DVECTOR position = {9.0f, 9.0f, 9.0f};
    ASSERT_EQ(threeD->GetPosition(&position), DS_OK);
    EXPECT_EQ(position.x, 0.0f);
}

TEST_F(DirectSound3DBufferTest, HoldsItsBufferAndLeadsBackToIt)
{
    ComRef<IDirectSoundBuffer> back;
    ASSERT_EQ(threeD->QueryInterface(IID_IDirectSoundBuffer, reinterpret_cast<void**>(back.Out())),
              S_OK);
    EXPECT_EQ(back.Get(), buffer.Get());
    // This pointer holds a reference of its own, which would hide whether the 3D interface keeps
    // the buffer alive.
    back.Reset();
    buffer.Reset();
    // Only the 3D interface is left, and the buffer still counts; releasing that last reference
    // brings the count to 0.
    EXPECT_EQ(StandIn()->BufferCount(), 1u);
    threeD.Reset();
    EXPECT_EQ(StandIn()->BufferCount(), 0u);
}
