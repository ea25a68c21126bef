#include "Render/PSceneObjectIndex.h"

#include "Render/SceneText.h"
#include "core/PGameObject.h"

CPSceneObjectIndex::CPSceneObjectIndex(CPGameObject& root)
{
    m_places[&root] = Place{nullptr, 0, 0};
    CPGameObject::ObjectList tree;
    root.CollectTree(tree);
    for (const CPRefPtrT<CPGameObject>& object : tree)
    {
        const std::size_t depth = PlaceOf(*object).depth + 1;
        const CPGameObject::ObjectList& children = object->GetChildren();
        for (std::size_t i = 0; i < children.size(); ++i)
        {
            m_places[children[i].Get()] = Place{object.Get(), i, depth};
            Enter(*children[i]);
        }
    }
}

CPRefPtrT<CPGameObject> CPSceneObjectIndex::Find(const std::string& name) const
{
    if (const auto exact = m_exact.find(name); exact != m_exact.end())
        return exact->second;
    if (const auto folded = m_folded.find(LowerName(name)); folded != m_folded.end())
        return folded->second;
    return {};
}

void CPSceneObjectIndex::Add(CPGameObject& object)
{
    const CPRefPtrT<CPGameObject> parent = object.GetParent();
    if (!parent.IsSet() || m_places.count(parent.Get()) == 0 || parent->GetChildren().empty())
        return;
    m_places[&object] =
        Place{parent.Get(), parent->GetChildren().size() - 1, PlaceOf(*parent).depth + 1};
    Enter(object);
}

void CPSceneObjectIndex::Enter(CPGameObject& object)
{
    const auto [exact, newExact] = m_exact.try_emplace(object.GetName(), &object);
    if (!newExact && FoundFirstByExactName(object, *exact->second))
        exact->second = &object;
    const auto [folded, newFolded] = m_folded.try_emplace(LowerName(object.GetName()), &object);
    if (!newFolded && ComesFirst(object, *folded->second))
        folded->second = &object;
}

const CPSceneObjectIndex::Place& CPSceneObjectIndex::PlaceOf(const CPGameObject& object) const
{
    return m_places.at(&object);
}

bool CPSceneObjectIndex::ComesFirst(const CPGameObject& a, const CPGameObject& b) const
{
    const CPGameObject* left = &a;
    const CPGameObject* right = &b;
    while (PlaceOf(*left).depth > PlaceOf(*right).depth)
        left = PlaceOf(*left).parent;
    while (PlaceOf(*right).depth > PlaceOf(*left).depth)
        right = PlaceOf(*right).parent;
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
    if (parentA == parentB)
        return PlaceOf(a).childIndex > PlaceOf(b).childIndex;
    return ComesFirst(*parentA, *parentB);
}
