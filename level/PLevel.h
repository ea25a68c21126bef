#pragma once
// The one level being played, reached through g_CurrentLevel (set by the
// constructor, cleared by the destructor). Load reads the level file and
// builds the level from it: scene objects placed where the file puts them,
// start points, opponent spawn points, checkpoints, arrows, numbered objects
// and source points, the three track splines, the level mesh, the road
// collision mesh as the physics world's terrain, the static batch and the
// quadtree, the object grid.
//
// The level owns every object it loads and deletes them when it is cleared
// (by the next Load, by Unload or when it ends); what it does not own (the
// physics world, the renderer, the game state) it reaches through the
// globals on each use. A file that cannot be read whole leaves the level as
// it was and Load returns false.
//
// Steps whose classes are not part of the engine yet are named calls that do
// nothing: the opponents' manager, and the opponents' and the
// player's vehicles with their physical cars (their scenes are loaded, placed
// and read for the camera keys).

#include "car/PVehicle.h"
#include "career/PLevelRecord.h"
#include "core/PGameObject.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"
#include "level/PCheckpointMarker.h"
#include "level/PProgressRecords.h"
#include "level/PRaceState.h"
#include "level/PScriptRaceState.h"
#include "level/PSpline.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3dx/D3DX9Math.h"
#include "platform/win32/Win32Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CPCamera;
class CPLensFlare;
class CPLevelBranch;
class CPLevelFile;
class CPLevelTickTask;
class CPQuadNode;
class CPRayQuery;
struct CPLevelObjectRecord;

class CPLevel
{
public:
    // Milliseconds, as timeGetTime gives them; seeds the random generator.
    using Clock = std::function<DWORD()>;

    static constexpr int kObjectTaskKey = 200;
    // Opponent starts beyond this many in a level file are ignored: each
    // start builds a whole car, and the race keeps progress for as many.
    static constexpr std::size_t kMaxOpponentStarts = 20;
    static constexpr int kSceneMaterialBase = 20;
    static constexpr int kLevelMeshMaterialBase = 0;
    static constexpr int kRoadMaterialBase = 19;
    static constexpr int kTerrainMaterialBase = 17;
    static constexpr float kTerrainHeight = -0.6f;
    static constexpr float kLevelSide = 3000.0f;
    static constexpr float kGridCellSize = 10.0f;
    static constexpr D3DCOLOR kAmbientColour = 0xFF7F7F7F;

    struct Placement
    {
        D3DXVECTOR3 position;
        D3DXQUATERNION rotation;
    };
    struct Checkpoint
    {
        CPRefPtrT<CPGameObject> object;
        float time = 0.0f;
    };
    struct NumberedObject
    {
        std::int32_t number = 0;
        std::string numberText;
        CPRefPtrT<CPGameObject> object;
    };

    CPLevel();
    virtual ~CPLevel();
    CPLevel(const CPLevel&) = delete;
    CPLevel& operator=(const CPLevel&) = delete;

    virtual std::string GetTypeName() const { return "CPLevel"; }
    virtual void DoNothing() {}

    // The clock that seeds the random generator at load (timeGetTime unless set).
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Reads "Data\Levels\<name>.lvl" and builds the level. False, with the
    // level unchanged, when the file cannot be read whole.
    bool Load(const std::string& name, bool singleRace, bool timeAttack);
    // Deletes what the last load made and empties every list.
    void Unload();
    // Ends the race on the level: clears the traffic reset, deactivates the
    // level mesh, deletes the track splines, the scene objects of the level
    // file, the opponents' cars, the player car, the best run's car, the
    // spatial tree and the quadtree, empties the grid and the progress lines,
    // stops the opponents' manager and the physics world's task, resets the
    // particle manager, clears the game state's level-started flag, stops
    // every sound and releases the renderer's static buffers. The level mesh,
    // the road and the numbered objects stay until the next load or the
    // level's end.
    void Stop();
    bool IsStopped() const { return m_stopped; }
    // The script's request for a player shot; nothing in the level reads it.
    bool IsPlayerShotRequested() const { return m_script.playerShotRequested; }
    void SetPlayerShotRequest(bool requested) { m_script.playerShotRequested = requested; }
    bool IsRaceRunning() const { return m_race.running; }
    void SetRaceRunning(bool running) { m_race.running = running; }

    void SetPlayerCarName(const std::string& name) { m_playerCarName = name; }
    const std::string& GetPlayerCarName() const { return m_playerCarName; }
    // Enters an object in the grid cell of its position; nothing outside.
    void AddToGrid(CPGameObject* object);

