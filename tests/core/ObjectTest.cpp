/*
 * Checks the bookkeeping around the common object base: reference counts, the registry of live
 * objects, serial numbers and the queue for delayed deletion. Constructing an object enters it in
 * the registry and destroying it removes it there and from the queue, which is how pointers can be
 * tested for life and how double deletion is avoided. Registry and queue are global, so the
 * registry tests compare sizes with an earlier count, and the queue tests share a fixture that
 * demands an empty queue at the start. Destructions are observed through counters handed to the
 * test objects.
 */
#include "core/PObject.h"
#include "tests/core/CountingObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace
{

// The last `count` entries of the registry, oldest first.
std::vector<CPObject*> LastRegistered(std::size_t count)
{
    const auto& objects = g_ObjectRegistry().Objects();
    // With too few entries std::prev would step before the beginning, so an empty list is returned
    // and the caller's comparison fails cleanly.
    if (objects.size() < count)
        return {};
    return {std::prev(objects.end(), static_cast<std::ptrdiff_t>(count)), objects.end()};
}

// Deletes a given object when it is destroyed.
class DeletesAnother : public CountingObject
{
public:
    DeletesAnother(int* destroyed, CPObject* other) : CountingObject(destroyed), m_other(other) {}
    // Owns the other object. It is deleted before the base destructor runs, so while this object
    // is still being destroyed the other one is already gone.
    ~DeletesAnother() override { delete m_other; }

private:
    CPObject* m_other;
};

// Queues a new object for deletion when it is destroyed.
class QueuesAnother : public CountingObject
{
public:
    QueuesAnother(int* destroyed, int* otherDestroyed)
        : CountingObject(destroyed), m_otherDestroyed(otherDestroyed)
    {
    }
    // The push happens in the middle of a destructor, so when the queue itself triggers the
    // destruction, it grows while it is being emptied.
    ~QueuesAnother() override { g_DeleteQueue().push_back(new CountingObject(m_otherDestroyed)); }

private:
    int* m_otherDestroyed;
};

// The queue is global, so leftovers from elsewhere would spoil the counts and stop the test at
// once. TearDown runs after the locals of the test body are gone, so objects that count into such
// locals must be deleted before the body ends.
class DeleteQueue : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(g_DeleteQueue().empty()); }
    void TearDown() override { DeleteQueuedObjects(); }
};

} // namespace

TEST(Object, StartsWithCountZero)
{
    CountingObject object;
    EXPECT_EQ(object.GetRefCount(), 0);
    EXPECT_EQ(object.GetTypeName(), "CountingObject");
    EXPECT_EQ(object.GetInstanceSize(), sizeof(CountingObject));
}

// Release doesn't count down: one call takes the count from 5 straight to 0, and a further call
// leaves it there. It doesn't delete the object either, so the unique_ptr remains the owner.
TEST(Object, OneReleaseAfterManyAddRefsLeavesCountZeroAndTheObjectAlive)
{
    int destroyed = 0;
    auto object = std::make_unique<CountingObject>(&destroyed);
    for (int i = 0; i < 5; ++i)
        object->AddRef();
    EXPECT_EQ(object->GetRefCount(), 5);
    object->Release();
    EXPECT_EQ(object->GetRefCount(), 0);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(IsLiveObject(object.get()));
    object->Release();
    EXPECT_EQ(object->GetRefCount(), 0);
}

TEST(ObjectRegistry, ListsObjectsInConstructionOrderAndDropsDestroyedOnes)
{
    // Other objects may already be registered, so sizes are compared with this starting value and
    // never with fixed numbers.
    const std::size_t before = g_ObjectRegistry().size();
    auto first = std::make_unique<CountingObject>();
    auto second = std::make_unique<CountingObject>();
    auto third = std::make_unique<CountingObject>();
    EXPECT_EQ(g_ObjectRegistry().size(), before + 3);
    EXPECT_EQ(LastRegistered(3), (std::vector<CPObject*>{first.get(), second.get(), third.get()}));

    // The address is saved first because reset leaves the unique_ptr null. Afterwards it points to
    // freed memory, so the liveness check may use only its value.
    CPObject* const secondAddress = second.get();
    second.reset();
    EXPECT_EQ(g_ObjectRegistry().size(), before + 2);
    // Removing the middle object closes the gap and keeps the order of the others.
    EXPECT_EQ(LastRegistered(2), (std::vector<CPObject*>{first.get(), third.get()}));
    EXPECT_FALSE(IsLiveObject(secondAddress));
    EXPECT_TRUE(IsLiveObject(first.get()));
    EXPECT_TRUE(IsLiveObject(third.get()));

    first.reset();
    third.reset();
    EXPECT_EQ(g_ObjectRegistry().size(), before);
}

