#pragma once
// Where a level quadtree walk hands the objects it finds visible: the render
// queue in a game, a recorder in tests.

class CPGameObject;

class CPQuadNodeSink
{
public:
    // Queues the object and, through it, its children.
    virtual void AddTree(CPGameObject& object) = 0;
    // Queues the object alone.
    virtual void AddObject(CPGameObject& object) = 0;

protected:
    ~CPQuadNodeSink() = default;
};
