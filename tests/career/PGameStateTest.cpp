/*
 * Pins down the rules of the career state: what a car setup costs, what the shop offers, how race
 * and profile data are reset, and which numbers are refused. Each test builds its own objects, so
 * nothing carries over between them. A setup is priced by looking up each part name in the
 * catalogue of its own kind. Lap times are written through the current lap number, which therefore
 * has to be set first, and are read back by number or as the best lap. Two tests cover
 * CPBonusList, whose entries refer to game objects that the list does not own.
 */
#include "career/PGameState.h"

#include "core/PGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// With the default of 1 an item is on offer from the first mission on, unless a test asks for a
// later one.
PWeaponItem Weapon(const std::string& name, std::int32_t price, std::int32_t lowestMission = 1)
{
    PWeaponItem item;
    item.name = name;
    item.price = price;
    item.lowestMission = lowestMission;
    return item;
}

// Serves the item kinds for which a name and a price are enough. The caller has to name the kind,
// since it cannot be deduced from the arguments.
template <class Item> Item PricedItem(const std::string& name, std::int32_t price)
{
    Item item;
    item.name = name;
    item.price = price;
    return item;
}

} // namespace

TEST(GameState, SetupWithOnlyASuperWeaponCountCostsNothing)
{
    CPGameState state;
    CPCarSetup setup;
    // There is no super weapon name to look up, so the count has no price to multiply.
    setup.superWeaponCount = 3;
    EXPECT_EQ(state.GetCarSetupPrice(setup), 0.0f);
}

TEST(GameState, SuperWeaponPriceCountsOncePerCharge)
{
    CPGameState state;
    state.SuperWeapons().Add(PricedItem<PSuperWeaponItem>("bomb", 100));
    state.Weapons().Add(Weapon("mgun", 50));
    CPCarSetup setup;
    setup.superWeapon = "bomb";
    setup.superWeaponCount = 3;
    setup.weapon2 = "mgun";
    // Three charges at 100 plus one mgun at 50 make 350.
    EXPECT_EQ(state.GetCarSetupPrice(setup), 350.0f);
}

TEST(GameState, EveryFittedPartIsPricedFromItsOwnCatalogue)
{
    CPGameState state;
    // Each kind costs its own power of ten, so each digit of the total counts the parts of one
    // kind: three weapons give 3, two equipment items 20, and the other four parts one each,
    // 111123 in all. A part left out or counted twice would show in its digit.
    state.Weapons().Add(Weapon("w", 1));
    state.Equipment().Add(PricedItem<PSingleValueItem>("e", 10));
    state.Armor().Add(PricedItem<PSingleValueItem>("a", 100));
    state.Bumpers().Add(PricedItem<PSingleValueItem>("b", 1000));
    state.Engines().Add(PricedItem<PEngineItem>("n", 10000));
    state.Mines().Add(PricedItem<PMineItem>("m", 100000));
    // The values follow the member order: three weapons, two equipment items, bumper, engine,
    // armor, super weapon with its count, and mines.
    CPCarSetup setup{"w", "w", "w", "e", "e", "b", "n", "a", "", 0, "m"};
    EXPECT_EQ(state.GetCarSetupPrice(setup), 111123.0f);
    // A name looked up in another kind's catalogue adds nothing.
    setup = CPCarSetup{"a", "", "", "w", "", "", "", "", "", 0, ""};
    EXPECT_EQ(state.GetCarSetupPrice(setup), 0.0f);
}

TEST(GameState, CatalogueLookupsOfUnknownNamesAddNothing)
{
    CPGameState state;
    state.Weapons().Add(Weapon("mgun", 50));
    EXPECT_EQ(state.Weapons().Find("rocket"), nullptr);
    EXPECT_EQ(state.Weapons().PriceOf("rocket"), 0.0f);
    EXPECT_FALSE(state.IsCatalogueItem("rocket"));
    // The failed lookups above must not insert an entry for rocket.
    EXPECT_EQ(state.Weapons().size(), 1u);
    EXPECT_TRUE(state.IsCatalogueItem("mgun"));
    // Names have to match as a whole; a prefix is not enough.
    EXPECT_FALSE(state.IsCatalogueItem("mgu"));
}

