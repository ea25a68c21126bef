/*
 * Runs short Lua snippets against live engine objects and then checks both the script's globals
 * and the objects themselves. The first group uses one bare engine object to test the conversion
 * between objects and their text, and the second uses the fixture's tree of game objects for
 * moving, finding, animating, activating and cloning. Results come back through Lua globals, so a
 * snippet has to run before they are read. The object registry and the owner of script-made
 * objects are shared by the whole process, so tests compare counts taken before and after. Ending
 * owned objects takes two steps: EndAll queues them and a frame or DeleteQueuedObjects deletes
 * them.
 */
#include "Render/PAnimatedObject.h"
#include "Render/PLight.h"
#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "core/Globals.h"
#include "core/PObject.h"
#include "core/PObjectHandles.h"
#include "core/PPartAnimation.h"
#include "script/ScriptBinding.h"
#include "script/ScriptObjectOwner.h"
#include "tests/script/ObjectScriptFixture.h"
#include "tests/support/D3DXExpect.h"
#include "tests/support/ScriptRunner.h"
#include "tests/world/PhysicsTestObjects.h"
#include "world/PPhysicData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

// A minimal engine object that is not a game object, so the conversion tests rely on nothing
// beyond CPObject.
class PlainObject : public CPObject
{
public:
    unsigned int GetInstanceSize() const override { return sizeof(PlainObject); }
    std::string GetTypeName() const override { return "PlainObject"; }
};

class ObjectScriptFunctionsTest : public testing::Test
{
protected:
    // A failed assertion leaves only this helper, not the calling test, so the expectations after
    // it still run and may fail as a consequence.
    void Run(const std::string& code) { ASSERT_TRUE(runner.Run(code)) << runner.Error(); }

    ScriptRunner runner;
    PlainObject object;
};

} // namespace

TEST_F(ObjectScriptFunctionsTest, ObjectsRoundTripThroughText)
{
    runner.SetGlobalObject("object", &object);
    Run("text = PointerToString(object); back = StringToPointer(text); same = back == object");
    EXPECT_EQ(runner.Global<std::string>("text"), ObjectHandleText(&object));
    // The cast selects the address of the CPObject part, which is what the comparison through
    // void* has to use.
    EXPECT_EQ(runner.Global<void*>("back"), static_cast<CPObject*>(&object));
    EXPECT_TRUE(runner.Global<bool>("same"));
}

TEST_F(ObjectScriptFunctionsTest, NumericIdentityIsReadAsText)
{
    runner.SetGlobalObject("object", &object);
    // The identity passes through a Lua number and back to text, so it must survive both
    // conversions without losing a digit.
    Run("back = StringToPointer(tonumber(PointerToString(object)))");
    EXPECT_EQ(runner.Global<void*>("back"), static_cast<CPObject*>(&object));
}

