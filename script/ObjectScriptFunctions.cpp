/*
 * Gives scripts access to game objects: placing them, searching their trees, animating, drawing
 * and loading them. A typical function takes the object from argument 1 as a counted reference,
 * which keeps it alive during the call, and does nothing or pushes a default when the argument is
 * no game object. Objects created here, by Clone and LoadRenderObject, are made through the script
 * object owner, so they have an owner even if the script drops them. Functions that move an object
 * finish by updating its transforms.
 */
#include "script/ObjectScriptFunctions.h"

#include "Render/PRender.h"
#include "Render/PRenderQueue.h"
#include "Render/PSceneLoader.h"
#include "core/GameFileName.h"
#include "core/Globals.h"
#include "core/PAnimationRequest.h"
#include "core/PGameObject.h"
#include "platform/physics/PhysicsKitRigidBody.h"
#include "script/ScriptBinding.h"
#include "script/ScriptObjectOwner.h"
#include "world/PPhysicData.h"

#include <cmath>
#include <string>

namespace script
{

namespace
{

// Compared with the squared speed, so speeds below 0.001 count as standing still.
constexpr float kMinSquaredSpeed = 1e-6f;
// Three vectors of three numbers; it must match what GetBBoxInfo pushes.
constexpr int kBoxResults = 9;

// The game object argument held for the call, or empty.
CPRefPtrT<CPGameObject> ReadGameObject(lua_State* L, int index)
{
    return ReadObject<CPGameObject>(L, index);
}

PhysicsKitRigidBody* RigidBodyOf(const CPGameObject& object)
{
    const CPPhysicData* data = object.GetPhysicData();
    // Two steps can fail: the object may have no physics data, and the data may have no rigid
    // body. Callers see null for both.
    return data != nullptr ? data->GetRigidBody() : nullptr;
}

void PushVector(lua_State* L, const D3DXVECTOR3& vector)
{
    PushNumber(L, vector.x);
    PushNumber(L, vector.y);
    PushNumber(L, vector.z);
}

// The rotation about X, then Y, then Z, as a unit quaternion.
D3DXQUATERNION RotationXYZ(float x, float y, float z)
{
    D3DXMATRIX aboutX;
    D3DXMATRIX aboutY;
    D3DXMATRIX aboutZ;
    D3DXMatrixRotationX(&aboutX, x);
    D3DXMatrixRotationY(&aboutY, y);
    D3DXMatrixRotationZ(&aboutZ, z);
    // D3DX multiplies row vectors from the left, so the leftmost matrix acts first: X, then Y,
    // then Z. Another order of the factors would give a different rotation. The angles are in
    // radians.
    const D3DXMATRIX rotation = aboutX * aboutY * aboutZ;
    D3DXQUATERNION quaternion;
    D3DXQuaternionRotationMatrix(&quaternion, &rotation);
    // Removes the rounding error of the matrix product, so the quaternion has length 1.
    D3DXQuaternionNormalize(&quaternion, &quaternion);
    return quaternion;
}

// Starts the request's animation on the object's tree; nothing without an
// object or a name.
int StartRequest(lua_State* L, CPAnimationRequest& request)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    // Arguments 1 and 2 are the same for both animation functions and are read here; the callers
    // fill the rest of the request beforehand, since their argument lists differ.
    if (!object.IsSet() || !ReadString(L, 2, request.name))
        return 0;
    object->StartAnimation(request, false);
    return 0;
}

// Sets a flag of the object from argument 2.
template <void (CPGameObject::*Set)(bool)> int SetFlag(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (object.IsSet())
        (object.Get()->*Set)(ReadBool(L, 2));
    return 0;
}

} // namespace

int SetPosition(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (!object.IsSet())
        return 0;
    object->SetPosition(ReadFloat(L, 2), ReadFloat(L, 3), ReadFloat(L, 4));
    object->UpdateTransforms();
    return 0;
}

int GetPosition(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (!object.IsSet())
        return 0;
    PushVector(L, object->GetPosition());
    return 3;
}