    int GetLevelNumber() const { return m_levelNumber; }
    // The game state's transport count at load.
    std::int32_t GetTransportCount() const { return m_transportCount; }
    bool IsSingleRace() const { return m_singleRace; }
    bool IsTimeAttack() const { return m_timeAttack; }
    bool IsRolling() const { return m_rolling; }
    float GetWidth() const { return m_width; }
    float GetDepth() const { return m_depth; }
    int GetGridColumns() const { return m_gridColumns; }
    int GetGridRows() const { return m_gridRows; }
    // The cell's objects (empty outside the grid).
    const std::vector<CPRefPtrT<CPGameObject>>& GetGridCell(int column, int row) const;
    const D3DLIGHT9& GetLight() const { return m_light; }
    // Queues the level light in the renderer's light table unless it is full.
    void SubmitLight() const;
    D3DCOLOR GetAmbientColour() const { return m_ambientColour; }

    const std::vector<CPRefPtrT<CPGameObject>>& GetDynamicObjects() const
    {
        return m_dynamicObjects;
    }
    const std::vector<CPRefPtrT<CPGameObject>>& GetArrowObjects() const { return m_arrows; }
    const std::vector<Checkpoint>& GetCheckpoints() const { return m_checkpoints; }
    const std::vector<NumberedObject>& GetNumberedObjects() const { return m_numberedObjects; }
    const std::unordered_map<std::string, D3DXVECTOR3>& GetSourcePoints() const
    {
        return m_sourcePoints;
    }
    // The object of the level file with this full name, else null.
    CPGameObject* FindObject(const std::string& name) const;
    CPGameObject* GetLevelMesh() const { return m_levelMesh.Get(); }
    CPGameObject* GetRoadObject() const { return m_roadObject.Get(); }
    // The player's car, placed at the start, else null.
    CPVehicle* GetPlayerCar() const { return m_playerCar.Get(); }
    // The opponents' cars, placed at their spawn points, then traffic cars.
    const std::vector<CPRefPtrT<CPVehicle>>& GetOpponents() const { return m_opponents; }
    // The car the camera and the race logic follow (the player car after
    // load), while it lives.
    CPVehicle* GetCameraTarget() const { return m_cameraTarget.Get(); }
    void SetCameraTarget(CPVehicle* car) { m_cameraTarget = CPWeakRef<CPVehicle>(car); }
    // The direction of the nearest "c_path" line in driving order, radians.
    float GetTrackDirection() const { return m_race.trackDirection; }
    void SetTrackDirection(float radians) { m_race.trackDirection = radians; }
    // The track is driven backwards.
    bool IsReversed() const { return m_race.reversed; }
    void SetReversed(bool reversed) { m_race.reversed = reversed; }
    // The chase camera's view mode, 0 to 2.
    int GetCameraMode() const;

    // Queries.
    // Tests the spatial tree, then (near the player car) the player car,
    // the dynamic objects and the second object list; the hit point becomes
    // origin + direction x the length the tests left.
    bool CrossRay(CPRayQuery& query);
    bool CrossRayExceptPlayer(CPRayQuery& query);
    // True when the ray hits an opponent or the camera target car.
    bool HitsCar(CPRayQuery& query);
    // Appends the objects near the point; an object may come more than once.
    void CollectNearbyObjects(const D3DXVECTOR3& point, float radius,
                              CPGameObject::ObjectList& objects);
    bool IsPlayerMovingBackwards() const;
    void ResetTraffic();
    void ClearTrafficReset() { m_race.trafficReset = false; }
    bool IsTrafficReset() const { return m_race.trafficReset; }
    void FirePlayerWeapon(CPRefPtrT<CPGameObject> target, const D3DXVECTOR3& position);
    // Objects tested by rays and neighbour queries besides the level's own.
    CPGameObject::ObjectList& GetSecondObjects() { return m_secondObjects; }
    // Appends the part boxes of the spatial tree's collidable objects and of
    // their collidable descendants; nothing with the quadtree.
    void CollectCollisionBoxes(std::vector<CPOrientedBox>& boxes) const;

