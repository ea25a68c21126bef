/*
 * Builds a race level from its file, keeps its objects, cars, paths, light and camera, and takes
 * them down again. Load works in a fixed order: camera, sizes and grid first, then scene objects,
 * paths and ground, then the cars, and last the links between car, path and camera. Several steps
 * hand out pointers into things the level owns, such as spline lines and the spatial tree, so
 * teardown clears the users of a pointer before its owner goes. The renderer, physics world and
 * game state are globals that may be null; the steps that need them are then skipped.
 */
#include "level/PLevel.h"

#include "DynamicSky/PDynamicSkyMaker.h"
#include "DynamicSky/SkyOutputs.h"
#include "Render/PAnimatedObject.h"
#include "Render/PMaterial.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleManager.h"
#include "Render/PQuadNode.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneLoader.h"
#include "Render/PStaticBatch.h"
#include "Sound/StopAllSounds.h"
#include "career/PGameState.h"
#include "core/ConfigSettings.h"
#include "core/GameFileName.h"
#include "core/Globals.h"
#include "core/Heading.h"
#include "core/PAABox.h"
#include "core/PAnimationRequest.h"
#include "core/PDataFileCache.h"
#include "core/PLog.h"
#include "core/PWeakRef.h"
#include "core/Random.h"
#include "gui/PLensFlare.h"
#include "level/LevelObjectNames.h"
#include "level/PAIManager.h"
#include "level/PCamera.h"
#include "level/PLevelBranch.h"
#include "level/PLevelFile.h"
#include "level/PLevelSkyLight.h"
#include "level/PLevelTickTask.h"
#include "platform/audio/MMSystem.h"
#include "world/PPhysicData.h"
#include "world/PPhysicsWorld.h"

#include <tinyxml.h>

#include <algorithm>

namespace
{

// GetGridCell returns a reference, so it needs a lasting empty list to refer to when a cell has no
// objects.
const std::vector<CPRefPtrT<CPGameObject>> kNoObjects;

// Searching backwards from position 0 can match at the start alone, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The file's rotation with x, y and z negated, as the objects take it.
D3DXQUATERNION PlacedRotation(const D3DXQUATERNION& rotation)
{
    // For a unit quaternion this is the opposite turn: a quarter turn about z, (0, 0, 0.707,
    // 0.707), becomes (0, 0, -0.707, 0.707). Scene objects are placed with it, while the car
    // starts go to Place with the file's rotation unchanged.
    return D3DXQUATERNION(-rotation.x, -rotation.y, -rotation.z, rotation.w);
}

// The physics data holds its own position and rotation, so both are set together; otherwise the
// body would stay behind where the object was loaded.
void Place(CPGameObject& object, const D3DXVECTOR3& position, const D3DXQUATERNION& rotation)
{
    object.SetPosition(position.x, position.y, position.z);
    object.SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    if (CPPhysicData* data = object.GetPhysicData())
    {
        data->SetPosition(position.x, position.y, position.z);
        data->SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    }
}

void PlayIdle(CPGameObject& object)
{
    CPAnimatedObject* animated = object.GetAnimatedObject();
    if (object.GetVisualKind() != CPGameObject::kAnimatedMesh || animated == nullptr)
        return;
    CPAnimationRequest request;
    request.name = "idle";
    // A random start and speed keep copies of one mesh from moving in step. A fraction of 0.5
    // gives speed 0.8 + 0.4 * 0.5 = 1.0.
    request.startOffset = RandomFraction();
    request.speed = 0.8f + 0.4f * RandomFraction();
    animated->PlayAnimation(request, g_TotalTime);
}

} // namespace

CPLevel::CPLevel() : m_clock([] { return timeGetTime(); })
{
    g_CurrentLevel = this;
    SetSkyLightTarget(&CPLevelSkyLight::Instance());
}

// The global is cleared only while it still points here, because a level constructed later has
// already put itself there.
CPLevel::~CPLevel()
{
    Unload();
    if (g_CurrentLevel == this)
        g_CurrentLevel = nullptr;
}

