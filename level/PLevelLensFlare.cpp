// Step 17 of the level's tick: the sun's place on the screen and whether it
// is seen, handed to the lens flare, which then fades and draws.
//
// The sun is the sky's (g_SunPosition) while the renderer's sky has a sun
// layer to publish it, else the one SetLensFlare placed. Besides lying on the
// screen and above the ground plane, the sun must lie in front of the view
// (its direction from the eye, not from the world's origin, which holds only
// for a sun far out) and be seen: a ray of kSunRayLength from the eye toward
// it must hit nothing of the level, so a wall, a hill or a car hides the flare.

#include "DynamicSky/PDynamicSky.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PRayQuery.h"
#include "gui/PLensFlare.h"
#include "level/PCamera.h"
#include "level/PLevel.h"

#include <cmath>

namespace
{

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 unit(0.0f, 0.0f, 0.0f);
    if (D3DXVec3LengthSq(&v) > 0.0f)
        D3DXVec3Normalize(&unit, &v);
    return unit;
}

} // namespace

void CPLevel::SetLensFlare(std::unique_ptr<CPLensFlare> flare)
{
    m_lensFlare = std::move(flare);
}

D3DXVECTOR3 CPLevel::FlareSunPosition() const
{
    const CPDynamicSky* sky = g_Render != nullptr ? g_Render->GetSky() : nullptr;
    return sky != nullptr && sky->GetLayerCount() > 0 ? g_SunPosition : m_sunPosition;
}

bool CPLevel::IsSunHidden(const D3DXVECTOR3& eye, const D3DXVECTOR3& sun)
{
    CPRayQuery query;
    query.origin = eye;
    query.direction = Normalised(sun - eye);
    query.length = kSunRayLength;
    if (D3DXVec3LengthSq(&query.direction) == 0.0f)
        return false;
    return CrossRay(query);
}

void CPLevel::UpdateLensFlare()
{
    if (!m_lensFlare || g_LensFlare == 0 || !m_camera || g_Render == nullptr)
        return;
    const CPPerspectiveCamera& view = m_camera->GetMainView();
    g_Render->SetViewProjection(view.GetViewProjectionMatrix());
    const D3DXVECTOR3 sun = FlareSunPosition();
    const D3DXVECTOR3 screen = g_Render->ProjectToScreen(sun);
    const bool onScreen = IsFinite(sun) && std::isfinite(screen.x) && std::isfinite(screen.y) &&
                          screen.x >= 0.0f && screen.x < static_cast<float>(g_ScreenWidth) &&
                          screen.y >= 0.0f && screen.y < static_cast<float>(g_ScreenHeight) &&
                          sun.z > 0.0f;
    const D3DXVECTOR3 sunDirection = Normalised(sun - view.GetEye());
    const D3DXVECTOR3 viewDirection = Normalised(view.GetTarget() - view.GetEye());
    const bool ahead = D3DXVec3Dot(&sunDirection, &viewDirection) >= 0.0f;
    const bool seen = onScreen && ahead && !IsSunHidden(view.GetEye(), sun);
    m_lensFlare->SetVisible(seen);
    if (onScreen)
        m_lensFlare->SetScreenPosition(static_cast<int>(screen.x), static_cast<int>(screen.y));
    m_lensFlare->Submit();
}