TEST_F(ObjectScriptFunctionsTest, NoObjectIsANullUserdataNotNil)
{
    // A null light userdata is not nil, so a script cannot detect a missing object with "== nil".
    // Comparing with StringToPointer('0') works, because light userdata are equal when their
    // addresses are.
    Run(R"(
        text = PointerToString(nil)
        none = StringToPointer('not a number')
        kind = type(none)
        isNil = none == nil
        sameAsZero = none == StringToPointer('0')
    )");
    EXPECT_EQ(runner.Global<std::string>("text"), "0");
    EXPECT_EQ(runner.GlobalType("none"), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(runner.Global<void*>("none"), nullptr);
    EXPECT_EQ(runner.Global<std::string>("kind"), "userdata");
    EXPECT_FALSE(runner.Global<bool>("isNil"));
    EXPECT_TRUE(runner.Global<bool>("sameAsZero"));
}

TEST_F(ObjectScriptFunctionsTest, ForgedIdentitiesNameNoObject)
{
    // This is the decimal address of a spot four bytes into a live object, so a lookup that
    // trusted numbers as addresses would return a pointer into it. The last case below has 23
    // digits, more than the 20 that a 64-bit integer can need.
    const std::string inside = std::to_string(reinterpret_cast<std::intptr_t>(&object) + 4);
    Run("a = StringToPointer('12345'); b = StringToPointer('" + inside +
        "'); c = StringToPointer('-1'); d = StringToPointer('99999999999999999999999')");
    for (const char* name : {"a", "b", "c", "d"})
    {
        EXPECT_EQ(runner.GlobalType(name), LUA_TLIGHTUSERDATA) << name;
        EXPECT_EQ(runner.Global<void*>(name), nullptr) << name;
    }
}

TEST_F(ObjectScriptFunctionsTest, DeletedObjectsNameNoObject)
{
    auto doomed = std::make_unique<PlainObject>();
    runner.SetGlobalObject("doomed", doomed.get());
    Run("text = PointerToString(doomed)");
    // The script's global keeps its old value after the object ends, so both the saved text and
    // the saved pointer are tried.
    doomed.reset();
    Run("back = StringToPointer(text); again = PointerToString(doomed)");
    EXPECT_EQ(runner.Global<void*>("back"), nullptr);
    EXPECT_EQ(runner.Global<std::string>("again"), "0");
}

TEST_F(ObjectScriptFunctionsTest, ValuesThatAreNoObjectGiveZero)
{
    // The newproxy function exists only in some Lua versions and gives a full userdata. Where it
    // is absent the expression falls back to a table.
    Run("a = PointerToString(12); b = PointerToString('x'); c = PointerToString({}); "
        "d = PointerToString(newproxy and newproxy() or {})");
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(runner.Global<std::string>(name), "0") << name;
}

TEST_F(ObjectScriptFunctionsTest, StringToPointerChecksItsArgument)
{
    // Reading text is stricter than writing it: a table raises an error here, while
    // PointerToString({}) just gives "0".
    EXPECT_FALSE(runner.Run("StringToPointer({})"));
    EXPECT_NE(runner.Error().find("bad argument #1 to 'StringToPointer'"), std::string::npos)
        << runner.Error();
}

// The functions on game objects.

namespace
{

// An animated visual that records the requests it is asked to play.
class RecordingAnimated : public CPAnimatedObject
{
public:
    // Claiming every animation means a request cannot be dropped because the visual lacks the
    // name.
    bool HasAnimation(const std::string&) const override { return true; }
    const std::string& GetAnimationName() const override { return playing; }
    void PlayAnimation(const CPAnimationRequest& request, double) override
    {
        requests.push_back(request);
        // Keeping the name makes GetAnimationName report it as playing, which is what lets a later
        // StartAnimation of the same name be skipped.
        playing = request.name;
    }

    std::vector<CPAnimationRequest> requests;
    std::string playing;
};

// The angle is in radians and the quaternion holds its half: 0.5 about z gives z = sin 0.25, about
// 0.247, and w = cos 0.25, about 0.969.
D3DXQUATERNION RotationAbout(float x, float y, float z, float angle)
{
    const D3DXVECTOR3 axis(x, y, z);
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationAxis(&rotation, &axis, angle);
    return rotation;
}

} // namespace

TEST_F(ObjectScriptTest, PositionsMoveTheObjectAndItsFollowersAndUpdateTransforms)
{
    CPGameObject follower("follower");
    const std::unique_ptr<CPGameObject> leader = std::move(root); // ends before its follower
    root = std::make_unique<CPGameObject>("unused");
    runner.SetGlobalObject("root", leader.get());
    leader->AddLod(leader.get(), 0);
    // The follower is attached rather than added as a child, so its own position has to change,
    // not just a matrix inherited from a parent.
    leader->AddAttachedObject(&follower, 0);
    Run("SetPosition(root, 1, 2, 3); x, y, z = GetPosition(root)");
    EXPECT_EQ(runner.Global<double>("x"), 1.0);
    EXPECT_EQ(runner.Global<double>("y"), 2.0);
    EXPECT_EQ(runner.Global<double>("z"), 3.0);
    EXPECT_TRUE(Near(follower.GetPosition(), D3DXVECTOR3(1, 2, 3)));
    // The transforms are up to date straight after the call, with no frame run. The hand, two
    // levels down, already carries the move in the fourth row of its world matrix, where Direct3D
    // keeps the translation.
    EXPECT_FALSE(leader->AreTransformsDirty());
    const D3DXMATRIX& world = hand->GetWorldMatrix();
    EXPECT_TRUE(Near(D3DXVECTOR3(world._41, world._42, world._43), D3DXVECTOR3(1, 2, 3)));
}

TEST_F(ObjectScriptTest, RotationsTurnAboutXThenYThenZ)
{
    Run("SetRotation(root, 0, 0, 0)");
    EXPECT_TRUE(Near(root->GetRotation(), D3DXQUATERNION(0, 0, 0, 1)));
    Run("SetRotation(root, 0, 0, 0.5)");
    EXPECT_TRUE(Near(root->GetRotation(), RotationAbout(0, 0, 1, 0.5f)));
    Run("SetRotation(root, 0.3, -0.7, 1.1)");
    D3DXQUATERNION expected;
    const D3DXQUATERNION aboutX = RotationAbout(1, 0, 0, 0.3f);
    const D3DXQUATERNION aboutY = RotationAbout(0, 1, 0, -0.7f);
    const D3DXQUATERNION aboutZ = RotationAbout(0, 0, 1, 1.1f);
    // D3DXQuaternionMultiply applies its first factor first, so the two products turn about x,
    // then y, then z.
    D3DXQuaternionMultiply(&expected, &aboutX, &aboutY);
    D3DXQuaternionMultiply(&expected, &expected, &aboutZ);
    const D3DXQUATERNION actual = root->GetRotation();
    // A quaternion and its negative describe the same rotation, so the signs are matched before
    // the parts are compared.
    const float sign = actual.w * expected.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_TRUE(Near(actual * sign, expected, 1e-4f));
    EXPECT_FALSE(root->AreTransformsDirty());
}

TEST_F(ObjectScriptTest, ParentTransformationRotatesThenTranslates)
{
    Run("SetPTransformation(hand, 0, 0, 0, 0, 0, 0)");
    EXPECT_TRUE(D3DXMatrixIsIdentity(&hand->GetParentMatrix()));
    Run("SetPTransformation(hand, 5, 6, 7, 1.0, 0.25, -0.5)");
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    // The last three script arguments are yaw, pitch and roll, that is the angles about y, x and
    // z. SetRotation takes its angles in the order x, y, z instead.
    D3DXMatrixRotationYawPitchRoll(&rotation, 1.0f, 0.25f, -0.5f);
    D3DXMatrixTranslation(&translation, 5, 6, 7);
    // With row vectors the left factor acts first, so the 5, 6, 7 offset is not itself rotated.
    EXPECT_TRUE(Near(hand->GetParentMatrix(), rotation * translation));
    EXPECT_TRUE(Near(hand->GetWorldMatrix(), rotation * translation));
    // Moving the root updates the tree and replaces the matrix the script set on the hand. The arm
    // has no offset of its own, so the 9 arrives unchanged in _43.
    Run("SetPosition(root, 0, 0, 9)");
    EXPECT_TRUE(Near(hand->GetParentMatrix(), arm->GetWorldMatrix()))
        << "the parent's update overrides it";
    EXPECT_NEAR(hand->GetParentMatrix()._43, 9.0f, 1e-5f);
}

TEST_F(ObjectScriptTest, BoxInfoIsTheWorldBoundsBox)
{
    root->SetBoundingBox(CPOrientedBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 2, 3)));
    root->SetCastsShadow(false);
    Run("SetPosition(root, 10, 0, 0); box = {GetBBoxInfo(root)}");
    const CPAABox& box = root->GetBoundsBox();
    const std::vector<std::string> values = runner.GlobalList("box");
    ASSERT_EQ(values.size(), 9u);
    // The script receives nine numbers in this order: centre, minimum, maximum. The list gives
    // them as text, hence the conversion below.
    const float expected[] = {box.centre.x,  box.centre.y,  box.centre.z,
                              box.minimum.x, box.minimum.y, box.minimum.z,
                              box.maximum.x, box.maximum.y, box.maximum.z};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(std::stod(values[i]), expected[i], 1e-4) << i;
    // The box reaches 1 to each side along x, so with the root at 10 its minimum is 10 - 1 = 9.
    EXPECT_NEAR(box.minimum.x, 9.0f, 1e-4f);
}