TEST(GameState, AddingAnItemAgainReplacesItInItsPlace)
{
    CPGameState state;
    state.Weapons().Add(Weapon("a", 1));
    state.Weapons().Add(Weapon("b", 2));
    state.Weapons().Add(Weapon("a", 3));
    // The second a takes over the first one's position, so the list stays in the order a, b
    // without a duplicate.
    ASSERT_EQ(state.Weapons().Items().size(), 2u);
    EXPECT_EQ(state.Weapons().Items()[0].price, 3);
    EXPECT_EQ(state.Weapons().Find("a")->price, 3);
}

TEST(GameState, InfoTextsAnswerUnknownKeysWithEmptyTextWithoutStoringThem)
{
    CPGameState state;
    state.SetInfoText("mgun", "Machine gun");
    EXPECT_EQ(state.GetInfoText("mgun"), "Machine gun");
    EXPECT_EQ(state.GetInfoText("missing"), "");
    // Asking for a missing key must not add it, as the index operator of a standard map would.
    EXPECT_EQ(state.GetInfoTexts().size(), 1u);
}

TEST(GameState, ShopOffersItemsUpToTheCurrentMissionOrMission15InEasyMode)
{
    CPGameState state;
    state.SetCurrentMission(2);
    // The limit is inclusive: in mission 2 an item for mission 2 is offered and one for mission 10
    // is not. Easy mode lifts the limit to 15, so 15 is in and 16 stays out.
    EXPECT_TRUE(state.IsOffered(Weapon("a", 0, 2)));
    EXPECT_FALSE(state.IsOffered(Weapon("b", 0, 10)));
    state.SetEasy(true);
    EXPECT_TRUE(state.IsOffered(Weapon("b", 0, 10)));
    EXPECT_TRUE(state.IsOffered(Weapon("c", 0, 15)));
    EXPECT_FALSE(state.IsOffered(Weapon("d", 0, 16)));
}

TEST(GameState, CommitCopiesTheCurrentSetup)
{
    CPGameState state;
    const CPCarSetup setup{"w1", "w2", "w3", "e1", "e2", "b", "n", "a", "s", 2, "m"};
    state.SetCarSetup(setup);
    EXPECT_EQ(state.GetCarSetup(), setup);
    EXPECT_EQ(state.GetCommittedCarSetup(), CPCarSetup());
    // Hands the state its own setup back, which must change nothing even if the argument refers to
    // the stored one.
    state.SetCarSetup(state.GetCarSetup());
    EXPECT_EQ(state.GetCarSetup(), setup);
    state.CommitCarSetup();
    EXPECT_EQ(state.GetCommittedCarSetup(), setup);
}

TEST(GameState, ClearRaceDataResetsTheRaceFields)
{
    CPGameState state;
    state.SetCurrentLap(3);
    state.SetCurrentLapTime(12.0f);
    state.SetPlayerProgress(40);
    state.PanelPositions()["bmw"] = {1.0f, 2.0f};
    state.RaceProgressOf("0").lap = 2;
    state.GetBonusList().Add(nullptr, 5);

    state.ClearRaceData();

    EXPECT_EQ(state.GetCurrentLap(), 1);
    EXPECT_EQ(state.GetLapTimes(), std::vector<float>(20, 0.0f));
    EXPECT_EQ(state.GetPlayerProgress(), -1);
    EXPECT_TRUE(state.PanelPositions().empty());
    EXPECT_TRUE(state.RaceProgress().empty());
    // The cleared map keeps at least 20 buckets, so at the default load factor 20 records can be
    // added without a rehash.
    EXPECT_GE(state.RaceProgress().bucket_count(), 20u);
    EXPECT_EQ(state.GetBonusList().size(), 0u);
}

