// Commands between scripts and the engine: fan-out by name, category and
// object, the polling order, parameters, and the task functions.

#include "core/PLog.h"
#include "core/PScriptTask.h"
#include "script/ScriptBinding.h"
#include "tests/script/ObjectScriptFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace
{

// Sends commands from Lua and C++ and checks what a script task then polls. A command sent to
// 'jeep' waits in the queue of the fixture's task until SetNextCommand makes it current;
// GetCurrentCommand and GetCurrentParams then read it without taking it away. Several tests use
// Poll, which drains a queue into text, so a later Poll shows only what has been sent since. The
// rest cover bad arguments, stale or foreign objects, oversized parameter lists and the functions
// that finish tasks.
class CommandScriptTest : public ObjectScriptTest
{
protected:
    // Every command the task holds, as "name(param|param)", polled by a script.
    std::vector<std::string> Poll(const std::string& taskGlobal = "task")
    {
        // SetNextCommand both advances the queue and ends the loop. Joining with '|' keeps empty
        // parameters visible, as in gap(a||b), but no parameter and a single empty one both print
        // as ().
        Run("polled = {} while SetNextCommand(" + taskGlobal +
            ") do local text = GetCurrentCommand(" + taskGlobal +
            ") .. '(' .. "
            "table.concat({GetCurrentParams(" +
            taskGlobal +
            ")}, '|') .. ')' "
            "polled[#polled + 1] = text end");
        return runner.GlobalList("polled");
    }
};

} // namespace

