// The commands the engine posts to scripts, as scripts poll them: each row
// is one command of the engine's table, made by its real sender.

#include "Render/PAnimatedObject.h"
#include "Render/PAnimation.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PObjectHandles.h"
#include "core/PPartAnimation.h"
#include "tests/render/AnimationBlock.h"
#include "tests/script/ObjectScriptFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Checks that each listed engine action posts its command to the right script task with the right
// parameters. A row pairs the command with its receiver, an action that provokes it and the
// expected parameters. The parameterised test performs the action on a fresh fixture, drains the
// receiver's queue from Lua and compares the parameters of the matching command. The fixture also
// points the global game state at its own copy for the length of a test.
class CommandTableTest;

// Rows are built before a fixture exists, so `send` gets the fixture as an argument and object
// identities are written as placeholders.
struct CommandRow
{
    const char* command;
    // The global that names the receiving task in the script.
    const char* receiver;
    // Makes the engine send the command.
    std::function<void(CommandTableTest&)> send;
    // The expected parameters; "<root>" and "<task>" stand for the identities.
    std::vector<std::string> parameters;
};

class CommandTableTest : public ObjectScriptTest, public testing::WithParamInterface<CommandRow>
{
public:
    // The old pointer is saved before the body replaces it. The destructor must put it back,
    // because `state` dies with the fixture and the global would dangle.
    CommandTableTest() : m_previousState(g_GameState)
    {
        g_GameState = &state;
        // This task is not put on the runner's list, so it is begun by hand; an inactive task
        // would queue nothing.
        gameMenu.Begin();
        runner.Dispatcher().RegisterName("gamemenu", &gameMenu);
        runner.SetGlobalObject("gamemenu", &gameMenu);
    }
    ~CommandTableTest() override { g_GameState = m_previousState; }

    // Plays "walk" (three frames of 0.1 s) on the hand's animated visual
    // through the script, once, reporting frame 1 to the task, and draws
    // frames until the play has ended.
    void PlayOnceReportingToTheTask()
    {
        AnimationBlock block;
        block.Int(3).Float(0.1f * CPAnimation::kDurationUnitsPerSecond);
        for (int frame = 0; frame < 3; ++frame)
            block.Frame({MakeVertex(0, 0, 0), MakeVertex(1, 0, 0), MakeVertex(0, 1, 0)}, {0, 1, 2});
        folder.WriteFile("walk.bin", block.Bytes());
        CPDataFile file("walk.bin");
        // A failed ASSERT leaves only this helper; the test body goes on and then fails on the
        // missing command.
        ASSERT_EQ(file.Load(), S_OK);
        auto animation = std::make_unique<CPAnimation>("walk");
        animation->Load(file);
        // The node keeps a raw pointer to the animation, so it is declared later and thus
        // destroyed first.
        auto node = std::make_unique<CPAnimatedObject>();
        node->SetOwner(hand.get());
        node->AddAnimation("walk", animation.get());
        hand->SetVisual(node.get(), CPGameObject::kAnimatedMesh);
        Run("SetAnimation(hand, 'walk', 1, 1, 1, task)");
        // The times fall inside frames 0, 1 and 2, and 0.35 lies past the 0.3 s end. The draw in
        // frame 1 brings the report and the last one the stop.
        for (const double time : {0.05, 0.15, 0.25, 0.35})
            Draw(*node, time);
        // The hand outlives the local node, so it must let go of it before this function returns.
        hand->SetVisual(nullptr, 0);
    }

    // Runs a part animation of the root to its end.
    void EndPartAnimation()
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        CPPartAnimation part;
        // Two keys of 0.1 each; the frames stepped below must outlast them, because animation_end
        // comes only when the animation is over.
        part.SetKeys({identity, identity}, {0.1f, 0.1f});
        part.SetTarget(root.get());
        runner.TaskList().AddTask(CPRefPtrT<CPTask>(&part));
        runner.StepFrames(30);
    }

    TempFolder folder;
    CPGameState state;
    CPScriptTask gameMenu;

