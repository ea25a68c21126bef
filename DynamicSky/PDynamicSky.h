#pragma once
// The sky of a level: a dome coloured from a gradient, the sky layers on
// their orbits (the first is the sun), and the weather states with their
// cloud sets. Its colours follow a day cycle of keyframes; each frame it sets
// the renderer's fog and ambient colours and the level's light and publishes
// the sun's position (g_SunPosition). The renderer owns the one sky
// (CPRender::LoadSky); the host calls Update once per frame.

#include "DynamicSky/PActiveCloudSets.h"
#include "DynamicSky/PCloudSet.h"
#include "DynamicSky/PSkyKeyframe.h"
#include "DynamicSky/PVertexObject.h"
#include "DynamicSky/PVolumeClouds.h"
#include "DynamicSky/PWeatherList.h"
#include "DynamicSky/PWeatherState.h"
#include "platform/d3dx/D3DX9Math.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CPSkyDescription;
class CPSkyLayer;

// The sun's world position, written by the sky every frame.
extern D3DXVECTOR3 g_SunPosition;

class CPDynamicSky : public CPVertexObject
{
public:
    static constexpr float kDefaultTimeScale = 4.0f;
    static constexpr const char* kLightEffect = "data/effects/skyscape_light.fx";
    // Glow added to the dome colour where it faces the sun.
    static constexpr float kSunGlow = 56.0f;
    static constexpr D3DCOLOR kDomeColour = 0x80FFFFFF;

    CPDynamicSky();
    // Deletes the sky layers and the cloud sets.
    ~CPDynamicSky() override;

    // One frame of `frameTime` seconds: the day cycle and the weather advance
    // by frameTime x time scale; the dome and the layers are coloured, placed
    // and drawn, and the renderer's fog, ambient and light follow. Nothing
    // while the sky holds no keyframes.
    virtual void Update(float frameTime);

    // Reads the sky description "Data\Clouds\<name>" and builds the sky from
    // it; then loads the second effect. A missing or refused description
    // leaves the sky empty (a refusal is reported); false then.
    bool Load(const std::string& name);
    // The dome of `segments` N around: N / 4 + 1 rings of N + 1 vertices up to
    // a quarter turn, scaled by `heightFactor` upward, around `centre`.
    void BuildDome(float radius, int segments, const D3DXVECTOR3& centre, float heightFactor);
    // (Re)starts the keyframe at the keyframe index: the current state
    // becomes its copy, the rates lead to the next keyframe, and the layers
    // take its effects and textures.
    void StartKeyframe();
    // Starts the current weather state: blend timer 0, active, and its cloud
    // set fades in while the old one fades out.
    void ChangeWeather();

    float GetTimeScale() const { return m_timeScale; }
    int GetGradientStops() const { return m_gradientStops; }
    int GetRingsPerInterval() const { return m_ringsPerInterval; }
    int GetDomeSegments() const { return m_domeSegments; }
    const std::vector<CPSkyKeyframe>& GetKeyframes() const { return m_keyframes; }
    const CPSkyKeyframe& GetCurrent() const { return m_current; }
    const CPSkyKeyframe& GetRates() const { return m_rates; }
    int GetKeyframeIndex() const { return m_keyframeIndex; }
    float GetKeyframeClock() const { return m_keyframeClock; }
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    CPSkyLayer* GetLayer(int index) const;
    // The cloud set loaded under `name`; null when there is none.
    CPCloudSet* FindCloudSet(const std::string& name) const;
    const CPWeatherList& GetWeatherList() const { return m_weatherList; }
    const PWeatherState& GetWeather() const { return m_weather; }
    int GetWeatherIndex() const { return m_weatherIndex; }
    float GetWeatherClock() const { return m_weatherClock; }
    float GetWeatherDuration() const { return m_weatherDuration; }
    float GetBlendTimer() const { return m_blendTimer; }
    bool IsWeatherActive() const { return m_weatherActive; }
    const CPActiveCloudSets& GetActiveCloudSets() const { return m_activeCloudSets; }
    const CPVolumeClouds& GetClouds() const { return m_clouds; }

private:
    void Apply(const CPSkyDescription& description);
    void MakeLayers(const CPSkyDescription& description);
    void LoadCloudSets(const CPSkyDescription& description);
    void StartWeather();
    float BlendFraction() const;
    void AdvanceBlendTimer(float step);
    void ColourDome(const CPSkyKeyframe& colours);
    void ColourRing(int ring, const CPSkyKeyframe::Colour& colour, float alpha,
                    const D3DXVECTOR3& sun);
    void DrawDome();
    void UpdateLayers(const CPSkyKeyframe& colours, float step);
    void DrawClouds(float step);
    void NextKeyframe();
    void NextWeather();

    float m_domeRadius = 0.0f;
    int m_domeSegments = 0;
    float m_domeHeightFactor = 0.0f;
    D3DXVECTOR3 m_domeCentre;
    std::vector<CPSkyKeyframe> m_keyframes;
    int m_gradientStops = 0;
    int m_ringsPerInterval = 0;
    CPSkyKeyframe m_rates;
    CPSkyKeyframe m_current;
    CPSkyKeyframe m_overcastTarget;
    int m_keyframeIndex = 0;
    float m_keyframeClock = 0.0f;
    float m_timeScale = kDefaultTimeScale;
    std::vector<std::unique_ptr<CPSkyLayer>> m_layers;
    std::map<std::string, std::unique_ptr<CPCloudSet>> m_cloudSets;
    CPWeatherList m_weatherList;
    PWeatherState m_weather;
    float m_weatherClock = 0.0f;
    float m_weatherDuration = 0.0f;
    int m_weatherIndex = 0;
    float m_blendTimer = 0.0f;
    bool m_weatherActive = false;
    CPActiveCloudSets m_activeCloudSets;
    CPVolumeClouds m_clouds;
    // The built dome with the colours of the last update; the source of
    // every upload.
    VertexList m_domeVertices;
    IndexList m_domeIndices;
};