TEST(ObjectRegistry, NullAndForeignPointersAreNotLive)
{
    EXPECT_FALSE(IsLiveObject(nullptr));
    int notAnObject = 0;
    // The pointer leads to an int, so IsLiveObject has to search for the address and must not read
    // an object through it.
    EXPECT_FALSE(IsLiveObject(reinterpret_cast<const CPObject*>(&notAnObject)));
}

TEST(ObjectRegistry, CopyIsANewObjectWithCountZero)
{
    CountingObject original;
    original.AddRef();
    original.AddRef();
    const std::size_t before = g_ObjectRegistry().size();
    {
        // Copying makes a separate object: it gets its own registry entry and starts at count 0,
        // although the original stands at 2. The inner scope ends its life so that the removal can
        // be checked as well.
        CountingObject copy(original);
        EXPECT_EQ(copy.GetRefCount(), 0);
        EXPECT_EQ(g_ObjectRegistry().size(), before + 1);
        EXPECT_EQ(LastRegistered(1), std::vector<CPObject*>{&copy});
        EXPECT_TRUE(IsLiveObject(&copy));
    }
    EXPECT_EQ(g_ObjectRegistry().size(), before);
    EXPECT_TRUE(IsLiveObject(&original));
    EXPECT_EQ(original.GetRefCount(), 2);
}

TEST(ObjectRegistry, AssignmentKeepsEachObjectsCountAndEntry)
{
    CountingObject target;
    CountingObject source;
    source.AddRef();
    const std::size_t before = g_ObjectRegistry().size();
    // Assignment copies neither the count nor the registration. The target stays at 0 while the
    // source holds 1, and no entry is added.
    target = source;
    EXPECT_EQ(target.GetRefCount(), 0);
    EXPECT_EQ(source.GetRefCount(), 1);
    EXPECT_EQ(g_ObjectRegistry().size(), before);
    EXPECT_TRUE(IsLiveObject(&target));
}

TEST(ObjectSerial, EachObjectHasItsOwnACopyANewOneAndAssignmentKeepsThem)
{
    CountingObject first;
    CountingObject second;
    const CountingObject copy(first);
    // Saved before the assignment below, so the later comparison is against the old serial and
    // would notice if it were overwritten.
    const std::uint64_t secondSerial = second.GetSerial();
    EXPECT_NE(first.GetSerial(), 0u);
    EXPECT_NE(first.GetSerial(), secondSerial);
    EXPECT_NE(copy.GetSerial(), first.GetSerial());
    EXPECT_NE(copy.GetSerial(), secondSerial);

    second = first;
    EXPECT_EQ(second.GetSerial(), secondSerial);
}

TEST(ObjectSerial, AnObjectMadeAtAFreedAddressIsNotTakenForTheOldOne)
{
    alignas(CountingObject) unsigned char storage[sizeof(CountingObject)];
    auto* first = new (storage) CountingObject;
    const std::uint64_t firstSerial = first->GetSerial();
    // This form needs both the address and the serial to match a live object.
    EXPECT_TRUE(IsLiveObject(first, firstSerial));
    first->~CountingObject();
    EXPECT_FALSE(IsLiveObject(first, firstSerial));

    auto* second = new (storage) CountingObject;
    const std::uint64_t secondSerial = second->GetSerial();
    // The rest of the test depends on the equal addresses, because only then is the serial the one
    // thing that separates the two objects.
    ASSERT_EQ(static_cast<CPObject*>(second), static_cast<CPObject*>(first));
    EXPECT_NE(secondSerial, firstSerial);
    EXPECT_TRUE(IsLiveObject(second, secondSerial));
    EXPECT_FALSE(IsLiveObject(second, firstSerial));
    second->~CountingObject();
    EXPECT_FALSE(IsLiveObject(second, secondSerial));
    // Zero belongs to no object, and null isn't live even when paired with it.
    EXPECT_FALSE(IsLiveObject(nullptr, 0));
}

