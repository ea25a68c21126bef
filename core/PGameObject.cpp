#include "core/PGameObject.h"

#include "Render/PAnimatedObject.h"
#include "Render/PPartAnimation.h"
#include "Render/PParticleManager.h"
#include "Render/PParticleSystem.h"
#include "Render/PRenderObject.h"
#include "car/PCar.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PRayQuery.h"
#include "core/PScriptTask.h"
#include "core/PTaskList.h"
#include "core/XmlFile.h"
#include "weapons/PWeaponComponent.h"
#include "world/PPhysicData.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace
{
constexpr std::size_t kNameBuckets = 100;
constexpr char kDescriptionFolder[] = "Data\\Descriptions\\";
constexpr char kIdleAnimation[] = "idle";
constexpr char kFlameName[] = "flame";

// The amount as "%.2f" would print it in the "C" locale.
std::string AmountText(float amount)
{
    char text[64];
    const auto end =
        std::to_chars(std::begin(text), std::end(text), amount, std::chars_format::fixed, 2);
    return std::string(text, end.ptr);
}

// Lists the task under `key`. A task that is already running keeps its key and
// place: changing the key of a listed task would break the list's order.
void Schedule(CPTask* task, int key)
{
    if (task == nullptr || g_TaskList == nullptr || task->IsActive())
        return;
    task->SetKey(key);
    g_TaskList->AddTask(task);
}

D3DXMATRIX TranslationMatrix(const D3DXVECTOR3& position)
{
    D3DXMATRIX translation;
    return *D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
}

D3DXMATRIX RotationMatrix(const D3DXQUATERNION& rotation)
{
    D3DXMATRIX matrix;
    return *D3DXMatrixRotationQuaternion(&matrix, &rotation);
}

void PlaceBox(CPOrientedBox& box, const D3DXMATRIX& world)
{
    box.SetWorldMatrix(box.GetLocalMatrix() * world);
    box.Update();
}
} // namespace

CPGameObject::CPGameObject(std::string name)
    : m_animations(kNameBuckets), m_childrenByName(kNameBuckets), m_name(std::move(name))
{
    D3DXMatrixIdentity(&m_parentMatrix);
    D3DXMatrixIdentity(&m_localMatrix);
    D3DXMatrixIdentity(&m_worldMatrix);
}

CPGameObject::~CPGameObject()
{
    Deactivate();
    DetachFromParent();
    for (const auto& child : m_children)
        child->m_parent = nullptr;
    if (CPParticleSystem* particles = GetParticleSystem())
    {
        particles->Finish();
        particles->SetOwner(nullptr);
    }
}

unsigned int CPGameObject::GetInstanceSize() const
{
    return sizeof(CPGameObject);
}

std::string CPGameObject::GetTypeName() const
{
    return "CPGameObject - " + m_name;
}

template <class Action> void CPGameObject::ForEachFollower(Action action)
{
    for (std::size_t i = 1; i < m_attached.size(); ++i)
    {
        if (m_attached[i].object.IsSet())
            action(*m_attached[i].object);
    }
}

// Tree

bool CPGameObject::AddChild(CPGameObject* child)
{
    if (child == nullptr || IsSelfOrAncestor(child))
        return false;
    child->DetachFromParent();
    child->m_parent = this;
    m_children.emplace_back(child);
    m_childrenByName[child->m_name] = child;
    return true;
}

bool CPGameObject::IsSelfOrAncestor(const CPGameObject* object) const
{
    for (const CPGameObject* ancestor = this; ancestor != nullptr; ancestor = ancestor->m_parent)
    {
        if (ancestor == object)
            return true;
    }
    return false;
}

void CPGameObject::DetachFromParent()
{
    if (m_parent == nullptr)
        return;
    CPGameObject* parent = m_parent;
    m_parent = nullptr;
    parent->ForgetChild(this);
}

void CPGameObject::ForgetChild(const CPGameObject* child)
{
    std::erase_if(m_children, [child](const auto& entry) { return entry.Get() == child; });
    std::erase_if(m_childrenByName,
                  [child](const auto& entry) { return entry.second.Get() == child; });
}

