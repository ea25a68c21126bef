/*
 * Flies a bolt forward from its start point and stretches a textured ribbon from there to its
 * head, turned towards the camera. Setup reads the parameters and builds the ribbon, Start resets
 * the flight, and each Update moves the head by one frame's distance until it touches a car or
 * passes kMaxLength. IsAlive itself runs Update, so the liveness question is what drives the
 * flight.
 */
#include "weapons/PLightning.h"

#include "Render/PMaterialManager.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRenderObject.h"
#include "core/Globals.h"
#include "core/PRayQuery.h"
#include "level/PCamera.h"
#include "level/PLevel.h"
#include "weapons/PEffectPool.h"
#include "weapons/ShotParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// One quad: corners 0 and 3 lie at the origin, 1 and 2 at the head. BuildRibbon, Start and
// PlaceRibbon all depend on this order.
constexpr int kRibbonVertices = 4;

D3DXVECTOR3 EyeOfLevel()
{
    CPCamera* camera = g_CurrentLevel != nullptr ? g_CurrentLevel->GetCamera() : nullptr;
    CPRefPtrT<CPPerspectiveCamera> view =
        camera != nullptr ? camera->GetMainCamera() : CPRefPtrT<CPPerspectiveCamera>();
    return view.IsSet() ? view->GetEye() : D3DXVECTOR3();
}

void DeleteRenderObject(CPRefPtrT<CPRenderObject>& reference)
{
    CPRenderObject* object = reference.Get();
    reference = nullptr;
    delete object;
}
} // namespace

CPLightning::CPLightning(std::string name) : CPShot(std::move(name)) {}

CPLightning::~CPLightning()
{
    // The shot owns its ribbon, so it is deleted here and before each rebuild.
    DeleteRenderObject(m_ribbon);
}

unsigned int CPLightning::GetInstanceSize() const
{
    return sizeof(CPLightning);
}

std::string CPLightning::GetTypeName() const
{
    return "CPLightning - " + GetName();
}

CPRenderObject* CPLightning::GetRibbon() const
{
    return m_ribbon.Get();
}

void CPLightning::Clone(CPRefPtrT<CPShot>& copy) const
{
    // No copy is given, so CPEffectPool::Play starts nothing when the prototype is the only entry
    // in its list.
    copy = nullptr;
}

bool CPLightning::IsAlive()
{
    // Each call moves the bolt one step, so it belongs once in a frame. The car's owner is dropped
    // here; a caller that wants it calls Update directly.
    CPRefPtrT<CPGameObject> hitOwner;
    return Update(hitOwner) >= kRunning;
}

bool CPLightning::ReadParameters(const std::vector<std::string>& parameters)
{
    float speed = 0.0f;
    float halfWidth = 0.0f;
    // Speed must be above 0. The half width may be negative, which only swaps the ribbon's two
    // sides. Members are written after all checks have passed.
    if (parameters.size() < kParameterCount ||
        !ReadShotNumber(parameters, 1, 0.0f, kMaxSpeed, speed) || speed <= 0.0f ||
        !ReadShotNumber(parameters, 3, -kMaxHalfWidth, kMaxHalfWidth, halfWidth))
        return false;
    m_speed = speed;
    m_halfWidth = halfWidth;
    m_texture = parameters[4];
    m_effectFile = parameters[5];
    // atoi gives 0 for text that does not begin with a number.
    m_materialId = std::atoi(parameters[6].c_str());
    m_hitEffect = parameters[7];
    return true;
}

bool CPLightning::Setup(const std::vector<std::string>& parameters)
{
    if (!ReadParameters(parameters))
        return false;
    BuildRibbon();
    return CPShot::Setup(parameters);
}

