/*
 * Holds what shots share: the render object, the sound and the start values. Setup keeps its
 * parameter list for clones and loads the sound from the last element; Start bounds its inputs,
 * turns the object toward the direction and plays that sound, so a shot started without Setup is
 * silent. Derived kinds call both and read the bounded values back through the getters.
 */
#include "weapons/PShot.h"

#include "Render/PRenderObject.h"
#include "Sound/NSound.h"
#include "Sound/PSoundLibrary.h"
#include "Sound/PSoundManager.h"
#include "core/GeometryHelpers.h"
#include "core/Globals.h"
#include "core/PTokenizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kMaxCoordinate = 1.0e6f;

bool IsFiniteVector(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The vector with each component bounded to +-kMaxCoordinate; zero when any
// component is not finite or there is none.
D3DXVECTOR3 BoundedVector(const D3DXVECTOR3* v)
{
    if (v == nullptr || !IsFiniteVector(*v))
        return D3DXVECTOR3();
    return D3DXVECTOR3(std::clamp(v->x, -kMaxCoordinate, kMaxCoordinate),
                       std::clamp(v->y, -kMaxCoordinate, kMaxCoordinate),
                       std::clamp(v->z, -kMaxCoordinate, kMaxCoordinate));
}
} // namespace

CPShot::CPShot(std::string name) : CPGameObject("CPShot"), m_shotName(std::move(name))
{
    m_renderObject = new CPRenderObject(this);
    SetVisual(m_renderObject.Get(), kStaticMesh);
}

CPShot::~CPShot()
{
    // The shot owns the render object and deletes it itself; emptying the member first keeps it
    // from pointing at a deleted object.
    CPRenderObject* renderObject = m_renderObject.Get();
    m_renderObject = nullptr;
    delete renderObject;
}

unsigned int CPShot::GetInstanceSize() const
{
    return sizeof(CPShot);
}

std::string CPShot::GetTypeName() const
{
    return "CPShot - " + m_shotName;
}

const std::string& CPShot::GetName() const
{
    return m_shotName;
}

CNSound* CPShot::GetSound() const
{
    return m_sound.Get();
}

CPRenderObject* CPShot::GetShotRenderObject() const
{
    return m_renderObject.Get();
}

bool CPShot::Setup(const std::vector<std::string>& parameters)
{
    if (parameters.empty())
        return false;
    m_parameters = parameters;
    LoadSound(parameters.back());
    return true;
}

void CPShot::LoadSound(const std::string& specification)
{
    CPTokenizer tokenizer(specification, ",", true);
    std::string name;
    std::string mode;
    tokenizer.NextToken(name);
    tokenizer.NextToken(mode);
    m_soundName = name;
    m_sound = nullptr;
    m_sound2D = false;
    if (name == "none" || g_SoundLibrary == nullptr)
        return;
    m_sound2D = mode == "2d";
    m_sound = g_SoundLibrary->Load(name, m_sound2D ? 0 : 1, false).Get();
}

D3DXQUATERNION CPShot::RotationOnto(const D3DXVECTOR3& n)
{
    D3DXQUATERNION rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (!IsFiniteVector(n) || D3DXVec3Length(&n) == 0.0f)
        return rotation;
    // With n = (1, 0, 0) the axis is (0, 0, -1) and the angle -90 degrees, which takes (0, -1, 0)
    // to (1, 0, 0). Axis and angle are both negated, so the two signs cancel.
    D3DXVECTOR3 axis(n.z, 0.0f, -n.x);
    // The axis vanishes when n lies along y: downward needs no turn, and upward takes z as the
    // axis of a half turn.
    if (D3DXVec3Length(&axis) < 1.0e-6f)
    {
        if (n.y < 0.0f)
            return rotation;
        axis = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    }
    const float angle = -static_cast<float>(SafeAcos(-n.y));
    D3DXQuaternionRotationAxis(&rotation, &axis, angle);
    return rotation;
}

void CPShot::Start(const D3DXVECTOR3* position, const D3DXVECTOR3* direction, float value,
                   CPRefPtrT<CPGameObject> owner, void*)
{
    owner = nullptr;
    m_value = std::isfinite(value) ? value : -1.0f;
    m_shotPosition = BoundedVector(position);
    m_direction = BoundedVector(direction);
    // The direction is stored with its own length; only the local copy is made unit, as
    // RotationOnto needs. A zero direction stays zero and gives the identity.
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &m_direction);
    const D3DXQUATERNION rotation = RotationOnto(n);
    SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    PlaySound(m_shotPosition);
}

void CPShot::Advance(float) {}

void CPShot::PlaySound(const D3DXVECTOR3& position)
{
    CNSound* sound = m_sound.Get();
    if (sound == nullptr)
        return;
    if (!m_sound2D && g_SoundManager != nullptr)
        g_SoundManager->SetSoundPosition(sound, position, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // A reused shot may still be playing its sound, so it is taken back to the beginning first.
    sound->Stop();
    sound->Rewind();
    sound->Play(0, 0);
}