private:
    static void Draw(CPAnimatedObject& node, double time)
    {
        // The node is drawn at a chosen time, and the raised counter makes each call count as a
        // new frame.
        g_TotalTime = time;
        ++g_FrameCounter;
        // The extra element keeps data() usable even when the count is zero.
        std::vector<CPRenderVertex> vertices(static_cast<std::size_t>(node.GetVertexCount()) + 1);
        std::vector<CPRenderIndex> indices(static_cast<std::size_t>(node.GetIndexCount()) + 1);
        node.Fill(vertices.data(), indices.data(), 0, 0);
    }

    CPGameState* m_previousState;
};

// animation_report and animation_stopped come from the same play, so each of these rows finds its
// own command by name among the others. Amounts arrive as text with two decimals, 7.5 as "7.50".
std::vector<CommandRow> Rows()
{
    return {
        {"change_money",
         "gamemenu",
         [](CommandTableTest& test) { test.runner.Run("SetMoney(1234.5)"); },
         {"1234.50"}},
        {"add_object",
         "task",
         [](CommandTableTest& test) { test.runner.Run("ActivateObject(root, 10)"); },
         {"<root>"}},
        {"delete_object",
         "task",
         [](CommandTableTest& test)
         {
             test.root->Activate(10);
             // Activation has already queued add_object; this takes it off before the deactivation
             // is sent.
             test.task.SetNextCommand();
             test.runner.Run("DeactivateObject(root)");
         },
         {"<root>"}},
        {"animation_end",
         "task",
         [](CommandTableTest& test) { test.EndPartAnimation(); },
         {"<root>"}},
        {"damage",
         "task",
         [](CommandTableTest& test)
         { test.root->ApplyDamage(D3DXVECTOR3(), D3DXVECTOR3(), 7.5f, false, false); },
         {"7.50"}},
        {"animation_report",
         "task",
         [](CommandTableTest& test) { test.PlayOnceReportingToTheTask(); },
         {"<task>"}},
        {"animation_stopped",
         "task",
         [](CommandTableTest& test) { test.PlayOnceReportingToTheTask(); },
         {"<task>"}},
    };
}

// Test names may hold only letters and digits safely, so change_money becomes changemoney. Names
// must stay unique once the underscores are gone.
std::string RowName(const testing::TestParamInfo<CommandRow>& info)
{
    std::string name;
    for (const char c : std::string(info.param.command))
    {
        if (c != '_')
            name += c;
    }
    return name;
}

} // namespace

TEST_P(CommandTableTest, TheScriptPollsTheCommandWithItsParameters)
{
    const CommandRow& row = GetParam();
    row.send(*this);
    const std::string receiver = row.receiver;
    // The loop empties the whole queue and passes over other commands; if the command came twice,
    // the last parameters would stay. `seen` tells a command without parameters from one that
    // never came.
    Run("found = {} while SetNextCommand(" + receiver + ") do if GetCurrentCommand(" + receiver +
        ") == '" + row.command + "' then found = {GetCurrentParams(" + receiver +
        ")} seen = true end end");
    ASSERT_TRUE(runner.Global<bool>("seen")) << row.command << " never reached " << receiver;
    std::vector<std::string> expected;
    for (const std::string& parameter : row.parameters)
    {
        // Handle text depends on the live objects, so placeholders are resolved only here.
        if (parameter == "<root>")
            expected.push_back(ObjectHandleText(root.get()));
        else if (parameter == "<task>")
            expected.push_back(ObjectHandleText(&task));
        else
            expected.push_back(parameter);
    }
    EXPECT_EQ(runner.GlobalList("found"), expected);
}

INSTANTIATE_TEST_SUITE_P(EngineCommands, CommandTableTest, testing::ValuesIn(Rows()), RowName);