TEST(GameState, StartsWithClearedRaceDataAndNoSaveSlot)
{
    const CPGameState state;
    EXPECT_EQ(state.GetCurrentLap(), 1);
    EXPECT_EQ(state.GetLapTimes().size(), 20u);
    // Slots are numbered from 0, which leaves -1 to mean that none is chosen.
    EXPECT_EQ(state.GetSaveSlot(), -1);
    EXPECT_EQ(state.GetScoreTableCount(), CPGameState::kLevelCount);
    for (int number = 1; number <= CPGameState::kCoefficientCount; ++number)
        EXPECT_EQ(state.GetDifficultyCoefficient(number), 1.0f);
}

TEST(GameState, UnknownOpponentsGetAFreshRecordThatIsNotStored)
{
    CPGameState state;
    // The answer for an unknown name is a default record with the values a cleared race has: lap
    // 1, 20 zero times and progress -1. Looking it up stores nothing, while RaceProgressOf below
    // does create the entry.
    const PRaceProgress fresh = state.FindRaceProgress("3");
    EXPECT_EQ(fresh.lap, 1);
    EXPECT_EQ(fresh.lapTimes, std::vector<float>(20, 0.0f));
    EXPECT_EQ(fresh.progress, -1);
    EXPECT_TRUE(state.RaceProgress().empty());
    state.RaceProgressOf("3").progress = 7;
    EXPECT_EQ(state.FindRaceProgress("3").progress, 7);
}

TEST(GameState, LapTimesGrowToTheCurrentLapWithinTheLimit)
{
    CPGameState state;
    // Laps count from 1, so lap 22 needs 22 entries where the table starts with 20. Both additions
    // go to the same lap, 1.5 + 1.0 = 2.5, and the skipped lap 21 is filled with 0.
    state.SetCurrentLap(22);
    state.AddCurrentLapTime(1.5f);
    state.AddCurrentLapTime(1.0f);
    ASSERT_EQ(state.GetLapTimes().size(), 22u);
    EXPECT_EQ(state.GetCurrentLapTime(), 2.5f);
    EXPECT_EQ(state.GetLapTime(21), 0.0f);

    // A lap below 1 or above kMaxLapTimes has no entry: the write is dropped, the read gives 0 and
    // the table keeps its size. Without the upper limit the last number would ask for over two
    // billion floats.
    for (std::int32_t lap :
         {0, -5, CPGameState::kMaxLapTimes + 1, std::numeric_limits<std::int32_t>::max()})
    {
        state.SetCurrentLap(lap);
        state.SetCurrentLapTime(9.0f);
        EXPECT_EQ(state.GetLapTimes().size(), 22u) << lap;
        EXPECT_EQ(state.GetCurrentLapTime(), 0.0f) << lap;
    }
}

TEST(GameState, ProfileChangeStartsANewCareer)
{
    CPGameState state;
    state.SetProfileName("anna");
    state.SetSaveSlot(3);
    state.SetCurrentMission(7);
    state.SetPoints(90);
    state.SetRacesPassed(4);
    // A reference into the table, so the assignment below changes the state itself.
    PLevelRecord& record = *state.GetLevelRecord(2);
    record = {61.5f, 9, "bmw", {PRunSample{}}};

    // Setting the name it already has is no change, so the career goes on as it was.
    state.SetProfileName("anna");
    EXPECT_EQ(state.GetSaveSlot(), 3);
    EXPECT_EQ(state.GetCurrentMission(), 7);
    EXPECT_EQ(state.GetPoints(), 90);
    EXPECT_EQ(record.bestTime, 61.5f);

    state.SetProfileName("boris");
    EXPECT_EQ(state.GetProfileName(), "boris");
    EXPECT_EQ(state.GetSaveSlot(), -1);
    EXPECT_EQ(state.GetCurrentMission(), 1);
    EXPECT_EQ(state.GetPoints(), 0);
    // The number of races passed is not part of what a new career resets.
    EXPECT_EQ(state.GetRacesPassed(), 4);
    for (int number = 1; number <= CPGameState::kLevelCount; ++number)
    {
        const PLevelRecord& cleared = *state.GetLevelRecord(number);
        EXPECT_EQ(cleared.bestTime, 0.0f);
        EXPECT_EQ(cleared.mark, PLevelRecord::kInitialMark);
        EXPECT_EQ(cleared.carName, "");
        EXPECT_TRUE(cleared.run.empty());
    }
}

