// Object numbers handed to scripts name their object only while it lives,
// with the allocator reusing its storage at once for every later object.

#include "core/PGameObject.h"
#include "tests/script/ObjectScriptFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace
{

// The hand-out count is high so that a number given out again after fewer objects than this would
// show up as an old name reaching a later object.
constexpr int kHandOuts = 10000;

class ObjectHandlesTest : public ObjectScriptTest
{
protected:
    // Nothing else deletes the object in the storage, so it ends here, while the runner and the
    // task of the base fixture still exist.
    ~ObjectHandlesTest() override { EndInStorage(); }

    // A game object made in the one storage every object of the test reuses.
    CPGameObject* MakeInStorage(const char* name)
    {
        // The earlier object must end before another is built in the same bytes. A pointer from an
        // earlier call is then good only for comparing addresses.
        EndInStorage();
        m_inStorage = new (m_storage) CPGameObject(name);
        return m_inStorage;
    }
    void EndInStorage()
    {
        // Placement new has no matching delete, so the destructor is called by hand. Clearing the
        // pointer afterwards makes a second call do nothing.
        if (m_inStorage != nullptr)
            m_inStorage->~CPGameObject();
        m_inStorage = nullptr;
    }
    // Objects made at the same address, each handed to the script as a
    // pointer and as text before it ends.
    void HandOutPassingObjects()
    {
        for (int i = 0; i < kHandOuts; ++i)
        {
            // Each pass overwrites both globals, so after the loop they describe the last passing
            // object, which has ended too.
            runner.SetGlobalObject("passing", MakeInStorage("passing"));
            Run("passingText = PointerToString(passing)");
        }
        EndInStorage();
    }

private:
    // Placement new needs storage aligned for the class, which a plain byte array does not
    // promise.
    alignas(CPGameObject) std::byte m_storage[sizeof(CPGameObject)];
    CPGameObject* m_inStorage = nullptr;
};

} // namespace

TEST_F(ObjectHandlesTest, AnEndedObjectsTextAndPointerNeverNameANewcomerAtItsAddress)
{
    CPGameObject* first = MakeInStorage("first");
    runner.SetGlobalObject("first", first);
    Run("firstText = PointerToString(first)");
    HandOutPassingObjects();

    CPGameObject* newcomer = MakeInStorage("newcomer");
    // Without the same address the test would prove nothing, since an old pointer could not be
    // mistaken for the newcomer.
    ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(first));
    runner.SetGlobalObject("newcomer", newcomer);
    // The three moves go through the old text, the old pointer and the last passing object's text.
    // If one of them were resolved by address, the newcomer would land at 5, 6, 7.
    Run(R"(
        fromText = StringToPointer(firstText)
        fromNumber = StringToPointer(tonumber(firstText))
        SetPosition(fromText, 5, 6, 7)
        SetPosition(first, 5, 6, 7)
        SetPosition(StringToPointer(passingText), 5, 6, 7)
        textIsNewcomer = fromText == newcomer
        stillNamed = StringToPointer(PointerToString(newcomer)) == newcomer
    )");
    EXPECT_EQ(runner.Global<void*>("fromText"), nullptr);
    EXPECT_EQ(runner.Global<void*>("fromNumber"), nullptr);
    // The script never reassigned this global, so the null comes from reading the old value after
    // its object ended.
    EXPECT_EQ(runner.Global<void*>("first"), nullptr);
    EXPECT_FALSE(runner.Global<bool>("textIsNewcomer"));
    EXPECT_TRUE(runner.Global<bool>("stillNamed"));
    const D3DXVECTOR3 position = newcomer->GetPosition();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(position.z, 0.0f);
}

TEST_F(ObjectHandlesTest, AnObjectNamedInACommandNamesNothingOnceItEndedBeforeThePoll)
{
    HandOutPassingObjects();
    CPGameObject* first = MakeInStorage("first");
    first->SetReceiver(&task);
    // Both calls queue a command naming the first object, and neither is read before that object
    // ends in the next MakeInStorage.
    first->Activate(300);
    first->Deactivate();
    CPGameObject* newcomer = MakeInStorage("newcomer");
    ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(first));
    newcomer->SetReceiver(&task);
    newcomer->Activate(300);
    runner.SetGlobalObject("newcomer", newcomer);

    // The queue holds two commands of the ended object and then one of the newcomer. Only the
    // first two try to move what they name, so a newcomer still at zero shows that they reached
    // nothing.
    Run(R"(
        seen = {}
        while SetNextCommand(task) do
            local named = StringToPointer(GetCurrentParams(task))
            if #seen < 2 then SetPosition(named, 1, 2, 3) end -- the ended object's commands
            seen[#seen + 1] = GetCurrentCommand(task) .. (named == newcomer and ":newcomer" or ":none")
        end
    )");
    EXPECT_EQ(
        runner.GlobalList("seen"),
        (std::vector<std::string>{"add_object:none", "delete_object:none", "add_object:newcomer"}));
    EXPECT_EQ(newcomer->GetPosition().x, 0.0f) << "moved through the ended object's number";
    newcomer->Deactivate();
}
