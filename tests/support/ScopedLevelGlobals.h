#pragma once
// Sets the globals a level loads with (the scene loader, the physics world
// and the game state, whose player car becomes "jeep") for the object's life
// and clears them when it ends. Declared after the objects it names and
// before the level, it is set before the level is made and cleared after the
// level has ended.

#include "Render/PSceneLoader.h"
#include "career/PGameState.h"
#include "core/Globals.h"
#include "world/PPhysicsWorld.h"

class ScopedLevelGlobals
{
public:
    ScopedLevelGlobals(CPSceneLoader& loader, CPPhysicsWorld& world, CPGameState& gameState)
    {
        g_SceneLoader = &loader;
        g_PhysicsWorld = &world;
        g_GameState = &gameState;
        gameState.SetPlayerName("jeep");
    }
    ~ScopedLevelGlobals()
    {
        g_GameState = nullptr;
        g_PhysicsWorld = nullptr;
        g_SceneLoader = nullptr;
    }
    ScopedLevelGlobals(const ScopedLevelGlobals&) = delete;
    ScopedLevelGlobals& operator=(const ScopedLevelGlobals&) = delete;
};