    // The race.
    static constexpr int kTickTaskKey = 500;
    // The player car's update step, seconds.
    static constexpr float kFixedStep = 0.016666668f;
    static constexpr float kStartTimeLimit = CPRaceState::kStartTimeLimit;
    // Ids in the finishing order: the player's; an opponent's is its index.
    static constexpr std::int32_t kPlayerFinisherId = 10;
    // Starts the race on the loaded level: resets the race bookkeeping, puts
    // the physics world, the level's tick and the opponents' manager into the
    // task list, binds the chase camera's views, activates the player car
    // and the level mesh, sets the time limit, tells "gamemenu", zeroes the
    // current lap's time and starts the race progress.
    void Start();
    // One frame of the race: finishing places, timers, time limits, the
    // player car's fixed steps, the opponents, the track direction, boost
    // arrows, checkpoints, the chase camera, the time-attack run and drawing.
    void Tick();
    // Mode 0, 1 or 2 for the chase camera following the player car; any
    // other mode changes nothing.
    void SetCameraMode(int mode);
    float GetTimeLimit() const { return m_race.timeLimit; }
    void SetTimeLimit(float seconds) { m_race.timeLimit = seconds; }
    std::int32_t GetPlaceToFinish() const { return m_race.placeToFinish; }
    void SetPlaceToFinish(std::int32_t place) { m_race.placeToFinish = place; }
    bool IsRaceOver() const { return m_race.over; }
    // A final "game_over" was posted.
    bool IsFinished() const { return m_race.finished; }
    float GetRaceClock() const { return m_race.clock; }
    float GetBoostCooldown() const { return m_race.boostCooldown; }
    // The camera target's car-model speed of the last tick.
    float GetCarSpeed() const { return m_race.carSpeed; }
    // The player's run of this race, sampled every 0.05 s in time attack.
    const std::vector<PRunSample>& GetRecordedRun() const { return m_race.recordedRun; }
    float GetFixedStepAccumulator() const { return static_cast<float>(m_race.accumulator); }
    // The chase camera's tuning value, 1 at start: while it is 0 the camera
    // turns with the camera rotation clock.
    float GetCameraTuning() const { return m_race.cameraTuning; }
    void SetCameraTuning(float value) { m_race.cameraTuning = value; }
    float GetCameraRotationClock() const { return m_race.cameraRotationClock; }

    // The automatic camera choice (0 behind the car, 1 rotating, 2 facing it).
    int GetAutomaticCameraChoice() const { return m_race.automaticCameraChoice; }
    // Selects an automatic camera choice as a script does: nothing when it is
    // the current one; otherwise the rotation clock restarts, the side is drawn
    // at random, choice 0 turns the camera to the player's heading, and the
    // pitch is drawn (low or from above).
    void SelectAutomaticCamera(int choice);

    // The lens flare (SetLensFlare), else null. The level owns it: a new one
    // ends the previous one, and Stop ends it.
    CPLensFlare* GetLensFlare() const { return m_lensFlare.get(); }
    void SetLensFlare(std::unique_ptr<CPLensFlare> flare);
    // The sun that SetLensFlare places; the flare follows it while the
    // renderer's sky has no sun of its own to publish (g_SunPosition).
    const D3DXVECTOR3& GetSunPosition() const { return m_sunPosition; }
    void SetSunPosition(const D3DXVECTOR3& position) { m_sunPosition = position; }
    // Length of the ray from the eye toward the sun that a wall or a hill
    // must cross to hide the flare.
    static constexpr float kSunRayLength = 2700.0f;

    // Race progress along "c_path".
    void InitRaceProgress();
    void UpdateProgress();
    // Progress, then the lap time and the level time grow by `dt` while the
    // race runs.
    void UpdateRaceTimes(float dt);
    const std::vector<CPLine*>& GetPathLines() const { return m_progress.pathLines; }
    // The key of opponent `index`'s race-progress record (its car name and
    // the index: "tvr10" for the car tvr1 at index 0); empty without a car
    // at the index.
    std::string GetProgressKey(std::size_t index) const;
    // The car model of the panel entry the tick writes under `key` (the
    // opponent's index as text): the opponent's car name without its final
    // digits ("uaz2" gives "uaz"); any other key is taken as a model name.
    std::string GetPanelModel(const std::string& key) const;
    std::int32_t GetPlayerLastLine() const { return m_progress.playerLastLine; }
    std::int32_t GetPlayerLinesThisLap() const { return m_progress.playerLinesThisLap; }
    std::int32_t GetStartLine() const { return m_progress.startLine; }
    const std::array<std::int32_t, 3>& GetFinishingOrder() const
    {
        return m_progress.finishingOrder;
    }
    void ClearFinishingOrder() { m_progress.ClearFinishingOrder(); }
    // Writes the id into the first free place unless it holds a place
    // already; nothing when all three are taken.
    void EnterFinisher(std::int32_t id);
    // The heading of the player car at the start, radians.
    float GetPlayerHeading() const { return m_playerHeading; }
    // The best run's car of a time-attack level, else null.
    CPGameObject* GetRecordObject() const { return m_recordObject.Get(); }
    const std::string& GetPlayerCarCopy() const { return m_playerCarCopy; }
    // The ground plane ("land.rdf", loaded when "plane" is not 0), else null.
    CPGameObject* GetTerrainObject() const { return m_terrain.Get(); }
    CPQuadNode* GetQuadTree() const { return m_quadTree.get(); }
    // The root of the spatial tree (when "quadlevels" is 0), else null.
    CPLevelBranch* GetTree() const { return m_tree.get(); }
    // The chase camera made at load, else null.
    CPCamera* GetCamera() const { return m_camera.get(); }