TEST_F(ObjectScriptTest, NoObjectGivesTheDefaults)
{
    // Values that name no game object: absent, of other types, another kind
    // of engine object, forged addresses and an ended object.
    lua_State* L = runner.State();
    // An address one pointer past the start of a live object lies in valid memory but is not the
    // start of a game object, so it must count as no object.
    lua_pushlightuserdata(L, reinterpret_cast<char*>(root.get()) + sizeof(void*));
    lua_setglobal(L, "inside");
    int notAnObject = 0;
    lua_pushlightuserdata(L, &notAnObject);
    lua_setglobal(L, "plain");
    auto ended = std::make_unique<CPGameObject>("ended");
    runner.SetGlobalObject("ended", ended.get());
    // The global set just above now names an object that has ended.
    ended.reset();
    for (const char* value :
         {"nil", "12", "'root'", "{}", "task", "inside", "plain", "ended", "StringToPointer('8')"})
    {
        SCOPED_TRACE(value);
        // Here select('#', ...) counts the results, which tells a function that returns nothing
        // from one that returns nil. The other calls must run without an error for every value in
        // the list.
        Run(std::string("object = ") + value + R"(
            positions = select('#', GetPosition(object))
            boxes = select('#', GetBBoxInfo(object))
            rigid = IsRigid(object)
            speed = GetObjectSpeed(object)
            copy = Clone(object)
            found = FindObject(object, 'arm')
            child = GetChildObject(object, 'arm')
            parent = GetParentObject(object)
            SetPosition(object, 1, 2, 3); SetRotation(object, 1, 2, 3)
            SetPTransformation(object, 1, 2, 3, 4, 5, 6); SetVisible(object, false)
            SetObjectVisible(object, false); SetCollision(object, false)
            ActivateObject(object, 1); DeactivateObject(object); DrawDynamicObject(object)
            StartAnimation(object, 'walk', 1, nil); SetAnimation(object, 'walk', 1, 1, 1, nil)
            SendCommandByObject(object, 'lost', '')
            DumpObjects()
        )");
        EXPECT_EQ(runner.Global<int>("positions"), 0);
        EXPECT_EQ(runner.Global<int>("boxes"), 0);
        EXPECT_EQ(runner.GlobalType("rigid"), LUA_TBOOLEAN);
        EXPECT_FALSE(runner.Global<bool>("rigid"));
        EXPECT_EQ(runner.GlobalType("speed"), LUA_TNUMBER);
        EXPECT_EQ(runner.Global<double>("speed"), 0.0);
        for (const char* name : {"copy", "found", "child", "parent"})
        {
            EXPECT_EQ(runner.GlobalType(name), LUA_TLIGHTUSERDATA) << name;
            EXPECT_EQ(runner.Global<void*>(name), nullptr) << name;
        }
    }
    // These totals cover all the rounds: no clone was made, no command reached the task, and the
    // flags of the real tree stayed as they were.
    EXPECT_EQ(g_ScriptObjectOwner().CountLive(), 0u);
    EXPECT_EQ(task.GetQueuedCount(), 0u);
    EXPECT_TRUE(root->IsVisible());
    EXPECT_TRUE(arm->IsPickable());
}

