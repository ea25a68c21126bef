/*
 * Holds the storage behind the engine's shared pointers and per-frame values, with plain accessors
 * for some of them. Nothing here creates, deletes or checks an object, so lifetime and order of
 * setup rest with the code that assigns the pointers.
 */
#include "core/Globals.h"

// Constant initialisation makes these null before any constructor of a global object runs.
CPLauncher* g_Launcher = nullptr;
CPConfig* g_Config = nullptr;
CPLevel* g_CurrentLevel = nullptr;
CPBaseCamera* g_CurrentCamera = nullptr;
CPRender* g_Render = nullptr;
CPGameState* g_GameState = nullptr;
CPSoundManager* g_SoundManager = nullptr;
CPSoundLibrary* g_SoundLibrary = nullptr;
CPMusic* g_Music = nullptr;
CPInputManager* g_InputManager = nullptr;
CPCommandDispatcher* g_CommandDispatcher = nullptr;
CPTaskList* g_TaskList = nullptr;
CPPhysicsWorld* g_PhysicsWorld = nullptr;
CPAIManager* g_AIManager = nullptr;
CPParticleManager* g_ParticleManager = nullptr;
CPEffectPool* g_EffectPool = nullptr;
CPTextManager* g_TextManager = nullptr;
CPTask* g_GlobalTimer = nullptr;
CPEnemyCatalogue* g_EnemyCatalogue = nullptr;
CPAVIPlayer* g_AVIPlayer = nullptr;
CPAVIPlayer1* g_AVIPlayer1 = nullptr;
CPSceneLoader* g_SceneLoader = nullptr;
CPMaterialManager* g_MaterialManager = nullptr;
CPEffectManager* g_EffectManager = nullptr;
CPTextureManager* g_TextureManager = nullptr;
CPAnimationManager* g_AnimationManager = nullptr;
IDirect3DDevice9* g_SkyDevice = nullptr;

float g_FrameTime = 0.0f;
// A double keeps small steps from being lost in a long run: at 262144 seconds neighbouring floats
// lie 1/32 apart, so adding a frame of 0.01 would change nothing.
double g_TotalTime = 0.0;
int g_FrameCounter = 0;
int g_ShortParticleCount = 0;
BYTE g_ShuttingDown = 0;

// The accessors read the global on each call, so they return null until it is set and follow later
// changes.
CPRender* GetRender()
{
    return g_Render;
}
CPLevel* GetCurrentLevel()
{
    return g_CurrentLevel;
}
CPGameState* GetGameState()
{
    return g_GameState;
}
CPSoundManager* GetSoundManager()
{
    return g_SoundManager;
}
CPEffectPool* GetEffectPool()
{
    return g_EffectPool;
}
CPTextManager* GetTextManager()
{
    return g_TextManager;
}
CPPhysicsWorld* GetPhysicsWorld()
{
    return g_PhysicsWorld;
}
CPCommandDispatcher* GetCommandDispatcher()
{
    return g_CommandDispatcher;
}
CPSceneLoader* GetSceneLoader()
{
    return g_SceneLoader;
}
CPMaterialManager* GetMaterialManager()
{
    return g_MaterialManager;
}
CPTextureManager* GetTextureManager()
{
    return g_TextureManager;
}
CPAnimationManager* GetAnimationManager()
{
    return g_AnimationManager;
}
CPAIManager* GetAIManager()
{
    return g_AIManager;
}
