#pragma once
// The sink that hands a culling walk's objects to a render queue.

#include "Render/PQuadNodeSink.h"
#include "Render/PRenderQueue.h"
#include "core/PGameObject.h"

class CPRenderQueueSink : public CPQuadNodeSink
{
public:
    explicit CPRenderQueueSink(CPRenderQueue& queue) : m_queue(queue) {}
    void AddTree(CPGameObject& object) override { m_queue.AddTree(&object); }
    void AddObject(CPGameObject& object) override { m_queue.AddObject(&object); }

private:
    CPRenderQueue& m_queue;
};
