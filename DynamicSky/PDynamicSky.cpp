/*
 * Builds the sky from a description and runs it frame by frame. Load passes an accepted
 * description to Apply, which makes the dome, layers, cloud sets and weather, then starts the
 * first keyframe. Update moves m_current along the keyframe rates, mixes in the overcast colours
 * on a separate copy, and colours and draws from that copy. Keyframe and weather changes come at
 * the end of Update, so one frame never mixes two states. The active cloud list only borrows sets
 * owned by m_cloudSets and must be emptied before they are.
 */
#include "DynamicSky/PDynamicSky.h"

#include "DynamicSky/PSkyDescription.h"
#include "DynamicSky/PSkyLayer.h"
#include "DynamicSky/SkyOutputs.h"
#include "DynamicSky/ValueAt.h"
#include "Render/PBaseCamera.h"
#include "core/Globals.h"
#include "core/Int32Conversion.h"
#include "core/PLog.h"

#include <algorithm>
#include <cmath>

// UpdateLayers writes this after ColourDome has read it, so the dome's glow follows the sun of the
// frame before; until the first write it is the origin and gives no glow.
D3DXVECTOR3 g_SunPosition(0.0f, 0.0f, 0.0f);

namespace
{

constexpr float kFullByte = 255.0f;
constexpr float kSunAlphaDrop = 200.0f;
constexpr float kSunPositionScale = 100.0f;
constexpr float kRingTextureSpan = 1.5f;

using Colour = CPSkyKeyframe::Colour;

Colour Clamped(const Colour& colour)
{
    return {ClampColourComponent(colour.r), ClampColourComponent(colour.g),
            ClampColourComponent(colour.b)};
}

// Each ring rises and each column turns by 360 / segments degrees: with 16 segments that is 22.5,
// so ring 4 stands at 90 degrees. The last column lies where column 0 does but has u = 2 instead
// of 0, which lets the texture close at the seam.
CPVertexObject::Vertex DomeVertex(float radius, int segments, float heightFactor,
                                  const D3DXVECTOR3& centre, int ring, int column)
{
    const int rings = segments / 4 + 1;
    const float step = 360.0f / static_cast<float>(segments) * CPSkyKeyframe::kDegreesToRadians;
    const float elevation = static_cast<float>(ring) * step;
    const float azimuth = static_cast<float>(column) * step;
    CPVertexObject::Vertex vertex;
    vertex.x = std::cos(azimuth) * radius * std::cos(elevation) + centre.x;
    vertex.y = std::sin(azimuth) * radius * std::cos(elevation) + centre.y;
    vertex.z = std::sin(elevation) * heightFactor * radius + centre.z;
    // Points from the vertex to the world origin, not to the dome's centre. ColourRing relies on
    // this inward direction. A vertex at the origin keeps a zero normal, as it has no direction to
    // normalise.
    D3DXVECTOR3 normal(-vertex.x, -vertex.y, -vertex.z);
    if (D3DXVec3LengthSq(&normal) > 0.0f)
        D3DXVec3Normalize(&normal, &normal);
    vertex.nx = normal.x;
    vertex.ny = normal.y;
    vertex.nz = normal.z;
    vertex.diffuse = CPDynamicSky::kDomeColour;
    vertex.u0 = 2.0f * static_cast<float>(column) / static_cast<float>(segments);
    vertex.v0 = kRingTextureSpan * static_cast<float>(ring) / static_cast<float>(rings);
    return vertex;
}

// The unit direction of the sun, or none when the sun sits at the origin.
D3DXVECTOR3 SunDirection()
{
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    if (D3DXVec3LengthSq(&g_SunPosition) > 0.0f)
        D3DXVec3Normalize(&direction, &g_SunPosition);
    return direction;
}

} // namespace

CPDynamicSky::CPDynamicSky() = default;

CPDynamicSky::~CPDynamicSky()
{
    // Drops the borrowed pointers while the sets they point to still exist.
    m_activeCloudSets.Clear();
}

CPSkyLayer* CPDynamicSky::GetLayer(int index) const
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    return m_layers[static_cast<std::size_t>(index)].get();
}

CPCloudSet* CPDynamicSky::FindCloudSet(const std::string& name) const
{
    const auto found = m_cloudSets.find(name);
    // Null is a valid answer for the callers: the active list takes it as a state without clouds.
    return found != m_cloudSets.end() ? found->second.get() : nullptr;
}