CPRefPtrT<CPGameObject> CPGameObject::GetChild(const std::string& name) const
{
    const auto found = m_childrenByName.find(name);
    return found != m_childrenByName.end() ? found->second : CPRefPtrT<CPGameObject>();
}

CPRefPtrT<CPGameObject> CPGameObject::FindChild(const std::string& name) const
{
    const auto found = m_childrenByName.find(name);
    if (found != m_childrenByName.end())
        return found->second;
    for (const auto& child : m_children)
    {
        CPRefPtrT<CPGameObject> descendant = child->FindChild(name);
        if (descendant.IsSet())
            return descendant;
    }
    return {};
}

CPRefPtrT<CPGameObject> CPGameObject::GetParent() const
{
    return m_parent;
}

void CPGameObject::CollectTree(ObjectList& list)
{
    list.emplace_back(this);
    for (const auto& child : m_children)
        child->CollectTree(list);
}

void CPGameObject::AddAttachedObject(CPGameObject* object, std::int32_t value)
{
    m_attached.push_back({object, value});
}

// Flags

void CPGameObject::SetStatic(bool isStatic)
{
    m_static = isStatic;
    ForEachFollower([isStatic](CPGameObject& follower) { follower.SetStatic(isStatic); });
}

void CPGameObject::ClearStaticBelow()
{
    m_static = false;
    for (const auto& child : m_children)
        child->ClearStaticBelow();
}

void CPGameObject::SetFlagRecursive(bool castsShadow)
{
    m_castsShadow = castsShadow;
    for (const auto& child : m_children)
        child->SetFlagRecursive(castsShadow);
    ForEachFollower([castsShadow](CPGameObject& follower)
                    { follower.SetFlagRecursive(castsShadow); });
}

void CPGameObject::SetReceiver(CPRefPtrT<CPScriptTask> receiver)
{
    if (!receiver.IsSet())
        return;
    ClearStaticBelow();
    m_receiver = receiver.Get();
}

CPMaterial* CPGameObject::GetShadowMaterial() const
{
    return m_shadowMaterial.Get();
}

CPMaterial* CPGameObject::GetFlameMaterial() const
{
    return m_flameMaterial.Get();
}

CPPartAnimation* CPGameObject::GetCurrentAnimation() const
{
    return m_currentAnimation.Get();
}

CPPhysicData* CPGameObject::GetPhysicData() const
{
    return m_physicData.Get();
}

CPRefPtrT<CPScriptTask> CPGameObject::GetReceiver() const
{
    return LiveReceiver();
}

// A script may end its task while the object lives on: a destroyed receiver
// reads as none, so no event is ever queued into freed memory, and an object
// made at its address since, of any kind, is not taken for the receiver.
CPScriptTask* CPGameObject::LiveReceiver() const
{
    return m_receiver.Get();
}

CPRefPtrT<CPGameObject> CPGameObject::GetScriptOwner()
{
    CPGameObject* owner = this;
    while (owner->LiveReceiver() == nullptr && owner->m_parent != nullptr)
        owner = owner->m_parent;
    return owner;
}

// Moving

void CPGameObject::SetPosition(float x, float y, float z)
{
    ForEachFollower([x, y, z](CPGameObject& follower) { follower.SetPosition(x, y, z); });
    m_position = D3DXVECTOR3(x, y, z);
    m_transformChanged = false;
    m_transformsDirty = true;
    MoveBodyToPosition();
}

void CPGameObject::SetRotation(float x, float y, float z, float w)
{
    ForEachFollower([x, y, z, w](CPGameObject& follower) { follower.SetRotation(x, y, z, w); });
    m_rotation = D3DXQUATERNION(x, y, z, w);
    m_transformChanged = false;
    m_transformsDirty = true;
    RotateBodyToRotation();
}

void CPGameObject::MoveBodyToPosition()
{
    if (m_physicData.IsSet())
        m_physicData->SetPosition(m_position.x, m_position.y, m_position.z);
}

void CPGameObject::RotateBodyToRotation()
{
    if (m_physicData.IsSet())
        m_physicData->SetRotation(m_rotation.x, m_rotation.y, m_rotation.z, m_rotation.w);
}