TEST(GameState, LevelNumbersOutsideTheRecordTableFindNothing)
{
    CPGameState state;
    // Levels count from 1, so 0 is refused like -1. With the lowest integer, number - 1 would
    // overflow, so the range has to be checked before an index is calculated.
    for (int number : {0, -1, CPGameState::kLevelCount + 1, std::numeric_limits<int>::max(),
                       std::numeric_limits<int>::min()})
    {
        EXPECT_EQ(state.GetLevelRecord(number), nullptr) << number;
        EXPECT_FALSE(state.OfferBestLap(number, 30.0f, "bmw", {})) << number;
        EXPECT_EQ(state.GetScoreTable(number), nullptr) << number;
        EXPECT_FALSE(state.AddRecord(number, {"x", 1, 2, 3})) << number;
    }
    EXPECT_NE(state.GetLevelRecord(1), nullptr);
    EXPECT_NE(state.GetLevelRecord(CPGameState::kLevelCount), nullptr);
}

TEST(GameState, BestLapTakesOnlyFasterLapsOfPositiveFiniteTime)
{
    CPGameState state;
    PRunSample sample;
    sample.time = 0.05f;
    EXPECT_FALSE(state.OfferBestLap(4, 0.0f, "bmw", {sample}));
    EXPECT_FALSE(state.OfferBestLap(4, -3.0f, "bmw", {sample}));
    // NaN fails every ordered comparison, so a check for time <= 0 alone would let it through.
    EXPECT_FALSE(state.OfferBestLap(4, std::nanf(""), "bmw", {sample}));
    EXPECT_FALSE(state.OfferBestLap(4, std::numeric_limits<float>::infinity(), "bmw", {sample}));
    EXPECT_EQ(state.GetLevelRecord(4)->bestTime, 0.0f);

    // A stored bestTime of 0 means that there is no record yet, which is why 70 is accepted
    // although it is larger.
    EXPECT_TRUE(state.OfferBestLap(4, 70.0f, "bmw", {sample}));
    // An equal time is refused: a lap has to beat the record, as 69.5 does below.
    EXPECT_FALSE(state.OfferBestLap(4, 70.0f, "uaz", {}));
    EXPECT_FALSE(state.OfferBestLap(4, 0.0f, "uaz", {}));
    EXPECT_TRUE(state.OfferBestLap(4, 69.5f, "uaz", {sample, sample}));
    const PLevelRecord& record = *state.GetLevelRecord(4);
    EXPECT_EQ(record.bestTime, 69.5f);
    EXPECT_EQ(record.carName, "uaz");
    // The new run replaces the old one; appended to its single sample it would hold three.
    EXPECT_EQ(record.run.size(), 2u);
}

TEST(GameState, CoefficientNumbersOutsideOneToFourReadAsOneAndChangeNothing)
{
    CPGameState state;
    state.SetDifficultyCoefficient(2, 0.5f);
    // Writes to 0 and 5 must not land on a neighbour, so coefficient 1 is read back as well.
    state.SetDifficultyCoefficient(0, 7.0f);
    state.SetDifficultyCoefficient(5, 7.0f);
    EXPECT_EQ(state.GetDifficultyCoefficient(2), 0.5f);
    EXPECT_EQ(state.GetDifficultyCoefficient(0), 1.0f);
    EXPECT_EQ(state.GetDifficultyCoefficient(5), 1.0f);
    EXPECT_EQ(state.GetDifficultyCoefficient(1), 1.0f);
}

TEST(GameState, CheckpointIndexesOutsideTheListFindNothing)
{
    CPGameState state;
    // No mission is loaded, so even index 0 is past the end.
    EXPECT_EQ(state.FindCheckpoint(0), nullptr);
    EXPECT_EQ(state.FindCheckpoint(-1), nullptr);
    EXPECT_EQ(state.FindEnemySources("group"), nullptr);
}

