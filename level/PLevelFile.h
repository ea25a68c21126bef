#pragma once
// The contents of a level file (".lvl" in "Data\Levels"): four header floats,
// the transform records, the object records and the spline records. Read
// takes the whole file or nothing: every count and string length is bounded
// by the bytes left, and a file that is cut short or claims more than it
// holds leaves the contents empty and is reported to the log.

#include "level/PSpline.h"
#include "platform/d3dx/D3DX9Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPDataFile;

// One object record: its name and placement as stored in the file.
struct CPLevelObjectRecord
{
    std::string name;
    D3DXVECTOR3 position;
    D3DXQUATERNION rotation;
    D3DXVECTOR3 scale;
};

class CPLevelFile
{
public:
    static constexpr const char* kFolder = "Data\\Levels";
    static constexpr const char* kExtension = ".lvl";
    // The first transform record: 4 ignored bytes and 12 floats.
    static constexpr int kFirstTransformBytes = 52;
    // Every further transform record, skipped.
    static constexpr int kTransformBytes = 28;
    // The smallest object record: an empty name and 10 floats.
    static constexpr int kObjectBytes = 44;
    // The smallest spline record: an empty name, the flag and the count.
    static constexpr int kSplineBytes = 12;
    // Spline records a file may hold: each makes a spline object with its
    // lines and debug mesh, far larger than its record.
    static constexpr int kMaxSplines = 16;

    // "Data\Levels\<name>.lvl".
    static std::string PathOf(const std::string& levelName);

    // Loads the level's file and reads it; false (contents empty) when the
    // file cannot be loaded or is not a whole level file, and when its path
    // would leave the game folder (a name with a ".." part, a colon, a
    // leading separator or a path of MAX_PATH or more).
    bool Load(const std::string& levelName);
    // Reads a whole level file from the start of `file`.
    bool Read(CPDataFile& file);

    float GetHalfWidth() const { return m_halfWidth; }
    std::int32_t GetTransformCount() const { return m_transformCount; }
    // The first transform record (identity when there is none).
    const D3DXMATRIX& GetTransform() const { return m_transform; }
    const std::vector<CPLevelObjectRecord>& GetObjects() const { return m_objects; }
    const std::vector<std::unique_ptr<CPSpline>>& GetSplines() const { return m_splines; }
    // Hands the splines over; the contents keep none.
    std::vector<std::unique_ptr<CPSpline>> TakeSplines();

private:
    class Cursor;

    void Clear();
    bool ReadHeader(Cursor& cursor);
    bool ReadTransforms(Cursor& cursor);
    bool ReadObjects(Cursor& cursor);
    bool ReadSplines(Cursor& cursor, CPDataFile& file);
    bool Fail(const CPDataFile& file, const char* what);

    float m_halfWidth = 0.0f;
    std::int32_t m_transformCount = 0;
    D3DXMATRIX m_transform;
    std::vector<CPLevelObjectRecord> m_objects;
    std::vector<std::unique_ptr<CPSpline>> m_splines;
};
