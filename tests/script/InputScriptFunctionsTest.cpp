/*
 * Runs Lua snippets that call the input script functions and checks the effect on the input
 * manager, the script's globals and the bindings file. The fixture writes a file with three
 * actions and loads it before each of its tests, so they start from Space, 3 and B. Tests then
 * change bindings by script and look at the manager or read the file back. The last test does
 * without the fixture and takes the manager away.
 */
#include "core/Globals.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

// folder is declared before runner, so it is made first and destroyed last, and the runner never
// outlives its files.
class InputScriptFunctionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder.WriteFile("Actions.cfg", "Jump;Jump label;Space;false\r\nFire;Fire label;3;true\r\n"
                                        "Brake;Brake label;B;false\r\n");
        ASSERT_EQ(runner.InputManager().LoadActions("Actions.cfg"), S_OK);
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with its next line.
    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }
    const CPKeyBinding& Action(const std::string& name)
    {
        return runner.InputManager().GetActionMap().at(name);
    }

    TempFolder folder;
    ScriptRunner runner;
};

} // namespace

TEST_F(InputScriptFunctionsTest, SetActionsSetsTheFlagAndClearsTheFrameTime)
{
    // Steps a frame first so that there is a frame time to clear; otherwise the 0.0 below could be
    // just the start value.
    runner.StepFrames(1);
    Run("SetActions(true); dt = GetDeltaTime()");
    EXPECT_TRUE(runner.InputManager().AreActionsEnabled());
    EXPECT_EQ(runner.Global<double>("dt"), 0.0);
    Run("SetActions(false)");
    EXPECT_FALSE(runner.InputManager().AreActionsEnabled());
    runner.StepFrames(1);
    Run("dt = GetDeltaTime()");
    EXPECT_EQ(runner.Global<double>("dt"), static_cast<double>(ScriptRunner::kFrameTime));
}

// Lua counts 0 and the empty string as true, and a missing argument acts like nil. The flag
// carries over from case to case, so SetActions() has to turn it off and SetActions({}) has to
// turn it on again.
TEST_F(InputScriptFunctionsTest, SetActionsTakesAnyValueButNilAndFalseAsTrue)
{
    const std::pair<const char*, bool> cases[] = {{"SetActions(0)", true},
                                                  {"SetActions('')", true},
                                                  {"SetActions()", false},
                                                  {"SetActions(nil)", false},
                                                  {"SetActions({})", true}};
    for (const auto& [code, enabled] : cases)
    {
        Run(code);
        EXPECT_EQ(runner.InputManager().AreActionsEnabled(), enabled) << code;
    }
}

TEST_F(InputScriptFunctionsTest, SetAssignKeySetsItsFlag)
{
    // select('#', ...) counts the results of the call, which tells no result apart from a single
    // nil.
    Run("n = select('#', SetAssignKey())");
    EXPECT_TRUE(runner.InputManager().IsAssigningKey());
    EXPECT_EQ(runner.Global<int>("n"), 0);
}

TEST_F(InputScriptFunctionsTest, GetActionNamesListsKeysAndLabelsInFileOrder)
{
    Run("count, keys, labels = GetActionNames()");
    EXPECT_EQ(runner.Global<int>("count"), 3);
    EXPECT_EQ(runner.GlobalList("keys"), (Texts{"Space", "3", "B"}));
    EXPECT_EQ(runner.GlobalList("labels"), (Texts{"Jump label", "Fire label", "Brake label"}));
    EXPECT_EQ(runner.InputManager().GetActionMap().size(), 3u);
}

TEST_F(InputScriptFunctionsTest, GetActionNamesIgnoresExtraArguments)
{
    Run("count, keys, labels = GetActionNames('x', 2, {})");
    EXPECT_EQ(runner.Global<int>("count"), 3);
    EXPECT_EQ(runner.GlobalList("keys"), (Texts{"Space", "3", "B"}));
    EXPECT_EQ(runner.GlobalList("labels"), (Texts{"Jump label", "Fire label", "Brake label"}));
}

// Both lines name Turn, and the later one wins, with W and Right. The count is 1 because it counts
// bindings, while the lists get one entry for each line of the file, so here the lists are longer
// than the count.
TEST_F(InputScriptFunctionsTest, GetActionNamesCountsBindingsAndListsRepeats)
{
    folder.WriteFile("Twice.cfg", "Turn;Left;Q;false\nTurn;Right;W;false\n");
    Run("LoadActions('Twice.cfg'); count, keys, labels = GetActionNames()");
    EXPECT_EQ(runner.Global<int>("count"), 1);
    EXPECT_EQ(runner.GlobalList("keys"), (Texts{"W", "W"}));
    EXPECT_EQ(runner.GlobalList("labels"), (Texts{"Right", "Right"}));
}

