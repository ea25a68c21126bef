#include "Render/PAnimation.h"

#include "Render/PAnimationManager.h"
#include "Render/PMeshRecordReader.h"
#include "Render/PSceneLoader.h"
#include "core/Globals.h"
#include "core/PDataFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// The smallest number of bytes a frame and an index take in a block.
constexpr int kFrameHeaderBytes = 8;
constexpr int kIndexBytes = 2;

int BytesLeft(const CPDataFile& file)
{
    return std::max(0, file.GetLength() - file.GetPosition());
}

// A count read from the file, at least 0 and no more than the bytes left can
// hold items of `itemBytes` each.
int ReadBoundedCount(CPDataFile& file, int itemBytes)
{
    const std::int32_t count = file.ReadInt();
    return std::clamp(count, 0, BytesLeft(file) / itemBytes);
}

// A value as stored; one that is not finite or lies beyond what any mesh
// holds reads as 0, so every frame draws finite vertices at finite times.
float ReadBoundedFloat(CPDataFile& file)
{
    const float value = file.ReadFloat();
    return std::fabs(value) <= CPMeshRecordReader::kMaxMagnitude ? value : 0.0f;
}

// The vertices at the file's position, each number that is not finite or out
// of range read as 0; the file moves past them. The count fits the bytes left.
void ReadVertices(CPDataFile& file, std::vector<CPRenderVertex>& vertices)
{
    CPMeshRecordReader reader(file);
    reader.SetBadNumberRule(CPMeshRecordReader::BadNumber::ReadAsZero);
    for (CPRenderVertex& vertex : vertices)
        vertex = reader.ReadVertex();
    CPMeshRecordReader::SkipTo(file, reader.Position());
}

CPRenderIndex ReadIndex(CPDataFile& file)
{
    unsigned char bytes[kIndexBytes] = {};
    file.Read(bytes, kIndexBytes);
    return static_cast<CPRenderIndex>(bytes[0] | (bytes[1] << 8));
}

// The scene loader's vertex colour; without a scene loader the colour read
// from the file stays.
void ApplyVertexColour(std::vector<CPRenderVertex>& vertices)
{
    const CPSceneLoader* loader = GetSceneLoader();
    if (loader == nullptr)
        return;
    for (CPRenderVertex& vertex : vertices)
        vertex.diffuse = loader->GetVertexColour();
}

} // namespace

CPAnimation::CPAnimation(const std::string& name) : m_name(name)
{
    if (CPAnimationManager* manager = GetAnimationManager())
        manager->Enter(m_name, this);
}

CPAnimation::~CPAnimation()
{
    if (CPAnimationManager* manager = GetAnimationManager())
        manager->Remove(m_name, this);
}

unsigned int CPAnimation::GetInstanceSize() const
{
    return sizeof(CPAnimation);
}

std::string CPAnimation::GetTypeName() const
{
    return "CPAnimation";
}

bool CPAnimation::Load(CPDataFile& file)
{
    m_frameCount = ReadBoundedCount(file, kFrameHeaderBytes);
    m_frameTime = ReadBoundedFloat(file) / kDurationUnitsPerSecond;
    m_length = m_frameTime * static_cast<float>(m_frameCount);
    if (m_frames.size() < static_cast<std::size_t>(m_frameCount))
        m_frames.resize(static_cast<std::size_t>(m_frameCount));
    for (int i = 0; i < m_frameCount; ++i)
    {
        m_frames[static_cast<std::size_t>(i)].index = i;
        ReadFrame(file, m_frames[static_cast<std::size_t>(i)]);
    }
    UpdateBox();
    return true;
}

void CPAnimation::ReadFrame(CPDataFile& file, CPAnimationFrame& frame) const
{
    frame.vertices.resize(
        static_cast<std::size_t>(ReadBoundedCount(file, CPMeshRecordReader::kVertexBytes)));
    ReadVertices(file, frame.vertices);
    ApplyVertexColour(frame.vertices);
    frame.indices.resize(static_cast<std::size_t>(ReadBoundedCount(file, kIndexBytes)));
    for (CPRenderIndex& index : frame.indices)
        index = ReadIndex(file);
}

const CPAnimationFrame* CPAnimation::GetFrame(int index) const
{
    if (index < 0 || index >= m_frameCount)
        return nullptr;
    return &m_frames[static_cast<std::size_t>(index)];
}

void CPAnimation::UpdateBox()
{
    bool any = false;
    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
    for (int i = 0; i < m_frameCount; ++i)
    {
        for (const CPRenderVertex& vertex : m_frames[static_cast<std::size_t>(i)].vertices)
        {
            if (!any)
                minimum = maximum = vertex.position;
            D3DXVec3Minimize(&minimum, &minimum, &vertex.position);
            D3DXVec3Maximize(&maximum, &maximum, &vertex.position);
            any = true;
        }
    }
    m_box = CPOrientedBox((maximum + minimum) / 2.0f, (maximum - minimum) / 2.0f);
}