bool CPLevel::Load(const std::string& name, bool singleRace, bool timeAttack)
{
    // Each placement of a scene reads the same files; they are read from disk
    // once a load.
    const CPDataFileCache files;
    // The file is parsed before Unload, so a level that cannot be read returns false and leaves
    // the current one as it was.
    CPLevelFile file;
    if (!file.Load(name))
        return false;
    Unload();
    m_stopped = false;
    m_race.ResetSampling();
    m_singleRace = singleRace;
    m_timeAttack = timeAttack;
    ResetOpponentManager();
    SeedRandom();
    // Needed before LoadRecordObject, LoadSky, LoadRoad and NameOpponents, which all pick their
    // data by this number.
    m_levelNumber = LevelNumberOf(name);
    LoadRecordObject();
    LoadSky();
    m_rolling = g_Rolling != 0;
    SeedRandom();
    if (g_SceneLoader != nullptr)
        g_SceneLoader->SetVertexColour(0xFFFFFFFF);
    // The camera has to exist before the tree and the cars are made: BuildSpatialTree,
    // CreateOpponentCar and CreatePlayerCar use m_camera without a test.
    CreateChaseCamera();
    // Besides the light this sets m_width and m_depth, from which the grid, the terrain and the
    // quad tree take their size. SetUpRenderer reads the light's direction, so it also has to
    // follow.
    SetUpLight(file);
    SetUpRenderer();
    MakeGrid();
    std::vector<CPRefPtrT<CPGameObject>> loaded;
    LoadObjects(file.GetObjects(), loaded);
    KeepSplines(file);
    LoadLevelMesh(name);
    LoadTerrain(name);
    LoadRoad();
    if (g_PhysicsWorld != nullptr)
        g_PhysicsWorld->Create(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(100, 100, 100), 500, 500, 500);
    BuildStaticStructure(loaded);
    // The opponents' car name is worked out from the player's car name, so that name is set first.
    if (g_GameState != nullptr)
        SetPlayerCarName(g_GameState->GetPlayerName());
    NameOpponents();
    m_playerCarCopy = m_playerCarName;
    // Runs after NameOpponents for two reasons: the player's camera keys are read over those the
    // opponents left, and in rolling mode the player car joins the end of the opponent list.
    CreatePlayerCar();
    SetCameraMode(CPCamera::kMainViewMode);
    m_camera->SetDistance(m_currentDistance);
    // Only the placed scene objects enter the grid; the cars and the numbered objects are not in
    // this list.
    for (const CPRefPtrT<CPGameObject>& object : loaded)
        AddToGrid(object.Get());
    FinishLoad();
    return true;
}

// Takes down everything Load built and returns the start data to its empty state, so the next Load
// cannot pick up old posts or opponent starts. It also runs on a level that was never loaded or
// was already stopped, where the containers are simply empty.
void CPLevel::Unload()
{
    StopTickTask();
    FreeGrid();
    m_camera.reset();
    DeleteSpatialStructures();
    DeleteSceneObjects();
    for (NumberedObject& numbered : m_numberedObjects)
        CPGameObject::DeleteTree(numbered.object);
    m_numberedObjects.clear();
    CPGameObject::DeleteTree(m_levelMesh);
    CPGameObject::DeleteTree(m_roadObject);
    CPGameObject::DeleteTree(m_terrain);
    CPGameObject::DeleteTree(m_recordObject);
    DeleteOpponents();
    // DeleteOpponents spares the player car even when it is in the opponent list, so the car is
    // deleted here once.
    DeleteTree(m_playerCar);
    DeleteSplines();
    m_sourcePoints.clear();
    m_opponentNames.clear();
    m_opponentStarts.clear();
    m_hasPlayerStart = false;
    m_hasLeftPost = false;
    m_hasRightPost = false;
    m_startPoint = D3DXVECTOR3(0, 0, 0);
    m_startDirection = D3DXVECTOR3(0, 0, 0);
}

// Ends the race but keeps the camera, the terrain, the road and the level mesh, which is only
// deactivated; Unload releases those. Cars and scene objects are deleted here.
void CPLevel::Stop()
{
    StopTickTask();
    m_lensFlare.reset();
    m_race.trafficReset = false;
    if (m_levelMesh.IsSet())
        m_levelMesh->Deactivate();
    DeleteSplines();
    m_progress.opponentLastLine.fill(0);
    m_progress.opponentLinesThisLap.fill(0);
    m_race.running = false;
    // The grid and the tree hold the scene objects: they go before the
    // objects are deleted.
    FreeGrid();
    if (m_tree)
        m_tree->DeactivateObjects();
    DeleteSpatialStructures();
    DeleteSceneObjects();
    DeleteOpponents();
    // The car is deactivated first and deleted after the physics world has finished, so it still
    // exists while the world shuts down.
    if (m_playerCar.IsSet())
        m_playerCar->Deactivate();
    StopOpponentManager();
    if (g_PhysicsWorld != nullptr)
        g_PhysicsWorld->Finish();
    CPGameObject::DeleteTree(m_recordObject);
    m_stopped = true;
    DeleteTree(m_playerCar);
    if (g_ParticleManager != nullptr)
        g_ParticleManager->Reset();
    if (g_GameState != nullptr)
        g_GameState->SetLevelStarted(false);
    StopSounds();
    if (g_Render != nullptr)
        g_Render->ReleaseStaticBuffers();
}

