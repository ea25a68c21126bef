#pragma once
// The host of the object and command script function tests: a script runner
// and a small tree of game objects,
//
//   root
//   +-- arm
//   |   +-- hand
//   |   +-- arm (a grandchild that shares its parent's name)
//   +-- leg
//
// with a script task "jeep" that receives the root's events. Globals "root",
// "arm", "hand", "inner" (the inner arm), "leg" and "task" hold them. Every
// object the scripts made is deleted when the test ends.

#include "core/PGameObject.h"
#include "core/PObject.h"
#include "core/PScriptTask.h"
#include "script/ScriptObjectOwner.h"
#include "tests/support/ScriptRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ObjectScriptTest : public testing::Test
{
public:
    ObjectScriptTest()
    {
        root->AddChild(arm.get());
        root->AddChild(leg.get());
        arm->AddChild(hand.get());
        arm->AddChild(inner.get());
        runner.TaskList().AddTask(CPRefPtrT<CPTask>(&task)); // only an active task takes commands
        runner.Dispatcher().RegisterName("jeep", &task);
        root->SetReceiver(&task);
        runner.SetGlobalObject("root", root.get());
        runner.SetGlobalObject("arm", arm.get());
        runner.SetGlobalObject("hand", hand.get());
        runner.SetGlobalObject("inner", inner.get());
        runner.SetGlobalObject("leg", leg.get());
        runner.SetGlobalObject("task", &task);
    }
    ~ObjectScriptTest() override
    {
        g_ScriptObjectOwner().EndAll();
        DeleteQueuedObjects();
    }

    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }
    // The error a script raised, "" when it ran.
    std::string RunError(const std::string& code)
    {
        return runner.Run(code) ? std::string() : runner.Error();
    }
    CPGameObject* GlobalObject(const std::string& name)
    {
        return dynamic_cast<CPGameObject*>(static_cast<CPObject*>(runner.Global<void*>(name)));
    }

    ScriptRunner runner;
    CPScriptTask task;
    std::unique_ptr<CPGameObject> root = std::make_unique<CPGameObject>("root");
    std::unique_ptr<CPGameObject> arm = std::make_unique<CPGameObject>("arm");
    std::unique_ptr<CPGameObject> hand = std::make_unique<CPGameObject>("hand");
    std::unique_ptr<CPGameObject> inner = std::make_unique<CPGameObject>("arm");
    std::unique_ptr<CPGameObject> leg = std::make_unique<CPGameObject>("leg");
};
