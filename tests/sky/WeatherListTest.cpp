/*
 * Checks reading weather states from a text file, choosing the next state and drawing how long a
 * state lasts. The loading tests write a file into a temporary folder, load it and compare the
 * fields or the number of states kept. The choosing and duration tests depend on the engine's one
 * shared generator, so those that need known draws seed it first. Some replay the same draws
 * through a plain model and compare the results, which makes the order and number of draws part of
 * what is checked.
 */
#include "DynamicSky/PWeatherList.h"
#include "core/Random.h"
#include "tests/sky/SkyFolderText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

class WeatherListTest : public ::testing::Test
{
protected:
    void Write(const std::string& name, const std::string& text) const
    {
        folder.WriteFile("Data/Clouds/" + name, text);
    }

    // Overwrites the same weather.txt on each call and loads it into a fresh list, so nothing
    // carries over from an earlier call in the same test.
    CPWeatherList Loaded(const std::string& text) const
    {
        Write("weather.txt", text);
        CPWeatherList list;
        list.Load("weather.txt");
        return list;
    }

    TempFolder folder;
};

TEST_F(WeatherListTest, ReadsEveryFieldOfAStateInFileOrder)
{
    // The text mixes in a line comment, a block comment over two lines and a quoted name with a
    // space, all of which the reader has to get past without losing its place.
    const CPWeatherList list = Loaded(
        "// the states\ncount 2\n" + WeatherBlock("clear.txt", 0.75f, 0, 3.0f, 40.0f, 0.25f) +
        "\n/* a block\n comment */\n" + WeatherBlock("\"storm clouds.txt\"", 0.5f, 1));

    ASSERT_EQ(list.GetCount(), 2);
    const PWeatherState& first = *list.GetState(0);
    EXPECT_FLOAT_EQ(first.fadeTime, 3.0f);
    EXPECT_FLOAT_EQ(first.baseDuration, 40.0f);
    EXPECT_FLOAT_EQ(first.spread, 0.25f);
    EXPECT_EQ(first.cloudSet, "clear.txt");
    // The numbers differ from one another, so a value read into the wrong field shows up.
    EXPECT_EQ(first.value1, 1);
    EXPECT_EQ(first.value2, 2);
    EXPECT_FLOAT_EQ(first.value3, 3.5f);
    EXPECT_FLOAT_EQ(first.value4, 4.5f);
    EXPECT_EQ(first.value5, 5);
    EXPECT_FLOAT_EQ(first.value6, 6.5f);
    EXPECT_EQ(first.value7, 7);
    EXPECT_EQ(first.value8, 8);
    EXPECT_FALSE(first.IsOvercast());
    EXPECT_FLOAT_EQ(first.probability, 0.75f);
    EXPECT_EQ(first.value9, 9);

    const PWeatherState& second = *list.GetState(1);
    EXPECT_EQ(second.cloudSet, "storm clouds.txt");
    EXPECT_TRUE(second.IsOvercast());
    EXPECT_FLOAT_EQ(second.probability, 0.5f);
    // An index outside 0 to count - 1 gives null, on either side.
    EXPECT_EQ(list.GetState(2), nullptr);
    EXPECT_EQ(list.GetState(-1), nullptr);
}

struct CountCase
{
    const char* name;
    std::string text;
    int expected;
};

class WeatherListCountTest : public WeatherListTest, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(WeatherListCountTest, KeepsTheCompleteStatesUpToTheCount)
{
    EXPECT_EQ(Loaded(GetParam().text).GetCount(), GetParam().expected);
}

