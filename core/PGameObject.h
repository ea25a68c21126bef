#pragma once
// The base of every object of a scene: level geometry, placed objects, cars,
// shots, lights, sprites, emitters and interface elements.
//
// An object has a name, a place in a tree (a parent, children in the order
// added and the children by name) and a list of attached objects that follow
// its moves. Its position and rotation give the local matrix; the world
// matrix is the local matrix times the parent's world matrix (row vectors).
// UpdateTransforms brings the matrices and the boxes up to date after moves:
// the part boxes (the exact pick shapes), the object's own oriented box, the
// parts box around the part boxes of the whole subtree and the bounds box
// around the own boxes of the subtree (and, for a shadow caster, its shadow).
//
// Its components are the visual (a render node or a particle system, with its
// kind), the physics data, the car model and the weapon component. Activated,
// it puts its current animation, its particle visual and its receiver into
// the task list and tells the receiver (a script task) "add_object"; it also
// reports "delete_object", "animation_end" and "damage" to the receiver.
//
// The object of the first attached record is left alone; the object of every
// later record follows this object's position, rotation, static and shadow
// flags and render transform.
//
// Walks over the tree and the followers keep their own stacks, so trees and
// chains of followers of any depth are safe. Links that would make a loop
// through children and followers are refused.

#include "core/PAABox.h"
#include "core/PAnimationRequest.h"
#include "core/PGameObjectBody.h"
#include "core/PGameObjectVisual.h"
#include "core/PGameObjectWeapon.h"
#include "core/PHeldRef.h"
#include "core/POrientedBox.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"
#include "platform/d3dx/D3DX9Math.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CPAnimatedObject;
class CPCar;
class CPMaterial;
class CPParticleSystem;
class CPPartAnimation;
class CPPhysicData;
class CPFlameMaker;
class CPRayQuery;
class CPRenderNode;
class CPRenderObject;
class CPScriptTask;
class CPTask;

class CPGameObject : public CPObject
{
public:
    enum VisualKind : std::int32_t
    {
        kStaticMesh = 0,
        kAnimatedMesh = 1,
        kLight = 2,
        kSprite = 3,
        kParticleSystem = 4,
        kEmptyRoot = 5,
    };

    // The object is held by address and serial: a record whose object was
    // deleted elsewhere reads as empty and never touches freed memory.
    struct AttachedRecord
    {
        CPHeldRef<CPGameObject> object;
        std::int32_t value = 0;
    };

    using ObjectList = std::vector<CPRefPtrT<CPGameObject>>;

    static constexpr std::uint32_t kDefaultLineColour = 0xFF4E4E4E;
    static constexpr int kFlameTaskKey = 200;

    explicit CPGameObject(std::string name);
    // Deactivates the object, deletes the flames it made (their objects and
    // emitters), takes it out of its parent's list and name map and finishes a
    // particle visual. The other children are not deleted: they are left
    // without a parent.
    ~CPGameObject() override;
    CPGameObject(const CPGameObject&) = delete;
    CPGameObject& operator=(const CPGameObject&) = delete;

    unsigned int GetInstanceSize() const override;
    // "CPGameObject - " followed by the name.
    std::string GetTypeName() const override;

    // Appends this object, then each child's tree in order (pre-order).
    virtual void CollectTree(ObjectList& list);
    // Puts the current animation, a visible particle visual and the receiver
    // into g_TaskList under `key` (a task already running keeps its place),
    // activates the children and posts "add_object" to the receiver. Nothing
    // when already active.
    virtual void Activate(int key);
    // Finishes the particle visual and the current animation, deactivates the
    // children and posts "delete_object" to the receiver, which stays listed.
    // Nothing when not active.
    virtual void Deactivate();
    // Makes this object a deep copy of `source`: boxes, visual, animations,
    // children, materials, placement, name and flags, receiver and physics
    // data. Attached objects, weapon component, car model, parameters and line
    // key points are not copied. Nothing for a null source or the object
    // itself.
    virtual void CopyFrom(CPRefPtrT<CPGameObject> source);
    // Deletes the tree below `root`, which its holder owns: every object
    // (children before their parents), then their visuals and physics data.
    // `root` is emptied first; nothing for an empty root.
    static void DeleteTree(CPRefPtrT<CPGameObject>& root);
    // Posts "animation_end" to the receiver.
    virtual void OnAnimationEnd();

