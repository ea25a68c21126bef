/*
 * Keeps two tables: where an object sits in the tree (parent, child index, depth), and which
 * object wins each name, exact and lower-case. The constructor and Add record an object's place
 * first and then call Enter, which settles clashes of names by comparing places. Find only reads
 * the name table, so the ordering work is done on entry.
 */
#include "Render/PSceneObjectIndex.h"

#include "Render/SceneText.h"
#include "core/PGameObject.h"
#include "platform/win32/AsciiCase.h"

CPSceneObjectIndex::CPSceneObjectIndex(CPGameObject& root)
{
    m_places.Insert(&root, Place{});
    CPGameObject::ObjectList tree;
    root.CollectTree(tree);
    Reserve(tree.size());
    for (const CPRefPtrT<CPGameObject>& object : tree)
    {
        // PlaceOf dereferences its look-up, so CollectTree must list a parent before its children.
        const std::size_t depth = PlaceOf(*object).depth + 1;
        const CPGameObject::ObjectList& children = object->GetChildren();
        for (std::size_t i = 0; i < children.size(); ++i)
        {
            if (m_places.Insert(children[i].Get(), Place{object.Get(), i, depth}))
                Enter(*children[i]);
        }
    }
}

void CPSceneObjectIndex::Reserve(std::size_t count)
{
    m_names.reserve(m_names.size() + count);
}

CPRefPtrT<CPGameObject> CPSceneObjectIndex::Find(const std::string& name) const
{
    const auto exact = m_names.find(name);
    // An entry may have only its folded side: an object "Lamp" makes "Lamp" and "lamp", and the
    // second has no exact object, so Find("lamp") goes on to folded.
    if (exact != m_names.end() && exact->second.exact != nullptr)
        return exact->second.exact;
    const std::string lower = ToLowerAscii(name);
    const auto folded = lower == name ? exact : m_names.find(lower);
    return folded != m_names.end() ? folded->second.folded : nullptr;
}

void CPSceneObjectIndex::Add(CPGameObject& object)
{
    const CPRefPtrT<CPGameObject> parent = object.GetParent();
    if (!parent.IsSet() || parent->GetChildren().empty())
        return;
    const Place* parentPlace = m_places.Find(parent.Get());
    if (parentPlace == nullptr)
        return;
    // Takes the last index, so Add must run before another sibling is attached.
    const Place place{parent.Get(), parent->GetChildren().size() - 1, parentPlace->depth + 1};
    if (m_places.Insert(&object, place))
        Enter(object);
}

void CPSceneObjectIndex::Enter(CPGameObject& object)
{
    const std::string& name = object.GetName();
    Named& exact = m_names[name];
    if (exact.exact == nullptr || FoundFirstByExactName(object, *exact.exact))
        exact.exact = &object;
    const std::string lower = ToLowerAscii(name);
    // The reference `exact` survives this insertion, because a rehash of unordered_map does not
    // move its elements.
    Named& folded = lower == name ? exact : m_names[lower];
    if (folded.folded == nullptr || ComesFirst(object, *folded.folded))
        folded.folded = &object;
}

const CPSceneObjectIndex::Place& CPSceneObjectIndex::PlaceOf(const CPGameObject& object) const
{
    return *m_places.Find(&object);
}

bool CPSceneObjectIndex::ComesFirst(const CPGameObject& a, const CPGameObject& b) const
{
    const CPGameObject* left = &a;
    const CPGameObject* right = &b;
    while (PlaceOf(*left).depth > PlaceOf(*right).depth)
        left = PlaceOf(*left).parent;
    while (PlaceOf(*right).depth > PlaceOf(*left).depth)
        right = PlaceOf(*right).parent;
    // They meet here only if one is the other's ancestor or the same object; `a` is first if it
    // was not lifted.
    if (left == right)
        return left == &a;
    while (PlaceOf(*left).parent != PlaceOf(*right).parent)
    {
        left = PlaceOf(*left).parent;
        right = PlaceOf(*right).parent;
    }
    return PlaceOf(*left).childIndex < PlaceOf(*right).childIndex;
}

bool CPSceneObjectIndex::FoundFirstByExactName(const CPGameObject& a, const CPGameObject& b) const
{
    const CPGameObject* parentA = PlaceOf(a).parent;
    const CPGameObject* parentB = PlaceOf(b).parent;
    // With siblings 0 and 2 of one name, 2 wins here, but 0 wins in ComesFirst.
    if (parentA == parentB)
        return PlaceOf(a).childIndex > PlaceOf(b).childIndex;
    return ComesFirst(*parentA, *parentB);
}