    bool HasPlayerStart() const { return m_hasPlayerStart; }
    const Placement& GetPlayerStart() const { return m_playerStart; }
    const std::vector<Placement>& GetOpponentStarts() const { return m_opponentStarts; }
    const std::vector<std::string>& GetOpponentNames() const { return m_opponentNames; }
    const D3DXVECTOR3& GetStartPoint() const { return m_startPoint; }
    const D3DXVECTOR3& GetStartDirection() const { return m_startDirection; }

    // The "c_path", "left" and "right" splines; empty when the level has none.
    // Weak: CPLevel::Stop and a new load end them whoever holds them.
    CPWeakRef<CPSpline> GetPathSpline() const { return m_paths[kPath].get(); }
    CPWeakRef<CPSpline> GetLeftSpline() const { return m_paths[kLeft].get(); }
    CPWeakRef<CPSpline> GetRightSpline() const { return m_paths[kRight].get(); }
    CPLine* GetNearestPathLine() const { return m_race.nearestPathLine; }

    float GetCheckpointTimer() const { return m_race.checkpointTimer; }
    int GetLastCheckpoint() const { return m_race.lastCheckpoint; }
    int GetCheckpointsPassed() const { return m_race.checkpointsPassed; }

    // Race state for the scripts.
    // The numbered object shown next (the cursor StartLevel sets to the
    // first), or null when the cursor is past the last.
    const NumberedObject* GetCurrentNumberedObject() const
    {
        return m_script.numberedCursor < m_numberedObjects.size()
                   ? &m_numberedObjects[m_script.numberedCursor]
                   : nullptr;
    }
    void SetNumberedCursor(std::size_t index) { m_script.numberedCursor = index; }
    // The checkpoint object the scripts show and move, else null.
    CPGameObject* GetShownCheckpoint() const { return m_script.shownCheckpoint.Get(); }
    void SetShownCheckpoint(CPGameObject* object) { m_script.shownCheckpoint = object; }
    CPCheckpointMarker& GetCheckpointMarker() { return m_script.checkpointMarker; }
    // Replaces the level light (the renderer takes it at the next submit).
    void SetLight(const D3DLIGHT9& light) { m_light = light; }
    // Sets the car speed copy that the tick renews every frame.
    void SetCarSpeed(float speed) { m_race.carSpeed = speed; }

private:
    enum PathIndex
    {
        kPath,
        kLeft,
        kRight,
        kPathCount,
    };

    void ResetOpponentManager();
    void LoadSky();
    void CreateChaseCamera();
    void BuildSpatialTree(const std::vector<CPRefPtrT<CPGameObject>>& loaded);
    void DeleteSpatialStructures();
    void CreateOpponentCar(const std::string& sceneName, const Placement& start, int controller);
    CPRefPtrT<CPVehicle> MakeVehicle(const std::string& scene, const std::string& carName);
    static void BuildVehicle(CPVehicle& car, bool withSounds);
    void CreatePlayerCar();
    static void StopOpponentManager();
    void GiveControllerLines(int controller);
    static void StopSounds();
    static void ApplyTerrainMaterial(CPGameObject& terrain, const std::string& levelName);

    // The race.
    void StartTasks();
    void StopTickTask();
    void BindViews();
    int PlayerPlace() const;
    void DecideRaceEnd();
    void EndRace(bool won);
    void FinishTimeAttack();
    void CountDownCheckpoint(float dt);
    void TurnAutomaticCamera(float dt);
    void AdvanceClocks(float dt);
    void StepPlayerCar(float dt);
    void DriveOpponents(float dt);
    void FollowTrack();
    void ApplyBoostArrows(float dt);
    void PassCheckpoints();
    void UpdateCamera(float dt);
    void RecordAndReplay();
    void ReplaySample(const std::vector<PRunSample>& run);
    void Draw();
    void UpdateLensFlare();
    D3DXVECTOR3 FlareSunPosition() const;
    bool IsSunHidden(const D3DXVECTOR3& eye, const D3DXVECTOR3& sun);

    void DeleteSplines();
    void DeleteSceneObjects();
    void DeleteOpponents();
    void FreeGrid();

