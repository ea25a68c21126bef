/*
 * Checks which reference calls CPRefPtr and its typed form CPRefPtrT make, and in what order.
 * CountingObject appends A to its calls string for an added reference and R for a released one, so
 * a string such as "ARA" is the full history of an object. The objects mostly live on the stack,
 * which works because the pointers release but never delete.
 */
#include "core/PRefPtr.h"
#include "tests/core/CountingObject.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RefPtr, NullPointerMakesNoCallAnywhere)
{
    CPRefPtr empty;
    EXPECT_FALSE(empty.IsSet());
    EXPECT_EQ(empty.Get(), nullptr);
    CPRefPtr fromNull(static_cast<CPObject*>(nullptr));
    CPRefPtr copy(empty);
    copy = empty;
    copy = static_cast<CPObject*>(nullptr);
    EXPECT_FALSE(copy.IsSet());
    EXPECT_FALSE(static_cast<bool>(fromNull));
}

TEST(RefPtr, TakingAnObjectAddsAReferenceAndLettingGoReleasesIt)
{
    CountingObject object;
    {
        CPRefPtr pointer(&object);
        EXPECT_TRUE(pointer.IsSet());
        EXPECT_EQ(pointer.Get(), &object);
        EXPECT_EQ(object.calls, "A");
        EXPECT_EQ(object.GetRefCount(), 1);
    }
    EXPECT_EQ(object.calls, "AR");
    EXPECT_EQ(object.GetRefCount(), 0);
}

TEST(RefPtr, CopyAddsAReference)
{
    CountingObject object;
    CPRefPtr first(&object);
    CPRefPtr second(first);
    EXPECT_EQ(object.calls, "AA");
    EXPECT_EQ(object.GetRefCount(), 2);
    EXPECT_EQ(second.Get(), &object);
}

TEST(RefPtr, AssignmentReleasesTheOldObjectBeforeTakingTheNewOne)
{
    CountingObject first;
    CountingObject second;
    CPRefPtr pointer(&first);
    pointer = &second;
    EXPECT_EQ(first.calls, "AR");
    EXPECT_EQ(second.calls, "A");
    CPRefPtr other(&first);
    pointer = other;
    EXPECT_EQ(second.calls, "AR");
    // The letters are the first take, the release when second replaced it, the take by other, and
    // the take when pointer was assigned from other.
    EXPECT_EQ(first.calls, "ARAA");
    pointer = static_cast<CPObject*>(nullptr);
    EXPECT_EQ(first.calls, "ARAAR");
}

TEST(RefPtr, SelfAssignmentReleasesThenAddsAReference)
{
    CountingObject object;
    CPRefPtr pointer(&object);
    object.AddRef();
    object.calls.clear();
    CPRefPtr& alias = pointer;
    // Assigning the object already held is not skipped: it is released and then added again,
    // giving RA. Assigning the raw address takes the same path and appends another RA.
    pointer = alias;
    EXPECT_EQ(object.calls, "RA");
    EXPECT_EQ(object.GetRefCount(), 1);
    EXPECT_TRUE(IsLiveObject(&object));
    pointer = &object;
    EXPECT_EQ(object.calls, "RARA");
    EXPECT_EQ(object.GetRefCount(), 1);
}

TEST(RefPtr, ReleaseNeverDeletes)
{
    int destroyed = 0;
    auto* object = new CountingObject(&destroyed);
    {
        CPRefPtr pointer(object);
    }
    // The last reference is gone, yet the object lives on. Whoever created it with new must also
    // delete it.
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(IsLiveObject(object));
    delete object;
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, ContainerReleasesEachElementOnce)
{
    CountingObject object;
    {
        std::vector<CPRefPtr> pointers(3, CPRefPtr(&object));
        // Filling the vector makes calls of its own, through the temporary and the three copies.
        // Clearing the log leaves only the releases made when the vector ends.
        object.calls.clear();
    }
    EXPECT_EQ(object.calls, "RRR");
}

TEST(RefPtr, MovingCopiesWithTheSameCalls)
{
    CountingObject object;
    CPRefPtr source(&object);
    // A move acts as a copy: the new pointer adds its own reference and nothing is released, hence
    // AA.
    CPRefPtr target(std::move(source));
    EXPECT_EQ(object.calls, "AA");
    EXPECT_EQ(target.Get(), &object);
}

TEST(RefPtrT, HoldsTheTypedObjectWithTheSameCalls)
{
    CountingObject first;
    CountingObject second;
    CPRefPtrT<CountingObject> pointer(&first);
    EXPECT_EQ(pointer->calls, "A");
    CPRefPtrT<CountingObject> copy(pointer);
    EXPECT_EQ(first.calls, "AA");
    copy = &second;
    EXPECT_EQ(first.calls, "AAR");
    EXPECT_EQ(copy.Get(), &second);
    // Both typed pointers now hold second, so first has had two takes and two releases, AARR, and
    // second has been taken twice.
    pointer = copy;
    EXPECT_EQ(first.calls, "AARR");
    EXPECT_EQ(second.calls, "AA");
    EXPECT_EQ(&*pointer, &second);
    CPRefPtr untyped = pointer;
    EXPECT_EQ(untyped.Get(), &second);
}