bool CPDynamicSky::Load(const std::string& name)
{
    CPSkyDescription description;
    const std::string refused = description.Read(name);
    // Read returns the reason for a refusal, and only an empty one lets the description through. A
    // missing file is not logged but still makes Load return false.
    if (refused.empty())
        Apply(description);
    else if (refused != CPSkyDescription::kMissing)
        GetLog().Print(0, "Sky description %s refused: %s\n", name.c_str(), refused.c_str());
    SetLightEffect(kLightEffect);
    return refused.empty();
}

// The order matters: the ring count per interval needs the new dome's segments, StartWeather looks
// up the loaded cloud sets, and StartKeyframe sets effects and textures on the new layers.
void CPDynamicSky::Apply(const CPSkyDescription& description)
{
    m_timeScale = description.timeScale;
    BuildDome(description.domeRadius, description.domeSegments, description.domeCentre,
              description.domeHeightFactor);
    SetTexture(description.domeTexture);
    SetEffect(description.domeEffect);
    m_gradientStops = description.gradientStops;
    // Splits the segments / 4 steps from horizon to top among the gradient intervals: 32 segments
    // and 5 stops give 32 / 16 = 2. The division needs at least two stops.
    m_ringsPerInterval = m_domeSegments / (4 * m_gradientStops - 4);
    m_keyframes = description.keyframes;
    m_keyframeIndex = description.startKeyframe;
    m_keyframeClock = 0.0f;
    MakeLayers(description);
    LoadCloudSets(description);
    m_weatherList = CPWeatherList();
    m_weatherList.Load(description.weatherList);
    StartWeather();
    StartKeyframe();
}

void CPDynamicSky::MakeLayers(const CPSkyDescription& description)
{
    m_layers.clear();
    // The order of the blocks is kept, since the keyframes address layers by index and layer 0
    // acts as the sun.
    for (const CPSkyDescription::Layer& block : description.layers)
    {
        auto layer = std::make_unique<CPSkyLayer>();
        layer->SetEffectNames(description.layerEffects[0], description.layerEffects[1]);
        layer->SetAxis(block.axis);
        layer->SetOrbitRadius(block.orbitRadius);
        layer->SetPhase(block.phase);
        for (const std::string& texture : block.textures)
            layer->AddTexture(texture);
        layer->Build(block.halfSize);
        m_layers.push_back(std::move(layer));
    }
}

void CPDynamicSky::LoadCloudSets(const CPSkyDescription& description)
{
    // The active list must go first, because clearing the map destroys the sets it points to.
    m_activeCloudSets.Clear();
    m_cloudSets.clear();
    for (const std::string& name : description.cloudSets)
    {
        auto set = std::make_unique<CPCloudSet>();
        set->Load(name);
        // A name listed twice is loaded twice and the later set replaces the earlier one; no set
        // is active yet, so no pointer is left behind.
        m_cloudSets[name] = std::move(set);
    }
}

// Unlike ChangeWeather, this shows the cloud set at once, as there is no older one to fade from.
// An empty weather list gives a default state.
void CPDynamicSky::StartWeather()
{
    const PWeatherState* first = m_weatherList.GetState(0);
    m_weather = first != nullptr ? *first : PWeatherState{};
    m_weatherIndex = 0;
    m_weatherClock = 0.0f;
    m_blendTimer = 0.0f;
    m_weatherActive = true;
    m_activeCloudSets.Start(FindCloudSet(m_weather.cloudSet));
    m_weatherDuration = CPWeatherList::DrawDuration(m_weather);
}

