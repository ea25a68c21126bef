/*
 * Checks the engine's global variables: their values at start, the types of the two times, and
 * that the accessor functions hand back the stored pointers unchanged. The first two tests create
 * nothing, so they also fail if another test in the same process leaves a global set. The last
 * test changes globals itself and puts them back to null.
 */
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(Globals, SharedObjectsAreNullAtStart)
{
    // One check per global, so that a failure names the pointer that was set.
    EXPECT_EQ(g_Launcher, nullptr);
    EXPECT_EQ(g_CurrentLevel, nullptr);
    EXPECT_EQ(g_CurrentCamera, nullptr);
    EXPECT_EQ(g_Render, nullptr);
    EXPECT_EQ(g_GameState, nullptr);
    EXPECT_EQ(g_SoundManager, nullptr);
    EXPECT_EQ(g_SoundLibrary, nullptr);
    EXPECT_EQ(g_Music, nullptr);
    EXPECT_EQ(g_InputManager, nullptr);
    EXPECT_EQ(g_CommandDispatcher, nullptr);
    EXPECT_EQ(g_TaskList, nullptr);
    EXPECT_EQ(g_PhysicsWorld, nullptr);
    EXPECT_EQ(g_AIManager, nullptr);
    EXPECT_EQ(g_ParticleManager, nullptr);
    EXPECT_EQ(g_EffectPool, nullptr);
    EXPECT_EQ(g_TextManager, nullptr);
    EXPECT_EQ(g_GlobalTimer, nullptr);
    EXPECT_EQ(g_EnemyCatalogue, nullptr);
    EXPECT_EQ(g_AVIPlayer, nullptr);
    EXPECT_EQ(g_AVIPlayer1, nullptr);
    EXPECT_EQ(g_SceneLoader, nullptr);
    EXPECT_EQ(g_MaterialManager, nullptr);
    EXPECT_EQ(g_EffectManager, nullptr);
    EXPECT_EQ(g_TextureManager, nullptr);
    EXPECT_EQ(g_AnimationManager, nullptr);
}

TEST(Globals, TimesHaveTheirWidths)
{
    // Decided at compile time, so a changed type stops the build. The total is a double because
    // adding small frame times to a large float would lose them in rounding.
    static_assert(std::is_same_v<decltype(g_FrameTime), float>);
    static_assert(std::is_same_v<decltype(g_TotalTime), double>);
    EXPECT_EQ(g_FrameTime, 0.0f);
    EXPECT_EQ(g_TotalTime, 0.0);
}

TEST(Globals, AccessorsReturnThePointerAsItIs)
{
    // Only the addresses matter: the accessors never use the objects.
    int storage[13] = {};
    // One array element per accessor gives 13 different addresses, so an accessor that returned
    // the wrong global would be noticed. The casts make pointers that must not be dereferenced.
    g_Render = reinterpret_cast<CPRender*>(&storage[0]);
    g_CurrentLevel = reinterpret_cast<CPLevel*>(&storage[1]);
    g_GameState = reinterpret_cast<CPGameState*>(&storage[2]);
    g_SoundManager = reinterpret_cast<CPSoundManager*>(&storage[3]);
    g_EffectPool = reinterpret_cast<CPEffectPool*>(&storage[4]);
    g_TextManager = reinterpret_cast<CPTextManager*>(&storage[5]);
    g_PhysicsWorld = reinterpret_cast<CPPhysicsWorld*>(&storage[6]);
    g_CommandDispatcher = reinterpret_cast<CPCommandDispatcher*>(&storage[7]);
    g_SceneLoader = reinterpret_cast<CPSceneLoader*>(&storage[8]);
    g_MaterialManager = reinterpret_cast<CPMaterialManager*>(&storage[9]);
    g_TextureManager = reinterpret_cast<CPTextureManager*>(&storage[10]);
    g_AnimationManager = reinterpret_cast<CPAnimationManager*>(&storage[11]);
    g_AIManager = reinterpret_cast<CPAIManager*>(&storage[12]);

    // EXPECT rather than ASSERT matters here: after a mismatch the test goes on and still reaches
    // the resets below.
    EXPECT_EQ(GetRender(), g_Render);
    EXPECT_EQ(GetCurrentLevel(), g_CurrentLevel);
    EXPECT_EQ(GetGameState(), g_GameState);
    EXPECT_EQ(GetSoundManager(), g_SoundManager);
    EXPECT_EQ(GetEffectPool(), g_EffectPool);
    EXPECT_EQ(GetTextManager(), g_TextManager);
    EXPECT_EQ(GetPhysicsWorld(), g_PhysicsWorld);
    EXPECT_EQ(GetCommandDispatcher(), g_CommandDispatcher);
    EXPECT_EQ(GetSceneLoader(), g_SceneLoader);
    EXPECT_EQ(GetMaterialManager(), g_MaterialManager);
    EXPECT_EQ(GetTextureManager(), g_TextureManager);
    EXPECT_EQ(GetAnimationManager(), g_AnimationManager);
    EXPECT_EQ(GetAIManager(), g_AIManager);

    // The array ends with this test, so pointers left in the globals would dangle and mislead
    // later tests.
    g_Render = nullptr;
    g_CurrentLevel = nullptr;
    g_GameState = nullptr;
    g_SoundManager = nullptr;
    g_EffectPool = nullptr;
    g_TextManager = nullptr;
    g_PhysicsWorld = nullptr;
    g_CommandDispatcher = nullptr;
    g_SceneLoader = nullptr;
    g_MaterialManager = nullptr;
    g_TextureManager = nullptr;
    g_AnimationManager = nullptr;
    g_AIManager = nullptr;
    // Shows for the first and the last global that a null pointer is returned as it is, with no
    // check or substitute object in between.
    EXPECT_EQ(GetRender(), nullptr);
    EXPECT_EQ(GetAIManager(), nullptr);
}
