// The slot table behind object handles and weak references.

#include "core/PObject.h"
#include "core/PObjectHandles.h"
#include "core/PObjectSlots.h"
#include "tests/core/CountingObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

// The table is used directly here, without real objects. The two ints only supply distinct
// addresses, and nothing in the test uses them as objects.
TEST(CPObjectSlots, AHandleNamesItsObjectOnlyWhileItLivesThoughTheSlotIsReused)
{
    CPObjectSlots slots;
    int first = 0;
    int second = 0;
    const ObjectHandle firstHandle = slots.Acquire(reinterpret_cast<CPObject*>(&first));
    EXPECT_NE(firstHandle, 0u);
    EXPECT_TRUE(slots.IsCurrent(firstHandle));
    EXPECT_EQ(slots.Resolve(firstHandle), reinterpret_cast<CPObject*>(&first));

    slots.Free(firstHandle);
    const ObjectHandle secondHandle = slots.Acquire(reinterpret_cast<CPObject*>(&second));
    // Reusing the slot is what makes the test meaningful: both handles share the slot part, so
    // only the generation above it can tell the old handle from the new one.
    EXPECT_EQ(CPObjectSlots::SlotOf(secondHandle), CPObjectSlots::SlotOf(firstHandle))
        << "the freed slot is taken at once";
    EXPECT_NE(secondHandle, firstHandle);
    EXPECT_FALSE(slots.IsCurrent(firstHandle));
    EXPECT_EQ(slots.Resolve(firstHandle), nullptr);
    EXPECT_EQ(slots.Resolve(secondHandle), reinterpret_cast<CPObject*>(&second));

    // The stale handle still carries the slot of the second object. Freeing by slot alone would
    // end the second object's handle.
    slots.Free(firstHandle);
    EXPECT_EQ(slots.Resolve(secondHandle), reinterpret_cast<CPObject*>(&second))
        << "freeing a stale handle frees nothing";
}

TEST(CPObjectSlots, NumbersThatAreNoCurrentHandleResolveToNothing)
{
    CPObjectSlots slots;
    int object = 0;
    const ObjectHandle handle = slots.Acquire(reinterpret_cast<CPObject*>(&object));
    const ObjectHandle generation = ObjectHandle{1} << CPObjectSlots::kSlotBits;
    // The numbers are zero, the next slot, the same slot one generation later and earlier, the
    // same slot with the generation limit added, all bits set, and the highest slot number with
    // generation zero.
    for (ObjectHandle bad :
         {ObjectHandle{0}, handle + 1, handle + generation, handle - generation,
          handle + (ObjectHandle{CPObjectSlots::kGenerationLimit} << CPObjectSlots::kSlotBits),
          ~ObjectHandle{0}, ObjectHandle{CPObjectSlots::kSlotLimit - 1}})
        EXPECT_EQ(slots.Resolve(bad), nullptr) << bad;
    EXPECT_FALSE(slots.IsCurrent(0));
}

TEST(CPObjectSlots, ObjectsMadeInFreedStorageGetHandlesOfTheirOwn)
{
    // Raw storage puts every object of this test at one address, so the address can't tell them
    // apart.
    alignas(CountingObject) std::byte storage[sizeof(CountingObject)];
    std::vector<ObjectHandle> ended;
    for (int i = 0; i < 10000; ++i)
    {
        auto* object = new (storage) CountingObject;
        EXPECT_EQ(ObjectOfHandle(HandleOf(object)), object);
        // The handle has to be read while the object lives, and the explicit destructor call then
        // ends the object without releasing the storage.
        ended.push_back(HandleOf(object));
        object->~CountingObject();
    }
    auto* newcomer = new (storage) CountingObject;
    // The newcomer sits at the address of all 10000 ended objects, yet none of their handles may
    // lead to it.
    for (ObjectHandle handle : ended)
        ASSERT_EQ(ObjectOfHandle(handle), nullptr) << handle;
    EXPECT_EQ(ObjectOfHandle(HandleOf(newcomer)), newcomer);
    EXPECT_EQ(ObjectHandleText(newcomer), std::to_string(HandleOf(newcomer)));
    newcomer->~CountingObject();
    // Null gives the text of handle zero, the number that never resolves to an object.
    EXPECT_EQ(ObjectHandleText(nullptr), "0");
}