void CPDynamicSky::BuildDome(float radius, int segments, const D3DXVECTOR3& centre,
                             float heightFactor)
{
    // A refused count leaves the earlier dome as it was. The upper limit also bears on the WORD
    // indices below: vertex numbers run to (N / 4 + 1) * (N + 1) - 1, which is 84 for 16 segments.
    if (segments < CPSkyDescription::kMinSegments || segments > CPSkyDescription::kMaxSegments)
    {
        GetLog().Print(0, "Sky dome of %d segments refused\n", segments);
        return;
    }
    m_domeRadius = radius;
    m_domeSegments = segments;
    m_domeCentre = centre;
    m_domeHeightFactor = heightFactor;
    const int rings = segments / 4 + 1;
    const int width = segments + 1;
    m_domeVertices.clear();
    for (int ring = 0; ring < rings; ++ring)
        for (int column = 0; column < width; ++column)
            m_domeVertices.push_back(
                DomeVertex(radius, segments, heightFactor, centre, ring, column));
    m_domeIndices.clear();
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int column = 0; column < segments; ++column)
        {
            // Each cell between two rings becomes two triangles sharing the diagonal from low to
            // high + 1. With 16 segments a row has 17 vertices, so ring 1, column 2 gives low 19
            // and high 36, and the triangles 19, 36, 37 and 19, 37, 20.
            const auto low = static_cast<WORD>(width * ring + column);
            const auto high = static_cast<WORD>(width * (ring + 1) + column);
            m_domeIndices.insert(m_domeIndices.end(),
                                 {low, high, static_cast<WORD>(high + 1), low,
                                  static_cast<WORD>(high + 1), static_cast<WORD>(low + 1)});
        }
    SetGeometry(m_domeVertices, m_domeIndices, false);
}

void CPDynamicSky::StartKeyframe()
{
    if (m_keyframes.empty())
        return;
    const std::size_t index = static_cast<std::size_t>(m_keyframeIndex);
    const bool last = index + 1 >= m_keyframes.size();
    // The last keyframe leads back to the first, which closes the day cycle; a single keyframe
    // leads to itself.
    const std::size_t next = last ? 0 : index + 1;
    // Copying the keyframe afresh discards any rounding error or overshoot that adding the rates
    // has built up.
    m_current = m_keyframes[index];
    m_overcastTarget = m_current;
    m_rates = CPSkyKeyframe::Rates(m_current, m_keyframes[next], last);
    for (std::size_t i = 0; i < m_layers.size(); ++i)
    {
        m_layers[i]->SelectEffect(At(m_current.layerEffects, i));
        // A flag of 1 moves the layer on by one texture each time this keyframe starts, so the
        // textures change over repeated days.
        if (At(m_current.layerTextureFlags, i) == 1)
            m_layers[i]->NextTexture();
    }
}

void CPDynamicSky::ChangeWeather()
{
    m_blendTimer = 0.0f;
    m_weatherActive = true;
    // m_weather must already hold the new state here, as its cloud set name decides what fades in.
    m_activeCloudSets.Change(FindCloudSet(m_weather.cloudSet));
}

void CPDynamicSky::Update(float frameTime)
{
    if (m_keyframes.empty())
        return;
    // The day cycle runs at the weather's pace; the layers step by the
    // frame time (the day step over the time scale).
    const float step = frameTime * m_timeScale;
    // Runs before the colours are mixed, so the dome, fog, light and layers of this frame share
    // one blend fraction.
    AdvanceBlendTimer(step);
    m_current.AdvanceColours(m_rates, step);
    const bool overcast = m_weather.IsOvercast();
    if (overcast)
        m_overcastTarget.MakeOvercastTarget(m_current);
    m_current.AdvanceDome(m_rates, step);
    // The mix goes into a copy. m_current stays on the clear day cycle, so overcast colours do not
    // pile up from frame to frame and the cycle is intact when the weather clears.
    const CPSkyKeyframe effective =
        overcast ? m_overcastTarget.BlendColoursFrom(m_current, BlendFraction()) : m_current;
    SetSkyFogColour(effective.fog.r, effective.fog.g, effective.fog.b);
    m_current.AdvanceLayers(m_rates, step);
    ColourDome(effective);
    m_keyframeClock += step;
    m_weatherClock += step;
    SetSkyAmbient(effective.ambient.r, effective.ambient.g, effective.ambient.b);
    DrawDome();
    UpdateLayers(effective, frameTime);
    DrawClouds(step);
    ClearSkyDepth();
    // Both clocks are checked after drawing, so a new keyframe or weather state first shows in the
    // next frame.
    NextKeyframe();
    NextWeather();
}

// Runs from 0 to 1: a timer of 3 with a fade time of 12 gives 0.25. Without a fade time there is
// nothing to divide by, and the blend switches between none and full.
float CPDynamicSky::BlendFraction() const
{
    if (m_weather.fadeTime > 0.0f)
        return m_blendTimer / m_weather.fadeTime;
    return m_weatherActive ? 1.0f : 0.0f;
}

