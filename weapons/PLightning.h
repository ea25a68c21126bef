#pragma once
// A lightning strike: a textured ribbon that grows from its start point along
// its direction, always turned toward the camera, until it touches a car or
// has run 20 units. Scripts create it (StartLighting) and drive it
// (UpdateTrasser); it is never placed in the effect pool.
//
// Parameter list (nine elements at least; a shorter list, a speed that is not
// above 0 or a speed or width that is not a finite number is refused and
// builds nothing, and a lightning that was not set up finishes at its first
// update):
// 0 unused, 1 speed (units per second), 2 unused, 3 half width, 4 texture
// file, 5 effect file, 6 material id, 7 hit effect name, last: sound.

#include "weapons/PShot.h"

#include <string>
#include <vector>

class CPLightning : public CPShot
{
public:
    static constexpr std::size_t kParameterCount = 9;
    static constexpr float kMaxLength = 20.0f;
    // Speeds and widths beyond these are taken as these.
    static constexpr float kMaxSpeed = 10000.0f;
    static constexpr float kMaxHalfWidth = 1000.0f;

    enum UpdateResult : int
    {
        kFinished = -1,
        kTouchedCar = 0,
        kRunning = 1,
    };

    explicit CPLightning(std::string name);
    ~CPLightning() override;

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // A lightning cannot be copied: the copy is always empty.
    void Clone(CPRefPtrT<CPShot>& copy) const override;
    // Runs a full update step: true while it returns kRunning.
    bool IsAlive() override;
    bool Setup(const std::vector<std::string>& parameters) override;
    void Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
               CPRefPtrT<CPGameObject> owner, void* extra) override;
    // One step of g_FrameTime: kFinished past 20 units, kTouchedCar (with the
    // script owner of the car in `hitOwner`) when the step meets a car,
    // otherwise kRunning. Without a level it finishes.
    virtual int Update(CPRefPtrT<CPGameObject>& hitOwner);

    float GetSpeed() const { return m_speed; }
    float GetTravelled() const { return m_travelled; }
    float GetHalfWidth() const { return m_halfWidth; }
    const std::string& GetHitEffect() const { return m_hitEffect; }
    const std::string& GetTexture() const { return m_texture; }
    const std::string& GetEffectFile() const { return m_effectFile; }
    int GetMaterialId() const { return m_materialId; }
    const D3DXVECTOR3& GetOrigin() const { return m_origin; }
    CPRenderObject* GetRibbon() const;

private:
    bool ReadParameters(const std::vector<std::string>& parameters);
    void BuildRibbon();
    bool HitCar(float step, CPRefPtrT<CPGameObject>& hitOwner);
    void PlaceRibbon();

    float m_speed = 0.0f;
    float m_travelled = 0.0f;
    std::string m_hitEffect;
    std::string m_texture;
    std::string m_effectFile;
    int m_materialId = 0;
    D3DXVECTOR3 m_origin;
    float m_halfWidth = 0.0f;
    CPRefPtrT<CPRenderObject> m_ribbon;
};