int CPGameObject::UpdateTransforms()
{
    if (!m_transformsDirty)
        return 0;
    ForEachFollower([](CPGameObject& follower) { follower.UpdateTransforms(); });
    m_localMatrix = RotationMatrix(m_rotation) * TranslationMatrix(m_position);
    m_worldMatrix = m_localMatrix * m_parentMatrix;
    UpdateBoxes();
    UpdateChildTransforms();
    if (m_castsShadow)
        m_boundsBox.AddShadow();
    m_boundsBox.UpdateCentre();
    m_transformChanged = true;
    m_transformsDirty = false;
    if (CPRenderObject* mesh = GetRenderObject())
        mesh->SetWorldMatrix(m_worldMatrix);
    return m_visualKind;
}

void CPGameObject::UpdateBoxes()
{
    for (CPOrientedBox& box : m_partBoxes)
        PlaceBox(box, m_worldMatrix);
    PlaceBox(m_ownBox, m_worldMatrix);
    m_boundsBox.FromOrientedBox(m_ownBox);
    m_partsBox.FromOrientedBoxes(m_partBoxes);
}

void CPGameObject::UpdateChildTransforms()
{
    for (const auto& child : m_children)
    {
        child->m_parentMatrix = m_worldMatrix;
        child->m_transformsDirty = true;
        child->m_transformChanged = false;
        child->UpdateTransforms();
        m_partsBox.Merge(child->m_partsBox);
        m_boundsBox.Include(child->m_boundsBox);
    }
}

void CPGameObject::TransformRenderObjects(const D3DXMATRIX& transform)
{
    if (CPRenderObject* mesh = GetRenderObject())
    {
        mesh->TransformVertices(transform);
        ForEachFollower(
            [&transform](CPGameObject& follower)
            {
                if (CPRenderObject* followerMesh = follower.GetRenderObject())
                    followerMesh->TransformVertices(transform);
            });
    }
    for (const auto& child : m_children)
        child->TransformRenderObjects(transform);
}

// Boxes and picking

void CPGameObject::SetBoundingBox(const CPOrientedBox& box)
{
    m_ownBox = box;
    m_boundsBox.FromOrientedBox(m_ownBox);
}

bool CPGameObject::PickRay(CPRayQuery& query)
{
    if (!m_pickable || query.excluded.Get() == this ||
        !m_partsBox.IntersectsSegment(query.origin, query.direction, query.length))
        return false;
    bool hit = HitsPartBoxes(query);
    if (hit)
    {
        query.hitObject = this;
        query.hitScriptOwner = GetScriptOwner();
    }
    for (const auto& child : m_children)
    {
        if (child->PickRay(query))
            hit = true;
    }
    return hit;
}

bool CPGameObject::HitsPartBoxes(CPRayQuery& query) const
{
    bool hit = false;
    for (const CPOrientedBox& box : m_partBoxes)
    {
        if (box.IntersectRay(query.origin, query.direction, query.length, query.hitPlane))
            hit = true;
    }
    return hit;
}

// Components

void CPGameObject::SetVisual(CPObject* visual, int kind)
{
    m_visual = visual;
    m_visualKind = visual != nullptr ? kind : kEmptyRoot;
}

CPRenderNode* CPGameObject::GetRenderNode() const
{
    if (m_visualKind < kStaticMesh || m_visualKind > kSprite)
        return nullptr;
    return dynamic_cast<CPRenderNode*>(m_visual.Get());
}

CPRenderObject* CPGameObject::GetRenderObject() const
{
    return m_visualKind == kStaticMesh ? dynamic_cast<CPRenderObject*>(m_visual.Get()) : nullptr;
}

CPAnimatedObject* CPGameObject::GetAnimatedObject() const
{
    return m_visualKind == kAnimatedMesh ? dynamic_cast<CPAnimatedObject*>(m_visual.Get())
                                         : nullptr;
}

CPParticleSystem* CPGameObject::GetParticleSystem() const
{
    return m_visualKind == kParticleSystem ? dynamic_cast<CPParticleSystem*>(m_visual.Get())
                                           : nullptr;
}