void CPDynamicSky::AdvanceBlendTimer(float step)
{
    // The timer stays between 0 and the fade time, which keeps the blend fraction within 0 to 1; a
    // negative fade time counts as 0.
    const float limit = std::max(m_weather.fadeTime, 0.0f);
    if (m_weatherActive)
        m_blendTimer = std::min(m_blendTimer + step, limit);
    else
        m_blendTimer = std::max(m_blendTimer - step, 0.0f);
}

void CPDynamicSky::ColourDome(const CPSkyKeyframe& colours)
{
    // With fewer ring steps than intervals, such as 8 segments and 4 stops (8 / 12 = 0), there is
    // no ring to colour and the division by `rings` below would fail.
    if (m_domeVertices.empty() || m_ringsPerInterval < 1)
        return;
    const int intervals = m_gradientStops - 1;
    const float rings = static_cast<float>(m_ringsPerInterval);
    const D3DXVECTOR3 sun = SunDirection();
    for (int k = 0; k < intervals; ++k)
    {
        const Colour from = At(colours.gradient, static_cast<std::size_t>(k));
        const Colour to = At(colours.gradient, static_cast<std::size_t>(k + 1));
        const Colour delta{(to.r - from.r) / rings, (to.g - from.g) / rings,
                           (to.b - from.b) / rings};
        const int first = k * m_ringsPerInterval;
        // The dome has one ring more than it has steps, and the last interval takes it: 32
        // segments and 5 stops make 4 * 2 + 1 = 9 rings.
        const int end = first + m_ringsPerInterval + (k + 1 == intervals ? 1 : 0);
        Colour running = from;
        for (int ring = first; ring < end; ++ring)
        {
            // The step is added before the ring is coloured. From red 100 to 120 over two rings,
            // the rings get 110 and 120, so an interval ends on its second stop.
            running = Clamped({running.r + delta.r, running.g + delta.g, running.b + delta.b});
            ColourRing(ring, running, colours.domeAlpha, sun);
        }
    }
}

void CPDynamicSky::ColourRing(int ring, const Colour& colour, float alpha, const D3DXVECTOR3& sun)
{
    const std::size_t width = static_cast<std::size_t>(m_domeSegments) + 1;
    const std::size_t first = static_cast<std::size_t>(ring) * width;
    for (std::size_t i = first; i < first + width && i < m_domeVertices.size(); ++i)
    {
        Vertex& vertex = m_domeVertices[i];
        const D3DXVECTOR3 normal(vertex.nx, vertex.ny, vertex.nz);
        const float facing = D3DXVec3Dot(&sun, &normal);
        // The normals point inward, so a vertex on the sun's side has a negative dot product: -1
        // gives the full glow of 56, -0.5 gives 28, and the side away from the sun gets 0.
        const float glow = std::min(kSunGlow * std::max(-facing, 0.0f), kFullByte);
        // The colour is made anew from the gradient, so the glow does not add up over frames. The
        // cap keeps a sum such as 230 + 56 = 286 at 255.
        vertex.diffuse = PackSkyColour(alpha, std::min(colour.r + glow, kFullByte),
                                       std::min(colour.g + glow, kFullByte),
                                       std::min(colour.b + glow, kFullByte));
    }
}

// Uploads the coloured dome turned about the y axis through its centre.
void CPDynamicSky::DrawDome()
{
    if (m_domeVertices.empty())
        return;
    D3DXMATRIX toOrigin;
    D3DXMATRIX turn;
    D3DXMATRIX back;
    D3DXMatrixTranslation(&toOrigin, -m_domeCentre.x, -m_domeCentre.y, -m_domeCentre.z);
    D3DXMatrixRotationY(&turn, -m_current.domeRotation);
    D3DXMatrixTranslation(&back, m_domeCentre.x, m_domeCentre.y, m_domeCentre.z);
    // D3DX multiplies row vectors, so the steps apply from left to right: centre to the origin,
    // turn, back to the centre. Another order would swing the dome away from its place.
    const D3DXMATRIX transform = toOrigin * turn * back;
    VertexList& working = GetWorkingVertices();
    // The turn is made on a copy. m_domeVertices stays unturned, so the angle counts from the
    // built dome and not from the last frame.
    working = m_domeVertices;
    for (Vertex& vertex : working)
    {
        const D3DXVECTOR3 position(vertex.x, vertex.y, vertex.z);
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &position, &transform);
        vertex.x = turned.x;
        vertex.y = turned.y;
        vertex.z = turned.z;
    }
    if (SUCCEEDED(SetGeometry(m_domeVertices, m_domeIndices, true)))
        Draw(0.0f);
}