TEST_F(ObjectScriptTest, ChildrenAreFoundByNameInTreeOrder)
{
    // FindObject searches below the object it is given, while GetChildObject tries that object
    // first. So FindObject(arm, 'arm') gives the inner arm and GetChildObject(arm, 'arm') gives
    // the arm itself. Names are case-sensitive, and the number 12 is accepted as the text "12",
    // which matches nothing.
    Run(R"(
        a = FindObject(root, 'hand'); b = FindObject(arm, 'arm'); c = FindObject(root, 'root')
        d = GetChildObject(root, 'arm'); e = GetChildObject(arm, 'arm'); f = GetChildObject(root, 'root')
        g = GetChildObject(root, 'Hand'); h = FindObject(root, 'nothing')
        p = GetParentObject(hand); q = GetParentObject(root)
        n = GetChildObject(root, 12)
    )");
    EXPECT_EQ(GlobalObject("a"), hand.get());
    EXPECT_EQ(GlobalObject("b"), inner.get());
    EXPECT_EQ(GlobalObject("c"), nullptr);
    EXPECT_EQ(GlobalObject("d"), arm.get());
    EXPECT_EQ(GlobalObject("e"), arm.get());
    EXPECT_EQ(GlobalObject("f"), root.get());
    EXPECT_EQ(GlobalObject("g"), nullptr);
    EXPECT_EQ(GlobalObject("h"), nullptr);
    EXPECT_EQ(GlobalObject("p"), arm.get());
    EXPECT_EQ(GlobalObject("q"), nullptr);
    EXPECT_EQ(GlobalObject("n"), nullptr);
}

