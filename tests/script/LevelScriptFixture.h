#pragma once
// The fixture of the level, track and opponent script function tests: a
// game folder holding the small level, the script runner, the renderer, the
// scene loader, the physics world and a game state with the player car
// "jeep", each set in its global. Levels are made by the scripts (InitLevel)
// and deleted when the test ends.

#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "level/PLevel.h"
#include "tests/support/LevelFileBuilder.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedLevelGlobals.h"
#include "tests/support/ScriptRunner.h"
#include "tests/support/TempFolder.h"
#include "world/PPhysicsWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class LevelScriptTest : public testing::Test
{
protected:
    using Texts = std::vector<std::string>;

    LevelScriptTest() { LevelFileBuilder::WriteSmallLevel(folder); }
    ~LevelScriptTest() override { delete g_CurrentLevel; }

    // Writes the small level with `extraOpponents` more opponent starts
    // (tvr3, tvr4, ... in a row behind the others).
    void WriteLevelWithOpponents(int extraOpponents)
    {
        LevelFileBuilder file = LevelFileBuilder::SmallLevel();
        for (int i = 0; i < extraOpponents; ++i)
        {
            const int number = 3 + i;
            file.Add({"enemy" + std::to_string(number),
                      D3DXVECTOR3(-60.0f - 10.0f * static_cast<float>(i), 40.0f, 0.5f)});
            folder.WriteFile("Data/Meshes/tvr" + std::to_string(number) + "_enemy.rdf",
                             "type=car.p3d\ndescription=car.xml\n");
        }
        LevelFileBuilder::WriteSmallLevel(folder, file);
    }

    // Loads the small level through the script function.
    CPLevel& LoadLevel()
    {
        Run("InitLevel('level1', false, false)");
        EXPECT_NE(g_CurrentLevel, nullptr);
        return *g_CurrentLevel;
    }

    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }
    // The results of a call, each turned into a string by tostring.
    Texts Results(const std::string& call)
    {
        Texts texts;
        EXPECT_TRUE(runner.ResultTexts(call, texts)) << runner.Error();
        return texts;
    }
    // The results of a call as numbers (true 1, false 0), read without a
    // text round trip.
    std::vector<double> Numbers(const std::string& call)
    {
        std::vector<double> numbers;
        if (!runner.Run("values = {" + call + "}"))
        {
            ADD_FAILURE() << runner.Error();
            return numbers;
        }
        lua_State* L = runner.State();
        lua_getglobal(L, "values");
        const int count = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, -1, i);
            numbers.push_back(lua_isboolean(L, -1) ? lua_toboolean(L, -1) : lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return numbers;
    }
    int ResultCount(const std::string& call)
    {
        const int count = runner.ResultCount(call);
        EXPECT_GE(count, 0) << runner.Error();
        return count;
    }

    TempFolder folder;
    RenderTestHost host;
    ScriptRunner runner;
    CPSceneLoader loader;
    CPPhysicsWorld world;
    CPGameState state;
    ScopedLevelGlobals globals{loader, world, state};
};
