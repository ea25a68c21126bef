/*
 * Checks how commands reach a CPScriptTask. A dispatcher finds receivers by name, by category or
 * through the object itself, and each receiver holds its commands in its own queue until
 * SetNextCommand makes the next one current. A receiver must be active to take commands, so most
 * tests start it through ActiveReceiver or the task list. Drain turns the polled queue into
 * strings, so one comparison covers names, parameters and order. The later tests cover lifetime:
 * receiver and dispatcher may go in either order, and neither may keep a link to the other.
 */
#include "core/PCommandDispatcher.h"
#include "core/PLog.h"
#include "core/PTaskList.h"
#include "tests/core/RecordingTask.h"
#include "tests/support/ScopedRuntime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;

// A script task that is active, as one listed in the task list.
std::unique_ptr<CPScriptTask> ActiveReceiver()
{
    auto receiver = std::make_unique<CPScriptTask>();
    // Receive refuses commands on a task that has not begun, so without this call the tests would
    // find empty queues.
    receiver->Begin();
    return receiver;
}

// Polls every waiting command and returns "name(p1|p2...)" for each.
Strings Drain(CPScriptTask& receiver)
{
    Strings seen;
    // A command that is already current is dropped by the first poll and does not appear in the
    // result. The loop leaves the receiver with an empty queue and no current command.
    while (receiver.SetNextCommand())
    {
        const CPCommand* command = receiver.GetCurrentCommand();
        std::string text = command->GetName() + "(";
        // Parameters "10.00" and "20.50" of mouse_move give "mouse_move(10.00|20.50)"; a command
        // without parameters gives "first()".
        for (std::size_t i = 0; i < command->GetParams().size(); ++i)
            text += (i == 0 ? "" : "|") + command->GetParams()[i];
        seen.push_back(text + ")");
    }
    return seen;
}

} // namespace

TEST(CPScriptTask, DescribesItself)
{
    CPScriptTask task;
    EXPECT_EQ(task.GetTypeName(), "CPScriptTask");
    EXPECT_EQ(task.GetInstanceSize(), sizeof(CPScriptTask));
    EXPECT_EQ(task.GetTag(), 0);
}

TEST(CPScriptTask, UpdateRunsItsHandler)
{
    int runs = 0;
    // The handler adds 1 for an empty queue and 100 otherwise, so a total of 1 shows both that it
    // ran once and that it saw no commands.
    CPScriptTask task([&runs](CPScriptTask& self)
                      { runs += self.GetQueuedCount() == 0 ? 1 : 100; });
    task.Update();
    // A task built without a handler must accept Update and do nothing.
    CPScriptTask silent;
    silent.Update();
    EXPECT_EQ(runs, 1);
}

TEST(CPScriptTask, PollsCommandsInTheOrderTheyWereSent)
{
    auto receiver = ActiveReceiver();
    EXPECT_FALSE(receiver->SetNextCommand());
    receiver->Receive(CPCommand("first", ""));
    receiver->Receive(CPCommand("second", ""));
    receiver->Receive(CPCommand("third", ""));

    for (const char* expected : {"first", "second", "third"})
    {
        // This has to be an ASSERT: after a failed poll the current command is null and the next
        // line would dereference it.
        ASSERT_TRUE(receiver->SetNextCommand());
        EXPECT_EQ(receiver->GetCurrentCommand()->GetName(), expected);
    }
    // The failing poll also lets go of "third", which is why the current command turns null and
    // the count falls to zero.
    EXPECT_FALSE(receiver->SetNextCommand());
    EXPECT_EQ(receiver->GetCurrentCommand(), nullptr);
    EXPECT_EQ(receiver->GetQueuedCount(), 0u);
    EXPECT_FALSE(receiver->SetNextCommand());
}

TEST(CPScriptTask, CurrentCommandStaysUntilTheNextPoll)
{
    auto receiver = ActiveReceiver();
    receiver->Receive(CPCommand("old", "1"));
    ASSERT_TRUE(receiver->SetNextCommand());
    // A new arrival must not disturb the command being handled; the switch happens at the next
    // poll.
    receiver->Receive(CPCommand("new", "2"));
    EXPECT_EQ(receiver->GetCurrentCommand()->GetName(), "old");
    EXPECT_EQ(receiver->GetCurrentCommand()->GetParams(), Strings{"1"});
    // The count includes the current command: "old" is current and "new" is waiting, which makes
    // 2.
    EXPECT_EQ(receiver->GetQueuedCount(), 2u);
    ASSERT_TRUE(receiver->SetNextCommand());
    EXPECT_EQ(receiver->GetCurrentCommand()->GetName(), "new");
}

