#pragma once
// Finds the objects of a scene tree by name as the scene entries look up
// their parents: first as CPGameObject::FindChild on the root finds a name,
// then, when no object carries it exactly, the first object in tree order
// whose name differs only in case. Each look-up takes constant time, so a
// description of many entries loads in time linear in its entries. Objects
// attached while entries are added join the index through Add.

#include "core/PRefPtr.h"

#include <cstddef>
#include <string>
#include <unordered_map>

class CPGameObject;

class CPSceneObjectIndex
{
public:
    // Indexes the tree below `root` (the root itself is never found).
    explicit CPSceneObjectIndex(CPGameObject& root);

    CPRefPtrT<CPGameObject> Find(const std::string& name) const;
    // Enters `object`, just attached as the last child of an indexed object
    // or of the root.
    void Add(CPGameObject& object);

private:
    struct Place
    {
        const CPGameObject* parent;
        std::size_t childIndex;
        std::size_t depth;
    };

    void Enter(CPGameObject& object);
    // Whether `a` comes before `b` in depth-first order.
    bool ComesFirst(const CPGameObject& a, const CPGameObject& b) const;
    // Whether FindChild meets `a` before `b`: the walk asks each object in
    // depth-first order for its last child of the name.
    bool FoundFirstByExactName(const CPGameObject& a, const CPGameObject& b) const;
    const Place& PlaceOf(const CPGameObject& object) const;

    std::unordered_map<const CPGameObject*, Place> m_places;
    std::unordered_map<std::string, CPGameObject*> m_exact;
    std::unordered_map<std::string, CPGameObject*> m_folded;
};
