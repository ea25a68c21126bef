/*
 * Gathers static meshes into one buffer between LockBuffer and UnlockBuffer. AddObject offers a
 * single object and AddTree a whole tree; both pass through AddOwnMesh, which decides what is
 * merged.
 */
#include "Render/PStaticBatch.h"

#include "Render/PRenderObject.h"
#include "core/PGameObject.h"

#include <unordered_set>
#include <vector>

unsigned int CPStaticBatch::GetInstanceSize() const
{
    return sizeof(CPStaticBatch);
}

std::string CPStaticBatch::GetTypeName() const
{
    return "CPStaticBatch";
}

bool CPStaticBatch::LockBuffer()
{
    // Checked before Reset, which would otherwise drop the placements of a merge still open.
    if (m_buffer.IsLocked())
        return false;
    m_buffer.Reset();
    return m_buffer.Lock(0, 0, true, -1);
}

bool CPStaticBatch::UnlockBuffer()
{
    return m_buffer.Unlock(true);
}

void CPStaticBatch::AddObject(CPRefPtrT<CPGameObject> object)
{
    if (object.IsSet())
        AddOwnMesh(*object);
}

void CPStaticBatch::AddOwnMesh(CPGameObject& object)
{
    if (!object.IsVisible() || object.GetVisualKind() != CPGameObject::kStaticMesh ||
        !object.IsStatic())
    {
        return;
    }
    m_buffer.AddRenderNode(object.GetRenderObject());
}

// Pre-order with a stack of its own; the links pushed in reverse keep the
// order of the recursive walk: children first, then the attached objects.
void CPStaticBatch::AddTree(CPRefPtrT<CPGameObject> object)
{
    std::vector<CPGameObject*> pending;
    // Stops loops among the links and keeps an object reached twice from being merged twice.
    std::unordered_set<const CPGameObject*> visited;
    if (object.IsSet())
        pending.push_back(object.Get());
    while (!pending.empty())
    {
        CPGameObject* current = pending.back();
        pending.pop_back();
        if (current == nullptr || !visited.insert(current).second)
            continue;
        AddOwnMesh(*current);
        // An invisible object ends its branch, while a visible one that is not static is only left
        // out itself.
        if (!current->IsVisible())
            continue;
        const auto& attached = current->GetAttachedObjects();
        // Three attached objects push 2 then 1; with none or one the loop does not run.
        for (std::size_t index = attached.size(); index-- > 1;)
            pending.push_back(attached[index].object.Get());
        const auto& children = current->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->Get());
    }
}