void CPDynamicSky::UpdateLayers(const CPSkyKeyframe& colours, float step)
{
    const bool overcast = m_weather.IsOvercast();
    const float fraction = BlendFraction();
    for (std::size_t i = 0; i < m_layers.size(); ++i)
    {
        CPSkyLayer& layer = *m_layers[i];
        // Angle and scale come from m_current, not from `colours`, so overcast weather changes the
        // light but not the orbits.
        layer.SetAngle(At(m_current.layerAngles, i));
        layer.SetScale(At(m_current.layerScales, i));
        if (overcast)
        {
            // At full overcast the sun keeps an alpha of 255 - 200 = 55 and still shines through,
            // while the other layers reach 0. At half they stand at 155 and 127.
            const float drop = i == 0 ? kSunAlphaDrop : kFullByte;
            layer.SetAlpha(TruncateToInt32(kFullByte - drop * fraction));
        }
        if (i == 0)
        {
            g_SunPosition = layer.GetPosition() * kSunPositionScale;
            // The light travels from the sun toward the origin, hence the negated position.
            // D3DXCOLOR takes parts from 0 to 1, hence the division by 255.
            SetSkyLight(-layer.GetPosition(),
                        D3DXCOLOR(colours.light.r / kFullByte, colours.light.g / kFullByte,
                                  colours.light.b / kFullByte, 1.0f));
        }
        layer.Update(step);
    }
}

// The cloud sets fade with the blend timer and face the culling camera.
void CPDynamicSky::DrawClouds(float step)
{
    // The current state's fade time drives both listed sets, so the outgoing clouds leave at the
    // pace of the incoming weather.
    m_activeCloudSets.Update(step, m_weather.fadeTime);
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    // Without a camera the identity stays as the view, so the clouds are still drawn with a valid
    // matrix.
    if (g_CurrentCamera != nullptr)
        view = g_CurrentCamera->GetViewMatrix();
    m_clouds.DrawSets(m_activeCloudSets.GetSets(), view, step);
}

void CPDynamicSky::NextKeyframe()
{
    const float duration = m_keyframes[static_cast<std::size_t>(m_keyframeIndex)].duration;
    if (!(m_keyframeClock > duration))
        return;
    // The excess is not carried over: a clock of 10.2 against a duration of 10 starts again at 0,
    // in step with StartKeyframe resetting the colours.
    m_keyframeClock = 0.0f;
    m_keyframeIndex = (m_keyframeIndex + 1) % static_cast<int>(m_keyframes.size());
    StartKeyframe();
}

// A state that ends gives way to a drawn other one; a state that cannot be
// followed (a single state) stays on with a new duration.
void CPDynamicSky::NextWeather()
{
    // Within the last fadeTime of a state it becomes inactive and the blend timer runs back. With
    // a duration of 60 and a fade time of 10, that starts at clock 50 and has the overcast gone by
    // the end.
    if (m_weatherClock > m_weatherDuration)
    {
        const int next = m_weatherList.ChooseNext(m_weatherIndex);
        // A negative index means no state could be chosen. Getting the same index again only makes
        // the state active, so its blend timer climbs anew without touching the cloud sets.
        if (next >= 0 && next != m_weatherIndex)
        {
            m_weatherIndex = next;
            m_weather = *m_weatherList.GetState(next);
            ChangeWeather();
        }
        else if (next >= 0)
            m_weatherActive = true;
        m_weatherClock = 0.0f;
        // Drawn after m_weather was replaced, so the duration belongs to the state now running.
        m_weatherDuration = CPWeatherList::DrawDuration(m_weather);
    }
    else if (m_weatherDuration - m_weatherClock <= m_weather.fadeTime)
        m_weatherActive = false;
}
