/*
 * Sorts visible game objects into batches by material for the frame draw and passes lights
 * straight to the renderer. AddTree walks a tree and gives each node it reaches to AddObject,
 * which turns to QueueNode or QueueLight by visual kind; QueueNode takes its batch from BatchFor.
 * m_batches outlives the frame, while m_frameBatches lists the batches used since the last
 * EndFrame. EndFrame must therefore follow each frame's draw, or the next frame's nodes are added
 * to the old ones.
 */
#include "Render/PRenderQueue.h"

#include "Render/PIVBlock.h"
#include "Render/PLight.h"
#include "Render/PMaterial.h"
#include "Render/PRender.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PLog.h"

#include <algorithm>

namespace
{
constexpr const char* kSourceName = "Render\\PRenderQueue";
} // namespace

CPRenderQueue::CPRenderQueue(CPRefPtr shared) : m_shared(shared.Get()) {}

CPRenderQueue::~CPRenderQueue()
{
    m_frameBatches.clear();
    for (auto& [serial, entry] : m_batches)
    {
        // The pointer is taken out before the handle is reset, because the handle no longer gives
        // it afterwards.
        CPIVBlock* batch = entry.batch.Get();
        entry.batch = nullptr;
        delete batch;
    }
}

unsigned int CPRenderQueue::GetInstanceSize() const
{
    return sizeof(CPRenderQueue);
}

std::string CPRenderQueue::GetTypeName() const
{
    return "CPRenderQueue";
}

void CPRenderQueue::AddObject(CPRefPtrT<CPGameObject> object)
{
    // Visibility is tested before the kind, so a hidden light is left out just like a hidden mesh.
    if (!object.IsSet() || !object->IsVisible())
        return;
    switch (object->GetVisualKind())
    {
    case CPGameObject::kStaticMesh:
    case CPGameObject::kAnimatedMesh:
    case CPGameObject::kSprite:
        QueueNode(*object);
        break;
    case CPGameObject::kLight:
        QueueLight(*object);
        break;
    default:
        break;
    }
}

void CPRenderQueue::QueueNode(CPGameObject& object)
{
    CPRenderNode* node = object.GetRenderNode();
    if (node == nullptr)
        return;
    const CPRefPtrT<CPMaterial> material = node->GetMaterial();
    // AddNode runs before the flag is looked at, so later nodes are still tried after one was
    // refused; the flag only holds back the log. If three nodes are refused in a frame, the first
    // is logged and the other two are silent.
    if (BatchFor(material.Get()).AddNode(node) || m_droppedThisFrame)
        return;
    m_droppedThisFrame = true;
    GetLog().Print(0, "%s: \"%s\" does not fit its batch this frame and is not drawn\n",
                   kSourceName, object.GetName().c_str());
}

void CPRenderQueue::QueueLight(CPGameObject& object)
{
    // The cast gives null both for an object without a render node and for a node of another type,
    // so one test covers both.
    auto* light = dynamic_cast<CPLight*>(object.GetRenderNode());
    if (light == nullptr || g_Render == nullptr)
        return;
    g_Render->AddLight(*light->GetLightRecord());
}

// The batch of the material, made on first use; entered in the frame list on
// its first node of the frame.
CPIVBlock& CPRenderQueue::BatchFor(CPMaterial* material)
{
    // operator[] makes an entry with empty handles for a serial not seen before, which the null
    // test below then fills.
    Entry& entry = m_batches[material != nullptr ? material->GetSerial() : 0];
    CPIVBlock* batch = entry.batch.Get();
    if (batch == nullptr)
    {
        batch = new CPIVBlock(m_shared.Get(), material);
        entry.material = material;
        entry.batch = batch;
        // Resetting the flag lets the new batch be listed below even when an earlier batch of this
        // entry was already listed this frame.
        entry.inFrame = false;
    }
    if (!entry.inFrame)
        m_frameBatches.emplace_back(batch);
    entry.inFrame = true;
    return *batch;
}

// Walks with a stack of its own; children are pushed in reverse so that they
// are queued in list order, as a recursive walk would.
bool CPRenderQueue::AddTree(CPRefPtrT<CPGameObject> object)
{
    // The loop makes the same static test, but a skipped root must also return false here, even if
    // it is visible.
    if (!object.IsSet() || (m_staticOnly && !object->IsStatic()))
        return false;
    std::vector<CPGameObject*> pending{object.Get()};
    while (!pending.empty())
    {
        CPGameObject* current = pending.back();
        pending.pop_back();
        if (current == nullptr || (m_staticOnly && !current->IsStatic()))
            continue;
        AddObject(current);
        // AddObject has already ignored a hidden object; this test also cuts off everything below
        // it.
        if (!current->IsVisible())
            continue;
        const auto& children = current->GetChildren();
        // With children A and B the stack receives B, then A, so A and its whole subtree come out
        // before B.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->Get());
    }
    return object->IsVisible();
}

std::vector<CPIVBlock*> CPRenderQueue::GetFrameBatches() const
{
    std::vector<CPIVBlock*> batches;
    for (const CPHeldRef<CPIVBlock>& held : m_frameBatches)
    {
        // A handle whose batch is gone is passed over, so the result holds no null. The pointers
        // are plain ones, and EndFrame may delete what they point to.
        if (CPIVBlock* batch = held.Get())
            batches.push_back(batch);
    }
    return batches;
}

CPIVBlock* CPRenderQueue::FindBatch(const CPMaterial* material) const
{
    // find is used so that asking about an unknown material adds no entry.
    const auto found = m_batches.find(material != nullptr ? material->GetSerial() : 0);
    return found != m_batches.end() ? found->second.batch.Get() : nullptr;
}

std::size_t CPRenderQueue::GetBatchCount() const
{
    // An entry whose batch is gone stays in the map until EndFrame, so the map's size could be too
    // high.
    return static_cast<std::size_t>(std::count_if(m_batches.begin(), m_batches.end(),
                                                  [](const auto& pair)
                                                  { return pair.second.batch.Get() != nullptr; }));
}

void CPRenderQueue::EndFrame()
{
    m_droppedThisFrame = false;
    // Clearing goes through the frame list, so it has to come before the list is emptied and
    // before the sweep below deletes batches.
    for (CPIVBlock* batch : GetFrameBatches())
        batch->Clear();
    m_frameBatches.clear();
    for (auto entry = m_batches.begin(); entry != m_batches.end();)
    {
        entry->second.inFrame = false;
        // Key 0 has a null material from the start, so a null there does not mean that it ended.
        // Key 7 with a null material loses its batch, key 0 keeps it.
        const bool materialEnded = entry->first != 0 && entry->second.material.Get() == nullptr;
        CPIVBlock* batch = entry->second.batch.Get();
        if (!materialEnded && batch != nullptr)
        {
            ++entry;
            continue;
        }
        entry->second.batch = nullptr;
        // Deleting null does nothing, so an entry whose batch is already gone takes the same path.
        delete batch;
        entry = m_batches.erase(entry);
    }
}
