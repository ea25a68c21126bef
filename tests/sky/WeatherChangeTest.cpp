/*
 * Checks how an active list of cloud sets moves from one set to another. Each test puts a first
 * set on show with Start, asks for changes with Change and lets time pass with Update, then reads
 * the list, the shown or hidden state of the sets and the transparency of their clouds. The list
 * runs from the set fading out to the set fading in. Transparency 0 is fully visible and 255 fully
 * clear, so a fade in counts down and a fade out counts up.
 */
#include "DynamicSky/PActiveCloudSets.h"
#include "DynamicSky/PCloudSet.h"
#include "tests/sky/SkyFolderText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using SetList = std::vector<CPCloudSet*>;

// Three sets of one cloud each; set "b" lies at base (10, 0, 0) with its
// cloud at (1, 2, 3).
class WeatherChangeTest : public ::testing::Test
{
protected:
    WeatherChangeTest()
    {
        CloudSetText text;
        text.clouds = {{"cloud.txt", "1 2 3"}};
        folder.WriteFile("Data/Clouds/a.txt", text.Text());
        folder.WriteFile("Data/Clouds/c.txt", text.Text());
        text.base = "10 0 0";
        folder.WriteFile("Data/Clouds/b.txt", text.Text());
        a.Load("a.txt");
        b.Load("b.txt");
        c.Load("c.txt");
    }

    static const CPCloud& CloudOf(const CPCloudSet& set) { return *set.GetCloudPointers()[0]; }

    // Members end in reverse order, so the active list goes before the sets it points to, and the
    // folder goes last.
    TempFolder folder;
    CPCloudSet a;
    CPCloudSet b;
    CPCloudSet c;
    CPActiveCloudSets active;
};

TEST_F(WeatherChangeTest, TheFirstSetIsShownAlone)
{
    active.Start(&a);

    EXPECT_EQ(active.GetSets(), SetList{&a});
    EXPECT_TRUE(a.IsShown());
    EXPECT_FLOAT_EQ(CloudOf(a).GetTransparency(), 0.0f);
}

TEST_F(WeatherChangeTest, AChangeFadesTheOldSetOutAndTheNewOneInFromClear)
{
    active.Start(&a);
    // A set shown by Start does not fade, so this step leaves its cloud at 0.
    active.Update(1.0f, 2.0f);

    active.Change(&b);

    EXPECT_EQ(active.GetSets(), (SetList{&a, &b}));
    EXPECT_TRUE(a.IsHidden());
    EXPECT_TRUE(CloudOf(a).IsFadingOut());
    EXPECT_FLOAT_EQ(CloudOf(a).GetTransparency(), 0.0f);
    EXPECT_TRUE(b.IsShown());
    EXPECT_TRUE(CloudOf(b).IsFadingIn());
    EXPECT_FLOAT_EQ(CloudOf(b).GetTransparency(), 255.0f);
    const D3DXVECTOR3& world = CloudOf(b).GetWorldPosition();
    EXPECT_FLOAT_EQ(world.x, 11.0f);
    EXPECT_FLOAT_EQ(world.y, 2.0f);
    EXPECT_FLOAT_EQ(world.z, 3.0f);

    // One second of a two second fade moves each cloud by 255 x 1 / 2 = 127.5, in opposite
    // directions.
    active.Update(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(CloudOf(a).GetTransparency(), 127.5f);
    EXPECT_FLOAT_EQ(CloudOf(b).GetTransparency(), 127.5f);
}

TEST_F(WeatherChangeTest, WithTwoSetsTheOneFadingInIsTheOldOne)
{
    active.Start(&a);
    active.Change(&b);

    // Set a, already fading out, drops off the list to make room, so it never holds three sets.
    active.Change(&c);

    EXPECT_EQ(active.GetSets(), (SetList{&b, &c}));
    EXPECT_TRUE(b.IsHidden());
    EXPECT_TRUE(c.IsShown());
}

TEST_F(WeatherChangeTest, AChangeToTheSetOnShowKeepsBothSetsListed)
{
    active.Start(&a);
    active.Change(&b);
    active.Update(1.0f, 2.0f);

    // Half-way through its fade, b must neither restart from 255 nor be listed twice.
    active.Change(&b);

    EXPECT_EQ(active.GetSets(), (SetList{&a, &b}));
    EXPECT_TRUE(b.IsShown());
    EXPECT_FLOAT_EQ(CloudOf(b).GetTransparency(), 127.5f);
}

TEST_F(WeatherChangeTest, AChangeBackToTheSetFadingOutFadesItInAgain)
{
    active.Start(&a);
    active.Change(&b);

    // The two sets trade places, as the one fading in stands last.
    active.Change(&a);

    EXPECT_EQ(active.GetSets(), (SetList{&b, &a}));
    EXPECT_TRUE(a.IsShown());
    EXPECT_TRUE(b.IsHidden());
}

TEST_F(WeatherChangeTest, AStateWithoutASetOnlyFadesTheOldOneOut)
{
    active.Start(&a);

    // The list keeps a while it fades out, so the next change still pairs it with b.
    active.Change(nullptr);
    EXPECT_EQ(active.GetSets(), SetList{&a});
    EXPECT_TRUE(a.IsHidden());

    active.Change(&b);
    EXPECT_EQ(active.GetSets(), (SetList{&a, &b}));
    EXPECT_TRUE(b.IsShown());
}

TEST_F(WeatherChangeTest, WithoutAFirstSetTheNextOneFadesInAlone)
{
    active.Start(nullptr);
    EXPECT_TRUE(active.GetSets().empty());

    active.Change(&a);

    EXPECT_EQ(active.GetSets(), SetList{&a});
    EXPECT_TRUE(CloudOf(a).IsFadingIn());
}

} // namespace