int SetRotation(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (!object.IsSet())
        return 0;
    // Arguments 2 to 4 are angles about X, Y and Z, turned into the quaternion that the object
    // stores.
    const D3DXQUATERNION rotation = RotationXYZ(ReadFloat(L, 2), ReadFloat(L, 3), ReadFloat(L, 4));
    object->SetRotation(rotation.x, rotation.y, rotation.z, rotation.w);
    // The transforms are marked as out of date before the update, so that it takes the new
    // rotation into account.
    object->MarkTransformsDirty();
    object->UpdateTransforms();
    return 0;
}

int SetPTransformation(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (!object.IsSet())
        return 0;
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    // Arguments 5 to 7 are yaw (about Y), pitch (about X) and roll (about Z), in that order, which
    // differs from the X, Y, Z order of SetRotation.
    D3DXMatrixRotationYawPitchRoll(&rotation, ReadFloat(L, 5), ReadFloat(L, 6), ReadFloat(L, 7));
    D3DXMatrixTranslation(&translation, ReadFloat(L, 2), ReadFloat(L, 3), ReadFloat(L, 4));
    // Rotation is the left factor, so a point is turned first and then moved, and the translation
    // itself is not turned. With three zero angles the matrix is the plain translation. It is set
    // as the parent matrix; the object's own position and rotation are not touched here.
    object->SetParentMatrix(rotation * translation);
    object->UpdateTransforms();
    return 0;
}

int GetBBoxInfo(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (!object.IsSet())
        return 0;
    const CPAABox& box = object->GetBoundsBox();
    PushVector(L, box.centre);
    PushVector(L, box.minimum);
    PushVector(L, box.maximum);
    return kBoxResults;
}

int Clone(lua_State* L)
{
    const CPRefPtrT<CPGameObject> source = ReadGameObject(L, 1);
    CPRefPtrT<CPGameObject> copy;
    if (source.IsSet())
    {
        // The copy is created inside the owner's call so that it is recorded there. The new object
        // gets the source's name first and the rest through CopyFrom. Without a source, copy stays
        // empty and a null object is pushed.
        copy = g_ScriptObjectOwner().Make(
            [&source]
            {
                CPRefPtrT<CPGameObject> made = new CPGameObject(source->GetName());
                made->CopyFrom(source);
                return made;
            });
    }
    PushObject(L, copy.Get());
    return 1;
}

int FindObject(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    const std::string name(ReadCheckedString(L, 2));
    // The temporary reference from FindChild lasts until the end of this statement, so the child
    // is still held while it is pushed.
    PushObject(L, object.IsSet() ? object->FindChild(name).Get() : nullptr);
    return 1;
}

int GetChildObject(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    // The view points into the Lua string, which stays valid while the argument is on the stack.
    const std::string_view name = ReadCheckedString(L, 2);
    CPGameObject* found = nullptr;
    if (object.IsSet())
    {
        CPGameObject::ObjectList tree;
        // The search runs over the list that CollectTree fills and stops at the first exact match,
        // so with duplicate names the order of that list decides.
        object->CollectTree(tree);
        for (const CPRefPtrT<CPGameObject>& member : tree)
        {
            if (member->GetName() == name)
            {
                found = member.Get();
                break;
            }
        }
    }
    PushObject(L, found);
    return 1;
}

int GetParentObject(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    PushObject(L, object.IsSet() ? object->GetParent().Get() : nullptr);
    return 1;
}

int SetVisible(lua_State* L)
{
    return SetFlag<&CPGameObject::SetVisible>(L);
}

int SetCollision(lua_State* L)
{
    // The flag changed here is the object's pickable flag, whatever the script name suggests; no
    // physics data is touched.
    return SetFlag<&CPGameObject::SetPickable>(L);
}

int IsRigid(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    PushBool(L, object.IsSet() && RigidBodyOf(*object) != nullptr);
    return 1;
}

