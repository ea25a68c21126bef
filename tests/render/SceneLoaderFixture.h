#pragma once
// The host of the scene-loader tests: a private game folder that is the
// current directory, the renderer and its managers, the task list and the
// command dispatcher, and the loader in g_SceneLoader. Every engine object a
// test makes (game objects, nodes, emitters, tracks) is deleted when the test
// ends, game objects first and oldest first (a root before the levels of
// detail it holds); the resources stay with their managers.

#include "Render/PAnimation.h"
#include "Render/PEffect.h"
#include "Render/PMaterial.h"
#include "Render/PSceneLoader.h"
#include "Render/PTexture.h"
#include "Render/PTextureBlock.h"
#include "core/Globals.h"
#include "core/PGameObject.h"
#include "core/PWeakRef.h"

#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

class SceneLoaderTest : public testing::Test
{
protected:
    SceneLoaderTest() : m_previousLoader(g_SceneLoader) { g_SceneLoader = &m_loader; }
    ~SceneLoaderTest() override { g_SceneLoader = m_previousLoader; }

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
            if (m_before.count(object) == 0 && !IsManagedResource(object))
                made.emplace_back(object);
        }
        DeleteAll(made, [](CPObject* object) { return dynamic_cast<CPGameObject*>(object); });
        DeleteAll(made, [](CPObject*) { return true; });
    }

    void WriteMeshFile(const std::string& name, const std::string& bytes) const
    {
        m_folder.WriteFile("Data/Meshes/" + name, bytes);
    }

    CPRefPtrT<CPGameObject> Load(const std::string& name, int materialBase = 0)
    {
        return m_loader.LoadObject(name, materialBase);
    }

    // The names of the direct children, in order.
    static std::vector<std::string> ChildNames(const CPGameObject& object)
    {
        std::vector<std::string> names;
        for (const CPRefPtrT<CPGameObject>& child : object.GetChildren())
            names.push_back(child->GetName());
        return names;
    }

    // Live engine objects of type T made since the test began.
    template <class T> std::size_t CountMade() const
    {
        return static_cast<std::size_t>(std::count_if(
            g_ObjectRegistry().Objects().begin(), g_ObjectRegistry().Objects().end(),
            [this](const CPObject* object)
            { return m_before.count(object) == 0 && dynamic_cast<const T*>(object); }));
    }

    TempFolder m_folder;
    RenderTestHost m_host;
    ScopedRuntime m_runtime;
    CPSceneLoader m_loader;

private:
    static bool IsManagedResource(const CPObject* object)
    {
        return dynamic_cast<const CPMaterial*>(object) || dynamic_cast<const CPTexture*>(object) ||
               dynamic_cast<const CPTextureBlock*>(object) ||
               dynamic_cast<const CPEffect*>(object) || dynamic_cast<const CPAnimation*>(object);
    }

    // An object may end others as it ends: only those still alive are deleted.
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

    CPSceneLoader* m_previousLoader;
    std::unordered_set<const CPObject*> m_before;
};