TEST(CPScriptTask, AReceiverNobodyPollsKeepsTheNewestCommandsAndLogsTheFirstLoss)
{
    // Must be larger than kKept, or nothing is dropped and the expected first survivor, kSent -
    // kKept, makes no sense.
    constexpr std::size_t kSent = 100000;
    constexpr std::size_t kKept = CPScriptTask::kMaxWaitingCommands;
    // The log is shared between tests, so older reports would spoil the count of exactly one
    // below.
    GetLog().ClearReports();
    auto receiver = ActiveReceiver();
    for (std::size_t i = 0; i < kSent; ++i)
        receiver->Receive(CPCommand("mouse_move", std::to_string(i)));

    EXPECT_EQ(receiver->GetQueuedCount(), kKept);
    // Many commands are lost here, yet one report is expected, so a receiver nobody polls cannot
    // flood the log.
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_NE(GetLog().Reports().front().text.find(ObjectIdText(receiver.get())),
              std::string::npos);
    const Strings polled = Drain(*receiver);
    ASSERT_EQ(polled.size(), kKept);
    // The oldest commands are the ones dropped. With a bound of 1000, for example, the survivors
    // would run from 99000 to 99999.
    EXPECT_EQ(polled.front(), "mouse_move(" + std::to_string(kSent - kKept) + ")");
    EXPECT_EQ(polled.back(), "mouse_move(" + std::to_string(kSent - 1) + ")");
    GetLog().ClearReports();
}

TEST(CPScriptTask, TheCurrentCommandOutlastsAFullQueue)
{
    constexpr std::size_t kKept = CPScriptTask::kMaxWaitingCommands;
    auto receiver = ActiveReceiver();
    receiver->Receive(CPCommand("current", ""));
    ASSERT_TRUE(receiver->SetNextCommand());
    const CPCommand* current = receiver->GetCurrentCommand();
    // The current command does not use up a waiting place. Of the kKept + 5 later commands, 0 to 4
    // are dropped and 5 becomes the oldest one waiting.
    for (std::size_t i = 0; i < kKept + 5; ++i)
        receiver->Receive(CPCommand("later", std::to_string(i)));

    // The address must stay the same while the queue is trimmed, because a handler may still hold
    // this pointer.
    EXPECT_EQ(receiver->GetCurrentCommand(), current);
    EXPECT_EQ(current->GetName(), "current");
    // The full waiting queue plus the current command.
    EXPECT_EQ(receiver->GetQueuedCount(), kKept + 1);
    ASSERT_TRUE(receiver->SetNextCommand());
    EXPECT_EQ(receiver->GetCurrentCommand()->GetParams(), Strings{"5"});
    GetLog().ClearReports();
}

TEST(CPScriptTask, InactiveTaskDropsCommands)
{
    CPScriptTask idle;
    EXPECT_FALSE(idle.Receive(CPCommand("lost", "")));
    idle.Begin();
    EXPECT_TRUE(idle.Receive(CPCommand("kept", "")));
    // Finish stops new commands but keeps those already queued, so "kept" can still be polled
    // afterwards.
    idle.Finish();
    EXPECT_FALSE(idle.Receive(CPCommand("lost", "")));
    EXPECT_EQ(Drain(idle), Strings{"kept()"});
}

TEST(CPCommandDispatcher, SendsByNameInOrder)
{
    CPCommandDispatcher dispatcher;
    auto receiver = ActiveReceiver();
    auto other = ActiveReceiver();
    dispatcher.RegisterName("gamemenu", receiver.get());
    dispatcher.RegisterName("main", other.get());
    dispatcher.SendByName("gamemenu", "set_money", "1500.00");
    dispatcher.SendByName("gamemenu", "init_game_interface", "");
    dispatcher.SendByName("nobody", "lost", "x");
    // Names are matched with their case, so "GameMenu" does not find "gamemenu". Like the unknown
    // name above, it is ignored without an error.
    dispatcher.SendByName("GameMenu", "lost", "x");
    EXPECT_EQ(Drain(*receiver), (Strings{"set_money(1500.00)", "init_game_interface()"}));
    EXPECT_TRUE(Drain(*other).empty());
}

