#pragma once
// Finds the objects of a scene tree by name as the scene entries look up
// their parents: first as CPGameObject::FindChild on the root finds a name,
// then, when no object carries it exactly, the first object in tree order
// whose name differs only in case. Each look-up takes constant time, so a
// description of many entries loads in time linear in its entries. Objects
// attached while entries are added join the index through Add.

#include "core/PAddressMap.h"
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

    // Makes room for `count` more names, so entering them never rehashes.
    void Reserve(std::size_t count);
    CPRefPtrT<CPGameObject> Find(const std::string& name) const;
    // Enters `object`, just attached as the last child of an indexed object
    // or of the root.
    void Add(CPGameObject& object);

private:
    struct Place
    {
        const CPGameObject* parent = nullptr;
        std::size_t childIndex = 0;
        std::size_t depth = 0;
    };

    void Enter(CPGameObject& object);
    // Whether `a` comes before `b` in depth-first order.
    bool ComesFirst(const CPGameObject& a, const CPGameObject& b) const;
    // Whether FindChild meets `a` before `b`: the walk asks each object in
    // depth-first order for its last child of the name.
    bool FoundFirstByExactName(const CPGameObject& a, const CPGameObject& b) const;
    const Place& PlaceOf(const CPGameObject& object) const;

    CPAddressMap<Place> m_places;
    // Under a name: the object found by that exact name, and the object
    // found by a name of that lower-case spelling. One entry serves both for
    // the usual lower-case names.
    struct Named
    {
        CPGameObject* exact = nullptr;
        CPGameObject* folded = nullptr;
    };

    std::unordered_map<std::string, Named> m_names;
};
