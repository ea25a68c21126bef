/*
 * Tests CPAddressMap by running it beside std::unordered_map and by direct edge cases. The first
 * test sends the same random inserts and erases to both maps, compares each result at once and
 * compares the full contents now and then. The others empty the map in two orders and try null,
 * repeated and absent keys. Keys are made-up addresses that serve only as numbers.
 */
#include "core/PAddressMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{

// The pointers refer to no objects, so nothing may read through them.
const void* AddressOf(std::uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

// Checks every key the model holds, and a few it does not, against the map.
void ExpectSameContents(const CPAddressMap<int>& map,
                        const std::unordered_map<std::uintptr_t, int>& model,
                        std::uintptr_t keyLimit)
{
    // Equal sizes are needed as well as the key loop, since the loop would miss an entry outside
    // its range. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(map.size(), model.size());
    for (std::uintptr_t key = 16; key < keyLimit; key += 16)
    {
        const int* found = map.Find(AddressOf(key));
        const auto expected = model.find(key);
        if (expected == model.end())
            EXPECT_EQ(found, nullptr) << key;
        else if (found == nullptr)
            ADD_FAILURE() << "missing " << key;
        else
            EXPECT_EQ(*found, expected->second) << key;
    }
}

TEST(AddressMapTest, InsertFindAndEraseFollowAReferenceMapThroughGrowthAndShifts)
{
    CPAddressMap<int> map;
    std::unordered_map<std::uintptr_t, int> model;
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(7);
    constexpr std::uintptr_t kKeyLimit = 16 * 3000;
    // Draws 1 to 2999, giving keys from 16 to 47984. With 40000 steps the keys repeat often, so
    // inserts of held keys and erases of absent ones both occur.
    std::uniform_int_distribution<std::uintptr_t> keys(1, kKeyLimit / 16 - 1);
    for (int step = 0; step < 40000; ++step)
    {
        const std::uintptr_t key = keys(random) * 16;
        // About two steps in three insert, so the map fills up while erases keep making gaps.
        if (random() % 3 != 0)
        {
            const bool inserted = map.Insert(AddressOf(key), step);
            // emplace keeps the old value for a key it already has, so the map must also refuse
            // the new step number, or a later content check fails.
            EXPECT_EQ(inserted, model.emplace(key, step).second);
        }
        else
        {
            EXPECT_EQ(map.Erase(AddressOf(key)), model.erase(key) == 1);
        }
        if (step % 5000 == 0)
            ExpectSameContents(map, model, kKeyLimit);
    }
    ExpectSameContents(map, model, kKeyLimit);
}

TEST(AddressMapTest, ErasingEveryKeyInAnyOrderLeavesItEmptyAndUsable)
{
    for (const bool backwards : {false, true})
    {
        CPAddressMap<int> map;
        std::vector<std::uintptr_t> keys;
        // 500 keys, from 64 to 32000.
        for (std::uintptr_t key = 64; key <= 64 * 500; key += 64)
        {
            keys.push_back(key);
            ASSERT_TRUE(map.Insert(AddressOf(key), static_cast<int>(key)));
        }
        if (backwards)
            std::reverse(keys.begin(), keys.end());
        // The first pass erases in insertion order, the second in reverse.
        for (const std::uintptr_t key : keys)
        {
            ASSERT_TRUE(map.Erase(AddressOf(key)));
            EXPECT_FALSE(map.Contains(AddressOf(key)));
        }
        EXPECT_EQ(map.size(), 0u);
        // An emptied map must take a key it held before.
        EXPECT_TRUE(map.Insert(AddressOf(64), 1));
        EXPECT_EQ(*map.Find(AddressOf(64)), 1);
    }
}

TEST(AddressMapTest, RefusesNullAndRepeatedKeysWithoutChangingTheValue)
{
    CPAddressMap<int> map;
    EXPECT_FALSE(map.Insert(nullptr, 1));
    EXPECT_TRUE(map.Insert(AddressOf(32), 1));
    EXPECT_FALSE(map.Insert(AddressOf(32), 2));
    EXPECT_EQ(*map.Find(AddressOf(32)), 1);
    // 48 was not inserted, so erasing it must fail and leave the size at 1.
    EXPECT_FALSE(map.Erase(AddressOf(48)));
    EXPECT_EQ(map.size(), 1u);
}

} // namespace
