#pragma once
// Deletes, when it ends, every engine object made during its life: game
// objects first (they may end what they made), then the rest that still
// live, newest or oldest first. Resources that their managers end
// (animations, materials, textures, effects) are left to them unless the
// sweep is told to delete them too.

#include "Render/PAnimation.h"
#include "Render/PEffect.h"
#include "Render/PMaterial.h"
#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "core/PGameObject.h"
#include "core/PObject.h"
#include "core/PWeakRef.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

class NewObjectSweep
{
public:
    enum class Order
    {
        NewestFirst,
        OldestFirst
    };
    enum class Resources
    {
        LeftToManagers,
        Deleted
    };

    explicit NewObjectSweep(Order order = Order::NewestFirst,
                            Resources resources = Resources::LeftToManagers)
        : m_order(order), m_resources(resources)
    {
        for (const CPObject* object : g_ObjectRegistry().Objects())
            m_before.insert(object);
    }
    ~NewObjectSweep() { DeleteMade(); }
    NewObjectSweep(const NewObjectSweep&) = delete;
    NewObjectSweep& operator=(const NewObjectSweep&) = delete;

    // Deletes what was made since the sweep began, game objects first.
    void DeleteMade()
    {
        std::vector<CPWeakRef<CPObject>> made;
        for (CPObject* object : g_ObjectRegistry().Objects())
        {
            if (m_before.count(object) == 0 && !IsLeftOut(object))
                made.emplace_back(object);
        }
        if (m_order == Order::NewestFirst)
            std::reverse(made.begin(), made.end());
        DeleteWhere(made, [](CPObject* object) { return dynamic_cast<CPGameObject*>(object); });
        DeleteWhere(made, [](CPObject*) { return true; });
    }

    // Live objects of type T made since the sweep began.
    template <class T> std::size_t CountMade() const
    {
        return static_cast<std::size_t>(std::count_if(
            g_ObjectRegistry().Objects().begin(), g_ObjectRegistry().Objects().end(),
            [this](const CPObject* object)
            { return m_before.count(object) == 0 && dynamic_cast<const T*>(object); }));
    }

private:
    bool IsLeftOut(const CPObject* object) const
    {
        return m_resources == Resources::LeftToManagers && IsManagedResource(object);
    }
    static bool IsManagedResource(const CPObject* object)
    {
        return dynamic_cast<const CPMaterial*>(object) || dynamic_cast<const CPTexture*>(object) ||
               dynamic_cast<const CPTextureBlock*>(object) ||
               dynamic_cast<const CPEffect*>(object) || dynamic_cast<const CPAnimation*>(object);
    }
    template <class Selected>
    static void DeleteWhere(const std::vector<CPWeakRef<CPObject>>& objects, Selected selected)
    {
        for (const CPWeakRef<CPObject>& reference : objects)
        {
            CPObject* object = reference.Get();
            if (object != nullptr && selected(object))
                delete object;
        }
    }

    Order m_order;
    Resources m_resources;
    std::unordered_set<const CPObject*> m_before;
};