TEST(CPCommandDispatcher, SendsToEveryActiveReceiverOfACategory)
{
    CPCommandDispatcher dispatcher;
    auto first = ActiveReceiver();
    // Joins the category but is never begun, so the broadcast has to pass over it and still reach
    // the third member.
    CPScriptTask inactive;
    auto third = ActiveReceiver();
    auto outsider = ActiveReceiver();
    dispatcher.AddToCategory("interface", first.get());
    dispatcher.AddToCategory("interface", &inactive);
    dispatcher.AddToCategory("interface", third.get());
    dispatcher.AddToCategory("interface", first.get()); // joins once
    dispatcher.AddToCategory("main", outsider.get());

    dispatcher.SendByCategory("interface", "mouse_move", "10.00,20.50");
    dispatcher.SendByCategory("unknown", "lost", "");
    // One entry although the receiver was added twice, and the text is split at its comma into two
    // parameters.
    EXPECT_EQ(Drain(*first), Strings{"mouse_move(10.00|20.50)"});
    EXPECT_EQ(Drain(*third), Strings{"mouse_move(10.00|20.50)"});
    EXPECT_EQ(inactive.GetQueuedCount(), 0u);
    EXPECT_EQ(outsider->GetQueuedCount(), 0u);
}

TEST(CPCommandDispatcher, SendsToAnObjectsReceiver)
{
    CPCommandDispatcher dispatcher;
    auto receiver = ActiveReceiver();
    RecordingTask notAReceiver("task", nullptr);
    const std::string id = ObjectIdText(receiver.get());

    dispatcher.SendToObject(receiver.get(), "add_object", id);
    // A null object and an object that is no script receiver are both accepted and ignored.
    dispatcher.SendToObject(nullptr, "lost", "");
    dispatcher.SendToObject(&notAReceiver, "lost", "");
    EXPECT_EQ(Drain(*receiver), Strings{"add_object(" + id + ")"});
}

TEST(CPCommandDispatcher, SendToObjectNeedsNoRegistration)
{
    CPCommandDispatcher dispatcher;
    auto receiver = ActiveReceiver();
    // Declared after the receiver, so the handle releases its reference before the receiver is
    // destroyed.
    CPRefPtrT<CPScriptTask> handle(receiver.get());
    dispatcher.SendToObject(handle, "damage", "12.50");
    EXPECT_FALSE(dispatcher.IsRegistered(receiver.get()));
    EXPECT_EQ(Drain(*receiver), Strings{"damage(12.50)"});
}

TEST(CPCommandDispatcher, ObjectIdentityKeepsTheFullAddress)
{
    CPCommandDispatcher dispatcher;
    auto receiver = ActiveReceiver();
    dispatcher.RegisterName("r", receiver.get());
    const std::string id = ObjectIdText(receiver.get());
    dispatcher.SendByName("r", "delete_object", id);
    ASSERT_TRUE(receiver->SetNextCommand());
    const std::string sent = receiver->GetCurrentCommand()->GetParams().at(0);
    // Turns the decimal text back into a pointer. An address such as 140737488355328 (2 to the
    // power 47) would become 0 if it were cut to 32 bits on the way.
    EXPECT_EQ(reinterpret_cast<CPScriptTask*>(static_cast<std::intptr_t>(std::stoll(sent))),
              receiver.get());
}

TEST(CPCommandDispatcher, QuotedParameterKeepsItsCommas)
{
    CPCommandDispatcher dispatcher;
    auto receiver = ActiveReceiver();
    dispatcher.RegisterName("jeep", receiver.get());
    // The quotes make the first comma part of the text, so three parameters arrive instead of
    // four, and the quotes themselves are removed.
    dispatcher.SendByName("jeep", "window", R"("Main, menu",1.00,2.00)");
    EXPECT_EQ(Drain(*receiver), Strings{"window(Main, menu|1.00|2.00)"});
}

TEST(CPCommandDispatcher, FindReceiverAddsAReferenceAndNoEntry)
{
    CPCommandDispatcher dispatcher;
    CPScriptTask receiver;
    dispatcher.RegisterName("main", &receiver);
    const CPRefPtrT<CPScriptTask> found = dispatcher.FindReceiver("main");
    EXPECT_EQ(found.Get(), &receiver);
    // The single reference is the one held by "found"; the registration itself adds none, so the
    // dispatcher does not keep a receiver alive.
    EXPECT_EQ(receiver.GetRefCount(), 1);
    EXPECT_FALSE(dispatcher.FindReceiver("missing").IsSet());
    dispatcher.RemoveName("main");
    EXPECT_FALSE(dispatcher.FindReceiver("main").IsSet());
    // Asked a second time, because a lookup that created an entry would show up only on a later
    // call.
    EXPECT_FALSE(dispatcher.FindReceiver("missing").IsSet());
}

TEST(CPCommandDispatcher, RegisteringANameAgainReplacesTheReceiver)
{
    CPCommandDispatcher dispatcher;
    auto before = ActiveReceiver();
    auto after = ActiveReceiver();
    dispatcher.RegisterName("main", before.get());
    dispatcher.RegisterName("main", after.get());
    dispatcher.SendByName("main", "hello", "");
    EXPECT_EQ(before->GetQueuedCount(), 0u);
    EXPECT_EQ(after->GetQueuedCount(), 1u);
    // The replaced receiver has lost its last registration, so its link back to the dispatcher
    // must be cleared as well.
    EXPECT_FALSE(dispatcher.IsRegistered(before.get()));
    EXPECT_EQ(before->GetDispatcher(), nullptr);
}

