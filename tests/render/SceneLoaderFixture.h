#pragma once
// The host of the scene-loader tests: a private game folder that is the
// current directory, the renderer and its managers, the task list and the
// command dispatcher, and the loader in g_SceneLoader. Every engine object a
// test makes (game objects, nodes, emitters, tracks) is deleted when the test
// ends, game objects first and oldest first (a root before the levels of
// detail it holds); the resources stay with their managers.

#include "Render/PSceneLoader.h"
#include "core/Globals.h"

#include "tests/support/NewObjectSweep.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/ScopedRuntime.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class SceneLoaderTest : public testing::Test
{
protected:
    SceneLoaderTest() : m_previousLoader(g_SceneLoader) { g_SceneLoader = &m_loader; }
    ~SceneLoaderTest() override { g_SceneLoader = m_previousLoader; }

    void SetUp() override
    {
        m_sweep.emplace(NewObjectSweep::Order::OldestFirst,
                        NewObjectSweep::Resources::LeftToManagers);
    }

    void TearDown() override { m_sweep.reset(); }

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
    template <class T> std::size_t CountMade() const { return m_sweep->CountMade<T>(); }

    TempFolder m_folder;
    RenderTestHost m_host;
    ScopedRuntime m_runtime;
    CPSceneLoader m_loader;

private:
    CPSceneLoader* m_previousLoader;
    std::optional<NewObjectSweep> m_sweep;
};