// The library's sounds and every live sound are stopped and rewound.
void CPLevel::StopSounds()
{
    StopAllSounds(g_SoundManager, LiveSoundsAfterStop::Rewind);
}

void CPLevel::DeleteSpatialStructures()
{
    // The camera holds a reference to the tree, which m_tree owns, so the camera lets go before
    // the tree is destroyed.
    if (m_camera)
        m_camera->SetTree(nullptr);
    m_tree.reset();
    m_quadTree.reset();
}

void CPLevel::CreateChaseCamera()
{
    m_camera = std::make_unique<CPCamera>();
    m_camera->SetDistance(7.0f);
}

// Needs the camera, which is given the finished tree. m_tree stays the owner, so
// DeleteSpatialStructures has to undo this link.
void CPLevel::BuildSpatialTree(const std::vector<CPRefPtrT<CPGameObject>>& loaded)
{
    m_tree = std::make_unique<CPLevelBranch>();
    m_tree->SetObjects(loaded);
    m_tree->Build();
    m_camera->SetTree(m_tree.get());
}

// Lines belong to the splines, so every pointer to a line kept here or in the player car is
// dropped before the splines are destroyed. The controller vectors are emptied but stay in place,
// because the opponent manager was given their addresses.
void CPLevel::DeleteSplines()
{
    m_race.nearestPathLine = nullptr;
    m_progress.pathLines.clear();
    for (std::vector<CPLine*>& lines : m_controllerLines)
        lines.clear();
    if (m_playerCar.IsSet())
        m_playerCar->SetFirstPathLine(nullptr);
    for (std::unique_ptr<CPSpline>& spline : m_paths)
        spline.reset();
}

// The name, arrow and checkpoint lists hold references to the same objects, so they are emptied
// before the objects are deactivated and deleted through m_dynamicObjects.
void CPLevel::DeleteSceneObjects()
{
    m_objectsByName.clear();
    m_arrows.clear();
    m_checkpoints.clear();
    for (CPRefPtrT<CPGameObject>& object : m_dynamicObjects)
    {
        object->Deactivate();
        CPGameObject::DeleteTree(object);
    }
    m_dynamicObjects.clear();
}

// The player car, among the opponents when the cars roll, stays.
void CPLevel::DeleteOpponents()
{
    for (CPRefPtrT<CPVehicle>& opponent : m_opponents)
    {
        opponent->Deactivate();
        // The player car is deactivated like the rest but not deleted, as m_playerCar still refers
        // to it and its owner code deletes it.
        if (opponent.Get() != m_playerCar.Get())
            DeleteTree(opponent);
    }
    m_opponents.clear();
}

// Zero columns and rows make AddToGrid and GetGridCell refuse every position until MakeGrid sets
// the size again.
void CPLevel::FreeGrid()
{
    m_grid.clear();
    m_gridColumns = 0;
    m_gridRows = 0;
}

void CPLevel::AddToGrid(CPGameObject* object)
{
    if (object == nullptr || m_gridColumns <= 0 || m_gridRows <= 0)
        return;
    const D3DXVECTOR3& position = object->GetPosition();
    // Positions are measured from the level's centre. Adding half the width moves the origin to
    // the corner, so x = -m_width / 2 falls in column 0. The range is tested on the floats, before
    // the casts, because converting a negative or NaN value to an unsigned index is undefined.
    const float column = (position.x + m_width * 0.5f) / kGridCellSize;
    const float row = (position.y + m_depth * 0.5f) / kGridCellSize;
    // Also refuses NaN positions.
    if (!(column >= 0.0f && column < m_gridColumns && row >= 0.0f && row < m_gridRows))
        return;
    // Cells are numbered column by column: with 100 rows, column 2 and row 5 give 2 * 100 + 5 =
    // 205. GetGridCell has to use the same formula.
    const std::size_t cell =
        static_cast<std::size_t>(column) * m_gridRows + static_cast<std::size_t>(row);
    m_grid[cell].push_back(object);
}

// A cell outside the grid and a cell without objects both give the empty list, so callers need no
// test. The lookup does not create an entry, unlike the insertion in AddToGrid. The reference must
// not be kept past FreeGrid or MakeGrid, which clear the cells.
const std::vector<CPRefPtrT<CPGameObject>>& CPLevel::GetGridCell(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_gridColumns || row >= m_gridRows)
        return kNoObjects;
    const auto cell = m_grid.find(static_cast<std::size_t>(column) * m_gridRows + row);
    return cell != m_grid.end() ? cell->second : kNoObjects;
}

void CPLevel::SubmitLight() const
{
    // With the renderer's light list full, the level's light is left out for that call.
    if (g_Render != nullptr && g_Render->GetLightCount() < CPRender::kMaxLights)
        g_Render->AddLight(m_light);
}

