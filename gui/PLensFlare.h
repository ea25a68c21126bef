#pragma once
// The lens flare: a row of translucent sprites drawn along the line from the
// sun's screen position through the screen centre. It is an interface screen
// whose windows are the sprites, one per line of its flare list
// ("Data\Interface\<name>.int", see CPFlareList), drawn with "lensflare.fx"
// and the first line's texture as atlas.
//
// The race tick tells it each tick whether the sun is visible and where it is
// on the screen, then submits it. Each submit fades the sprites toward full
// opacity while the sun is visible and toward none while it is not, by the
// time since the previous submit: kFadeRate alpha per second, so a flare
// fades in or out in a quarter of a second, quick enough to follow the sun
// behind a wall yet seen as a fade, not a pop. The first submit, and a gap
// longer than kMaxFadeSeconds, count as at most that long.

#include "gui/PFlareList.h"
#include "gui/PInterface.h"
#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPLensFlare : public CPInterface
{
public:
    // Milliseconds, as timeGetTime gives them.
    using Clock = std::function<DWORD()>;

    static constexpr const char* kFolder = "Data\\Interface";
    static constexpr const char* kEffect = "lensflare.fx";
    static constexpr float kMaxAlpha = 255.0f;
    static constexpr float kFadeRate = 1020.0f;
    static constexpr float kMaxFadeSeconds = 1.0f;
    // Screen positions beyond this many pixels are held at it.
    static constexpr int kMaxScreenPosition = 1 << 20;

    // No sprites, sun not visible, alpha 0, the clock timeGetTime.
    CPLensFlare();
    ~CPLensFlare() override;

    // Reads the flare list `listName`; `number` + 200 is the material id. A
    // list that cannot be read, is refused or has no sprite leaves a flare
    // without sprites and material, and gives E_FAIL.
    HRESULT Load(const std::string& listName, int number) override;
    // Fades, places the sprites along the sun-centre line, rebuilds the mesh
    // and submits the screen.
    void Submit() override;

    // Whether the sun is visible this tick. (The game object's own visible
    // flag, which lets the flare be drawn, is left alone.)
    void SetVisible(bool visible) { m_sunVisible = visible; }
    bool IsSunVisible() const { return m_sunVisible; }
    // The sun's screen position in pixels.
    void SetScreenPosition(int x, int y);
    int GetLightX() const { return m_lightX; }
    int GetLightY() const { return m_lightY; }
    float GetAlpha() const { return m_alpha; }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // One sprite: its list values scaled to the screen.
    struct Flare
    {
        CPFlareRecord record;
        int width = 0;
        int height = 0;
        int halfWidth = 0;
        int halfHeight = 0;
        int u = 0;
        int v = 0;
    };
    const std::vector<Flare>& GetFlares() const { return m_flares; }

private:
    bool ReadList(const std::string& path, const std::string& listName, CPFlareList& list) const;
    static Flare ScaleToScreen(const CPFlareRecord& record);
    void AddSprite(const Flare& flare, int index);
    void Fade();
    void PlaceSprites();

    std::vector<Flare> m_flares;
    bool m_sunVisible = false;
    int m_lightX = 0;
    int m_lightY = 0;
    float m_alpha = 0.0f;
    Clock m_clock;
    bool m_submitted = false;
    DWORD m_lastSubmit = 0;
};