TEST(CPCommandDispatcher, RemovingRegistrations)
{
    CPCommandDispatcher dispatcher;
    auto receiver = ActiveReceiver();
    dispatcher.RegisterName("main", receiver.get());
    dispatcher.AddToCategory("level", receiver.get());
    // Names and categories are separate: "main" is used for both here, and each kind of send
    // reaches its own registration.
    dispatcher.AddToCategory("main", receiver.get());

    dispatcher.RemoveFromCategory("level", receiver.get());
    dispatcher.SendByCategory("level", "lost", "");
    dispatcher.SendByCategory("main", "kept", "");
    // Leaving one category is not enough to detach the receiver, as its name and the other
    // category still hold it.
    EXPECT_EQ(receiver->GetDispatcher(), &dispatcher);

    // Removes the name and the remaining category in one call, after which the link back is null.
    dispatcher.Unregister(receiver.get());
    dispatcher.SendByName("main", "lost", "");
    dispatcher.SendByCategory("main", "lost", "");
    EXPECT_EQ(Drain(*receiver), Strings{"kept()"});
    EXPECT_FALSE(dispatcher.IsRegistered(receiver.get()));
    EXPECT_EQ(receiver->GetDispatcher(), nullptr);
}

TEST(CPCommandDispatcher, DestroyedReceiverLeavesTheDispatcher)
{
    CPCommandDispatcher dispatcher;
    auto survivor = ActiveReceiver();
    auto doomed = ActiveReceiver();
    dispatcher.RegisterName("doomed", doomed.get());
    dispatcher.AddToCategory("all", doomed.get());
    dispatcher.AddToCategory("all", survivor.get());
    // Kept purely as an address to look up; it is not dereferenced after the reset.
    const CPScriptTask* gone = doomed.get();
    // The receiver has to take itself out of the dispatcher here, or the sends below would reach
    // freed memory.
    doomed.reset();

    EXPECT_FALSE(dispatcher.IsRegistered(gone));
    EXPECT_FALSE(dispatcher.FindReceiver("doomed").IsSet());
    dispatcher.SendByName("doomed", "lost", "");
    dispatcher.SendByCategory("all", "kept", "");
    EXPECT_EQ(Drain(*survivor), Strings{"kept()"});
}

TEST(CPCommandDispatcher, ReceiverOutlivingItsDispatcherIsLetGo)
{
    auto receiver = ActiveReceiver();
    {
        CPCommandDispatcher dispatcher;
        dispatcher.RegisterName("main", receiver.get());
        dispatcher.AddToCategory("main", receiver.get());
    }
    EXPECT_EQ(receiver->GetDispatcher(), nullptr);
    // Destroying the receiver now must not reach for the dispatcher, which is already gone.
    receiver.reset();
}

TEST(CPCommandDispatcher, ReceiverBelongsToOneDispatcher)
{
    auto receiver = ActiveReceiver();
    CPCommandDispatcher first;
    auto second = std::make_unique<CPCommandDispatcher>();
    first.RegisterName("main", receiver.get());
    // Joining a second dispatcher withdraws the receiver from the first, even though one call used
    // a name and the other a category.
    second->AddToCategory("main", receiver.get());
    EXPECT_FALSE(first.IsRegistered(receiver.get()));
    EXPECT_EQ(receiver->GetDispatcher(), second.get());
    second.reset();
    receiver.reset();
}

TEST(CPCommandDispatcher, ScriptTaskInTheTaskListReceivesWhileListed)
{
    ScopedRuntime runtime;
    CPScriptTask receiver;
    GetCommandDispatcher()->RegisterName("main", &receiver);
    // Registered but not yet in the task list, so the receiver is inactive and this command is
    // lost.
    GetCommandDispatcher()->SendByName("main", "before", "");
    g_TaskList->AddTask(&receiver);
    GetCommandDispatcher()->SendByName("main", "listed", "");
    // KillAll leaves the receiver able to take commands; it stops accepting them once
    // RemoveFinished has taken it off the list.
    g_TaskList->KillAll();
    GetCommandDispatcher()->SendByName("main", "killed", "");
    g_TaskList->RemoveFinished();
    GetCommandDispatcher()->SendByName("main", "removed", "");
    EXPECT_EQ(Drain(receiver), (Strings{"listed()", "killed()"}));
}