    // Tree. AddChild takes the child out of its former parent first; it
    // refuses a null child and any object from which this object is reached
    // through children and followers (the object itself, its ancestors, its
    // leaders). The name map holds, under each name, the last listed child of
    // that name: a child stored under a name taken by an earlier child
    // replaces it in the map (both stay in the list), and removing or renaming
    // a child gives its name back to the last other child of that name.
    bool AddChild(CPGameObject* child);
    // The child stored under the name in this object's map, or empty.
    CPRefPtrT<CPGameObject> GetChild(const std::string& name) const;
    // This object's map first, then each child's FindChild in order; the
    // object's own name is not compared.
    CPRefPtrT<CPGameObject> FindChild(const std::string& name) const;
    CPRefPtrT<CPGameObject> GetParent() const;
    const ObjectList& GetChildren() const { return m_children; }
    const std::string& GetName() const { return m_name; }
    // Renames the object; its parent's name map follows.
    void SetName(const std::string& name) { Rename(name); }
    // The scene description the object was loaded from, empty when none.
    const std::string& GetLoadName() const { return m_loadName; }
    void SetLoadName(const std::string& loadName) { m_loadName = loadName; }

    // Appends a record; false, with nothing appended, for the object itself
    // and any object from which this object is reached through children and
    // followers. A null object is kept as an empty record.
    bool AddAttachedObject(CPGameObject* object, std::int32_t value);
    const std::vector<AttachedRecord>& GetAttachedObjects() const { return m_attached; }
    // Levels of detail are the attached records: {object, distance}. The
    // first record, which the scene loader makes the object itself at
    // distance 0, is never followed, so it may be this object; every later
    // record is refused as AddAttachedObject refuses it.
    bool AddLod(CPRefPtrT<CPGameObject> object, std::int32_t distance);

    // Flags.
    bool IsStatic() const { return m_static; }
    // Also sets the attached objects' static flags; children are not touched.
    void SetStatic(bool isStatic);
    // Clears the static flag of this object and of all its descendants.
    void ClearStaticBelow();
    bool CastsShadow() const { return m_castsShadow; }
    // This object's shadow flag only.
    void SetCastsShadow(bool castsShadow) { m_castsShadow = castsShadow; }
    // Sets the shadow flag of this object, its descendants and the attached
    // objects.
    void SetFlagRecursive(bool castsShadow);
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsPickable() const { return m_pickable; }
    void SetPickable(bool pickable) { m_pickable = pickable; }
    bool IsActive() const { return m_active; }

    // The script task that receives this object's events, held as a weak
    // reference: it reads as none once that task has ended. A receiver makes
    // the object and its descendants dynamic; a null receiver changes nothing.
    void SetReceiver(CPRefPtrT<CPScriptTask> receiver);
    // The object has no receiver of its own from now on.
    void ClearReceiver() { m_receiver = CPWeakRef<CPScriptTask>(); }
    CPRefPtrT<CPScriptTask> GetReceiver() const;
    // This object when it has a receiver, else the nearest ancestor with one,
    // else the root of the tree.
    CPRefPtrT<CPGameObject> GetScriptOwner();