    void SeedRandom();
    void SetUpLight(const CPLevelFile& file);
    void SetUpRenderer();
    void MakeGrid();
    void LoadObjects(const std::vector<CPLevelObjectRecord>& records,
                     std::vector<CPRefPtrT<CPGameObject>>& loaded);
    void LoadRecord(const CPLevelObjectRecord& record,
                    std::vector<CPRefPtrT<CPGameObject>>& loaded);
    CPRefPtrT<CPGameObject> LoadSceneObject(const std::string& kind,
                                            const CPLevelObjectRecord& record);
    void LoadNumberedObject(const std::string& name, const CPLevelObjectRecord& record);
    void KeepSplines(CPLevelFile& file);
    void LoadLevelMesh(const std::string& name);
    void LoadRecordObject();
    void NameOpponents();
    void LoadTerrain(const std::string& levelName);
    void LoadRoad();
    static void DeletePhysicData(CPGameObject& object);
    void BuildStaticStructure(const std::vector<CPRefPtrT<CPGameObject>>& loaded);
    void FinishLoad();
    CPRefPtrT<CPGameObject> LoadScene(const std::string& scene, int materialBase);
    // The car's tree, as CPGameObject::DeleteTree deletes it.
    static void DeleteTree(CPRefPtrT<CPVehicle>& root);

    Clock m_clock;
    bool m_singleRace = false;
    bool m_timeAttack = false;
    bool m_rolling = true;
    std::string m_playerCarName = "zil_130_";
    std::vector<std::string> m_opponentNames;
    std::unique_ptr<CPSpline> m_paths[kPathCount];
    std::unordered_map<std::string, D3DXVECTOR3> m_sourcePoints;
    std::vector<NumberedObject> m_numberedObjects;
    CPRefPtrT<CPGameObject> m_levelMesh;
    CPRefPtrT<CPGameObject> m_roadObject;
    CPRefPtrT<CPGameObject> m_recordObject;
    CPRefPtrT<CPVehicle> m_playerCar;
    CPWeakRef<CPVehicle> m_cameraTarget;
    std::vector<CPRefPtrT<CPVehicle>> m_opponents;
    float m_playerHeading = 0.0f;
    std::string m_playerCarCopy;
    CPRefPtrT<CPGameObject> m_terrain;
    std::unique_ptr<CPQuadNode> m_quadTree;
    std::unique_ptr<CPLevelBranch> m_tree;
    std::unique_ptr<CPCamera> m_camera;
    float m_currentDistance = 7.0f;
    std::vector<CPRefPtrT<CPGameObject>> m_dynamicObjects;
    std::unordered_map<std::string, CPRefPtrT<CPGameObject>> m_objectsByName;
    // The cells that hold objects, by cell index (column x rows + row).
    std::unordered_map<std::size_t, std::vector<CPRefPtrT<CPGameObject>>> m_grid;
    D3DLIGHT9 m_light{};
    float m_width = 10.0f;
    float m_depth = 10.0f;
    D3DCOLOR m_ambientColour = kAmbientColour;
    int m_gridColumns = 0;
    int m_gridRows = 0;
    int m_levelNumber = 0;
    bool m_hasPlayerStart = false;
    Placement m_playerStart{};
    std::vector<Placement> m_opponentStarts;
    std::size_t m_ignoredOpponentStarts = 0;
    bool m_hasLeftPost = false;
    bool m_hasRightPost = false;
    D3DXVECTOR3 m_leftPost{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_rightPost{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_startPoint{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_startDirection{0.0f, 0.0f, 0.0f};
    std::vector<CPRefPtrT<CPGameObject>> m_arrows;
    std::vector<Checkpoint> m_checkpoints;
    bool m_stopped = false;
    std::int32_t m_transportCount = 0;
    std::unique_ptr<CPLevelTickTask> m_tickTask;
    // The line lists handed to the opponents' controllers.
    std::array<std::vector<CPLine*>, 3> m_controllerLines;
    CPGameObject::ObjectList m_secondObjects;
    std::unique_ptr<CPLensFlare> m_lensFlare;
    D3DXVECTOR3 m_sunPosition{0.0f, 0.0f, 0.0f};

    // Race progress steps.
    void UpdatePlayerProgress(std::int32_t lineCount);
    void CompletePlayerLap(std::int32_t lineCount);
    void UpdateOpponentProgress(std::int32_t lineCount);
    void UpdateOpponent(std::size_t slot, std::size_t index, const CPVehicle& car,
                        std::int32_t lineCount);

    // The race's frame-to-frame state, its progress records along the track,
    // and what only the scripts set and read.
    CPRaceState m_race;
    CPProgressRecords m_progress;
    CPScriptRaceState m_script;
};