void CPGameObject::SetPhysicData(CPPhysicData* physicData)
{
    m_physicData = physicData;
}

void CPGameObject::SetCar(CPCar* car)
{
    m_car = car;
}

CPRefPtrT<CPCar> CPGameObject::GetCar() const
{
    return m_car;
}

void CPGameObject::SetShadowMaterial(CPMaterial* material)
{
    m_shadowMaterial = material;
}

void CPGameObject::SetFlameMaterial(CPMaterial* material)
{
    m_flameMaterial = material;
}

void CPGameObject::ApplyMaterial()
{
    if (m_flameMaterial.IsSet())
    {
        if (CPRenderObject* mesh = GetRenderObject())
            mesh->SetMaterial(m_flameMaterial);
        else if (CPAnimatedObject* animated = GetAnimatedObject())
            animated->SetMaterial(m_flameMaterial);
    }
    for (const auto& child : m_children)
        child->ApplyMaterial();
}

// Activation and events

void CPGameObject::Activate(int key)
{
    if (m_active)
        return;
    m_active = true;
    Schedule(m_currentAnimation.Get(), key);
    if (CPParticleSystem* particles = GetParticleSystem(); particles != nullptr && m_visible)
        Schedule(particles, key);
    for (const auto& child : m_children)
        child->Activate(key);
    if (CPScriptTask* receiver = LiveReceiver())
    {
        Schedule(receiver, key);
        PostIdentityEvent("add_object");
    }
}

void CPGameObject::Deactivate()
{
    if (!m_active)
        return;
    if (CPParticleSystem* particles = GetParticleSystem())
        particles->Finish();
    m_active = false;
    if (m_currentAnimation.IsSet())
        m_currentAnimation->Finish();
    for (const auto& child : m_children)
        child->Deactivate();
    PostIdentityEvent("delete_object");
}

void CPGameObject::OnAnimationEnd()
{
    PostIdentityEvent("animation_end");
}