TEST_F(InputScriptFunctionsTest, SetActionMovesAKeyWithTwoOrThreeArguments)
{
    // A key serves one action at a time: Space belonged to Jump, so giving it to Brake leaves Jump
    // without a key.
    Run("SetAction('Brake', 'Space')");
    EXPECT_EQ(Action("Jump").GetKeyText(), "undefined key");
    EXPECT_EQ(Action("Brake").GetCode(), 57);
    Run("SetAction('Jump', 'Enter', 'ignored')");
    EXPECT_EQ(Action("Jump").GetKeyText(), "Enter");
    EXPECT_EQ(Action("Jump").GetCode(), 28);
}

TEST_F(InputScriptFunctionsTest, SetActionWithoutNamesChangesNothing)
{
    // Each call lacks a usable name or key. None may raise an error, and the first must not take
    // Space away from Jump.
    Run("SetAction(nil, 'Space'); SetAction('Brake'); SetAction({}, {}); SetAction()");
    EXPECT_EQ(Action("Jump").GetKeyText(), "Space");
    EXPECT_EQ(Action("Brake").GetKeyText(), "B");
}

// Only Brake's key field differs from the file that SetUp wrote; the order of the lines, the
// labels and the CRLF endings are kept.
TEST_F(InputScriptFunctionsTest, SaveActionsWritesTheBindings)
{
    Run("SetAction('Brake', 'Enter'); SaveActions()");
    EXPECT_EQ(folder.ReadFile("Actions.cfg"),
              "Jump;Jump label;Space;false\r\nFire;Fire label;3;true\r\n"
              "Brake;Brake label;Enter;false\r\n");
}

TEST_F(InputScriptFunctionsTest, UpdateActionsSavesAndReadsBack)
{
    Run("SetAction('Brake', 'Space'); UpdateActions()");
    // 57 is the code of Space, so this looks the action up from the key's side.
    EXPECT_EQ(runner.InputManager().GetKeyBinding(57).GetLabel(), "Brake");
    EXPECT_NE(folder.ReadFile("Actions.cfg").find("Brake;Brake label;Space;false"),
              std::string::npos);
}

TEST_F(InputScriptFunctionsTest, LoadActionsReadsAFileOfTheGameFolder)
{
    folder.WriteFile("Config/Other.cfg", "Pause;Pause;P;false\n");
    // C++ and Lua each halve the backslashes, so the function gets CONFIG\other.cfg and must still
    // find Config/Other.cfg.
    Run("LoadActions('CONFIG\\\\other.cfg')");
    EXPECT_EQ(runner.InputManager().GetActionList(), Texts{"Pause"});
}

TEST_F(InputScriptFunctionsTest, LoadActionsRefusesOtherFilesAndKeepsTheBindings)
{
    folder.WriteFile("Game/Actions.cfg", "Jump;Jump;Space;false\n");
    // With Game as the current folder, Actions.cfg in the parent exists but lies outside, so
    // '../Actions.cfg' is refused for its place and not for being missing.
    std::filesystem::current_path(folder.Path() / "Game");
    const std::string outside = (folder.Path() / "Actions.cfg").string();
    Run("LoadActions('../Actions.cfg'); LoadActions('" + outside +
        "'); LoadActions('missing.cfg'); LoadActions(nil); LoadActions({})");
    EXPECT_EQ(runner.InputManager().GetActionList(), (Texts{"Jump", "Fire", "Brake"}));
}

TEST(InputScriptFunctionsNoManagerTest, FunctionsGiveDefaultsWithoutAnInputManager)
{
    ScriptRunner runner;
    // Cleared after the runner is built; the runner's own manager still exists and is looked at in
    // the last check.
    g_InputManager = nullptr;
    ASSERT_TRUE(runner.Run(R"(
        SetActions(true); SetAssignKey(); SetAction('a', 'Space')
        SaveActions(); UpdateActions(); LoadActions('Actions.cfg')
        count, keys, labels = GetActionNames()
        dt = GetDeltaTime()
    )")) << runner.Error();
    EXPECT_EQ(runner.Global<int>("count"), 0);
    // Scripts get an empty table here and not nil, so they can loop over the keys without a check.
    EXPECT_EQ(runner.GlobalType("keys"), LUA_TTABLE);
    EXPECT_TRUE(runner.GlobalList("keys").empty());
    EXPECT_TRUE(runner.GlobalList("labels").empty());
    EXPECT_FALSE(runner.InputManager().AreActionsEnabled());
}
