#pragma once
// What the render-node tests share: a fixture that plays the host's runtime
// (task list, command dispatcher, clocks) and deletes every engine object a
// test leaves alive (game objects first, as they point at the others), and
// builders of owners and vertices.

#include "Render/PRenderVertex.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PObject.h"
#include "core/PWeakRef.h"

#include "tests/support/ScopedRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

class NodeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const CPObject* object : g_ObjectRegistry().Objects())
            m_before.insert(object);
    }

    void TearDown() override
    {
        std::vector<CPWeakRef<CPObject>> made;
        for (CPObject* object : g_ObjectRegistry().Objects())
        {
            if (m_before.count(object) == 0)
                made.emplace_back(object);
        }
        std::reverse(made.begin(), made.end());
        DeleteAll(made, [](CPObject* object) { return dynamic_cast<CPGameObject*>(object); });
        DeleteAll(made, [](CPObject*) { return true; });
    }

    // A game object at the position, its transforms up to date.
    static CPGameObject* MakeOwner(float x, float y, float z, const std::string& name = "owner")
    {
        auto* owner = new CPGameObject(name);
        owner->SetPosition(x, y, z);
        owner->UpdateTransforms();
        return owner;
    }

    static CPRenderVertex MakeNodeVertex(float x, float y, float z)
    {
        CPRenderVertex vertex;
        vertex.position = D3DXVECTOR3(x, y, z);
        vertex.normal = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        vertex.diffuse = 0x80402010;
        vertex.specular = 0x01020304;
        vertex.texture0 = D3DXVECTOR2(0.25f, 0.75f);
        vertex.texture1 = D3DXVECTOR2(0.5f, 1.5f);
        return vertex;
    }

    ScopedRuntime m_runtime;

private:
    template <class Selected>
    static void DeleteAll(const std::vector<CPWeakRef<CPObject>>& objects, Selected selected)
    {
        for (const CPWeakRef<CPObject>& reference : objects)
        {
            CPObject* object = reference.Get();
            if (object != nullptr && selected(object))
                delete object;
        }
    }

    std::unordered_set<const CPObject*> m_before;
};