void CPGameObject::PostEvent(const std::string& command, const std::string& parameters) const
{
    CPScriptTask* receiver = LiveReceiver();
    if (receiver != nullptr && g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendToObject(receiver, command, parameters);
}

void CPGameObject::PostIdentityEvent(const std::string& command) const
{
    PostEvent(command, ObjectIdText(this));
}

// Animations

void CPGameObject::AddAnimation(const std::string& name, CPRefPtrT<CPPartAnimation> animation)
{
    if (!animation.IsSet())
        return;
    m_hasAnimations = true;
    m_static = false;
    m_animations[name] = animation;
    if (name == kIdleAnimation)
    {
        m_currentAnimation = animation;
        animation->SetLoop(true);
    }
}

CPRefPtrT<CPPartAnimation> CPGameObject::GetAnimation(const std::string& name) const
{
    const auto found = m_animations.find(name);
    return found != m_animations.end() ? found->second : CPRefPtrT<CPPartAnimation>();
}

void CPGameObject::StartAnimation(const CPAnimationRequest& request, bool restart)
{
    StartOwnAnimation(request, restart);
    for (const auto& child : m_children)
        child->StartAnimation(request, restart);
}

void CPGameObject::StartOwnAnimation(const CPAnimationRequest& request, bool restart)
{
    CPAnimatedObject* animated = GetAnimatedObject();
    if (animated == nullptr)
        return;
    if (!restart && animated->GetAnimationName() == request.name)
        return;
    if (animated->HasAnimation(request.name))
        animated->PlayAnimation(request, g_TotalTime + request.startOffset);
}

// Hits and the weapon component

void CPGameObject::ApplyDamage(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount,
                               bool noEffect, bool oilOnly)
{
    if (!oilOnly)
        PostEvent("damage", AmountText(amount));
    if (m_weapon != nullptr)
        m_weapon->OnHit(point, direction, amount, noEffect, oilOnly);
}

void CPGameObject::OnWeaponAnimationEnd()
{
    if (m_weapon != nullptr)
        m_weapon->OnAnimationEnd();
}

void CPGameObject::UpdateWeapon()
{
    if (m_weapon != nullptr)
        m_weapon->Update();
}

// Flames

void CPGameObject::AttachFlame()
{
    if (m_flameType >= 0 && g_ParticleManager != nullptr)
    {
        CPRefPtrT<CPParticleSystem> flame = g_ParticleManager->ClonePrototype(m_flameType);
        if (flame.IsSet())
        {
            AddFlameChild(flame);
            m_flameType = -1;
        }
    }
    for (const auto& child : m_children)
        child->AttachFlame();
}

void CPGameObject::AddFlameChild(CPRefPtrT<CPParticleSystem> flame)
{
    flame->SetKey(kFlameTaskKey);
    if (g_TaskList != nullptr)
        g_TaskList->AddTask(flame.Get());
    auto* flameObject = new CPGameObject(kFlameName);
    flameObject->SetVisual(flame.Get(), kParticleSystem);
    flame->SetOwner(flameObject);
    AddChild(flameObject);
    const D3DXVECTOR3 position = m_position;
    ForEachFollower([&position](CPGameObject& follower)
                    { follower.SetPosition(position.x, position.y, position.z); });
    m_transformsDirty = true;
    MoveBodyToPosition();
    UpdateTransforms();
}

// Description

bool CPGameObject::LoadDescription()
{
    const std::string path = kDescriptionFolder + m_descriptionFile;
    return LoadXmlDocument(m_description, path.c_str());
}

// Copies

void CPGameObject::CopyFrom(CPRefPtrT<CPGameObject> source)
{
    if (!source.IsSet() || source.Get() == this)
        return;
    const CPGameObject& from = *source;
    CopyBoxesFrom(from);
    m_description = from.m_description;
    CopyVisualFrom(from);
    CopyAnimationsFrom(from);
    CopyChildrenFrom(from);
    CopyPlacementAndFlagsFrom(from);
    if (from.m_physicData.IsSet())
        m_physicData = from.m_physicData->CopyFor(this);
    UpdateTransforms();
}

void CPGameObject::CopyBoxesFrom(const CPGameObject& source)
{
    m_ownBox = source.m_ownBox;
    m_boundsBox = source.m_boundsBox;
    for (const CPOrientedBox& box : source.m_partBoxes)
    {
        CPOrientedBox part(box.GetCentre(), box.GetHalfExtents());
        part.SetLocalMatrix(box.GetLocalMatrix());
        m_partBoxes.push_back(part);
    }
}

void CPGameObject::CopyVisualFrom(const CPGameObject& source)
{
    m_visualKind = source.m_visualKind;
    m_visual = nullptr;
    if (const CPRenderNode* node = source.GetRenderNode())
        m_visual = node->CopyFor(this);
    else if (const CPParticleSystem* particles = source.GetParticleSystem())
    {
        CPRefPtr clone;
        particles->Clone(clone);
        if (auto* system = dynamic_cast<CPParticleSystem*>(clone.Get()))
        {
            system->SetOwner(this);
            m_visual = system;
        }
    }
    m_shadowMaterial = source.m_shadowMaterial;
}

void CPGameObject::CopyAnimationsFrom(const CPGameObject& source)
{
    for (const auto& [name, animation] : source.m_animations)
        AddAnimation(name, animation->CopyFor(this));
}

void CPGameObject::CopyChildrenFrom(const CPGameObject& source)
{
    for (std::size_t i = 0; i < source.m_children.size(); ++i)
    {
        const CPRefPtrT<CPGameObject>& child = source.m_children[i];
        auto* copy = new CPGameObject(child->m_name);
        copy->CopyFrom(child);
        AddChild(copy);
    }
}

void CPGameObject::CopyPlacementAndFlagsFrom(const CPGameObject& source)
{
    m_flameMaterial = source.m_flameMaterial;
    m_flameType = source.m_flameType;
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_parentMatrix = source.m_parentMatrix;
    m_localMatrix = source.m_localMatrix;
    m_worldMatrix = source.m_worldMatrix;
    m_transformsDirty = true;
    m_name = source.m_name;
    m_visible = source.m_visible;
    m_static = source.m_static;
    m_castsShadow = source.m_castsShadow;
    m_receiver = source.m_receiver;
}
