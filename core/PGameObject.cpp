/*
 * Runs a tree of game objects that carry a visual, a body, animations and a script receiver.
 * Objects are linked as children, placed relative to their parent, and as followers, the attached
 * records after the first, which are given the same position and rotation. Operations on many
 * objects go through WalkTree, which calls a per-object method on entering or leaving each one.
 * Setting a position or rotation only stores it, informs the body and marks the object dirty;
 * matrices and boxes are stale until UpdateTransforms runs. Events go to the object's own receiver
 * through g_CommandDispatcher.
 */
#include "core/PGameObject.h"

#include "core/DecimalText.h"
#include "core/Globals.h"
#include "core/PCommandDispatcher.h"
#include "core/PFlameMaker.h"
#include "core/PObjectHandles.h"
#include "core/PPartAnimation.h"
#include "core/PRayQuery.h"
#include "core/PScriptTask.h"
#include "core/PTaskList.h"
#include "core/XmlFile.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace
{
constexpr char kDescriptionFolder[] = "Data\\Descriptions\\";
constexpr char kIdleAnimation[] = "idle";
constexpr char kFlameName[] = "flame";

// Lists the task under `key`. A task that is already running keeps its key and
// place: changing the key of a listed task would break the list's order.
void Schedule(CPTask* task, int key)
{
    // Callers hand over whatever they hold, such as an object's current animation, so a null task
    // is normal here.
    if (task == nullptr || g_TaskList == nullptr || task->IsActive())
        return;
    task->SetKey(key);
    g_TaskList->AddTask(task);
}

D3DXMATRIX TranslationMatrix(const D3DXVECTOR3& position)
{
    D3DXMATRIX translation;
    // The D3DX function returns the address of its output, so the result is copied out of the
    // local matrix before that goes away.
    return *D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
}

D3DXMATRIX RotationMatrix(const D3DXQUATERNION& rotation)
{
    D3DXMATRIX matrix;
    return *D3DXMatrixRotationQuaternion(&matrix, &rotation);
}

void PlaceBox(CPOrientedBox& box, const D3DXMATRIX& world)
{
    // D3DX transforms row vectors, so the left matrix acts first: the box is placed within its
    // object, then the object in the world.
    box.SetWorldMatrix(box.GetLocalMatrix() * world);
    box.Update();
}

// An own box is one larger than a point: placing a box raises its extents to
// the smallest one, which an object that was given none then has.
bool HasOwnBox(const CPOrientedBox& box)
{
    constexpr float kPoint = CPOrientedBox::kMinHalfExtent;
    const D3DXVECTOR3& half = box.GetHalfExtents();
    // One axis above the minimum is enough, so a flat plate counts as an own box.
    return half.x > kPoint || half.y > kPoint || half.z > kPoint;
}

// The box around an object's placed part boxes and its static mesh's vertices
// in the world: the bounds box of an object without an own box. False,
// leaving `box` alone, when the object has neither.
bool GeometryBoxOf(const CPGameObject& object, const CPGameObjectVisual* mesh, CPAABox& box)
{
    CPAABox geometry;
    if (!object.GetPartBoxes().empty())
        geometry.Merge(object.GetPartsBox());
    if (mesh != nullptr && !mesh->GetVisualVertices().empty())
    {
        // The vertices widen the box that the parts gave. Without parts the start is the corners
        // of an empty CPAABox, which must be such that the first vertex replaces them.
        D3DXVECTOR3 low = geometry.minimum;
        D3DXVECTOR3 high = geometry.maximum;
        for (const CPRenderVertex& vertex : mesh->GetVisualVertices())
        {
            D3DXVECTOR3 world;
            // Uses the object's world matrix, so PlaceInParent must have computed it before the
            // boxes are updated.
            D3DXVec3TransformCoord(&world, &vertex.position, &object.GetWorldMatrix());
            D3DXVec3Minimize(&low, &low, &world);
            D3DXVec3Maximize(&high, &high, &world);
        }
        geometry = CPAABox(low, high);
    }
    if (geometry.IsEmpty())
        return false;
    box = geometry;
    return true;
}

} // namespace

CPGameObject::CPGameObject(std::string name) : m_name(std::move(name))
{
    // An object without a parent keeps the identity as its parent matrix, which makes its world
    // matrix equal to its local one.
    D3DXMatrixIdentity(&m_parentMatrix);
    D3DXMatrixIdentity(&m_localMatrix);
    D3DXMatrixIdentity(&m_worldMatrix);
}

