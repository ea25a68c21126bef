#pragma once
// The engine's shared objects, each reached through one global pointer. All
// pointers are null at start-up; the host (or the named owner) sets them. The
// accessors return the pointer as it is, without adding a reference.

#include "platform/win32/Win32Types.h"

class CPLauncher;
class CPConfig;
class CPLevel;
class CPBaseCamera;
class CPRender;
class CPGameState;
class CPSoundManager;
class CPSoundLibrary;
class CPMusic;
class CPInputManager;
class CPCommandDispatcher;
class CPTaskList;
class CPPhysicsWorld;
class CPAIManager;
class CPParticleManager;
class CPEffectPool;
class CPTextManager;
class CPTask;
class CPEnemyCatalogue;
class CPAVIPlayer;
class CPAVIPlayer1;
class CPSceneLoader;
class CPMaterialManager;
class CPEffectManager;
class CPTextureManager;
class CPAnimationManager;

extern CPLauncher* g_Launcher;                   // set and cleared by the launcher object
extern CPConfig* g_Config;                       // set and cleared by the configuration
extern CPLevel* g_CurrentLevel;                  // set by the level, cleared when it ends
extern CPBaseCamera* g_CurrentCamera;            // the camera that culling uses
extern CPRender* g_Render;                       // the renderer
extern CPGameState* g_GameState;                 // the career state
extern CPSoundManager* g_SoundManager;           // sound effects by logical name
extern CPSoundLibrary* g_SoundLibrary;           // sound loading and the sound device
extern CPMusic* g_Music;                         // the music player
extern CPInputManager* g_InputManager;           // input actions and key bindings
extern CPCommandDispatcher* g_CommandDispatcher; // commands to the scripts
extern CPTaskList* g_TaskList;                   // the repeating work
extern CPPhysicsWorld* g_PhysicsWorld;           // the physics simulation
extern CPAIManager* g_AIManager;                 // the opponents' manager
extern CPParticleManager* g_ParticleManager;     // particle types and emitters
extern CPEffectPool* g_EffectPool;               // named shot effects
extern CPTextManager* g_TextManager;             // fonts and texts of the scripts
extern CPTask* g_GlobalTimer;                    // the scripts' global timer task
extern CPEnemyCatalogue* g_EnemyCatalogue;       // enemy names and their values
extern CPAVIPlayer* g_AVIPlayer;                 // the first video player
extern CPAVIPlayer1* g_AVIPlayer1;               // the second video player
extern CPSceneLoader* g_SceneLoader;             // scene descriptions
extern CPMaterialManager* g_MaterialManager;     // material cache
extern CPEffectManager* g_EffectManager;         // effect cache
extern CPTextureManager* g_TextureManager;       // texture cache
extern CPAnimationManager* g_AnimationManager;   // animation cache

// The device the sky draws on; null until the host sets it.
struct IDirect3DDevice9;
extern IDirect3DDevice9* g_SkyDevice;

// Duration of the last frame in seconds, and the total running time; the host
// advances both every frame.
extern float g_FrameTime;
extern double g_TotalTime;

// Advanced by the host once per frame, so work inside physics steps can run
// once per frame.
extern int g_FrameCounter;
// Short-lived particles emitted this frame; the host sets it back to 0 once per
// frame.
extern int g_ShortParticleCount;

// Set to 1 once the launcher's run is over; text script functions then do nothing.
extern BYTE g_ShuttingDown;

CPRender* GetRender();
CPLevel* GetCurrentLevel();
CPGameState* GetGameState();
CPSoundManager* GetSoundManager();
CPEffectPool* GetEffectPool();
CPTextManager* GetTextManager();
CPPhysicsWorld* GetPhysicsWorld();
CPCommandDispatcher* GetCommandDispatcher();
CPSceneLoader* GetSceneLoader();
CPMaterialManager* GetMaterialManager();
CPTextureManager* GetTextureManager();
CPAnimationManager* GetAnimationManager();
CPAIManager* GetAIManager();