// Null when no object has the name. Names are the full record names, and of two records with one
// name the later is found.
CPGameObject* CPLevel::FindObject(const std::string& name) const
{
    const auto found = m_objectsByName.find(name);
    return found != m_objectsByName.end() ? found->second.Get() : nullptr;
}

// Without a clock the seed is 0, which makes the random draws repeatable.
void CPLevel::SeedRandom()
{
    EngineSeed(m_clock ? m_clock() : 0);
}

void CPLevel::SetUpLight(const CPLevelFile& file)
{
    m_light = D3DLIGHT9{};
    m_light.Type = D3DLIGHT_DIRECTIONAL;
    m_light.Range = 10000.0f;
    m_width = kLevelSide;
    m_depth = kLevelSide;
    static_cast<void>(file.GetTransform());
    // The light shines straight down whatever transform the file holds. SetUpRenderer builds the
    // shadow matrix from this direction.
    m_light.Direction = D3DVECTOR{0.0f, 0.0f, -1.0f};
    m_light.Diffuse = D3DCOLORVALUE{0.99609375f, 0.99609375f, 0.99609375f, 0.0f};
    m_light.Specular = m_light.Diffuse;
}

void CPLevel::SetUpRenderer()
{
    m_ambientColour = kAmbientColour;
    if (g_Render != nullptr)
    {
        g_Render->StoreAmbient(kAmbientColour, 0.5f, 0.5f, 0.5f);
        g_Render->SetDefaultStates();
    }
    const D3DXVECTOR4 light(m_light.Direction.x, m_light.Direction.y, m_light.Direction.z, 0.0f);
    // The plane is -z + 0.5 = 0, that is z = 0.5, and the light's w of 0 marks it as directional.
    // With light straight down, the point (3, 4, 10) is flattened to (3, 4, 0.5).
    const D3DXPLANE plane(0.0f, 0.0f, -1.0f, 0.5f);
    D3DXMatrixShadow(&g_ShadowMatrix, &light, &plane);
}

void CPLevel::MakeGrid()
{
    // One column for every 10 units, with the remainder cut off: a width of 1000 gives 100
    // columns.
    m_gridColumns = static_cast<int>(m_width * 0.1f);
    m_gridRows = static_cast<int>(m_depth * 0.1f);
    m_grid.clear();
}

// Opponent starts over the limit are counted and logged once at the end rather than line by line.
void CPLevel::LoadObjects(const std::vector<CPLevelObjectRecord>& records,
                          std::vector<CPRefPtrT<CPGameObject>>& loaded)
{
    m_ignoredOpponentStarts = 0;
    for (const CPLevelObjectRecord& record : records)
        LoadRecord(record, loaded);
    if (m_ignoredOpponentStarts > 0)
        GetLog().Print(0, "Level: %zu opponent starts beyond the first %zu ignored\n",
                       m_ignoredOpponentStarts, kMaxOpponentStarts);
    m_race.ResetCheckpoints();
}

// Sorts a record by the start of its kind. Player, opponent, source point and post records only
// store data and return; "chk" records become hidden numbered objects. Whatever is left is loaded
// as a scene named after its kind and entered in the lists, where a scene that fails to load
// leaves no trace.
void CPLevel::LoadRecord(const CPLevelObjectRecord& record,
                         std::vector<CPRefPtrT<CPGameObject>>& loaded)
{
    std::string kind = LevelObjectKind(record.name);
    float checkpointTime = 0.0f;
    if (kind == "player")
    {
        m_hasPlayerStart = true;
        m_playerStart = {record.position, record.rotation};
        return;
    }
    if (StartsWith(kind, "enemy"))
    {
        if (m_timeAttack)
            return;
        if (m_opponentStarts.size() < kMaxOpponentStarts)
            m_opponentStarts.push_back({record.position, record.rotation});
        else
            ++m_ignoredOpponentStarts;
        return;
    }
    // A single race has no checkpoints, so these records are dropped. Otherwise the name is split
    // into the scene kind and a time, and the record goes on to be loaded below like an ordinary
    // object.
    if (StartsWith(kind, "che"))
    {
        if (m_singleRace)
            return;
        const CPCheckpointName checkpoint = ParseCheckpointName(record.name);
        kind = checkpoint.kind;
        checkpointTime = checkpoint.time;
    }
    else if (StartsWith(kind, "chk"))
    {
        LoadNumberedObject(record.name, record);
        return;
    }
    else if (StartsWith(kind, "src"))
    {
        const std::string key = SourcePointKey(kind);
        if (!key.empty())
            m_sourcePoints[key] = record.position;
        return;
    }
    else if (kind == "stolb_start_left" || kind == "stolb_start_right")
    {
        const bool left = kind == "stolb_start_left";
        (left ? m_leftPost : m_rightPost) = record.position;
        (left ? m_hasLeftPost : m_hasRightPost) = true;
        return;
    }
    CPRefPtrT<CPGameObject> object = LoadSceneObject(kind, record);
    if (!object.IsSet())
        return;
    loaded.push_back(object);
    // This list is the one DeleteSceneObjects deletes from, so an object has to be in it even when
    // a later record takes over its name in m_objectsByName.
    m_dynamicObjects.push_back(object);
    m_objectsByName[record.name] = object;
    if (kind == "arrow_blue" || kind == "arrow_blue_b")
        m_arrows.push_back(object);
    if (kind == "checkpoint" || kind == "checkpoint_a")
        m_checkpoints.push_back({object, checkpointTime});
}