void CPLightning::BuildRibbon()
{
    DeleteRenderObject(m_ribbon);
    m_ribbon = new CPRenderObject(this);
    SetVisual(m_ribbon.Get(), kStaticMesh);
    if (g_MaterialManager != nullptr)
        m_ribbon->SetMaterial(
            g_MaterialManager->GetMaterial(m_materialId, m_effectFile, {m_texture}));
    std::vector<CPRenderVertex> vertices(kRibbonVertices);
    const float u[kRibbonVertices] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float v[kRibbonVertices] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int k = 0; k < kRibbonVertices; ++k)
    {
        vertices[k].diffuse = 0xFFFFFFFF;
        // u runs from 0 at the origin to 1 at the head, and v across the width. Positions are left
        // for PlaceRibbon to fill in.
        vertices[k].texture0 = D3DXVECTOR2(u[k], v[k]);
    }
    m_ribbon->SetGeometry(std::move(vertices), {0, 1, 2, 0, 2, 3});
}

void CPLightning::Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
                        CPRefPtrT<CPGameObject> owner, void*)
{
    m_travelled = 0.0f;
    CPShot::Start(position, direction, value, owner, nullptr);
    // Kept apart because the shot position moves with the head, while the ribbon's tail stays
    // here.
    m_origin = GetShotPosition();
    if (CPRenderObject* ribbon = m_ribbon.Get();
        ribbon != nullptr && ribbon->GetWorldVertices().size() == kRibbonVertices)
    {
        ribbon->GetWorldVertices()[1].texture0.x = 1.0f;
        ribbon->GetWorldVertices()[2].texture0.x = 1.0f;
    }
}

int CPLightning::Update(CPRefPtrT<CPGameObject>& hitOwner)
{
    if (!m_ribbon.IsSet())
        return kFinished;
    // At speed 50 and a frame of 0.02 seconds the step is 1 unit. A non-finite frame time gives no
    // movement.
    const float step = std::isfinite(g_FrameTime) ? g_FrameTime * m_speed : 0.0f;
    m_travelled += step;
    // The step is added before this test, so the one that passes the limit ends the flight without
    // moving or looking for cars. The negated form also stops on NaN.
    if (!(m_travelled <= kMaxLength) || g_CurrentLevel == nullptr)
        return kFinished;
    // The ray covers exactly the stretch about to be flown, so the test must come before the move;
    // otherwise a fast bolt could jump over a car.
    if (HitCar(step, hitOwner))
        return kTouchedCar;
    SetShotPosition(GetShotPosition() + GetDirection() * step);
    PlaceRibbon();
    return kRunning;
}

bool CPLightning::HitCar(float step, CPRefPtrT<CPGameObject>& hitOwner)
{
    CPRayQuery query;
    query.origin = GetShotPosition();
    query.direction = GetDirection();
    query.length = step;
    if (!g_CurrentLevel->HitsCar(query))
        return false;
    if (g_EffectPool != nullptr)
    {
        const D3DXVECTOR3 normal(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c);
        // The -1 makes an explosion use its own damage. If the pool's Update led here, this adds
        // to the list it is walking, and the new effect is first advanced in the next pass.
        g_EffectPool->Play(m_hitEffect, GetShotPosition(), normal, -1.0f, {}, nullptr);
    }
    hitOwner = query.hitScriptOwner;
    return true;
}

void CPLightning::PlaceRibbon()
{
    CPRenderObject* ribbon = m_ribbon.Get();
    if (ribbon == nullptr || ribbon->GetWorldVertices().size() != kRibbonVertices)
        return;
    const D3DXVECTOR3& head = GetShotPosition();
    const D3DXVECTOR3 along = head - m_origin;
    const D3DXVECTOR3 toEye = EyeOfLevel() - m_origin;
    D3DXVECTOR3 across;
    // The cross product is at right angles to both the bolt and the line to the eye, which turns
    // the flat side to the camera. For along (10, 0, 0), toEye (0, 0, 5) and half width 0.5,
    // across becomes (0, -0.5, 0) and the ribbon is 1 wide.
    D3DXVec3Cross(&across, &along, &toEye);
    D3DXVec3Normalize(&across, &across);
    across *= m_halfWidth;
    ClearTransformChanged();
    std::vector<CPRenderVertex>& world = ribbon->GetWorldVertices();
    world[0].position = m_origin + across;
    world[1].position = head + across;
    world[2].position = head - across;
    world[3].position = m_origin - across;
}