    // Moving. Both move the attached objects first, then the object and its
    // physics body; the transforms become dirty and the transform-changed flag
    // is cleared.
    void SetPosition(float x, float y, float z);
    void SetRotation(float x, float y, float z, float w);
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    const D3DXQUATERNION& GetRotation() const { return m_rotation; }
    // Recomputes the matrices and boxes of this object and its subtree when
    // the transforms are dirty and returns the visual kind; 0 when they were
    // not dirty.
    int UpdateTransforms();
    bool AreTransformsDirty() const { return m_transformsDirty; }
    void MarkTransformsDirty() { m_transformsDirty = true; }
    // Set by UpdateTransforms; cleared by moves and by the users of the new
    // world matrix.
    bool HasTransformChanged() const { return m_transformChanged; }
    void ClearTransformChanged() { m_transformChanged = false; }
    const D3DXMATRIX& GetParentMatrix() const { return m_parentMatrix; }
    // A parent's UpdateTransforms overrides it with the parent's world matrix.
    void SetParentMatrix(const D3DXMATRIX& matrix)
    {
        m_parentMatrix = matrix;
        m_transformsDirty = true;
    }
    const D3DXMATRIX& GetLocalMatrix() const { return m_localMatrix; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_worldMatrix; }
    // Bakes `transform` into the static-mesh visuals of this object, its
    // attached objects and its descendants.
    void TransformRenderObjects(const D3DXMATRIX& transform);

    // Boxes.
    // Copies the box into the object's own box and sets the bounds box from it.
    void SetBoundingBox(const CPOrientedBox& box);
    // Appends a part box, placed relative to the object by its local matrix.
    void AddPartBox(const CPOrientedBox& box) { m_partBoxes.push_back(box); }
    const std::vector<CPOrientedBox>& GetPartBoxes() const { return m_partBoxes; }
    const CPOrientedBox& GetOwnBox() const { return m_ownBox; }
    const CPAABox& GetPartsBox() const { return m_partsBox; }
    const CPAABox& GetBoundsBox() const { return m_boundsBox; }
    // The bounds box, or the point of the position while the box is empty.
    CPAABox GetDrawnBox() const;

    // True when the ray hits a part box of this object or of a descendant.
    // Each hit shortens the query's length, so the query ends holding the
    // nearest hit: the object, its script owner and the face plane. An object
    // that is not pickable or is excluded hides its whole subtree.
    bool PickRay(CPRayQuery& query);

    // Components.
    // The visual and its kind (see VisualKind); a null visual clears it. The
    // visual is not owned: once it has ended it reads as none, of kind
    // kEmptyRoot.
    void SetVisual(CPObject* visual, int kind);
    CPObject* GetVisual() const { return m_visual.Get(); }
    int GetVisualKind() const;
    // The visual as a render node (kinds 0 to 3), static mesh, animated mesh
    // or particle system; null when the visual is not of that kind. The
    // visual's own classes answer (CPGameObjectVisual).
    CPRenderNode* GetRenderNode() const;
    CPRenderObject* GetRenderObject() const;
    CPAnimatedObject* GetAnimatedObject() const;
    CPParticleSystem* GetParticleSystem() const;

    // The physics data (a CPPhysicData), moved and turned with the object.
    void SetPhysicData(CPGameObjectBody* physicData);
    CPPhysicData* GetPhysicData() const;
    void SetCar(CPRefPtrT<CPCar> car);
    CPRefPtrT<CPCar> GetCar() const;
    // The weapon component (a CPWeaponComponent), told of hits, animation ends
    // and report frames. Not owned.
    void SetWeaponComponent(CPGameObjectWeapon* weapon) { m_weapon = weapon; }
    CPGameObjectWeapon* GetWeaponComponent() const { return m_weapon; }

    // The materials are the render layer's CPMaterial; the getters are
    // templates only so that they compile where that class is known.
    void SetShadowMaterial(CPRefPtrT<CPMaterial> material);
    template <class Material = CPMaterial> Material* GetShadowMaterial() const
    {
        return static_cast<Material*>(m_shadowMaterial.CPRefPtr::Get());
    }
    void SetFlameMaterial(CPRefPtrT<CPMaterial> material);
    template <class Material = CPMaterial> Material* GetFlameMaterial() const
    {
        return static_cast<Material*>(m_flameMaterial.CPRefPtr::Get());
    }
    // Gives the flame material, when set, to a static or animated mesh visual,
    // then does the same on every child.
    void ApplyMaterial();

