#pragma once
// Writes level files (".lvl") from code: the four header floats, the
// transform records, the object records and the spline records. Counts can be
// forced to any value, so files that claim more than they hold are easy to
// make.
//
// SmallLevel describes a complete small level "level1" and WriteSmallLevel
// writes it into a game folder with every file it names: player and
// opponent starts, start posts, checkpoints, a numbered object, a source
// point, a closed "c_path" with "left" and "right", a flat road mesh, the
// level mesh, the cars' scenes and the car description of FourWheelCar
// (with the camera distances 9 and 12 and the camera height 3) on cars with
// physics bodies and four wheels, and the cars' "shadow.rdf".

#include "platform/d3dx/D3DX9Math.h"
#include "tests/support/CarDescriptionBuilder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TempFolder;

class LevelFileBuilder
{
public:
    struct Object
    {
        std::string name;
        D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
        D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
        D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    };

    static constexpr const char* kSmallLevelName = "level1";
    // The small level's "c_path": a loop around the rectangle from
    // (-kPathWidth / 2, -kPathDepth / 2) to (kPathWidth / 2, kPathDepth / 2).
    static constexpr float kPathWidth = 240.0f;
    static constexpr float kPathDepth = 160.0f;
    // Half the side of the small level's flat road, centred on the origin.
    static constexpr float kRoadHalfSide = 200.0f;
    // The small level's cars: a box body (forward is -y) of this size and
    // mass on four wheels, with these spring constants.
    static constexpr float kCarWidth = 2.0f;
    static constexpr float kCarLength = 4.0f;
    static constexpr float kCarHeight = 1.0f;
    static constexpr float kCarMass = 40.0f;
    static constexpr float kCarSpring1 = 400.0f;
    static constexpr float kCarSpring2 = 420.0f;
    // The checkpoints are gates: boxes this wide and high around their place.
    static constexpr float kGateSide = 10.0f;
    static constexpr float kGateHeight = 6.0f;

    LevelFileBuilder& HalfWidth(float halfWidth);
    // `count` transform records; the first holds `first`.
    LevelFileBuilder& Transforms(std::int32_t count, const D3DXMATRIX& first);
    LevelFileBuilder& Add(Object object);
    // A spline record as SplineRecord writes it.
    LevelFileBuilder& AddSpline(std::string record);
    LevelFileBuilder& ForceTransformCount(std::int32_t count);
    LevelFileBuilder& ForceObjectCount(std::int32_t count);
    LevelFileBuilder& ForceSplineCount(std::int32_t count);

    std::string Bytes() const;
    const std::vector<Object>& Objects() const { return m_objects; }

    // The small level's file contents.
    static LevelFileBuilder SmallLevel();
    // The small level for races: its loops run the other way round, so that
    // their driving order (along the previous links) goes the way the cars
    // face at the start (+x along the near straight), and `opponents` (0 to
    // 5) opponents start behind the player, facing the same way.
    static constexpr int kMaxRaceOpponents = 5;
    static LevelFileBuilder RaceLevel(int opponents);
    // Writes "Data\Levels\level1.lvl" (from `level`) and the scenes, meshes
    // and descriptions the small level names.
    static void WriteSmallLevel(const TempFolder& folder, const LevelFileBuilder& level);
    static void WriteSmallLevel(const TempFolder& folder) { WriteSmallLevel(folder, SmallLevel()); }
    // Writes only the scenes, meshes and descriptions.
    static void WriteSmallLevelScenes(const TempFolder& folder);
    // The description of the small level's cars ("car.xml").
    static CarDescriptionBuilder RaceCarDescription();
    // Rewrites the small level's road as a flat square `halfSide` to each
    // side of the origin.
    static void WriteFlatRoad(const TempFolder& folder, float halfSide);
    // Rewrites the small level's road with a wall of kWallHeight standing
    // across the start straight at x = kWallX, in the player's way.
    static constexpr float kWallX = 40.0f;
    static constexpr float kWallHeight = 3.0f;
    static void WriteRoadWithWall(const TempFolder& folder);

private:
    float m_halfWidth = 500.0f;
    std::int32_t m_transformRecords = 0;
    D3DXMATRIX m_firstTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<Object> m_objects;
    std::vector<std::string> m_splines;
    std::optional<std::int32_t> m_transformCount;
    std::optional<std::int32_t> m_objectCount;
    std::optional<std::int32_t> m_splineCount;
};