CPGameObject::~CPGameObject()
{
    // Comes first, while the children and the receiver are still linked, so that the
    // "delete_object" events of the whole subtree can be posted.
    Deactivate();
    // Deletes flame objects that are children of this one, and each removes itself from m_children
    // as it goes. That has to be over before the loop below iterates over the list.
    EndFlames();
    DetachFromParent();
    // A child may outlive this object, and its m_parent would then point at freed memory.
    for (const auto& child : m_children)
        child->m_parent = nullptr;
    // The emitter can outlive the object too: it is finished and told that it has no owner any
    // more.
    if (CPGameObjectVisual* particles = ParticleVisual())
    {
        particles->AsVisualTask()->Finish();
        particles->SetVisualOwner(nullptr);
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
    // Record 0 is not a follower: it is stored without setting m_isFollower, and LinkCount and
    // LinkAt pass over it as well.
    for (std::size_t i = 1; i < m_attached.size(); ++i)
    {
        if (m_attached[i].object.IsSet())
            action(*m_attached[i].object);
    }
}

// Walks

// Depth first from `root` along `links`, in their order: enter(object) on
// arriving, leave(object) after its links. Links added to an object while the
// walk is inside it are walked too.
template <class Node, class Enter, class Leave>
void CPGameObject::WalkTree(Node& root, Links links, Enter enter, Leave leave)
{
    // One object the walk is inside, with the index of its next link. Keeping these on the heap
    // instead of recursing means that a very deep tree cannot exhaust the call stack.
    struct Frame
    {
        Node* object;
        std::size_t next;
    };
    std::vector<Frame> frames;
    const auto arrive = [&frames, &enter](Node& object)
    {
        const Walk walk = enter(object);
        // kSkip pushes no frame, so the object's links are passed over and leave() is not called
        // for it. kStop ends the whole walk, also without leave() for the objects still open.
        if (walk == Walk::kDescend)
            frames.push_back({&object, 0});
        return walk != Walk::kStop;
    };
    if (!arrive(root))
        return;
    while (!frames.empty())
    {
        // The reference is good only until arrive() pushes another frame, which may move the
        // vector; that is why `next` is advanced before the call and the loop then starts over.
        // The link count is read anew on each round, so an action that removes an earlier link
        // shifts the rest and makes the walk miss one.
        Frame& frame = frames.back();
        if (frame.next < LinkCount(*frame.object, links))
        {
            Node* next = LinkAt(*frame.object, links, frame.next++);
            if (next != nullptr && !arrive(*next))
                return;
            continue;
        }
        // Refers to the object itself, not to the frame, so it stays valid after the pop.
        Node& done = *frame.object;
        frames.pop_back();
        leave(done);
    }
}

template <class Node, class Enter> void CPGameObject::WalkTree(Node& root, Links links, Enter enter)
{
    WalkTree(root, links, enter, [](Node&) {});
}

template <class Node> std::size_t CPGameObject::LinkCount(Node& object, Links links)
{
    const std::size_t children = links != Links::kFollowers ? object.m_children.size() : 0;
    // The test for an empty list keeps size() - 1 from wrapping round to a huge number. With 2
    // children and 3 attached records, kChildrenAndFollowers counts 2 + 2 = 4 links.
    const std::size_t followers =
        links != Links::kChildren && !object.m_attached.empty() ? object.m_attached.size() - 1 : 0;
    return children + followers;
}

// Null for an empty attached record.
template <class Node> Node* CPGameObject::LinkAt(Node& object, Links links, std::size_t index)
{
    const std::size_t children = links != Links::kFollowers ? object.m_children.size() : 0;
    if (index < children)
        return object.m_children[index].Get();
    // Children come first, and the + 1 passes over record 0: with 2 children, index 2 is
    // m_attached[1] and index 3 is m_attached[2].
    return object.m_attached[index - children + 1].object.Get();
}

// The objects reached from a start through children and followers, one at a
// time; a follower reached again is not walked again.
class CPGameObject::DownwardSearch
{
public:
    explicit DownwardSearch(const CPGameObject& start) : m_pending{&start} {}

    // The next object reached, or null when there are no more.
    const CPGameObject* Next()
    {
        while (!m_pending.empty())
        {
            const CPGameObject* object = m_pending.back();
            m_pending.pop_back();
            // Only followers need remembering, since they can hang under several objects; any
            // other object is reached through its one parent.
            if (object->m_isFollower && !m_followersSeen.insert(object).second)
                continue;
            for (std::size_t i = 0; i < LinkCount(*object, Links::kChildrenAndFollowers); ++i)
            {
                if (const CPGameObject* next = LinkAt(*object, Links::kChildrenAndFollowers, i))
                    m_pending.push_back(next);
            }
            return object;
        }
        return nullptr;
    }

private:
    std::vector<const CPGameObject*> m_pending;
    std::unordered_set<const CPGameObject*> m_followersSeen;
};

// Searches down from `start` and up from this object in turns and stops at the
// first answer, so a leaf added under a deep tree and a deep tree added under a
// root cost a few steps each. Going up answers alone while no object on the
// way is a follower; past one, only going down can.
bool CPGameObject::IsReachedFrom(const CPGameObject& start) const
{
    DownwardSearch down(start);
    const CPGameObject* up = this;
    while (true)
    {
        // Holds in the first round when `start` is this object, so an object counts as reached
        // from itself.
        if (up == &start)
            return true;
        // A root that nobody follows has nothing above it, so `start` cannot be an ancestor.
        if (up != nullptr && !up->m_isFollower && up->m_parent == nullptr)
            return false;
        // A follower does not record who it follows, so the way up ends here: `up` becomes null
        // and the search below has to decide.
        if (up != nullptr)
            up = up->m_isFollower ? nullptr : up->m_parent;
        // A start without links is used up quickly: the first call returns the start itself and
        // the second returns null, which answers false however deep this object lies.
        const CPGameObject* reached = down.Next();
        if (reached == nullptr)
            return false;
        if (reached == this)
            return true;
    }
}

// Tree

bool CPGameObject::AddChild(CPGameObject* child)
{
    // Refuses a link that would close a loop, including an object added to itself; the walks rely
    // on this, as they would not end in a loop.
    if (child == nullptr || IsReachedFrom(*child))
        return false;
    // A child has one parent at a time. Adding a child again to the parent it already has moves it
    // to the end of the list.
    child->DetachFromParent();
    child->m_parent = this;
    m_children.emplace_back(child);
    // Of several children with one name, the latest is found by that name. Nothing here marks this
    // object dirty, so the child is not placed under it until the next UpdateTransforms that does
    // work.
    m_childrenByName[child->m_name] = child;
    return true;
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
    // Runs after the erase so that an earlier child of the same name comes back into view: with
    // two children called "wheel", removing the second makes GetChild("wheel") return the first.
    IndexName(child->m_name);
}

// Stores the last listed child of the name under it, or drops the name.
void CPGameObject::IndexName(const std::string& name)
{
    // Searching from the back keeps the rule of AddChild that the last listed child of a name is
    // the one found.
    const auto last = std::find_if(m_children.rbegin(), m_children.rend(),
                                   [&name](const auto& child) { return child->m_name == name; });
    if (last != m_children.rend())
        m_childrenByName[name] = *last;
    else
        m_childrenByName.erase(name);
}

void CPGameObject::Rename(const std::string& name)
{
    if (name == m_name)
        return;
    const std::string oldName = std::exchange(m_name, name);
    if (m_parent == nullptr)
        return;
    // Both names can change their holder: the old one may fall back to another child, and the new
    // one goes to the last listed child bearing it, which need not be this object.
    m_parent->IndexName(oldName);
    m_parent->IndexName(m_name);
}

CPRefPtrT<CPGameObject> CPGameObject::GetChild(const std::string& name) const
{
    const auto found = m_childrenByName.find(name);
    return found != m_childrenByName.end() ? found->second : CPRefPtrT<CPGameObject>();
}

CPRefPtrT<CPGameObject> CPGameObject::FindChild(const std::string& name) const
{
    CPRefPtrT<CPGameObject> found;
    // Each object is asked for its direct children before the walk descends, so a direct child
    // wins over a deeper object of the same name. This object's own name is not compared.
    WalkTree(*this, Links::kChildren,
             [&name, &found](const CPGameObject& object)
             {
                 found = object.GetChild(name);
                 return found.IsSet() ? Walk::kStop : Walk::kDescend;
             });
    return found;
}

CPRefPtrT<CPGameObject> CPGameObject::GetParent() const
{
    return m_parent;
}

void CPGameObject::CollectTree(ObjectList& list)
{
    // Lists a parent before its descendants; DeleteTree depends on this order.
    WalkTree(*this, Links::kChildren,
             [&list](CPGameObject& object)
             {
                 list.emplace_back(&object);
                 return Walk::kDescend;
             });
}

bool CPGameObject::AddAttachedObject(CPGameObject* object, std::int32_t value)
{
    // Followers are walked like children, so a loop through them is refused in the same way.
    if (object != nullptr && IsReachedFrom(*object))
        return false;
    // Only a record after the first makes its object a follower. A null object still gets a
    // record, which the walks pass over.
    if (object != nullptr && !m_attached.empty())
        object->m_isFollower = true;
    m_attached.push_back({object, value});
    return true;
}

bool CPGameObject::AddLod(CPRefPtrT<CPGameObject> object, std::int32_t distance)
{
    if (!m_attached.empty())
        return AddAttachedObject(object.Get(), distance);
    // The first record skips the loop test of AddAttachedObject, so it may even name this object
    // itself; that is harmless because no walk follows record 0.
    m_attached.push_back({object.Get(), distance});
    return true;
}

// Flags

void CPGameObject::SetStatic(bool isStatic)
{
    // Reaches followers and their followers, but no children.
    WalkTree(*this, Links::kFollowers,
             [isStatic](CPGameObject& object)
             {
                 object.m_static = isStatic;
                 return Walk::kDescend;
             });
}

void CPGameObject::ClearStaticBelow()
{
    // The walk begins at this object, so its own flag is cleared along with those of its
    // descendants.
    WalkTree(*this, Links::kChildren,
             [](CPGameObject& object)
             {
                 object.m_static = false;
                 return Walk::kDescend;
             });
}

void CPGameObject::SetFlagRecursive(bool castsShadow)
{
    // A follower attached in several places is visited once for each, which does not matter as it
    // gets the same value each time.
    WalkTree(*this, Links::kChildrenAndFollowers,
             [castsShadow](CPGameObject& object)
             {
                 object.m_castsShadow = castsShadow;
                 return Walk::kDescend;
             });
}

void CPGameObject::SetReceiver(CPRefPtrT<CPScriptTask> receiver)
{
    // An unset receiver is ignored, so this method cannot take a receiver away.
    if (!receiver.IsSet())
        return;
    // An object that gets a script receiver stops being static, and so does its subtree.
    ClearStaticBelow();
    m_receiver = receiver.Get();
}

CPPartAnimation* CPGameObject::GetCurrentAnimation() const
{
    return m_currentAnimation.Get();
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
    // Climbs to the nearest object with a live receiver. Without one the climb ends at the root,
    // so the result is never null.
    while (owner->LiveReceiver() == nullptr && owner->m_parent != nullptr)
        owner = owner->m_parent;
    return owner;
}

// Moving

// Every object moves after its followers.
void CPGameObject::SetPosition(float x, float y, float z)
{
    const D3DXVECTOR3 position(x, y, z);
    // Followers get the very same position, without an offset. Children are not touched: they take
    // up the move through m_parentMatrix in the next UpdateTransforms.
    WalkTree(
        *this, Links::kFollowers, [](CPGameObject&) { return Walk::kDescend; },
        [&position](CPGameObject& object) { object.MoveTo(position); });
}

void CPGameObject::SetRotation(float x, float y, float z, float w)
{
    const D3DXQUATERNION rotation(x, y, z, w);
    WalkTree(
        *this, Links::kFollowers, [](CPGameObject&) { return Walk::kDescend; },
        [&rotation](CPGameObject& object) { object.TurnTo(rotation); });
}

void CPGameObject::MoveTo(const D3DXVECTOR3& position)
{
    m_position = position;
    // Stays false until FinishTransforms has worked out the new matrices and boxes.
    m_transformChanged = false;
    m_transformsDirty = true;
    MoveBodyToPosition();
}

void CPGameObject::TurnTo(const D3DXQUATERNION& rotation)
{
    m_rotation = rotation;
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

// One object of an UpdateTransforms walk: its dirty followers are brought up
// to date first, then the object is placed, then its children follow, each
// growing the object's boxes when done.
struct CPGameObject::TransformStep
{
    CPGameObject* object;
    // Set for a step pushed by a parent, whose boxes must then take in this object's; a follower's
    // boxes are not merged into anything here.
    bool isChild = false;
    // Starts behind record 0, which is not a follower.
    std::size_t nextFollower = 1;
    std::size_t nextChild = 0;
    // Set once the object's world matrix is known, which its children need before they can be
    // placed.
    bool placed = false;
};

int CPGameObject::UpdateTransforms()
{
    // Only this object's own flag is looked at: a moved child under a clean object is not found
    // from here. It has to be updated by a call on the child, which then uses the parent matrix
    // stored by the last pass.
    if (!m_transformsDirty)
        return 0;
    std::vector<TransformStep> steps{{this}};
    while (!steps.empty())
    {
        // Each round advances the top step by one stage. With one dirty follower and two children
        // the order is follower, placing, first child, second child, finishing. `step` dangles
        // after a push, so each branch pushes as its last act.
        TransformStep& step = steps.back();
        CPGameObject& object = *step.object;
        if (CPGameObject* follower = object.NextDirtyFollower(step.nextFollower))
            steps.push_back({follower});
        else if (!std::exchange(step.placed, true))
            object.PlaceInParent();
        else if (step.nextChild < object.m_children.size())
        {
            // A child is redone even when it has not moved itself, because its world matrix is
            // built on the one its parent has just got.
            CPGameObject& child = *object.m_children[step.nextChild++];
            child.m_parentMatrix = object.m_worldMatrix;
            child.m_transformsDirty = true;
            child.m_transformChanged = false;
            steps.push_back({&child, true});
        }
        else
        {
            // Saved because the pop destroys the step.
            const bool isChild = step.isChild;
            steps.pop_back();
            // Finishing comes before the merge, so the parent takes in a box that already covers
            // the child's own descendants and shadow.
            object.FinishTransforms();
            if (isChild)
                steps.back().object->IncludeChildBoxes(object);
        }
    }
    return GetVisualKind();
}

// The next follower from `index` on whose transforms are dirty; `index` moves
// past it.
CPGameObject* CPGameObject::NextDirtyFollower(std::size_t& index) const
{
    // The index lives in the step, so a follower already passed is not examined again in the same
    // pass.
    while (index < m_attached.size())
    {
        CPGameObject* follower = m_attached[index++].object.Get();
        if (follower != nullptr && follower->m_transformsDirty)
            return follower;
    }
    return nullptr;
}

void CPGameObject::PlaceInParent()
{
    // Turns first, then moves. With a quarter turn about z and the position (5, 0, 0), the object
    // stays at (5, 0, 0); the other order would swing it round the origin to (0, 5, 0).
    m_localMatrix = RotationMatrix(m_rotation) * TranslationMatrix(m_position);
    m_worldMatrix = m_localMatrix * m_parentMatrix;
    UpdateBoxes();
}

void CPGameObject::FinishTransforms()
{
    // Waits until the children's boxes are in, so the shadow is added to the box of the whole
    // subtree.
    if (m_castsShadow)
        m_boundsBox.AddShadow();
    m_boundsBox.UpdateCentre();
    m_transformChanged = true;
    m_transformsDirty = false;
    if (CPGameObjectVisual* mesh = MeshVisual())
        mesh->PlaceVisual(m_worldMatrix);
}

// An object without an own box puts its geometry into the bounds box instead:
// its part boxes and its static mesh's vertices.
void CPGameObject::UpdateBoxes()
{
    for (CPOrientedBox& box : m_partBoxes)
        PlaceBox(box, m_worldMatrix);
    PlaceBox(m_ownBox, m_worldMatrix);
    // Rebuilt from the object's own parts on each pass, so what children merged in last time does
    // not pile up. GeometryBoxOf reads it, hence before the next test.
    m_partsBox.FromOrientedBoxes(m_partBoxes);
    // When there is no own box, GeometryBoxOf fills m_boundsBox itself and the assignment below is
    // skipped. The own box is used if it is real or if there is no geometry to measure.
    if (HasOwnBox(m_ownBox) || !GeometryBoxOf(*this, MeshVisual(), m_boundsBox))
        m_boundsBox.FromOrientedBox(m_ownBox);
}

void CPGameObject::IncludeChildBoxes(const CPGameObject& child)
{
    m_partsBox.Merge(child.m_partsBox);
    m_boundsBox.Include(child.m_boundsBox);
}

void CPGameObject::TransformRenderObjects(const D3DXMATRIX& transform)
{
    WalkTree(*this, Links::kChildren,
             [&transform](CPGameObject& object)
             {
                 object.TransformOwnRenderObjects(transform);
                 return Walk::kDescend;
             });
}

void CPGameObject::TransformOwnRenderObjects(const D3DXMATRIX& transform)
{
    CPGameObjectVisual* mesh = MeshVisual();
    // Without a static mesh of its own, the object leaves its followers' meshes alone too.
    if (mesh == nullptr)
        return;
    mesh->TransformVisual(transform);
    ForEachFollower(
        [&transform](CPGameObject& follower)
        {
            if (CPGameObjectVisual* followerMesh = follower.MeshVisual())
                followerMesh->TransformVisual(transform);
        });
}

// Boxes and picking

void CPGameObject::SetBoundingBox(const CPOrientedBox& box)
{
    m_ownBox = box;
    // Takes effect at once, but covers this object alone: the children's boxes come back in with
    // the next UpdateTransforms that does work.
    m_boundsBox.FromOrientedBox(m_ownBox);
}

bool CPGameObject::PickRay(CPRayQuery& query)
{
    bool hit = false;
    WalkTree(*this, Links::kChildren,
             [&query, &hit](CPGameObject& object)
             {
                 // m_partsBox also covers the descendants' part boxes, so a ray that misses it
                 // cannot hit anything below. This holds only while the transforms are up to date.
                 if (!object.MayHit(query))
                     return Walk::kSkip;
                 // A hit does not end the walk, so hitObject ends up as the last object in walk
                 // order that reported one.
                 if (object.HitsPartBoxes(query))
                 {
                     hit = true;
                     query.hitObject = &object;
                     query.hitScriptOwner = object.GetScriptOwner();
                 }
                 return Walk::kDescend;
             });
    return hit;
}

// False when the object hides its subtree from the query.
bool CPGameObject::MayHit(const CPRayQuery& query) const
{
    return m_pickable && query.excluded.Get() != this &&
           m_partsBox.IntersectsSegment(query.origin, query.direction, query.length);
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

int CPGameObject::GetVisualKind() const
{
    // The stored kind can outlast the visual, so a null reference reads as kEmptyRoot whatever
    // m_visualKind says.
    return m_visual.Get() != nullptr ? m_visualKind : kEmptyRoot;
}

CPGameObjectVisual* CPGameObject::VisualOfKind(int kind) const
{
    // The cast also yields null for a null visual, so callers need to test only the result.
    return m_visualKind == kind ? dynamic_cast<CPGameObjectVisual*>(m_visual.Get()) : nullptr;
}

CPRenderNode* CPGameObject::GetRenderNode() const
{
    // Relies on the numbering of the kinds: those from kStaticMesh to kSprite can have a render
    // node. A new kind must be numbered with that in mind.
    if (m_visualKind < kStaticMesh || m_visualKind > kSprite)
        return nullptr;
    CPGameObjectVisual* visual = VisualOfKind(m_visualKind);
    return visual != nullptr ? visual->AsRenderNode() : nullptr;
}

CPRenderObject* CPGameObject::GetRenderObject() const
{
    CPGameObjectVisual* visual = VisualOfKind(kStaticMesh);
    return visual != nullptr ? visual->AsRenderObject() : nullptr;
}

CPAnimatedObject* CPGameObject::GetAnimatedObject() const
{
    CPGameObjectVisual* visual = VisualOfKind(kAnimatedMesh);
    return visual != nullptr ? visual->AsAnimatedObject() : nullptr;
}

CPParticleSystem* CPGameObject::GetParticleSystem() const
{
    CPGameObjectVisual* visual = VisualOfKind(kParticleSystem);
    return visual != nullptr ? visual->AsParticleSystem() : nullptr;
}

CPGameObjectVisual* CPGameObject::NodeVisual() const
{
    // Returns the visual only after it has proved to yield a render node, so callers can use it
    // without testing that again. The three methods below do the same for their kinds.
    return GetRenderNode() != nullptr ? VisualOfKind(m_visualKind) : nullptr;
}

CPGameObjectVisual* CPGameObject::MeshVisual() const
{
    return GetRenderObject() != nullptr ? VisualOfKind(kStaticMesh) : nullptr;
}

CPGameObjectVisual* CPGameObject::AnimatedVisual() const
{
    return GetAnimatedObject() != nullptr ? VisualOfKind(kAnimatedMesh) : nullptr;
}

CPGameObjectVisual* CPGameObject::ParticleVisual() const
{
    return GetParticleSystem() != nullptr ? VisualOfKind(kParticleSystem) : nullptr;
}

void CPGameObject::SetPhysicData(CPGameObjectBody* physicData)
{
    m_physicData = physicData;
}

CPPhysicData* CPGameObject::GetPhysicData() const
{
    return m_physicData.IsSet() ? m_physicData->AsPhysicData() : nullptr;
}

void CPGameObject::SetCar(CPRefPtrT<CPCar> car)
{
    m_car = car;
}

CPRefPtrT<CPCar> CPGameObject::GetCar() const
{
    return m_car;
}

void CPGameObject::SetShadowMaterial(CPRefPtrT<CPMaterial> material)
{
    m_shadowMaterial = material;
}

void CPGameObject::SetFlameMaterial(CPRefPtrT<CPMaterial> material)
{
    m_flameMaterial = material;
}

void CPGameObject::ApplyMaterial()
{
    WalkTree(*this, Links::kChildren,
             [](CPGameObject& object)
             {
                 object.ApplyOwnMaterial();
                 return Walk::kDescend;
             });
}

void CPGameObject::ApplyOwnMaterial()
{
    // A material is not handed down: an object without one keeps its look even when its parent
    // changes.
    if (!m_flameMaterial.IsSet())
        return;
    if (CPGameObjectVisual* mesh = MeshVisual())
        mesh->SetVisualMaterial(m_flameMaterial);
    else if (CPGameObjectVisual* animated = AnimatedVisual())
        animated->SetVisualMaterial(m_flameMaterial);
}

// Activation and events

// Each object of the tree does its own part; an active object and its subtree
// are left as they are.
void CPGameObject::Activate(int key)
{
    // Tasks of animations and emitters are scheduled on the way down, receivers and their
    // "add_object" events on the way up, so the children's events are posted before their
    // parent's.
    WalkTree(
        *this, Links::kChildren,
        [key](CPGameObject& object)
        { return object.BeginActivation(key) ? Walk::kDescend : Walk::kSkip; },
        [key](CPGameObject& object) { object.EndActivation(key); });
}

// False when the object is already active.
bool CPGameObject::BeginActivation(int key)
{
    if (m_active)
        return false;
    m_active = true;
    Schedule(m_currentAnimation.Get(), key);
    // An invisible object becomes active as well, but its emitter is not started.
    if (CPGameObjectVisual* particles = ParticleVisual(); particles != nullptr && m_visible)
        Schedule(particles->AsVisualTask(), key);
    return true;
}

void CPGameObject::EndActivation(int key)
{
    if (CPScriptTask* receiver = LiveReceiver())
    {
        // Scheduled before the event is posted. Several objects can share a receiver: Schedule
        // passes over one that is already running, while each object still posts its own event.
        Schedule(receiver, key);
        PostIdentityEvent("add_object");
    }
}

// Each object of the tree does its own part; an inactive object and its
// subtree are left as they are.
void CPGameObject::Deactivate()
{
    // Events are posted on leaving, so the children's "delete_object" comes before the parent's.
    WalkTree(
        *this, Links::kChildren,
        [](CPGameObject& object)
        { return object.BeginDeactivation() ? Walk::kDescend : Walk::kSkip; },
        [](CPGameObject& object) { object.PostIdentityEvent("delete_object"); });
}

// False when the object is not active.
bool CPGameObject::BeginDeactivation()
{
    if (!m_active)
        return false;
    // Finished without regard to m_visible, which may have changed since activation.
    if (CPGameObjectVisual* particles = ParticleVisual())
        particles->AsVisualTask()->Finish();
    m_active = false;
    if (CPPartAnimation* animation = m_currentAnimation.Get())
        animation->Finish();
    return true;
}

void CPGameObject::OnAnimationEnd()
{
    PostIdentityEvent("animation_end");
}

void CPGameObject::PostEvent(const std::string& command, const std::string& parameters) const
{
    CPScriptTask* receiver = LiveReceiver();
    // Without a live receiver of its own the object drops the event; it is not passed up to the
    // parent's receiver.
    if (receiver != nullptr && g_CommandDispatcher != nullptr)
        g_CommandDispatcher->SendToObject(receiver, command, parameters);
}

void CPGameObject::PostIdentityEvent(const std::string& command) const
{
    PostEvent(command, ObjectHandleText(this));
}

// Animations

void CPGameObject::AddAnimation(const std::string& name, CPRefPtrT<CPPartAnimation> animation)
{
    if (!animation.IsSet())
        return;
    m_hasAnimations = true;
    // An animated object cannot stay static. CopyFrom sets the flag again from its source
    // afterwards.
    m_static = false;
    m_animations[name] = animation.Get();
    // The "idle" animation becomes the current one, which activation schedules and deactivation
    // finishes. On an object that is already active it is not started here.
    if (name == kIdleAnimation)
    {
        m_currentAnimation = animation.Get();
        animation->SetLoop(true);
    }
}

CPRefPtrT<CPPartAnimation> CPGameObject::GetAnimation(const std::string& name) const
{
    const auto found = m_animations.find(name);
    return found != m_animations.end() ? found->second.Get() : nullptr;
}

void CPGameObject::StartAnimation(const CPAnimationRequest& request, bool restart)
{
    WalkTree(*this, Links::kChildren,
             [&request, restart](CPGameObject& object)
             {
                 object.StartOwnAnimation(request, restart);
                 return Walk::kDescend;
             });
}

void CPGameObject::StartOwnAnimation(const CPAnimationRequest& request, bool restart)
{
    if (CPGameObjectVisual* animated = AnimatedVisual())
        animated->StartVisualAnimation(request, restart);
}

// Hits and the weapon component

void CPGameObject::ApplyDamage(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, float amount,
                               bool noEffect, bool oilOnly)
{
    // An oil-only hit sends the script no "damage" event, but the weapon component is still told.
    if (!oilOnly)
        PostEvent("damage", TwoDecimals(amount));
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
    // A new flame joins its parent while the walk is inside that parent, so the walk visits the
    // flame object as well.
    WalkTree(*this, Links::kChildren,
             [](CPGameObject& object)
             {
                 object.AttachOwnFlame();
                 return Walk::kDescend;
             });
}

void CPGameObject::AttachOwnFlame()
{
    // A negative type means that there is no flame to attach.
    if (m_flameType < 0 || s_flameMaker == nullptr)
        return;
    const CPRefPtr flame = s_flameMaker->MakeFlame(m_flameType);
    auto* visual = dynamic_cast<CPGameObjectVisual*>(flame.Get());
    CPTask* task = visual != nullptr ? visual->AsVisualTask() : nullptr;
    // Returning here leaves m_flameType as it was, so a later call can try again.
    if (task == nullptr)
        return;
    AddFlameChild(flame, *visual, *task);
    // Marks the flame as attached, so a second AttachFlame does not add another.
    m_flameType = -1;
}

void CPGameObject::SetFlameMaker(const CPFlameMaker* maker)
{
    s_flameMaker = maker;
}

void CPGameObject::AddFlameChild(const CPRefPtr& flame, CPGameObjectVisual& visual, CPTask& task)
{
    task.SetKey(kFlameTaskKey);
    if (g_TaskList != nullptr)
        g_TaskList->AddTask(&task);
    auto* flameObject = new CPGameObject(kFlameName);
    // With this kind set, the flame object's destructor recognises the emitter and finishes it.
    flameObject->SetVisual(flame.Get(), kParticleSystem);
    visual.SetVisualOwner(flameObject);
    AddChild(flameObject);
    // Records both the object and the emitter, because EndFlames deletes them separately.
    m_flames.push_back({flameObject, flame.Get()});
    const D3DXVECTOR3 position = m_position;
    ForEachFollower([&position](CPGameObject& follower)
                    { follower.SetPosition(position.x, position.y, position.z); });
    // UpdateTransforms returns at once for a clean object, and the new flame would then never
    // receive its parent matrix.
    m_transformsDirty = true;
    MoveBodyToPosition();
    UpdateTransforms();
}

// The object made its flames, so it ends them: each flame object still alive
// finishes its emitter as it goes, and the emitter leaves the task list.
void CPGameObject::EndFlames()
{
    for (const Flame& flame : m_flames)
    {
        // The object goes first, since its destructor still uses the emitter and takes the flame
        // out of m_children. Either may be gone already; it then reads as null, and deleting null
        // does nothing.
        delete flame.object.Get();
        delete flame.emitter.Get();
    }
    m_flames.clear();
}

// Description

bool CPGameObject::LoadDescription()
{
    const std::string path = kDescriptionFolder + m_descriptionFile;
    return LoadXmlDocument(m_description, path.c_str());
}

// Copies

// Each object of the source's tree is copied on entering it (this object for
// the source itself, a new object for each descendant) and finished on
// leaving it, when a new copy joins its parent's copy.
void CPGameObject::CopyFrom(CPRefPtrT<CPGameObject> source)
{
    if (!source.IsSet() || source.Get() == this)
        return;
    // The copies still open, innermost last; the walk is always inside the source of the last one.
    std::vector<CPGameObject*> copies;
    WalkTree(
        std::as_const(*source), Links::kChildren,
        [this, &copies](const CPGameObject& from)
        {
            // The stack is empty only for the source itself, whose parts go into this object.
            CPGameObject* copy = copies.empty() ? this : new CPGameObject(from.m_name);
            copy->CopyOwnPartsFrom(from);
            copies.push_back(copy);
            return Walk::kDescend;
        },
        [&copies](const CPGameObject& from)
        {
            CPGameObject* copy = copies.back();
            // With the finished copy removed, the last entry is the copy of its parent.
            copies.pop_back();
            copy->CopyPlacementAndFlagsFrom(from);
            // The body is copied after the placement, so CopyBodyFor is given an object that
            // already has its position and rotation.
            if (from.m_physicData.IsSet())
                copy->m_physicData = from.m_physicData->CopyBodyFor(copy);
            if (!copies.empty())
                copies.back()->AddChild(copy);
        });
    // Each copy has been marked dirty, so this one call places the whole new tree.
    UpdateTransforms();
}

CPAABox CPGameObject::GetDrawnBox() const
{
    if (!m_boundsBox.IsEmpty())
        return m_boundsBox;
    // An object without any extent is reported as a single point at m_position.
    return CPAABox(m_position, m_position);
}

void CPGameObject::DeleteTree(CPRefPtrT<CPGameObject>& root)
{
    if (!root.IsSet())
        return;
    // Children are collected but followers are not, so followers survive the deletion of the tree.
    ObjectList objects;
    root->CollectTree(objects);
    root = nullptr;
    // Weak references read as null once their target is gone, so nothing is deleted twice: a
    // visual shared by two objects is listed twice but deleted once, and a flame's emitter may
    // already have gone with EndFlames.
    std::vector<CPWeakRef<CPObject>> parts;
    std::vector<CPWeakRef<CPGameObject>> owned;
    for (const CPRefPtrT<CPGameObject>& object : objects)
    {
        parts.emplace_back(object->GetVisual());
        parts.emplace_back(object->m_physicData.Get());
        owned.emplace_back(object.Get());
    }
    // Drops the counted references before the objects they refer to are deleted.
    objects.clear();
    // Backwards through the list, so children go before their parents and each can still detach
    // itself from a living parent.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        delete it->Get();
    // The parts go last because the objects' destructors still use them, for instance to finish an
    // emitter.
    for (const CPWeakRef<CPObject>& part : parts)
        delete part.Get();
}

void CPGameObject::CopyOwnPartsFrom(const CPGameObject& source)
{
    CopyBoxesFrom(source);
    m_description = source.m_description;
    CopyVisualFrom(source);
    CopyAnimationsFrom(source);
}

void CPGameObject::CopyBoxesFrom(const CPGameObject& source)
{
    m_ownBox = source.m_ownBox;
    m_boundsBox = source.m_boundsBox;
    for (const CPOrientedBox& box : source.m_partBoxes)
    {
        // Takes over only the centre, the extents and the local matrix; the world side is worked
        // out for the copy's own placement in UpdateBoxes.
        CPOrientedBox part(box.GetCentre(), box.GetHalfExtents());
        part.SetLocalMatrix(box.GetLocalMatrix());
        m_partBoxes.push_back(part);
    }
}

void CPGameObject::CopyVisualFrom(const CPGameObject& source)
{
    // Asks the getter instead of copying the field, so a visual that is already gone is copied as
    // kEmptyRoot.
    m_visualKind = source.GetVisualKind();
    m_visual = nullptr;
    // Each visual is cloned for this object, whereas the shadow material below is shared with the
    // source.
    if (const CPGameObjectVisual* node = source.NodeVisual())
        m_visual = node->CopyVisualFor(this).Get();
    else if (const CPGameObjectVisual* particles = source.ParticleVisual())
        m_visual = particles->CopyVisualFor(this).Get();
    m_shadowMaterial = source.m_shadowMaterial;
}

void CPGameObject::CopyAnimationsFrom(const CPGameObject& source)
{
    for (const auto& [name, animation] : source.m_animations)
    {
        // Animations that no longer exist are left out. Going through AddAnimation also makes the
        // copied "idle" the current animation.
        if (const CPPartAnimation* live = animation.Get())
            AddAnimation(name, live->CopyFor(this));
    }
}

void CPGameObject::CopyPlacementAndFlagsFrom(const CPGameObject& source)
{
    m_flameMaterial = source.m_flameMaterial;
    m_flameType = source.m_flameType;
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    // The source's matrices serve until the next update. In a copied tree a descendant's parent
    // matrix is then replaced by that of its new parent, while the topmost copy keeps the
    // source's.
    m_parentMatrix = source.m_parentMatrix;
    m_localMatrix = source.m_localMatrix;
    m_worldMatrix = source.m_worldMatrix;
    m_transformsDirty = true;
    // Goes through Rename so that a parent this object already has keeps its name index right; a
    // newly made copy has the name already, and nothing happens.
    Rename(source.m_name);
    m_visible = source.m_visible;
    // Has to come after CopyAnimationsFrom, because AddAnimation clears the flag.
    m_static = source.m_static;
    m_castsShadow = source.m_castsShadow;
    // The script task is shared, not copied: events of the copy go to the same receiver as the
    // source's. m_active is not taken over, so the copy has to be activated on its own.
    m_receiver = source.m_receiver;
}