CPRefPtrT<CPGameObject> CPLevel::LoadSceneObject(const std::string& kind,
                                                 const CPLevelObjectRecord& record)
{
    CPRefPtrT<CPGameObject> object = LoadScene(kind + ".rdf", kSceneMaterialBase);
    if (!object.IsSet())
        return object;
    object->SetFlagRecursive(false);
    // The record's scale goes into the render objects only when there is no physics data; an
    // object with a body keeps the size of its scene file.
    if (object->GetPhysicData() == nullptr)
    {
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, record.scale.x, record.scale.y, record.scale.z);
        object->TransformRenderObjects(scale);
    }
    Place(*object, record.position, PlacedRotation(record.rotation));
    object->UpdateTransforms();
    object->SetStatic(true);
    PlayIdle(*object);
    object->Activate(kObjectTaskKey);
    object->SetPickable(true);
    return object;
}

// These objects stay out of the dynamic objects, the grid and the spatial structure. They start
// invisible and are found by number; Unload deletes them from their own list.
void CPLevel::LoadNumberedObject(const std::string& name, const CPLevelObjectRecord& record)
{
    CPNumberedName parsed;
    if (!ParseNumberedName(name, parsed))
    {
        GetLog().Print(0, "Level object \"%s\": no number and kind; not loaded\n", name.c_str());
        return;
    }
    CPRefPtrT<CPGameObject> object = LoadScene(parsed.kind + ".rdf", kSceneMaterialBase);
    if (!object.IsSet())
        return;
    Place(*object, record.position, PlacedRotation(record.rotation));
    object->UpdateTransforms();
    object->SetVisible(false);
    m_numberedObjects.push_back({parsed.number, parsed.numberText, object});
}

void CPLevel::KeepSplines(CPLevelFile& file)
{
    // The order has to match PathIndex, since the position of a name here is the index into
    // m_paths.
    static const char* const kNames[kPathCount] = {"c_path", "left", "right"};
    for (std::unique_ptr<CPSpline>& spline : file.TakeSplines())
    {
        for (int i = 0; i < kPathCount; ++i)
        {
            if (spline->GetSplineName() == kNames[i])
            {
                m_paths[i] = std::move(spline);
                // The loop must stop here: after the move spline is null, and another pass would
                // read its name through it. Splines with other names are not kept.
                break;
            }
        }
    }
}

void CPLevel::LoadLevelMesh(const std::string& name)
{
    m_levelMesh = LoadScene(name + ".rdf", kLevelMeshMaterialBase);
}