// The count in the file is an upper limit, not a promise. Three states claimed with two whole
// blocks and a third that stops after its base give 2, and the largest int with one block gives 1,
// so reading has to end with the text.
INSTANTIATE_TEST_SUITE_P(
    Counts, WeatherListCountTest,
    ::testing::Values(
        CountCase{"NoStates", "count 0\n" + WeatherBlock("a", 1.0f), 0},
        CountCase{"NegativeCount", "count -3\n" + WeatherBlock("a", 1.0f), 0},
        CountCase{"FewerThanTheBlocks", "count 1\n" + WeatherBlock("a", 1) + WeatherBlock("b", 1),
                  1},
        CountCase{"LastBlockCutShort",
                  "count 3\n" + WeatherBlock("a", 1) + WeatherBlock("b", 1) + "fade 1\nbase 2\n",
                  2},
        CountCase{"HugeCountShortFile", "count 2147483647\n" + WeatherBlock("a", 1), 1},
        CountCase{"EmptyFile", "", 0}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(WeatherListTest, KeepsAtMostTheBoundedNumberOfStates)
{
    // Both the count and the blocks go five past the limit, so only the limit can stop the
    // reading. The first states are kept, and the last of them is numbered kMaxStates - 1.
    std::string text = "count " + std::to_string(CPWeatherList::kMaxStates + 5) + "\n";
    for (std::size_t i = 0; i < CPWeatherList::kMaxStates + 5; ++i)
        text += WeatherBlock("set" + std::to_string(i), 1.0f);

    const CPWeatherList list = Loaded(text);

    ASSERT_EQ(list.GetCount(), static_cast<int>(CPWeatherList::kMaxStates));
    EXPECT_EQ(list.GetStates().back().cloudSet,
              "set" + std::to_string(CPWeatherList::kMaxStates - 1));
}

TEST_F(WeatherListTest, AMissingFileAddsNothingAndALoadAppends)
{
    Write("one.txt", "count 1\n" + WeatherBlock("first", 1.0f));
    CPWeatherList list;
    list.Load("missing.txt");
    EXPECT_EQ(list.GetCount(), 0);

    // The second load of the same file adds its state again: loading neither clears the list nor
    // drops duplicates.
    list.Load("one.txt");
    list.Load("one.txt");

    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(WeatherListTest, ChoosingFromAnEmptyListGivesNoState)
{
    EXPECT_EQ(CPWeatherList().ChooseNext(0), -1);
}

TEST_F(WeatherListTest, ASingleStateIsKept)
{
    const CPWeatherList list = Loaded("count 1\n" + WeatherBlock("a", 1.0f));
    EXPECT_EQ(list.ChooseNext(0), 0);
}

TEST_F(WeatherListTest, StatesThatNoDrawCanAcceptLeaveTheCurrentOne)
{
    // A chance is never below 0, so the negative probabilities of b and c can't be met. From a
    // there is nowhere to go and the choice has to end with a itself, not draw for ever; from b
    // only a can be accepted.
    const CPWeatherList list = Loaded("count 3\n" + WeatherBlock("a", 1.0f) +
                                      WeatherBlock("b", -0.5f) + WeatherBlock("c", -1.0f));
    EXPECT_EQ(list.ChooseNext(0), 0);
    EXPECT_EQ(list.ChooseNext(1), 0);
}

namespace
{

// The documented choice replayed on the engine's generator: a random other
// state, accepted when (draw mod 100) x 0.01 does not exceed its probability.
int ModelChoice(const std::vector<float>& probabilities, int current)
{
    const auto count = static_cast<int>(probabilities.size());
    for (;;)
    {
        // The index draw comes first, and landing on the current state costs no chance draw.
        // Changing either would shift every later draw.
        const int index = EngineRand() % count;
        if (index == current)
            continue;
        const float chance = static_cast<float>(EngineRand() % 100) * 0.01f;
        if (chance <= probabilities[static_cast<std::size_t>(index)])
            return index;
    }
}

} // namespace

// A state of probability 0 is accepted by a draw of 0 only, one in a hundred:
// the choices, and the draws they take, are those of the model.
TEST_F(WeatherListTest, AStateOfProbabilityZeroIsStillReached)
{
    // These must match the probabilities in the blocks below, in the same order, or the model
    // answers for a different list.
    const std::vector<float> probabilities = {0.5f, 0.0f, 1.0f};
    const CPWeatherList list = Loaded("count 3\n" + WeatherBlock("a", 0.5f) +
                                      WeatherBlock("b", 0.0f) + WeatherBlock("c", 1.0f));
    constexpr int kChoices = 3000;
    constexpr unsigned int kSeed = 7;
    EngineSeed(kSeed);
    std::vector<int> chosen;
    for (int i = 0; i < kChoices; ++i)
        chosen.push_back(list.ChooseNext(0));
    // Taken right after the choices, this shows where the generator stands. A choice that used one
    // draw more or fewer would give a different number here even if the states chosen agreed.
    const int nextDraw = EngineRand();

    EngineSeed(kSeed);
    std::vector<int> modelled;
    for (int i = 0; i < kChoices; ++i)
        modelled.push_back(ModelChoice(probabilities, 0));
    EXPECT_EQ(chosen, modelled);
    EXPECT_EQ(nextDraw, EngineRand()) << "each choice took the model's draws";
    // From a, an index draw picks b as often as c, but b passes one time in a hundred and c every
    // time. That makes about 3000 / 101, or 30, visits to b.
    EXPECT_GT(std::count(chosen.begin(), chosen.end(), 1), 0) << "b was reached";
}

TEST_F(WeatherListTest, TheNextStateIsAnotherOneAndEveryOtherOneIsDrawn)
{
    const CPWeatherList list = Loaded("count 3\n" + WeatherBlock("a", 1.0f) +
                                      WeatherBlock("b", 1.0f) + WeatherBlock("c", 0.1f));
    EngineSeed(3);
    std::set<int> drawn;
    // State c passes only about one chance draw in ten, so it takes many rounds to be sure of
    // meeting it; 500 leave ample room.
    for (int i = 0; i < 500; ++i)
    {
        const int next = list.ChooseNext(0);
        EXPECT_NE(next, 0);
        drawn.insert(next);
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2}));
}

TEST_F(WeatherListTest, TheChoiceRepeatsUnderTheSameSeed)
{
    const CPWeatherList list =
        Loaded("count 4\n" + WeatherBlock("a", 0.3f) + WeatherBlock("b", 0.6f) +
               WeatherBlock("c", 0.9f) + WeatherBlock("d", 0.2f));
    auto sequence = [&list]()
    {
        EngineSeed(11);
        std::vector<int> states;
        int current = 0;
        // Each choice starts from the one before, so one differing draw would change the rest of
        // the sequence too.
        for (int i = 0; i < 50; ++i)
            states.push_back(current = list.ChooseNext(current));
        return states;
    };
    EXPECT_EQ(sequence(), sequence());
}

struct DurationCase
{
    const char* name;
    float base;
    float spread;
    // The draw is reduced by this before it is turned into tenths.
    int modulus; // 0: the base duration itself
};

class WeatherDurationTest : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(WeatherDurationTest, IsTheBaseLessItsSpreadPlusTenthsOfADraw)
{
    const DurationCase& c = GetParam();
    PWeatherState state;
    state.baseDuration = c.base;
    state.spread = c.spread;
    // Seeded twice: the first draw is taken here to work out the expected value, then the
    // generator is set back so that DrawDuration meets the same draw.
    EngineSeed(5);
    const int draw = EngineRand();
    EngineSeed(5);

    const float duration = CPWeatherList::DrawDuration(state);

    if (c.modulus == 0)
        EXPECT_FLOAT_EQ(duration, c.base);
    else
        EXPECT_FLOAT_EQ(duration,
                        c.base - c.base * c.spread + static_cast<float>(draw % c.modulus) * 0.1f);
}

// For base 10 and spread 0.5 the result starts at 10 - 5 = 5 and adds 0.0 to 9.9, so it runs from
// 5.0 to 14.9, around the base. A spread that is zero, negative or too small to leave a whole
// modulus gives the base unchanged. For the huge base, base less spread is 0 and the result is a
// tenth of the draw.
INSTANTIATE_TEST_SUITE_P(Durations, WeatherDurationTest,
                         ::testing::Values(DurationCase{"HalfSpread", 10.0f, 0.5f, 100},
                                           DurationCase{"NoSpread", 10.0f, 0.0f, 0},
                                           DurationCase{"ModulusBelowOne", 1.0f, 0.01f, 0},
                                           DurationCase{"NegativeSpread", 10.0f, -0.5f, 0},
                                           DurationCase{"HugeModulusTakesTheWholeDraw", 3.0e30f,
                                                        1.0f, 32768}),
                         [](const ::testing::TestParamInfo<DurationCase>& info)
                         { return std::string(info.param.name); });

} // namespace