TEST(GameState, LapTimeLimitSetsItsCopy)
{
    CPGameState state;
    state.SetLapTimeLimit(45.0f);
    EXPECT_EQ(state.GetLapTimeLimit(), 45.0f);
    EXPECT_EQ(state.GetLapTimeLimitCopy(), 45.0f);
    // Moves the level time away from 0, as the reset would otherwise prove nothing.
    state.AddLevelTime(2.0f);
    state.ResetLevelTime();
    EXPECT_EQ(state.GetLevelTime(), 0.0f);
}

TEST(GameState, ScoreAdditionsStopAtTheIntegerLimits)
{
    CPGameState state;
    // One below the maximum, so adding 5 would overflow a 32-bit integer. The score has to stop at
    // 2147483647.
    state.SetScore(std::numeric_limits<std::int32_t>::max() - 1);
    state.AddScore(5);
    EXPECT_EQ(state.GetScore(), std::numeric_limits<std::int32_t>::max());
}

TEST(BonusList, HoldsAReferenceUntilErasedOrCleared)
{
    // Both objects are declared before the list and therefore outlive it.
    auto first = std::make_unique<CPGameObject>("first");
    auto second = std::make_unique<CPGameObject>("second");
    CPBonusList list;
    list.Add(first.get(), 1);
    list.Add(second.get(), 2);
    list.Add(first.get(), 3);
    EXPECT_GT(first->GetRefCount(), 0);

    // first is listed twice, as 1 and 3. Erase removes the earlier entry only and leaves 2 and 3
    // in their order.
    EXPECT_TRUE(list.Erase(first.get()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.Entries()[0].object.Get(), second.get());
    EXPECT_EQ(list.Entries()[1].number, 3);
    EXPECT_FALSE(list.Erase(nullptr));

    CPGameObject stranger("stranger");
    EXPECT_FALSE(list.Erase(&stranger));
    EXPECT_EQ(list.size(), 2u);

    list.Clear();
    EXPECT_EQ(list.size(), 0u);
    // The count can still be read at 0, so giving back the last reference does not destroy the
    // object; the unique pointer owns it.
    EXPECT_EQ(first->GetRefCount(), 0);
    EXPECT_EQ(second->GetRefCount(), 0);
}

TEST(BonusList, AnObjectThatEndsWhileListedReadsAsNullAndIsNotReleased)
{
    auto object = std::make_unique<CPGameObject>("pickup");
    CPBonusList list;
    list.Add(object.get(), 1);
    // The object ends while it is listed. Its entry stays but reads as null, so Clear must not
    // touch the memory that was freed here.
    object.reset();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.Entries()[0].object.Get(), nullptr);
    list.Clear();
    EXPECT_EQ(list.size(), 0u);
}

TEST(GameState, BestLapIsTheShortestTimedLapOfTheRace)
{
    CPGameState state;
    state.SetLapCount(0);
    EXPECT_FALSE(state.GetBestLapTime());
    // The zero, the NaN and the negative entry do not count as timed laps, although 0 and -2 would
    // win a plain minimum.
    const float laps[] = {65.5f, 0.0f, 61.25f, std::nanf(""), -2.0f, 30.0f};
    for (std::int32_t lap = 1; lap <= 6; ++lap)
    {
        state.SetCurrentLap(lap);
        state.SetCurrentLapTime(laps[lap - 1]);
    }
    // Only laps up to the lap count compete. Two laps leave 65.5, five let in the 61.25 of lap 3,
    // and the 30 of lap 6 needs a higher count.
    state.SetLapCount(2);
    EXPECT_EQ(state.GetBestLapTime(), 65.5f);
    state.SetLapCount(5);
    EXPECT_EQ(state.GetBestLapTime(), 61.25f);
    // A count far beyond the stored laps has to stop at the end of the table.
    state.SetLapCount(1000000);
    EXPECT_EQ(state.GetBestLapTime(), 30.0f);
    state.ClearRaceData();
    EXPECT_FALSE(state.GetBestLapTime());
}