TEST_F(ObjectScriptTest, NamesAreCheckedArguments)
{
    for (const char* call :
         {"FindObject(root, nil)", "GetChildObject(root, {})", "FindObject(nil)",
          "LoadRenderObject({}, 1)", "LoadRenderObject('a.rdf')", "LoadRenderObject('a.rdf', 'x')"})
    {
        // A missing name is an error even when the object is nil, so having no object does not
        // excuse a bad argument.
        const std::string error = RunError(call);
        EXPECT_NE(error.find("bad argument"), std::string::npos) << call << ": " << error;
    }
}

TEST_F(ObjectScriptTest, FlagsAreSetFromScriptTruth)
{
    Run("SetVisible(arm, false); SetObjectVisible(leg, nil); SetCollision(hand, nil)");
    EXPECT_FALSE(arm->IsVisible());
    EXPECT_FALSE(leg->IsVisible());
    EXPECT_FALSE(hand->IsPickable());
    // Lua counts only nil and false as false, so 0 and the empty string switch the flags on,
    // unlike in C++.
    Run("SetVisible(arm, 0); SetObjectVisible(leg, ''); SetCollision(hand, 0)");
    EXPECT_TRUE(arm->IsVisible());
    EXPECT_TRUE(leg->IsVisible());
    EXPECT_TRUE(hand->IsPickable());
}

TEST_F(ObjectScriptTest, ActivationPostsToTheReceiverAndDeactivationUndoesIt)
{
    Run("ActivateObject(root, 300.9)");
    EXPECT_TRUE(root->IsActive());
    EXPECT_TRUE(hand->IsActive());
    EXPECT_EQ(task.GetKey(), CPTask::DefaultKey) << "a running receiver keeps its key";
    // The arm has no receiver of its own, so this deactivation posts nothing. That is why the list
    // read below holds one add and one delete, both for the root.
    Run("DeactivateObject(arm)");
    EXPECT_FALSE(arm->IsActive());
    EXPECT_FALSE(hand->IsActive());
    EXPECT_TRUE(root->IsActive());
    Run("DeactivateInterface(root)");
    EXPECT_FALSE(root->IsActive());
    // The params table is replaced for each command, so the check below sees the values of the
    // last one, the delete.
    Run("names = {} while SetNextCommand(task) do names[#names + 1] = GetCurrentCommand(task) "
        "params = {GetCurrentParams(task)} end");
    EXPECT_EQ(runner.GlobalList("names"),
              (std::vector<std::string>{"add_object", "delete_object"}));
    EXPECT_EQ(runner.GlobalList("params"), std::vector<std::string>{ObjectHandleText(root.get())});
}

