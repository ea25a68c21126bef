/*
 * Turns a flare list into sprites scaled to the screen, then fades them and slides them along the
 * line through the light and the screen centre at each submit. Placement pairs m_flares with the
 * draw list by index, so both must keep the same order. Sizes come from the screen size at load,
 * while placement reads the current one, so a changed screen size needs a new Load.
 */
#include "gui/PLensFlare.h"

#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "core/ConfigSettings.h"
#include "core/GameFileName.h"
#include "core/Globals.h"
#include "core/PDataFile.h"
#include "core/PLog.h"
#include "platform/audio/MMSystem.h"

#include <algorithm>
#include <cstdint>

namespace
{

// List pixels (of a 512 x 512 atlas) to screen pixels.
constexpr double kWidthScale = 0.00234375;
// 0.00234375 is 1.2 / 512 and this is 1.6 / 512, so each scale must change together with its
// texture factor below.
constexpr double kHeightScale = 0.003125;
// Texture sizes that map the scaled rectangles back onto the atlas.
constexpr float kTextureWidthFactor = 1.2f;
constexpr float kTextureHeightFactor = 1.6f;
constexpr int kCentreFactor = 50;
// Scaled sizes and placements are held within this many pixels, so no
// integer overflows whatever the configured screen size.
constexpr double kMaxPixels = 1 << 24;

int ToPixels(double value)
{
    return static_cast<int>(std::clamp(value, -kMaxPixels, kMaxPixels));
}

int ScaleWidth(int pixels)
{
    return ToPixels(g_ScreenWidth * pixels * kWidthScale);
}

int ScaleHeight(int pixels)
{
    return ToPixels(g_ScreenHeight * pixels * kHeightScale);
}

// The colour with the alpha in its top byte.
std::uint32_t WithAlpha(std::uint32_t colour, float alpha)
{
    // The fraction is dropped, so 127.5 gives 0x7F; Fade holds alpha within 0 to 255, where the
    // mask changes nothing.
    return (static_cast<std::uint32_t>(static_cast<int>(alpha) & 0xFF) << 24) |
           (colour & 0x00FFFFFF);
}

// factor x offset / 50, truncating toward zero, in 64 bits.
int AlongLine(int factor, int offset)
{
    // Factor 25 with offset 440 gives 220, halfway to the centre; factor 0 stays at the light and
    // 100 lies as far beyond the centre.
    return ToPixels(
        static_cast<double>(static_cast<std::int64_t>(factor) * offset / kCentreFactor));
}

} // namespace

CPLensFlare::CPLensFlare() : m_clock([] { return timeGetTime(); }) {}

CPLensFlare::~CPLensFlare() = default;

HRESULT CPLensFlare::Load(const std::string& listName, int number)
{
    PrepareLoad(listName);
    m_flares.clear();
    const std::string path = std::string(kFolder) + "\\" + listName + ".int";
    CPFlareList list;
    if (!ReadList(path, listName, list) || list.GetRecords().empty())
    {
        Update();
        return E_FAIL;
    }
    if (g_MaterialManager != nullptr)
        GetScreenMesh()->SetMaterial(g_MaterialManager->GetMaterial(
            number + kMaterialIdBase, kEffect, {list.GetRecords().front().texture}));
    for (const CPFlareRecord& record : list.GetRecords())
    {
        m_flares.push_back(ScaleToScreen(record));
        AddSprite(m_flares.back(), static_cast<int>(m_flares.size()) - 1);
    }
    Update();
    return S_OK;
}

bool CPLensFlare::ReadList(const std::string& path, const std::string& listName,
                           CPFlareList& list) const
{
    if (!IsGameFileName(path))
    {
        GetLog().Print(0, "Lens-flare list \"%s\" leaves the game folder; not loaded\n",
                       listName.c_str());
        return false;
    }
    CPDataFile file(path);
    if (FAILED(file.Load()))
        return false;
    if (file.GetLength() > CPFlareList::kMaxFileBytes)
    {
        GetLog().Print(0, "Lens-flare list \"%s\" is larger than %d bytes; not read\n",
                       path.c_str(), CPFlareList::kMaxFileBytes);
        return false;
    }
    return list.Parse(file.GetData(), file.GetLength(), listName);
}