TEST_F(CommandScriptTest, CommandsArePolledInTheOrderTheyWereSent)
{
    // Four polls for three commands show the false at the end of the queue. The inner parentheses
    // turn an empty result into one nil, since tostring raises an error when it gets no argument.
    // The select calls count the raw results, which tells nothing returned from a returned nil.
    Run(R"(
        SendCommandByName('jeep', 'first', '')
        SendCommandByName('jeep', 'second', '')
        SendCommandByName('jeep', 'third', '')
        results = {}
        for i = 1, 4 do
            local more = SetNextCommand(task)
            results[#results + 1] = tostring(more) .. ':' .. tostring((GetCurrentCommand(task)))
        end
        after = select('#', GetCurrentCommand(task))
        afterParams = select('#', GetCurrentParams(task))
    )");
    EXPECT_EQ(runner.GlobalList("results"),
              (std::vector<std::string>{"true:first", "true:second", "true:third", "false:nil"}));
    EXPECT_EQ(runner.Global<int>("after"), 0);
    EXPECT_EQ(runner.Global<int>("afterParams"), 0);
}

TEST_F(CommandScriptTest, TheCurrentCommandStaysUntilTheNextPoll)
{
    // 'two' arrives while 'one' is current and must wait behind it. The Poll below begins with
    // SetNextCommand, so it drops 'one' and lists only 'two'.
    Run("SendCommandByName('jeep', 'one', 'a'); SetNextCommand(task); "
        "SendCommandByName('jeep', 'two', 'b'); name = GetCurrentCommand(task); "
        "param = GetCurrentParams(task)");
    EXPECT_EQ(runner.Global<std::string>("name"), "one");
    EXPECT_EQ(runner.Global<std::string>("param"), "a");
    EXPECT_EQ(Poll(), std::vector<std::string>{"two(b)"});
}

TEST_F(CommandScriptTest, ParametersAreSplitAtCommasOutsideQuotes)
{
    // Spaces around a comma are dropped, a quoted comma stays inside its parameter, and a Lua
    // number is accepted where a string is expected.
    Run(R"(
        SendCommandByName('jeep', 'plain', 'a, b ,c')
        SendCommandByName('jeep', 'quoted', '"x,y",z')
        SendCommandByName('jeep', 'empty', '')
        SendCommandByName('jeep', 'gap', 'a,,b')
        SendCommandByName('jeep', 'number', 12.5)
        SendCommandByName('jeep', 'count', 'a')
    )");
    EXPECT_EQ(Poll(), (std::vector<std::string>{"plain(a|b|c)", "quoted(x,y|z)", "empty()",
                                                "gap(a||b)", "number(12.5)", "count(a)"}));
}

TEST_F(CommandScriptTest, CommandsFanOutByNameCategoryAndObject)
{
    CPScriptTask other;
    CPScriptTask idle;
    // Only `other` joins the task list. `idle` is known to the dispatcher by name and category but
    // is never started, so its queue must stay empty.
    runner.TaskList().AddTask(CPRefPtrT<CPTask>(&other));
    runner.Dispatcher().AddToCategory("main", &task);
    runner.Dispatcher().AddToCategory("main", &other);
    runner.Dispatcher().AddToCategory("main", &idle);
    runner.Dispatcher().RegisterName("idle", &idle);
    runner.SetGlobalObject("other", &other);
    runner.SetGlobalObject("idle", &idle);
    // Of the three object sends only the one to root reaches the task; those to hand and leg show
    // up in none of the polled queues.
    Run(R"(
        SendCommandByCategory('main', 'everyone', '1')
        SendCommandByName('nobody', 'lost', '')
        SendCommandByCategory('nowhere', 'lost', '')
        SendCommandByName('idle', 'dropped', '')
        SendCommandByObject(hand, 'to_owner', '2')
        SendCommandByObject(root, 'to_root', '3')
        SendCommandByObject(leg, 'unheard', '4')
    )");
    EXPECT_EQ(Poll(), (std::vector<std::string>{"everyone(1)", "to_root(3)"}));
    EXPECT_EQ(Poll("other"), std::vector<std::string>{"everyone(1)"});
    EXPECT_EQ(Poll("idle"), std::vector<std::string>{}) << "an inactive task queues nothing";
}

TEST_F(CommandScriptTest, SendArgumentsAreCheckedStrings)
{
    // The calls cover nil, a table, a boolean and a missing argument in the string positions.
    for (const char* call :
         {"SendCommandByName(nil, 'c', '')", "SendCommandByName('jeep', {}, '')",
          "SendCommandByName('jeep', 'c')", "SendCommandByCategory('main', 'c', true)",
          "SendCommandByObject(root, nil, '')", "SendCommandByObject(root, 'c')"})
    {
        const std::string error = RunError(call);
        EXPECT_NE(error.find("bad argument"), std::string::npos) << call << ": " << error;
    }
    // The object is examined before the strings, so nil or a task in its place ends the call
    // before the bad strings can raise an error.
    EXPECT_EQ(RunError("SendCommandByObject(nil, {}, {}); SendCommandByObject(task, nil)"), "")
        << "the strings are read only for a game object";
    EXPECT_EQ(task.GetQueuedCount(), 0u);
}

TEST_F(CommandScriptTest, OnlyLiveScriptTasksArePolled)
{
    Run("SendCommandByName('jeep', 'waiting', '')");
    // The third call passes the string 'task', not the task itself. The queue count checked at the
    // end shows that none of these polls took the waiting command.
    Run("a = SetNextCommand(root); b = SetNextCommand(nil); c = SetNextCommand('task'); "
        "d = select('#', GetCurrentCommand(root)); e = select('#', GetCurrentParams(12))");
    for (const char* name : {"a", "b", "c"})
    {
        // A nil would also count as false in Lua, so the type is checked separately.
        EXPECT_EQ(runner.GlobalType(name), LUA_TBOOLEAN) << name;
        EXPECT_FALSE(runner.Global<bool>(name)) << name;
    }
    EXPECT_EQ(runner.Global<int>("d"), 0);
    EXPECT_EQ(runner.Global<int>("e"), 0);
    EXPECT_EQ(task.GetQueuedCount(), 1u);
}

TEST_F(CommandScriptTest, AStaleTaskIsNoTaskEvenWhenAnotherLivesAtItsAddress)
{
    // Building both tasks in one buffer gives the second the address of the first. The Lua global
    // made for the first then holds an address where a live task stands, so comparing addresses
    // alone could not tell them apart.
    alignas(CPScriptTask) std::byte storage[sizeof(CPScriptTask)];
    auto* first = new (storage) CPScriptTask;
    script::PushObject(runner.State(), first);
    lua_setglobal(runner.State(), "first");
    first->~CPScriptTask();
    auto* newcomer = new (storage) CPScriptTask;
    runner.TaskList().AddTask(CPRefPtrT<CPTask>(newcomer));
    runner.Dispatcher().RegisterName("newcomer", newcomer);
    Run("SendCommandByName('newcomer', 'private', ''); taken = SetNextCommand(first); "
        "StopScript(first)");
    EXPECT_FALSE(runner.Global<bool>("taken"));
    EXPECT_EQ(newcomer->GetQueuedCount(), 1u);
    EXPECT_FALSE(newcomer->IsFinished());
    // Objects made by placement new are not destroyed with their storage, so the destructor is
    // called by hand.
    newcomer->~CPScriptTask();
}

TEST_F(CommandScriptTest, ParameterListsBeyondTheStackAreRefusedWhole)
{
    // Builds "p,p,p," for a count of 3; the trailing comma adds no empty parameter, as the 5000
    // expected below shows.
    const auto parameters = [](std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += "p,";
        return text;
    };
    runner.Dispatcher().SendByName("jeep", "many", parameters(5000));
    runner.Dispatcher().SendByName("jeep", "too_many", parameters(100000));
    // Cleared after sending, so that a report found later comes from the polling.
    GetLog().ClearReports();
    // The oversized list yields no values rather than its first few, and its command still becomes
    // current with a readable name.
    Run("SetNextCommand(task); many = select('#', GetCurrentParams(task)); "
        "SetNextCommand(task); tooMany = select('#', GetCurrentParams(task)); "
        "name = GetCurrentCommand(task)");
    EXPECT_EQ(runner.Global<int>("many"), 5000);
    EXPECT_EQ(runner.Global<int>("tooMany"), 0);
    EXPECT_EQ(runner.Global<std::string>("name"), "too_many");
    EXPECT_FALSE(GetLog().Reports().empty()) << "the refusal is logged";
}

TEST_F(CommandScriptTest, ObjectsNamedInParametersAreHandedToTheScript)
{
    // The object travels as text in the parameter of add_object, and StringToPointer turns that
    // text back into the same object.
    Run("ActivateObject(root, 1); SetNextCommand(task); "
        "object = StringToPointer(GetCurrentParams(task)); name = GetCurrentCommand(task)");
    EXPECT_EQ(runner.Global<std::string>("name"), "add_object");
    EXPECT_EQ(GlobalObject("object"), root.get());
}

TEST_F(CommandScriptTest, StopScriptFinishesOneTaskAndKillAllTasksEvery)
{
    CPScriptTask other;
    runner.TaskList().AddTask(CPRefPtrT<CPTask>(&other));
    runner.SetGlobalObject("other", &other);
    // Root and nil are not script tasks, so those two calls must leave `task` running.
    Run("StopScript(other); StopScript(root); StopScript(nil)");
    EXPECT_TRUE(other.IsFinished());
    EXPECT_FALSE(task.IsFinished());
    // No frame is stepped after this call, so the tasks are marked finished while still active.
    Run("KillAllTasks()");
    EXPECT_TRUE(task.IsFinished());
    EXPECT_TRUE(other.IsFinished());
    EXPECT_TRUE(task.IsActive()) << "active flags stay until the frame takes tasks out";
}