// Replaces the scene's mesh with a single flat square over the whole level, centred on the origin.
// With g_Plane at 0, or if the scene does not load, the level has no terrain.
void CPLevel::LoadTerrain(const std::string& levelName)
{
    if (g_Plane == 0.0f)
        return;
    m_terrain = LoadScene("land.rdf", kTerrainMaterialBase);
    if (!m_terrain.IsSet())
        return;
    CPGameObject& terrain = *m_terrain;
    ApplyTerrainMaterial(terrain, levelName);
    DeletePhysicData(terrain);
    terrain.SetVisible(true);
    terrain.SetStatic(true);
    CPRenderObject* mesh = terrain.GetRenderObject();
    if (mesh == nullptr)
        return;
    const float halfWidth = m_width * 0.5f;
    const float halfDepth = m_depth * 0.5f;
    const D3DXVECTOR2 corners[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    std::vector<CPRenderVertex> vertices;
    for (const D3DXVECTOR2& corner : corners)
    {
        CPRenderVertex vertex{};
        vertex.position = D3DXVECTOR3(-halfWidth + corner.x * m_width,
                                      -halfDepth + corner.y * m_depth, kTerrainHeight);
        vertex.normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        vertex.diffuse = 0xFFFFFFFF;
        vertex.specular = 0;
        vertex.texture0 = corner;
        // The first texture covers the level once; the second advances 0.2 per unit, one repeat
        // every 5 units, so a width of 1000 holds 200 repeats.
        vertex.texture1 = D3DXVECTOR2(corner.x * m_width * 0.2f, corner.y * m_depth * 0.2f);
        vertices.push_back(vertex);
    }
    // Two triangles share the diagonal from corner 0 to corner 2. The mesh is given to the physics
    // world after this, so that the world gets the square and not the scene's own geometry.
    mesh->SetGeometry(std::move(vertices), {0, 1, 2, 0, 2, 3});
    if (g_PhysicsWorld != nullptr)
        g_PhysicsWorld->AddMesh(mesh);
}

// The terrain effect with the colour and detail textures of the level's folder.
void CPLevel::ApplyTerrainMaterial(CPGameObject& terrain, const std::string& levelName)
{
    CPRenderObject* mesh = terrain.GetRenderObject();
    if (mesh == nullptr || g_MaterialManager == nullptr)
        return;
    const CPRefPtrT<CPMaterial> material =
        g_MaterialManager->GetMaterial(kTerrainMaterialBase, "terrain2.fx",
                                       {levelName + "\\color.dds", levelName + "\\detail1.dds"});
    if (material.IsSet())
        mesh->SetMaterial(material);
}

// Only a time attack on a level with a recorded car loads this; a car name of "abc" gives the
// scene "abc_.rdf".
void CPLevel::LoadRecordObject()
{
    if (!m_timeAttack || g_GameState == nullptr)
        return;
    const PLevelRecord* record = g_GameState->GetLevelRecord(m_levelNumber);
    if (record != nullptr && !record->carName.empty())
        m_recordObject = LoadScene(record->carName + "_.rdf", kSceneMaterialBase);
}

// Car names count from 1 and controllers from 0: with the name "abc", the first start makes "abc1"
// from the scene "abc1_enemy.rdf" under controller 0.
void CPLevel::NameOpponents()
{
    const std::string car = OpponentCarName(m_levelNumber, m_singleRace, m_playerCarName);
    for (std::size_t i = 0; i < m_opponentStarts.size(); ++i)
    {
        m_opponentNames.push_back(car + std::to_string(i + 1));
        CreateOpponentCar(m_opponentNames.back(), m_opponentStarts[i], static_cast<int>(i));
    }
}

void CPLevel::CreateOpponentCar(const std::string& sceneName, const Placement& start,
                                int controller)
{
    CPRefPtrT<CPVehicle> car = MakeVehicle(sceneName + "_enemy.rdf", sceneName);
    if (!car.IsSet())
        return;
    car->Activate(kObjectTaskKey);
    Place(*car, start.position + D3DXVECTOR3(0.0f, 0.0f, 2.0f), start.rotation);
    car->UpdateTransforms();
    BuildVehicle(*car, false);
    m_opponents.push_back(car);
    // The settings are copied, changed and set back. Each opponent writes to the same second view,
    // so the last one with a key decides it.
    CPCameraSettings settings = m_camera->GetSettings();
    settings.ReadOpponentKeys(car->GetDescription());
    if (const TiXmlElement* camera = car->GetDescription().FirstChildElement("camera"))
    {
        // The car's current limits are the starting values, because QueryIntAttribute leaves its
        // argument alone when the attribute is missing.
        int minimum = car->GetDrivingLimitMin();
        int maximum = car->GetDrivingLimitMax();
        camera->QueryIntAttribute("min", &minimum);
        camera->QueryIntAttribute("max", &maximum);
        car->SetDrivingLimits(minimum, maximum);
    }
    m_camera->SetSettings(settings);
    GiveControllerLines(controller);
}

// The manager loses its controllers and gets five for the opponents and one
// per transport of the game state.
void CPLevel::ResetOpponentManager()
{
    m_transportCount = g_GameState != nullptr ? g_GameState->GetTransportCount() : 0;
    if (g_AIManager == nullptr)
        return;
    g_AIManager->SetTrafficCount(m_transportCount);
    if (m_transportCount == 0)
        g_AIManager->SetTrafficFlag(false);
    g_AIManager->Reset();
    g_AIManager->CreateControllers(CPAIManager::kOpponentCount, g_AIManager->GetTrafficCount());
}

// The sky of the level's number ("skyscape<number>.txt").
void CPLevel::LoadSky()
{
    CPRender::SetSkyMaker(&CPDynamicSkyMaker::Instance());
    if (g_Render != nullptr)
        g_Render->LoadSky(m_levelNumber);
}

void CPLevel::StopOpponentManager()
{
    if (g_AIManager == nullptr)
        return;
    g_AIManager->Reset();
    g_AIManager->Finish();
}

// The opponent's controller follows "c_path", "right" and "left".
void CPLevel::GiveControllerLines(int controller)
{
    if (g_AIManager == nullptr)
        return;
    const PathIndex order[] = {kPath, kRight, kLeft};
    for (int slot = 0; slot < 3; ++slot)
    {
        // The slot vectors are shared by all controllers, which receive the vector's address
        // rather than a copy. Refilling them for each opponent puts the same lines back, and a
        // path the level lacks leaves its slot empty.
        std::vector<CPLine*>& lines = m_controllerLines[slot];
        lines.clear();
        if (const CPSpline* spline = m_paths[order[slot]].get())
        {
            for (int i = 0; i < spline->GetLineCount(); ++i)
                lines.push_back(spline->GetLine(i));
        }
        g_AIManager->SetTarget(controller, slot, &lines);
    }
}

// The scene loads as a plain game object, is copied into a new vehicle, and the loaded tree is
// then deleted. An empty reference means that the scene did not load.
CPRefPtrT<CPVehicle> CPLevel::MakeVehicle(const std::string& scene, const std::string& carName)
{
    CPRefPtrT<CPGameObject> loaded = LoadScene(scene, kSceneMaterialBase);
    if (!loaded.IsSet())
        return {};
    CPRefPtrT<CPVehicle> car(new CPVehicle);
    car->CopyFrom(loaded);
    CPGameObject::DeleteTree(loaded);
    car->SetLoadName(scene);
    car->SetCarName(carName);
    return car;
}

// The car joins the physics world with its car model, then gets its shadow.
void CPLevel::BuildVehicle(CPVehicle& car, bool withSounds)
{
    if (g_PhysicsWorld != nullptr)
    {
        g_PhysicsWorld->RegisterObject(&car);
        g_PhysicsWorld->AddObject(&car, true, CPPhysicsWorld::kCarMaterial);
        g_PhysicsWorld->CreateCar(&car, withSounds);
    }
    car.CreateShadow();
}

void CPLevel::CreatePlayerCar()
{
    // In rolling mode the player drives the "_enemy" scene and is also listed among the opponents,
    // which is why DeleteOpponents compares against m_playerCar.
    const std::string scene = m_playerCarName + (m_rolling ? "_enemy.rdf" : ".rdf");
    m_playerCar = MakeVehicle(scene, m_playerCarName);
    if (!m_playerCar.IsSet())
        return;
    CPVehicle& car = *m_playerCar;
    // A child that the scene does not contain is passed over.
    const auto hide = [&car](const char* child)
    {
        if (const CPRefPtrT<CPGameObject> found = car.FindChild(child); found.IsSet())
            found->SetVisible(false);
    };
    if (m_playerCarName == "uaz")
        hide("light");
    if (m_playerCarName == "volswagen_toureg")
    {
        hide("halo");
        hide("halo_blend");
    }
    car.Activate(kObjectTaskKey);
    const D3DXQUATERNION& rotation = m_playerStart.rotation;
    Place(car, m_playerStart.position + D3DXVECTOR3(0.0f, 0.0f, 2.0f), rotation);
    car.UpdateTransforms();
    if (m_rolling)
    {
        m_opponentNames.push_back(m_playerCarName);
        m_opponents.push_back(m_playerCar);
    }
    m_camera->SetPitch(-1.5707964f);
    // Starts from the keys the opponents left, so those remain in the second view where the
    // player's description gives none.
    CPCameraSettings settings = m_camera->GetSettings();
    settings.ReadPlayerKeys(car.GetDescription());
    m_camera->SetSettings(settings);
    m_playerHeading = HeadingOf(ForwardOf(rotation));
    m_camera->SetYaw(m_playerHeading);
    BuildVehicle(car, true);
    if (CPRenderNode* node = car.GetRenderNode())
        node->SetShared(false);
    car.BuildDeformation();
}

// Detaching may already destroy the data if the object held the last reference. The weak reference
// then reads null, and deleting null does nothing; otherwise the data is deleted here.
void CPLevel::DeletePhysicData(CPGameObject& object)
{
    const CPWeakRef<CPPhysicData> data(object.GetPhysicData());
    object.SetPhysicData(nullptr);
    delete data.Get();
}

// The scene name carries the level number, so level 3 loads "road_phys3.rdf". The road's own
// physics data is dropped and its mesh, placed by the world matrix, becomes the physics terrain.
void CPLevel::LoadRoad()
{
    m_roadObject =
        LoadScene("road_phys" + std::to_string(m_levelNumber) + ".rdf", kRoadMaterialBase);
    if (!m_roadObject.IsSet())
        return;
    CPGameObject& road = *m_roadObject;
    road.SetFlagRecursive(false);
    if (road.GetPhysicData() == nullptr)
    {
        D3DXMATRIX identity;
        road.TransformRenderObjects(*D3DXMatrixIdentity(&identity));
        road.SetPosition(0.0f, 0.0f, 0.0f);
        road.SetRotation(0.0f, 0.0f, 0.0f, 1.0f);
        // Brings the world matrix up to date with the reset position, as BuildTerrain reads it
        // below.
        road.UpdateTransforms();
    }
    DeletePhysicData(road);
    road.SetVisible(true);
    road.SetStatic(true);
    const CPRenderObject* mesh = road.GetRenderObject();
    if (g_PhysicsWorld != nullptr && mesh != nullptr)
        g_PhysicsWorld->BuildTerrain(mesh->GetVertices(), mesh->GetIndices(),
                                     road.GetWorldMatrix());
}

// Builds either the quad tree or the spatial tree, never both, so m_tree is null whenever
// g_QuadLevels is set. The static batch stays locked during the build and is unlocked only if the
// lock succeeded.
void CPLevel::BuildStaticStructure(const std::vector<CPRefPtrT<CPGameObject>>& loaded)
{
    CPRefPtrT<CPStaticBatch> batch;
    if (g_Static != 0 && g_Render != nullptr)
        batch = g_Render->GetStaticBatch();
    const bool locked = batch.IsSet() && batch->LockBuffer();
    if (g_QuadLevels != 0)
    {
        m_quadTree = std::make_unique<CPQuadNode>();
        // Half of the longer side, so the square covers the level: 1000 by 800 gives 500 each way.
        const float half = std::max(m_width, m_depth) * 0.5f;
        m_quadTree->SetBounds(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(half, half, 100.0f));
        m_quadTree->Build(loaded, 0);
    }
    else
    {
        BuildSpatialTree(loaded);
    }
    if (locked)
        batch->UnlockBuffer();
}

void CPLevel::FinishLoad()
{
    if (g_GameState != nullptr)
    {
        g_GameState->SetCurrentLapTime(0.0f);
        g_GameState->SetCurrentLap(1);
    }
    // The first line of "c_path", or null when the level has no such path; the player car is given
    // the same pointer below.
    m_race.nearestPathLine = m_paths[kPath] ? m_paths[kPath]->GetFirstLine() : nullptr;
    SetCameraTarget(m_playerCar.Get());
    if (m_playerCar.IsSet())
    {
        if (g_GameState != nullptr)
            m_playerCar->SetFlags(g_GameState->GetPlayerType());
        m_playerCar->SetFirstPathLine(m_race.nearestPathLine);
        m_playerCar->SetMainCar(true);
    }
    if (m_hasLeftPost && m_hasRightPost)
    {
        // Runs from the left post to the right and is not normalised. Posts at (-5, 0, 0) and (5,
        // 0, 0) give the direction (10, 0, 0) and the start point (0, 0, 0). With a post missing,
        // both keep their earlier values.
        m_startDirection = m_rightPost - m_leftPost;
        m_startPoint = (m_rightPost + m_leftPost) * 0.5f;
    }
    if (g_Render != nullptr)
    {
        g_Render->SetMotionBlur(0.0f);
        g_Render->SetTint(255);
    }
    if (g_PhysicsWorld != nullptr)
    {
        // The paths are laid last, once the terrain and road have been given to the physics world,
        // since they take their fit from it.
        for (const std::unique_ptr<CPSpline>& spline : m_paths)
        {
            if (spline)
                spline->LayOnTerrain(*g_PhysicsWorld);
        }
    }
}

// Scene names come from the level file, the game state and the script: one
// that would leave the game folder loads nothing.
CPRefPtrT<CPGameObject> CPLevel::LoadScene(const std::string& scene, int materialBase)
{
    if (g_SceneLoader == nullptr)
        return {};
    // The check covers the path with the mesh folder in front. A refused name, a missing loader
    // and a failed load are alike to callers, which test the result with IsSet.
    if (!IsGameFileName(std::string(CPSceneLoader::kMeshFolder) + "\\" + scene))
    {
        GetLog().Print(0, "Scene \"%s\" leaves the game folder; not loaded\n", scene.c_str());
        return {};
    }
    return g_SceneLoader->LoadObject(scene, materialBase);
}

// The general DeleteTree takes a game object reference, so the vehicle is moved into one. The new
// reference is made before root is cleared, which keeps the car alive in between, and the caller's
// reference ends up null.
void CPLevel::DeleteTree(CPRefPtrT<CPVehicle>& root)
{
    CPRefPtrT<CPGameObject> object(root.Get());
    root = nullptr;
    CPGameObject::DeleteTree(object);
}

// Between Unload and the next Load there is no camera, and the main view mode is reported.
int CPLevel::GetCameraMode() const
{
    return m_camera ? m_camera->GetMode() : CPCamera::kMainViewMode;
}
