/*
 * Open loads a file and sets a reader on its data, Next splits one line into the shared field
 * list, and the accessors convert fields from that list. Next must succeed once before they give
 * anything but empty or 0.
 */
#include "DynamicSky/SkyTextLines.h"

#include "Render/SceneText.h"
#include "core/GameFolderPath.h"
#include "core/PDataFile.h"
#include "core/PTextReader.h"

// Defined here because the unique_ptr members need the complete file and reader types for
// destruction.
SkyTextLines::SkyTextLines() = default;
SkyTextLines::~SkyTextLines() = default;

bool SkyTextLines::Open(const std::string& name)
{
    m_reader.reset();
    m_fields.clear();
    if (!IsGameFolderPath(name))
        return false;
    m_file = std::make_unique<CPDataFile>(kFolder + name);
    if (m_file->Load() < 0 || m_file->GetLength() > kMaxFileBytes)
    {
        m_file.reset();
        return false;
    }
    m_reader = std::make_unique<CPTextReader>(m_file->GetData(), m_file->GetLength());
    return true;
}

bool SkyTextLines::Next()
{
    std::string line;
    if (m_reader == nullptr || !m_reader->ReadLine(line))
    {
        // Dropping the reader makes the end permanent: later calls fail at the null test.
        m_reader.reset();
        m_fields.clear();
        return false;
    }
    m_fields = SplitSceneFields(line, " ");
    return true;
}

const std::string& SkyTextLines::Text(std::size_t index) const
{
    // Field 0 is the label, so value 0 is field 1.
    return SceneField(m_fields, index + 1);
}

float SkyTextLines::Float(std::size_t index) const
{
    return SceneFloat(Text(index));
}

int SkyTextLines::Int(std::size_t index) const
{
    return SceneInt(Text(index));
}

D3DXVECTOR3 SkyTextLines::Vector() const
{
    return D3DXVECTOR3(Float(0), Float(1), Float(2));
}
