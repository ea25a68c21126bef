/*
 * Checks that a game object's link to its receiver ends with that receiver, even when another
 * script is later built at the same address.
 */
#include "core/PGameObject.h"

#include "tests/core/GameObjectFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>

namespace
{
using testing::IsEmpty;

using GameObjectReceiver = GameObjectTest;
} // namespace

TEST_F(GameObjectReceiver, AScriptMadeWhereTheReceiverEndedGetsNoneOfTheObjectsEvents)
{
    // Shared by both scripts. Placement new and explicit destructor calls guarantee the equal
    // address, which separate heap allocations would not.
    alignas(CPScriptTask) unsigned char storage[sizeof(CPScriptTask)];
    auto* object = new CPGameObject("object");
    auto* receiver = new (storage) CPScriptTask;
    object->SetReceiver(receiver);
    receiver->~CPScriptTask();
    auto* newcomer = new (storage) CPScriptTask;
    newcomer->Begin();

    EXPECT_FALSE(object->GetReceiver().IsSet());
    // With the receiver gone, the object itself is the script owner.
    EXPECT_EQ(object->GetScriptOwner().Get(), object);
    object->Activate(300);
    object->ApplyDamage(D3DXVECTOR3(), D3DXVECTOR3(), 5.0f, false, false);
    object->OnAnimationEnd();
    object->Deactivate();
    EXPECT_THAT(Drain(*newcomer), IsEmpty());
    newcomer->~CPScriptTask();
}