CPLensFlare::Flare CPLensFlare::ScaleToScreen(const CPFlareRecord& record)
{
    Flare flare;
    flare.record = record;
    // Sizes are truncated before and after the record's own scale: 64 list pixels on a 1280 wide
    // screen give 192, and an sx of 0.5 makes that 96.
    flare.width = static_cast<int>(static_cast<float>(ScaleWidth(record.w)) * record.sx);
    flare.height = static_cast<int>(static_cast<float>(ScaleHeight(record.h)) * record.sy);
    flare.u = static_cast<int>(static_cast<float>(ScaleWidth(record.u)) * record.sx);
    flare.v = static_cast<int>(static_cast<float>(ScaleHeight(record.v)) * record.sy);
    flare.halfWidth = flare.width / 2;
    flare.halfHeight = flare.height / 2;
    return flare;
}

// A scale of 0 gives a texture size of 0, which the window reads as no
// texture rectangle: an empty sprite.
void CPLensFlare::AddSprite(const Flare& flare, int index)
{
    auto* window = new CPWindow(this);
    Own(window);
    CPWindowGeometry geometry;
    geometry.name = std::to_string(index);
    // Screen width and sx cancel out: at 1280 and sx 1, a width of 192 on 1536 is 0.125, the same
    // as 64 / 512.
    geometry.textureWidth =
        static_cast<float>(g_ScreenWidth) * flare.record.sx * kTextureWidthFactor;
    geometry.textureHeight =
        static_cast<float>(g_ScreenHeight) * flare.record.sy * kTextureHeightFactor;
    geometry.w = static_cast<float>(flare.width);
    geometry.h = static_cast<float>(flare.height);
    geometry.u = static_cast<float>(flare.u);
    geometry.v = static_cast<float>(flare.v);
    geometry.du = static_cast<float>(flare.width);
    geometry.dv = static_cast<float>(flare.height);
    window->SetGeometry(geometry);
    window->SetColour(flare.record.colour);
    // Must follow SetGeometry, which moves the window by half a pixel; PlaceSprites sets the real
    // position at each submit.
    window->SetPosition(0.0f, 0.0f);
    AddWindow(window);
}

void CPLensFlare::SetScreenPosition(int x, int y)
{
    m_lightX = std::clamp(x, -kMaxScreenPosition, kMaxScreenPosition);
    m_lightY = std::clamp(y, -kMaxScreenPosition, kMaxScreenPosition);
}

void CPLensFlare::Submit()
{
    // Fade comes first because PlaceSprites writes the new alpha into the sprite colours, and
    // Update must copy the moved quads into the mesh before the base class submits it.
    Fade();
    PlaceSprites();
    Update();
    CPInterface::Submit();
}

void CPLensFlare::Fade()
{
    const DWORD now = m_clock ? m_clock() : 0;
    // The unsigned difference stays right when the millisecond counter wraps. The first submit
    // counts as 0 seconds and leaves alpha alone; a gap of 100 ms moves it by 102, and one second
    // is more than the whole range.
    const float seconds =
        m_submitted ? std::min(static_cast<float>(now - m_lastSubmit) * 0.001f, kMaxFadeSeconds)
                    : 0.0f;
    m_submitted = true;
    m_lastSubmit = now;
    const float step = kFadeRate * seconds;
    m_alpha = std::clamp(m_sunVisible ? m_alpha + step : m_alpha - step, 0.0f, kMaxAlpha);
}

void CPLensFlare::PlaceSprites()
{
    // The offsets run from the light to the centre: at width 1280 with the light at 200, cx is
    // 440, so factor 25 centres a sprite at 420.
    const int cx = ToPixels(g_ScreenWidth / 2 - static_cast<double>(m_lightX));
    const int cy = ToPixels(g_ScreenHeight / 2 - static_cast<double>(m_lightY));
    const ElementList& sprites = GetDrawList();
    for (std::size_t i = 0; i < m_flares.size() && i < sprites.size(); ++i)
    {
        CPWindow* sprite = sprites[i].Get();
        if (sprite == nullptr)
            continue;
        const Flare& flare = m_flares[i];
        sprite->SetPosition(
            static_cast<float>(AlongLine(flare.record.factor, cx) - flare.halfWidth + m_lightX),
            static_cast<float>(AlongLine(flare.record.factor, cy) - flare.halfHeight + m_lightY));
        sprite->SetColour(WithAlpha(sprite->GetColour(), m_alpha));
    }
}
