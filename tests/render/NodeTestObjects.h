#pragma once
// What the render-node tests share: a fixture that plays the host's runtime
// (task list, command dispatcher, clocks) and deletes every engine object a
// test leaves alive (game objects first, as they point at the others), and
// builders of owners and vertices.

#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PObject.h"
#include "core/PRenderVertex.h"
#include "core/PWeakRef.h"

#include "tests/support/NewObjectSweep.h"
#include "tests/support/ScopedRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

class NodeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sweep.emplace(NewObjectSweep::Order::NewestFirst, NewObjectSweep::Resources::Deleted);
    }

    void TearDown() override { m_sweep.reset(); }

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
    std::optional<NewObjectSweep> m_sweep;
};
