/*
 * Loads a group of clouds and fades them as one. The header values are read first, since ReadCloud
 * needs the base position to place each cloud. The raw pointer list mirrors the owning list, and
 * the fade methods run over it.
 */
#include "DynamicSky/PCloudSet.h"

#include "DynamicSky/SkyTextLines.h"

#include <algorithm>

void CPCloudSet::Load(const std::string& name)
{
    SkyTextLines lines;
    if (!lines.Open(name))
        return;
    lines.Next();
    m_basePosition = lines.Vector();
    lines.Next();
    m_value1 = lines.Float(0);
    lines.Next();
    m_value2 = lines.Int(0);
    lines.Next();
    m_vector = lines.Vector();
    lines.Next();
    m_value3 = lines.Float(0);
    if (!lines.Next())
        return;
    const int count = lines.Int(0);
    for (int index = 0; index < count && m_clouds.size() < kMaxClouds; ++index)
    {
        if (!ReadCloud(lines))
            return;
    }
}

// One block of 5 lines; false when the text ends inside it.
bool CPCloudSet::ReadCloud(SkyTextLines& lines)
{
    if (!lines.Next())
        return false;
    const std::string fileName = lines.Text(0);
    if (!lines.Next())
        return false;
    const D3DXVECTOR3 localPosition = lines.Vector();
    if (!lines.Next())
        return false;
    const float scale = lines.Float(0);
    if (!lines.Next())
        return false;
    const float angle = lines.Float(0);
    if (!lines.Next())
        return false;
    const float weight = lines.Float(0);

    auto cloud = std::make_unique<CPCloud>();
    cloud->Load(fileName, scale, angle);
    cloud->SetLocalPosition(localPosition);
    cloud->PlaceAt(m_basePosition);
    // The pointer is taken before the move empties `cloud`. It stays valid when m_clouds grows,
    // because the vector moves the owners and not the clouds.
    m_cloudPointers.push_back(cloud.get());
    m_clouds.push_back({std::move(cloud), weight});
    return true;
}

void CPCloudSet::SetVisible(bool show, bool restart)
{
    m_shown = show;
    m_hidden = !show;
    for (CPCloud* cloud : m_cloudPointers)
        cloud->StartFade(show, restart);
}

void CPCloudSet::StartFadeIn()
{
    m_fadeMark = false;
    for (CPCloud* cloud : m_cloudPointers)
        cloud->PlaceAt(m_basePosition);
    SetVisible(true, true);
}

void CPCloudSet::StartFadeOut()
{
    // No restart, so a set taken away while still fading in turns back from its present
    // transparency.
    SetVisible(false, false);
}

void CPCloudSet::Update(float step, float fadeTime)
{
    // A step of 0.5 with a fade time of 10 gives 0.5 * 255 / 10 = 12.75. Without a fade time the
    // amount is the full range, which ends any fade in one call.
    const float amount = fadeTime > 0.0f ? step * CPCloud::kClear / fadeTime : CPCloud::kClear;
    for (CPCloud* cloud : m_cloudPointers)
        cloud->UpdateFade(amount);
    // This is also true for a set with no clouds, so such a set gets its mark at the first update
    // after it is hidden.
    const bool allClear = std::all_of(m_cloudPointers.begin(), m_cloudPointers.end(),
                                      [](const CPCloud* cloud) { return cloud->IsClear(); });
    if (m_hidden && allClear)
        m_fadeMark = true;
}