TEST_F(DeleteQueue, EmptyQueueDoesNothing)
{
    const std::size_t before = g_ObjectRegistry().size();
    DeleteQueuedObjects();
    EXPECT_TRUE(g_DeleteQueue().empty());
    EXPECT_EQ(g_ObjectRegistry().size(), before);
}

TEST_F(DeleteQueue, DeletesQueuedObjectsInOrderAndSkipsNullEntries)
{
    int destroyed = 0;
    auto* first = new CountingObject(&destroyed);
    auto* second = new CountingObject(&destroyed);
    g_DeleteQueue().push_back(first);
    // A null entry is stored and counted like any other, giving size 3, but only the two real
    // objects are destroyed.
    g_DeleteQueue().push_back(nullptr);
    g_DeleteQueue().push_back(second);
    EXPECT_EQ(g_DeleteQueue().size(), 3u);
    DeleteQueuedObjects();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(g_DeleteQueue().empty());
    EXPECT_FALSE(IsLiveObject(first));
    EXPECT_FALSE(IsLiveObject(second));
}

TEST_F(DeleteQueue, OnlyNullEntriesAreDropped)
{
    g_DeleteQueue().push_back(nullptr);
    g_DeleteQueue().push_back(nullptr);
    DeleteQueuedObjects();
    EXPECT_TRUE(g_DeleteQueue().empty());
}

TEST_F(DeleteQueue, ObjectQueuedTwiceIsDeletedOnce)
{
    int destroyed = 0;
    auto* object = new CountingObject(&destroyed);
    g_DeleteQueue().push_back(object);
    // The queue accepts duplicates, so its size is 2. The first deletion takes out the remaining
    // entry too, otherwise the second would delete freed memory.
    g_DeleteQueue().push_back(object);
    EXPECT_EQ(g_DeleteQueue().size(), 2u);
    DeleteQueuedObjects();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(g_DeleteQueue().empty());
}

TEST_F(DeleteQueue, ObjectDeletedByItsOwnerLeavesTheQueue)
{
    int destroyed = 0;
    auto* object = new CountingObject(&destroyed);
    auto* kept = new CountingObject(&destroyed);
    g_DeleteQueue().push_back(object);
    g_DeleteQueue().push_back(kept);
    g_DeleteQueue().push_back(object);
    // Deleting the object directly removes both of its entries, so the size falls from 3 to 1. The
    // following Contains call compares just the pointer value.
    delete object;
    EXPECT_EQ(g_DeleteQueue().size(), 1u);
    EXPECT_FALSE(g_DeleteQueue().Contains(object));
    EXPECT_EQ(g_DeleteQueue().Entries().front(), kept);
    DeleteQueuedObjects();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(DeleteQueue, ObjectDeletedByAnotherQueuedObjectIsNotDeletedAgain)
{
    int destroyed = 0;
    auto* child = new CountingObject(&destroyed);
    auto* parent = new DeletesAnother(&destroyed, child);
    // The parent comes first, so its destructor deletes the child while the child still waits in
    // the queue. That entry has to vanish in time. A total of 2 is one destruction each.
    g_DeleteQueue().push_back(parent);
    g_DeleteQueue().push_back(child);
    DeleteQueuedObjects();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(g_DeleteQueue().empty());
}

TEST_F(DeleteQueue, ObjectsQueuedWhileEmptyingAreDeletedToo)
{
    int destroyed = 0;
    int otherDestroyed = 0;
    // Emptying must go on until nothing is left. A pass over a copy or over the initial size of 1
    // would leave the newly queued object behind.
    g_DeleteQueue().push_back(new QueuesAnother(&destroyed, &otherDestroyed));
    DeleteQueuedObjects();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(otherDestroyed, 1);
    EXPECT_TRUE(g_DeleteQueue().empty());
}

TEST(ObjectId, IsTheFullWidthSignedAddress)
{
    EXPECT_EQ(ObjectIdText(nullptr), "0");
    const void* high =
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x7fff12345678ull));
    // This address needs more than 32 bits: cut to its low half, 0x12345678, it would read
    // 305419896.
    EXPECT_EQ(ObjectIdText(high), "140733498807928");
    const void* top = reinterpret_cast<const void*>(~std::uintptr_t{0});
    // The address is printed as a signed number, so one with all bits set becomes -1.
    EXPECT_EQ(ObjectIdText(top), "-1");
    CountingObject object;
    EXPECT_EQ(ObjectIdText(&object), std::to_string(reinterpret_cast<std::intptr_t>(&object)));
}
