/*
 * Turns the bytes of a level file into a half width, one matrix, the object records and the
 * splines. Load builds the path and hands the loaded file to Read, which runs the four section
 * readers in file order, because each starts at the position where the one before stopped. The
 * Cursor keeps no position of its own, so a CPSpline can read the same file directly and carry on
 * from there. When a section returns false, Fail logs it and clears what earlier sections had
 * already stored.
 */
#include "level/PLevelFile.h"

#include "core/GameFileName.h"
#include "core/PDataFile.h"
#include "core/PLog.h"

#include <cstring>

// Reads from the data file only what is there: every read first checks the
// bytes left and fails instead of reading past the end.
class CPLevelFile::Cursor
{
public:
    explicit Cursor(CPDataFile& file) : m_file(file) {}

    int Left() const { return m_file.GetLength() - m_file.GetPosition(); }
    // Takes 64 bits so that a count times a record size is compared before it is narrowed. A
    // negative size fails here, which also covers negative string lengths.
    bool Has(std::int64_t bytes) const { return bytes >= 0 && bytes <= Left(); }
    bool Int(std::int32_t& value)
    {
        if (!Has(4))
            return false;
        value = m_file.ReadInt();
        return true;
    }
    bool Float(float& value)
    {
        if (!Has(4))
            return false;
        value = m_file.ReadFloat();
        return true;
    }
    bool Floats(float* values, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (!Float(values[i]))
                return false;
        }
        return true;
    }
    bool Skip(std::int64_t bytes)
    {
        if (!Has(bytes))
            return false;
        // Moves the position on by reading into a scratch buffer, which Has has already limited to
        // the bytes left.
        std::vector<char> skipped(static_cast<std::size_t>(bytes));
        return bytes == 0 || SUCCEEDED(m_file.Read(skipped.data(), static_cast<int>(bytes)));
    }
    // A 32-bit byte count and that many bytes, cut at the first zero byte.
    bool String(std::string& text)
    {
        std::int32_t length = 0;
        if (!Int(length) || !Has(length))
            return false;
        text.assign(static_cast<std::size_t>(length), '\0');
        if (length > 0 && FAILED(m_file.Read(text.data(), length)))
            return false;
        // c_str ends in a zero of its own, so strlen stops at length at the latest. Six bytes
        // holding "car", a zero and "xy" give "car", with the position past all six.
        text.resize(std::strlen(text.c_str()));
        return true;
    }

private:
    CPDataFile& m_file;
};

std::string CPLevelFile::PathOf(const std::string& levelName)
{
    return std::string(kFolder) + "\\" + levelName + kExtension;
}

bool CPLevelFile::Load(const std::string& levelName)
{
    Clear();
    if (!IsGameFileName(PathOf(levelName)))
    {
        GetLog().Print(0, "Level name \"%s\" leaves the game folder; not loaded\n",
                       levelName.c_str());
        return false;
    }
    CPDataFile file(PathOf(levelName));
    if (FAILED(file.Load()))
    {
        GetLog().Print(0, "Level file \"%s\" cannot be loaded\n", file.GetPath().c_str());
        return false;
    }
    return Read(file);
}

bool CPLevelFile::Read(CPDataFile& file)
{
    // Read can be called directly on contents already filled; without this, new objects and
    // splines would be appended to the old ones.
    Clear();
    Cursor cursor(file);
    if (!ReadHeader(cursor))
        return Fail(file, "header");
    if (!ReadTransforms(cursor))
        return Fail(file, "transform records");
    if (!ReadObjects(cursor))
        return Fail(file, "object records");
    if (!ReadSplines(cursor, file))
        return Fail(file, "spline records");
    return true;
}

std::vector<std::unique_ptr<CPSpline>> CPLevelFile::TakeSplines()
{
    return std::move(m_splines);
}

void CPLevelFile::Clear()
{
    m_halfWidth = 0.0f;
    m_transformCount = 0;
    D3DXMatrixIdentity(&m_transform);
    m_objects.clear();
    m_splines.clear();
}

bool CPLevelFile::ReadHeader(Cursor& cursor)
{
    float header[4];
    if (!cursor.Floats(header, 4))
        return false;
    // All four floats are consumed so that the transform count comes next, but just the third is
    // kept.
    m_halfWidth = header[2];
    return true;
}

bool CPLevelFile::ReadTransforms(Cursor& cursor)
{
    if (!cursor.Int(m_transformCount) || m_transformCount < 0)
        return false;
    if (m_transformCount == 0)
        return true;
    // Three records need 52 + 2 * 28 = 108 bytes. The product is formed in 64 bits because a large
    // count would overflow 32.
    const std::int64_t bytes =
        kFirstTransformBytes + static_cast<std::int64_t>(m_transformCount - 1) * kTransformBytes;
    if (!cursor.Has(bytes) || !cursor.Skip(4))
        return false;
    float columns[12];
    if (!cursor.Floats(columns, 12))
        return false;
    // The floats are stored column by column: index 7 is column 1, row 3. The fourth column is not
    // in the file and keeps the identity values set by Clear.
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 4; ++row)
            m_transform(row, column) = columns[column * 4 + row];
    }
    return cursor.Skip(static_cast<std::int64_t>(m_transformCount - 1) * kTransformBytes);
}

bool CPLevelFile::ReadObjects(Cursor& cursor)
{
    std::int32_t count = 0;
    // Checking against the smallest record bounds the reserve below: with 88 bytes left, a count
    // of 3 is refused. Longer names are still checked one by one as they are read.
    if (!cursor.Int(count) || count < 0 ||
        !cursor.Has(static_cast<std::int64_t>(count) * kObjectBytes))
        return false;
    m_objects.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        CPLevelObjectRecord record;
        float values[10];
        if (!cursor.String(record.name) || !cursor.Floats(values, 10))
            return false;
        record.position = D3DXVECTOR3(values[0], values[1], values[2]);
        record.rotation = D3DXQUATERNION(values[3], values[4], values[5], values[6]);
        record.scale = D3DXVECTOR3(values[7], values[8], values[9]);
        m_objects.push_back(std::move(record));
    }
    return true;
}

bool CPLevelFile::ReadSplines(Cursor& cursor, CPDataFile& file)
{
    std::int32_t count = 0;
    if (!cursor.Int(count) || count < 0 || count > kMaxSplines ||
        !cursor.Has(static_cast<std::int64_t>(count) * kSplineBytes))
        return false;
    for (std::int32_t i = 0; i < count; ++i)
    {
        auto spline = std::make_unique<CPSpline>();
        if (!spline->Read(file))
            return false;
        m_splines.push_back(std::move(spline));
    }
    return true;
}

bool CPLevelFile::Fail(const CPDataFile& file, const char* what)
{
    GetLog().Print(0, "Level file \"%s\": %s cut short or beyond the file; not loaded\n",
                   file.GetPath().c_str(), what);
    Clear();
    return false;
}