TEST_F(ObjectScriptTest, AnimationsAreRequestedOfTheTree)
{
    auto* rootVisual = new RecordingAnimated;
    auto* handVisual = new RecordingAnimated;
    root->SetVisual(rootVisual, CPGameObject::kAnimatedMesh);
    hand->SetVisual(handVisual, CPGameObject::kAnimatedMesh);
    // The visuals are owned by the test body and end before the fixture's objects that point to
    // them.
    const std::unique_ptr<CPObject> ownedRoot(rootVisual);
    const std::unique_ptr<CPObject> ownedHand(handVisual);
    // One call on the root reaches every animated visual in its tree. The play count 2.9 is cut to
    // 2, and the values the script does not pass take defaults: speed 1, report frame -1, offset
    // 0.
    Run("StartAnimation(root, 'walk', 2.9, leg)");
    ASSERT_EQ(rootVisual->requests.size(), 1u);
    ASSERT_EQ(handVisual->requests.size(), 1u);
    const CPAnimationRequest& started = handVisual->requests.back();
    EXPECT_EQ(started.name, "walk");
    EXPECT_EQ(started.speed, 1.0f);
    EXPECT_EQ(started.playCount, 2);
    EXPECT_EQ(started.reportObject.Get(), leg.get());
    EXPECT_EQ(started.reportFrame, -1);
    EXPECT_EQ(started.startOffset, 0.0f);
    // The recorder still reports 'walk' as playing, so the request is skipped even though its play
    // count differs.
    Run("StartAnimation(root, 'walk', 5, nil)");
    EXPECT_EQ(rootVisual->requests.size(), 1u) << "a playing animation is not restarted";
    // SetAnimation goes only to the object it is given. The count -3.5 is cut toward zero to -3,
    // not rounded down to -4.
    Run("SetAnimation(hand, 'run', 0.5, -3.5, 4, task)");
    ASSERT_EQ(handVisual->requests.size(), 2u);
    const CPAnimationRequest& set = handVisual->requests.back();
    EXPECT_EQ(set.name, "run");
    EXPECT_EQ(set.speed, 0.5f);
    EXPECT_EQ(set.playCount, -3);
    EXPECT_EQ(set.reportFrame, 4);
    EXPECT_EQ(set.reportObject.Get(), &task)
        << "any engine object reports, a script task above all";
    Run("StartAnimation(root, nil, 1, nil)");
    EXPECT_EQ(rootVisual->requests.size(), 1u) << "no name, no request";
}

TEST_F(ObjectScriptTest, WithoutRigidBodyNoSpeed)
{
    // Physics data without a body is a case of its own, between no data at all and a full rigid
    // body.
    CPPhysicData data(arm.get());
    arm->SetPhysicData(&data);
    Run("rigid = IsRigid(arm); speed = GetObjectSpeed(arm)");
    EXPECT_FALSE(runner.Global<bool>("rigid"));
    EXPECT_EQ(runner.Global<double>("speed"), 0.0);
    // The data is a local that ends before the arm, so the arm must let go of it first.
    arm->SetPhysicData(nullptr);
}

TEST_F(ObjectScriptTest, ReferencesAreCountedByTheObjectsThemselves)
{
    const int before = task.GetRefCount();
    Run("AddRef(task); AddRef(task)");
    EXPECT_EQ(task.GetRefCount(), before + 2);
    Run("Release(task)");
    EXPECT_EQ(task.GetRefCount(), 0);
    // The task is a member of the fixture, not made with new, so a delete triggered by the count
    // would be an error.
    EXPECT_TRUE(IsLiveObject(&task)) << "releasing never deletes";
}

