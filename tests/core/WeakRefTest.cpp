/*
 * Checks that CPWeakRef gives its object while that object lives, takes no reference on it, and
 * reads as null afterwards. The hard case is an address that is used again: objects are built and
 * ended in one fixed buffer, so that a newcomer sits exactly where the old object was.
 */
#include "core/PWeakRef.h"
#include "tests/core/CountingObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>

namespace
{

class OtherKind : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(OtherKind); }
    std::string GetTypeName() const override { return "OtherKind"; }
};

} // namespace

TEST(CPWeakRef, ReadsItsObjectWhileItLivesAndAddsNoReference)
{
    CountingObject object;
    const CPWeakRef<CountingObject> reference(&object);
    const CPWeakRef<CPObject> asBase(&object);
    EXPECT_EQ(reference.Get(), &object);
    EXPECT_EQ(asBase.Get(), &object);
    EXPECT_TRUE(reference.RefersTo(&object));
    EXPECT_EQ(object.calls, "");

    const CPWeakRef<CountingObject> empty;
    EXPECT_EQ(empty.Get(), nullptr);
    // An empty reference does not count as referring to null, so RefersTo is false for any
    // argument here.
    EXPECT_FALSE(empty.RefersTo(nullptr));
    EXPECT_FALSE(empty.RefersTo(&object));
}

TEST(CPWeakRef, ReadsAsGoneOnceItsObjectEndsWhateverIsMadeAtItsAddress)
{
    struct Case
    {
        const char* newcomer;
        CPObject* (*make)(void* storage);
    };
    const Case cases[] = {
        {"nothing", [](void*) -> CPObject* { return nullptr; }},
        {"same kind", [](void* storage) -> CPObject* { return new (storage) CountingObject; }},
        {"other kind", [](void* storage) -> CPObject* { return new (storage) OtherKind; }},
    };
    // The buffer is aligned and large enough for either class, and building in place guarantees
    // the same address, which the heap would not.
    alignas(std::max_align_t) unsigned char
        storage[std::max(sizeof(CountingObject), sizeof(OtherKind))];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.newcomer);
        auto* object = new (storage) CountingObject;
        const CPWeakRef<CountingObject> reference(object);
        const CPWeakRef<CPObject> asBase(object);
        // The destructor is called directly because the buffer, not the heap, owns the memory.
        object->~CountingObject();
        CPObject* newcomer = c.make(storage);

        // The address matches in the last two cases and even the type in one, so neither is enough
        // to revive the reference.
        EXPECT_EQ(reference.Get(), nullptr);
        EXPECT_EQ(asBase.Get(), nullptr);
        EXPECT_FALSE(reference.RefersTo(object));
        EXPECT_FALSE(asBase.RefersTo(newcomer));
        // The newcomer must end before the next case builds in the same buffer.
        if (newcomer != nullptr)
            newcomer->~CPObject();
    }
}
