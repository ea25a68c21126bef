// The table of objects handed to scripts: stale addresses and its bound.

#include "core/PObject.h"
#include "script/HandedObjects.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

class Plain : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(Plain); }
    std::string GetTypeName() const override { return "Plain"; }
};

} // namespace

TEST(ObjectHandlesTest, OnlyTheObjectHandedOutAtAnAddressIsNamedByIt)
{
    HandedObjects table;
    alignas(Plain) std::byte storage[sizeof(Plain)];
    auto* first = new (storage) Plain;
    table.Record(first);
    EXPECT_FALSE(table.IsStale(first));
    first->~Plain();
    auto* second = new (storage) Plain;
    EXPECT_TRUE(table.IsStale(second)) << "a newcomer at the address of an ended object";
    table.Record(second);
    EXPECT_FALSE(table.IsStale(second)) << "until it is handed out itself";
    second->~Plain();

    Plain never;
    EXPECT_FALSE(table.IsStale(&never)) << "an address never handed out";
    table.Record(nullptr);
    EXPECT_EQ(table.size(), 1u);
}

TEST(ObjectHandlesTest, EntriesOfEndedObjectsAreDroppedAsTheTableGrows)
{
    HandedObjects table;
    std::vector<std::unique_ptr<Plain>> kept(10);
    for (auto& object : kept)
    {
        object = std::make_unique<Plain>();
        table.Record(object.get());
    }
    for (int round = 0; round < 20; ++round)
    {
        std::vector<std::unique_ptr<Plain>> batch(1000);
        for (auto& object : batch)
        {
            object = std::make_unique<Plain>();
            table.Record(object.get());
        }
        EXPECT_LT(table.size(), HandedObjects::kMinPruneSize) << "round " << round;
    }
    for (const auto& object : kept)
        EXPECT_FALSE(table.IsStale(object.get()));
}
