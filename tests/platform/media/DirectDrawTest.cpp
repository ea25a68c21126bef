/*
 * Checks creation of DirectDraw objects and surfaces and the locking of surface memory, mostly by
 * the status codes returned. The fixture makes an object with its cooperative level already set,
 * because surfaces are refused before that. The last test works without the fixture, as it has to
 * see the refusals that come before and during that setup. It also turns DirectDraw's availability
 * off and on again, which is state shared with the other tests.
 */
#include "platform/media/DirectDraw.h"
#include "platform/media/DDraw.h"
#include "platform/media/MediaClasses.h"

#include <gtest/gtest.h>

namespace
{

// Marks just the width and height as given. Tests that describe a pixel format or capabilities
// must add the matching flag themselves.
DDSURFACEDESC Description(DWORD width, DWORD height)
{
    DDSURFACEDESC description;
    description.dwSize = sizeof(DDSURFACEDESC);
    description.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
    description.dwWidth = width;
    description.dwHeight = height;
    return description;
}

class DirectDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(DirectDrawCreate(nullptr, &m_directDraw, nullptr), DD_OK);
        ASSERT_EQ(m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override { m_directDraw->Release(); }

    // Takes the description by value because CreateSurface wants a pointer to a changeable one,
    // while the rows of the test table are const. The surface is released at once, since callers
    // only want the status.
    HRESULT Create(DDSURFACEDESC description)
    {
        IDirectDrawSurface* surface = nullptr;
        const HRESULT status = m_directDraw->CreateSurface(&description, &surface, nullptr);
        // A refused creation leaves the pointer at null, so there is nothing to release.
        if (surface != nullptr)
            surface->Release();
        return status;
    }

    IDirectDraw* m_directDraw = nullptr;
};

TEST_F(DirectDrawTest, SurfaceDescriptionsAreCheckedAgainstTheirOwnSize)
{
    struct Case
    {
        const char* what;
        DDSURFACEDESC description;
        HRESULT status;
    };
    DDSURFACEDESC shortSize = Description(8, 8);
    shortSize.dwSize = sizeof(DDSURFACEDESC) - 4;
    DDSURFACEDESC noHeight = Description(8, 8);
    // Plain assignment drops the height flag while dwHeight keeps its 8, so this row shows that
    // the flags and not the field values decide what was given.
    noHeight.dwFlags = DDSD_WIDTH;
    DDSURFACEDESC sixteenBits = Description(8, 8);
    // The format is well formed with its own size and flag set, so the depth of 16 is the one
    // thing left to refuse.
    sixteenBits.dwFlags |= DDSD_PIXELFORMAT;
    sixteenBits.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    sixteenBits.ddpfPixelFormat.dwFlags = DDPF_RGB;
    sixteenBits.ddpfPixelFormat.dwRGBBitCount = 16;
    DDSURFACEDESC videoMemory = Description(8, 8);
    videoMemory.dwFlags |= DDSD_CAPS;
    videoMemory.ddsCaps.dwCaps = DDSCAPS_VIDEOMEMORY;
    // The limit is tested from both sides: a width of exactly kDirectDrawMaxSurfaceSide is
    // accepted and one more is refused. The rows also fix which error belongs to which field,
    // since size and dimensions, pixel format and capabilities each have their own code.
    const Case cases[] = {
        {"plain", Description(320, 240), DD_OK},
        {"largest", Description(kDirectDrawMaxSurfaceSide, 1), DD_OK},
        {"size field", shortSize, DDERR_INVALIDPARAMS},
        {"no height", noHeight, DDERR_INVALIDPARAMS},
        {"zero width", Description(0, 8), DDERR_INVALIDPARAMS},
        {"too wide", Description(kDirectDrawMaxSurfaceSide + 1, 8), DDERR_INVALIDPARAMS},
        {"16-bit", sixteenBits, DDERR_INVALIDPIXELFORMAT},
        {"video memory", videoMemory, DDERR_INVALIDCAPS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Create(c.description), c.status) << c.what;
}

TEST_F(DirectDrawTest, LockGivesTheSurfaceMemoryOnceAtATime)
{
    // An odd width shows how the pitch is formed: 5 pixels of 4 bytes make 20 bytes per row, and 3
    // rows make 60 bytes in all.
    DDSURFACEDESC description = Description(5, 3);
    IDirectDrawSurface* surface = nullptr;
    ASSERT_EQ(m_directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
    DDSURFACEDESC locked;
    locked.dwSize = sizeof(DDSURFACEDESC);
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_NE(locked.lpSurface, nullptr);
    EXPECT_EQ(locked.lPitch, 20);
    EXPECT_EQ(locked.dwWidth, 5u);
    EXPECT_EQ(locked.dwHeight, 3u);
    EXPECT_EQ(locked.ddpfPixelFormat.dwRGBBitCount, 32u);
    // Writes the last byte of the surface, index 3 * 20 - 1 = 59, so that memory shorter than
    // pitch times height can show up under a memory checker.
    static_cast<std::uint8_t*>(locked.lpSurface)[3 * 20 - 1] = 0xAB;
    // The first lock is still held here. The refused second one must not count as a lock, so a
    // single Unlock ends it and the next reports that nothing is locked.
    EXPECT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
    EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
    DDSURFACEDESC wrongSize;
    wrongSize.dwSize = 108 + 1;
    // The surface is unlocked again by now, so the refusal comes from the size field and not from
    // a lock still held.
    EXPECT_EQ(surface->Lock(nullptr, &wrongSize, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    surface->Release();
}

TEST(DirectDrawCreateTest, RefusesWhatTheRealCallRefuses)
{
    IDirectDraw* directDraw = nullptr;
    GUID driver{1, 2, 3, {}};
    EXPECT_EQ(DirectDrawCreate(&driver, &directDraw, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
    // The switch outlives this test, so it must be set back to true before anything else creates a
    // DirectDraw object, including the fixture's SetUp.
    SetDirectDrawAvailable(false);
    EXPECT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(directDraw, nullptr);
    SetDirectDrawAvailable(true);
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
    DDSURFACEDESC description = Description(4, 4);
    IDirectDrawSurface* surface = nullptr;
    // Nothing has set the cooperative level yet. The description itself is valid, so the missing
    // level is the sole reason for the refusal.
    EXPECT_EQ(directDraw->CreateSurface(&description, &surface, nullptr),
              DDERR_NOCOOPERATIVELEVELSET);
    // Adding the exclusive flag is refused. The plain level then succeeds on the same object and
    // is what CooperativeLevel reports.
    EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_EXCLUSIVE),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(DirectDraw::From(directDraw)->CooperativeLevel(), DDSCL_NORMAL);
    directDraw->Release();
}

} // namespace