    const std::string& GetParameters() const { return m_parameters; }
    void SetParameters(const std::string& parameters) { m_parameters = parameters; }
    std::vector<D3DXVECTOR3>& GetLineKeyPoints() { return m_lineKeyPoints; }
    std::uint32_t GetLineColour() const { return m_lineColour; }
    void SetLineColour(std::uint32_t colour) { m_lineColour = colour; }

    // Animations.
    // Stores the part animation under the name, replacing an earlier one; the
    // object becomes dynamic. The animation named "idle" also becomes the
    // current animation and loops. A null animation is ignored. Animations
    // are not owned: one that has ended reads as none.
    void AddAnimation(const std::string& name, CPRefPtrT<CPPartAnimation> animation);
    CPRefPtrT<CPPartAnimation> GetAnimation(const std::string& name) const;
    CPPartAnimation* GetCurrentAnimation() const;
    bool HasAnimations() const { return m_hasAnimations; }
    // Plays the named vertex animation on an animated mesh visual, unless it
    // is already playing and `restart` is false, then passes the request to
    // every child.
    void StartAnimation(const CPAnimationRequest& request, bool restart);

    // Hits and the weapon component.
    // Posts "damage" with the amount ("%.2f") to the receiver unless the hit
    // is oil-only, then passes the hit on to the weapon component.
    void ApplyDamage(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount,
                     bool noEffect, bool oilOnly);
    void OnWeaponAnimationEnd();
    void UpdateWeapon();

    // Flames. The flame type numbers the particle manager's prototype that
    // burns the object; -1 for none.
    int GetFlameType() const { return m_flameType; }
    void SetFlameType(int flameType) { m_flameType = flameType; }
    // Gives the object its flame once: a child "flame" whose visual is a clone
    // of the flame prototype, running under key 200. Then the same on every
    // child. The flame ends with the object.
    void AttachFlame();
    // The particle layer's maker of flames, shared by every object; none (the
    // default) makes AttachFlame attach nothing.
    static void SetFlameMaker(const CPFlameMaker* maker);

    // Description: "Data\Descriptions\<file name>" as an XML document.
    const std::string& GetDescriptionFile() const { return m_descriptionFile; }
    void SetDescriptionFile(const std::string& fileName) { m_descriptionFile = fileName; }
    // True when the description was read and parsed.
    bool LoadDescription();
    const TiXmlDocument& GetDescription() const { return m_description; }

private:
    // How a walk goes on after entering an object.
    enum class Walk : std::uint8_t
    {
        kDescend, // into its links, then leaves it
        kSkip,    // neither its links nor leaving it
        kStop,    // ends the walk
    };
    // The links that a walk follows from an object.
    enum class Links : std::uint8_t
    {
        kChildren,
        kFollowers,
        kChildrenAndFollowers, // children first
    };
    struct Flame
    {
        CPWeakRef<CPGameObject> object;
        CPWeakRef<CPObject> emitter;
    };
    struct TransformStep;
    class DownwardSearch;

    template <class Node, class Enter, class Leave>
    static void WalkTree(Node& root, Links links, Enter enter, Leave leave);
    template <class Node, class Enter> static void WalkTree(Node& root, Links links, Enter enter);
    template <class Node> static std::size_t LinkCount(Node& object, Links links);
    template <class Node> static Node* LinkAt(Node& object, Links links, std::size_t index);