int GetObjectSpeed(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    const PhysicsKitRigidBody* body = object.IsSet() ? RigidBodyOf(*object) : nullptr;
    float speed = 0.0f;
    if (body != nullptr)
    {
        const PhysicsKitVector3 velocity = body->GetVelocity();
        const float squared =
            velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
        // A velocity of (3, 0, 4) gives 25 and a speed of 5. One of (0.0005, 0, 0) gives
        // 0.00000025, below the limit, and is reported as exactly 0, so scripts can compare with
        // zero.
        speed = squared < kMinSquaredSpeed ? 0.0f : std::sqrt(squared);
    }
    PushNumber(L, speed);
    return 1;
}

int StartAnimation(lua_State* L)
{
    CPAnimationRequest request;
    // Speed and report frame are not arguments of this function and keep the defaults of the
    // request; SetAnimation sets them.
    request.playCount = ReadInt(L, 3);
    request.reportObject = ReadObject(L, 4);
    return StartRequest(L, request);
}

int SetAnimation(lua_State* L)
{
    CPAnimationRequest request;
    // Here speed takes argument 3, so the play count moves to 4 and the report object to 6,
    // compared with 3 and 4 in StartAnimation.
    request.speed = ReadFloat(L, 3);
    request.playCount = ReadInt(L, 4);
    request.reportFrame = ReadInt(L, 5);
    request.reportObject = ReadObject(L, 6);
    return StartRequest(L, request);
}

int LoadRenderObject(lua_State* L)
{
    const std::string name(ReadCheckedString(L, 1));
    // Raises a Lua error when the argument is missing or does not convert to a number, so nothing
    // is loaded with a made-up material base. The value itself is read by the next line.
    luaL_checknumber(L, 2);
    const std::int32_t materialBase = ReadInt(L, 2);
    CPSceneLoader* loader = GetSceneLoader();
    CPRefPtrT<CPGameObject> root;
    // Without a loader, or with a name that is not fit for the game folder, root stays empty and
    // the script receives a null object instead of an error.
    if (loader != nullptr && IsGameFileName(name))
        root = g_ScriptObjectOwner().Make([loader, &name, materialBase]
                                          { return loader->LoadObject(name, materialBase); });
    PushObject(L, root.Get());
    return 1;
}

int DrawDynamicObject(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    const CPRender* render = GetRender();
    if (!object.IsSet() || render == nullptr)
        return 0;
    // The queue is held by reference while the object's tree is added; without a queue nothing is
    // drawn.
    if (const CPRefPtrT<CPRenderQueue> queue = render->GetRenderQueue(); queue.IsSet())
        queue->AddTree(object);
    return 0;
}

int ActivateObject(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (object.IsSet())
        object->Activate(ReadInt(L, 2));
    return 0;
}

int DeactivateObject(lua_State* L)
{
    const CPRefPtrT<CPGameObject> object = ReadGameObject(L, 1);
    if (object.IsSet())
        object->Deactivate();
    return 0;
}

int AddRef(lua_State* L)
{
    // Changes the count by one and holds nothing itself, so a script has to pair each AddRef with
    // one Release.
    if (CPObject* object = ReadObject(L, 1))
        object->AddRef();
    return 0;
}

int Release(lua_State* L)
{
    if (CPObject* object = ReadObject(L, 1))
        object->Release();
    return 0;
}

int PointerToString(lua_State* L)
{
    // Writes the object as text, the form that StringToPointer takes back.
    PushString(L, ObjectToText(ReadObject(L, 1)));
    return 1;
}

int StringToPointer(lua_State* L)
{
    // Tests the actual type, because lua_isnumber would also accept a string of digits and send it
    // down the number path. Such a string has to be read as text below.
    if (lua_type(L, 1) == LUA_TNUMBER)
    {
        PushObject(L, ObjectFromNumber(lua_tonumber(L, 1)));
        return 1;
    }
    const std::string_view text = ReadCheckedString(L, 1);
    PushObject(L, ObjectFromText(text));
    return 1;
}

} // namespace script