TEST_F(ObjectScriptTest, ClonesAreInactiveCopiesOwnedForTheScripts)
{
    // The root is active and moved before it is cloned, which shows that the position is copied
    // and the active state is not.
    Run("ActivateObject(root, 1); SetPosition(root, 4, 5, 6); copy = Clone(root); "
        "copyArm = GetChildObject(copy, 'hand'); parent = GetParentObject(copy)");
    CPGameObject* copy = GlobalObject("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, root.get());
    EXPECT_EQ(copy->GetName(), "root");
    EXPECT_FALSE(copy->IsActive());
    EXPECT_TRUE(Near(copy->GetPosition(), D3DXVECTOR3(4, 5, 6)));
    EXPECT_NE(GlobalObject("copyArm"), nullptr);
    // Looking up the hand under the copy must give a new object, otherwise the clone would share
    // children with the original.
    EXPECT_NE(GlobalObject("copyArm"), hand.get());
    EXPECT_EQ(GlobalObject("parent"), nullptr);
    EXPECT_TRUE(g_ScriptObjectOwner().Owns(copy));
    // The five are the copies of root, arm, hand, inner arm and leg.
    EXPECT_EQ(g_ScriptObjectOwner().CountLive(), 5u) << "the copy of each object of the tree";
    EXPECT_FALSE(g_ScriptObjectOwner().Owns(root.get()));
}

TEST_F(ObjectScriptTest, ClonesEndWithTheirOwnerAndNeverGrowWithoutBound)
{
    const std::size_t before = g_ObjectRegistry().size();
    // The hand is a leaf, so each clone adds exactly one object. Overwriting the global frees
    // nothing, and all hundred stay until their owner ends them.
    Run("for i = 1, 100 do last = Clone(hand) end");
    EXPECT_EQ(g_ObjectRegistry().size(), before + 100);
    g_ScriptObjectOwner().EndAll();
    runner.StepFrames(1); // the frame empties the delete queue
    EXPECT_EQ(g_ObjectRegistry().size(), before);
    Run("gone = PointerToString(last)");
    EXPECT_EQ(runner.Global<std::string>("gone"), "0");

    // EndAll has brought the count back to zero, so this loop fills the owner exactly to its
    // limit. The next clone is refused with a null object rather than an error.
    Run("for i = 1, " + std::to_string(ScriptObjectOwner::kMaxParts) +
        " do Clone(hand) end; refused = Clone(hand)");
    EXPECT_EQ(g_ScriptObjectOwner().CountLive(), ScriptObjectOwner::kMaxParts);
    EXPECT_EQ(runner.GlobalType("refused"), LUA_TLIGHTUSERDATA);
    EXPECT_EQ(runner.Global<void*>("refused"), nullptr);
}

TEST_F(ObjectScriptTest, StaleObjectsAreNoObjectEvenWhenAnotherLivesAtTheirAddress)
{
    alignas(CPGameObject) std::byte storage[sizeof(CPGameObject)];
    auto* first = new (storage) CPGameObject("first");
    lua_State* L = runner.State();
    script::PushObject(L, first); // handed out as a function result would be
    lua_setglobal(L, "first");
    Run("text = PointerToString(first)");
    first->~CPGameObject();
    // The newcomer is built in the bytes the first object has just left, so both have the same
    // address.
    auto* newcomer = new (storage) CPGameObject("newcomer");
    // GetChildObject also tests the object it is given, so if the old pointer led to the newcomer,
    // the second line would return it by its own name.
    Run(R"(
        SetPosition(first, 1, 2, 3)
        named = GetChildObject(first, 'newcomer')
        back = StringToPointer(text)
        again = PointerToString(first)
    )");
    EXPECT_TRUE(Near(newcomer->GetPosition(), D3DXVECTOR3(0, 0, 0)));
    EXPECT_EQ(runner.Global<void*>("named"), nullptr);
    EXPECT_EQ(runner.Global<void*>("back"), nullptr);
    EXPECT_EQ(runner.Global<std::string>("again"), "0");
    // The storage is a local byte array, so the destructor has to be called by hand before it goes
    // out of scope.
    newcomer->~CPGameObject();
}

TEST_F(ObjectScriptTest, DynamicObjectsJoinTheFramesRenderQueue)
{
    CPRender render;
    CPRender* const previous = g_Render;
    g_Render = &render;
    // The light sits two levels below the root, so the number of lights shows whether drawing went
    // through the tree.
    const auto light = std::make_unique<CPLight>();
    light->SetOwner(hand.get());
    hand->SetVisual(light.get(), CPGameObject::kLight);
    Run("DrawDynamicObject(root)");
    EXPECT_EQ(render.GetLightCount(), 0) << "no queue, nothing drawn";
    render.SetRenderQueue(new CPRenderQueue);
    // The task is a live engine object but not a game object, so it adds nothing, just as nil
    // does. Only the first call raises the count.
    Run("DrawDynamicObject(root); DrawDynamicObject(nil); DrawDynamicObject(task)");
    EXPECT_EQ(render.GetLightCount(), 1);
    // The light count is not reset between draws, so a count still at 1 means that this draw added
    // none.
    Run("SetVisible(arm, false); DrawDynamicObject(root)");
    EXPECT_EQ(render.GetLightCount(), 1) << "a hidden object hides its subtree";
    // The test takes over the queue before the renderer lets go of it, so it is deleted when the
    // test ends.
    const std::unique_ptr<CPObject> queue(render.GetRenderQueue().Get());
    render.SetRenderQueue(nullptr);
    g_Render = previous;
}

TEST_F(ObjectScriptTest, SpeedIsTheRigidBodysVelocityFromAThousandthOn)
{
    CPPhysicsWorld world;
    CreateLevelWorld(world);
    // The crate is declared after the world, so it is destroyed first, while the world still
    // exists.
    PhysicalObject crate("crate");
    crate.WithBox(1, 1, 1, 10);
    world.AddObject(crate.object.get(), true, 0);
    PhysicsKitRigidBody* body = crate.data->GetRigidBody();
    ASSERT_NE(body, nullptr);
    runner.SetGlobalObject("crate", crate.object.get());
    struct SpeedCase
    {
        PhysicsKitVector3 velocity;
        double speed;
    };
    // The speed is the length of the velocity: 3, 0, 4 gives 5. A length of 0.0009 is under a
    // thousandth and reads as 0, while 0.001 and 0.0005 combine to about 0.001118 and are
    // reported.
    for (const SpeedCase& speedCase : {SpeedCase{{3, 0, 4}, 5.0}, SpeedCase{{0.0009f, 0, 0}, 0.0},
                                       SpeedCase{{0, 0.001f, 0.0005f}, 0.0011180}})
    {
        ASSERT_TRUE(body->SetVelocity(speedCase.velocity));
        Run("rigid = IsRigid(crate); speed = GetObjectSpeed(crate)");
        // The crate stays rigid even when its speed reads 0, so a script cannot tell a body's
        // presence from the speed.
        EXPECT_TRUE(runner.Global<bool>("rigid"));
        EXPECT_NEAR(runner.Global<double>("speed"), speedCase.speed, 1e-6)
            << speedCase.velocity.x << " " << speedCase.velocity.y << " " << speedCase.velocity.z;
    }
}

TEST_F(ObjectScriptTest, ClonesOwnTheCopiesOfTheirPartAnimations)
{
    CPPartAnimation idle;
    hand->AddAnimation("idle", &idle);
    // The count is taken once the original animation exists, so only the clone and what it brings
    // with it can change it.
    const std::size_t before = g_ObjectRegistry().size();
    Run("copy = Clone(hand)");
    CPGameObject* copy = GlobalObject("copy");
    ASSERT_NE(copy, nullptr);
    CPPartAnimation* copied = copy->GetCurrentAnimation();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &idle);
    // The copied animation is an object of its own, so it needs an owner as well as the cloned
    // hand does, while the original stays with the test.
    EXPECT_TRUE(g_ScriptObjectOwner().Owns(copied));
    EXPECT_FALSE(g_ScriptObjectOwner().Owns(&idle));
    g_ScriptObjectOwner().EndAll();
    // The queue is emptied directly here, without running a frame. The copy and its animation both
    // go, and the original animation must survive.
    DeleteQueuedObjects();
    EXPECT_EQ(g_ObjectRegistry().size(), before);
    EXPECT_TRUE(IsLiveObject(&idle));
}