    CPScriptTask* LiveReceiver() const;
    bool IsReachedFrom(const CPGameObject& start) const;
    void DetachFromParent();
    void ForgetChild(const CPGameObject* child);
    void IndexName(const std::string& name);
    void Rename(const std::string& name);
    template <class Action> void ForEachFollower(Action action);
    CPGameObject* NextDirtyFollower(std::size_t& index) const;
    void MoveTo(const D3DXVECTOR3& position);
    void TurnTo(const D3DXQUATERNION& rotation);
    void MoveBodyToPosition();
    void RotateBodyToRotation();
    void PlaceInParent();
    void UpdateBoxes();
    void IncludeChildBoxes(const CPGameObject& child);
    void FinishTransforms();
    void TransformOwnRenderObjects(const D3DXMATRIX& transform);
    bool MayHit(const CPRayQuery& query) const;
    bool HitsPartBoxes(CPRayQuery& query) const;
    void ApplyOwnMaterial();
    bool BeginActivation(int key);
    void EndActivation(int key);
    bool BeginDeactivation();
    void PostEvent(const std::string& command, const std::string& parameters) const;
    void PostIdentityEvent(const std::string& command) const;
    void StartOwnAnimation(const CPAnimationRequest& request, bool restart);
    void AttachOwnFlame();
    void AddFlameChild(const CPRefPtr& flame, CPGameObjectVisual& visual, CPTask& task);
    // The visual as its interface when it is of `kind`, else null.
    CPGameObjectVisual* VisualOfKind(int kind) const;
    // The visual as its interface when GetRenderNode, GetRenderObject,
    // GetAnimatedObject or GetParticleSystem gives it, else null.
    CPGameObjectVisual* NodeVisual() const;
    CPGameObjectVisual* MeshVisual() const;
    CPGameObjectVisual* AnimatedVisual() const;
    CPGameObjectVisual* ParticleVisual() const;
    void EndFlames();
    void CopyOwnPartsFrom(const CPGameObject& source);
    void CopyBoxesFrom(const CPGameObject& source);
    void CopyVisualFrom(const CPGameObject& source);
    void CopyAnimationsFrom(const CPGameObject& source);
    void CopyPlacementAndFlagsFrom(const CPGameObject& source);

    std::vector<AttachedRecord> m_attached;
    TiXmlDocument m_description;
    int m_flameType = -1;
    bool m_active = false;
    bool m_hasAnimations = false;
    std::unordered_map<std::string, CPWeakRef<CPPartAnimation>> m_animations;
    CPWeakRef<CPPartAnimation> m_currentAnimation;
    CPAABox m_partsBox;
    CPAABox m_boundsBox;
    CPOrientedBox m_ownBox;
    std::vector<CPOrientedBox> m_partBoxes;
    D3DXMATRIX m_parentMatrix;
    D3DXMATRIX m_localMatrix;
    D3DXMATRIX m_worldMatrix;
    D3DXVECTOR3 m_position;
    D3DXQUATERNION m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_transformsDirty = true;
    bool m_transformChanged = true;
    ObjectList m_children;
    std::unordered_map<std::string, CPRefPtrT<CPGameObject>> m_childrenByName;
    CPGameObject* m_parent = nullptr;
    std::string m_name;
    bool m_visible = true;
    bool m_static = true;
    CPWeakRef<CPScriptTask> m_receiver;
    bool m_pickable = true;
    std::string m_parameters;
    std::string m_descriptionFile;
    std::string m_loadName;
    CPGameObjectWeapon* m_weapon = nullptr;
    CPRefPtrT<CPMaterial> m_shadowMaterial;
    CPRefPtrT<CPMaterial> m_flameMaterial;
    std::vector<D3DXVECTOR3> m_lineKeyPoints;
    std::uint32_t m_lineColour = kDefaultLineColour;
    bool m_castsShadow = true;
    CPWeakRef<CPObject> m_visual;
    int m_visualKind = kEmptyRoot;
    CPRefPtrT<CPGameObjectBody> m_physicData;
    CPRefPtrT<CPCar> m_car;
    std::vector<Flame> m_flames; // the flames this object made
    static inline const CPFlameMaker* s_flameMaker = nullptr;
    // Set once the object follows a leader (an attached record after the
    // first); never cleared, so it may only overstate.
    bool m_isFollower = false;
};
