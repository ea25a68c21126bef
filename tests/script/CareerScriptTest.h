#pragma once
// The fixture of the career script function tests: a game folder, the script
// runner, the career state made as the host makes it at start-up, and an
// active "gamemenu" receiver whose commands the test can read.

#include "career/PGameState.h"
#include "core/PCommandDispatcher.h"
#include "core/PScriptTask.h"
#include "tests/support/CareerHost.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class CareerScriptTest : public testing::Test
{
protected:
    using Texts = std::vector<std::string>;

    CareerScriptTest()
    {
        gameMenu.Begin();
        runner.Dispatcher().RegisterName("gamemenu", &gameMenu);
    }

    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }
    // The results of a call, each turned into a string by tostring.
    Texts Results(const std::string& call)
    {
        Texts texts;
        EXPECT_TRUE(runner.ResultTexts(call, texts)) << runner.Error();
        return texts;
    }
    // How many results a call returns.
    int ResultCount(const std::string& call)
    {
        const int count = runner.ResultCount(call);
        EXPECT_GE(count, 0) << runner.Error();
        return count;
    }
    // The commands "gamemenu" received since the last call, as "name(p1|p2...)".
    Texts GameMenuCommands()
    {
        Texts seen;
        while (gameMenu.SetNextCommand())
        {
            const CPCommand* command = gameMenu.GetCurrentCommand();
            std::string text = command->GetName() + "(";
            for (std::size_t i = 0; i < command->GetParams().size(); ++i)
                text += (i > 0 ? "|" : "") + command->GetParams()[i];
            seen.push_back(text + ")");
        }
        return seen;
    }

    TempFolder folder;
    ScriptRunner runner;
    CareerHost host;
    CPGameState& state = host.State();
    CPScriptTask gameMenu;
};
