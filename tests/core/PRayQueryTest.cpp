/*
 * Checks that a ray query starts with no objects and zero values, and that its counted references
 * are given back in a fixed order when it ends. Each recorder adds its letter to one shared string
 * on release, so the order can be read as text.
 */
#include "core/PRayQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
// Appends its name to a shared log on every release.
class ReleaseRecorder : public CPObject
{
public:
    ReleaseRecorder(std::string name, std::string& log) : m_name(std::move(name)), m_log(log) {}

    void Release() override
    {
        // Logged before the base call, so the object is not used after its reference is dropped.
        m_log += m_name;
        CPObject::Release();
    }
    unsigned int GetInstanceSize() const override { return sizeof(ReleaseRecorder); }
    std::string GetTypeName() const override { return "ReleaseRecorder"; }

private:
    std::string m_name;
    std::string& m_log;
};

// Stores any object in a query's game-object slot through the untyped base.
void Store(CPRefPtr& slot, CPObject* object)
{
    slot = object;
}
} // namespace

TEST(PRayQuery, StartsEmpty)
{
    const CPRayQuery query;
    EXPECT_FALSE(query.excluded.IsSet());
    EXPECT_FALSE(query.hitObject.IsSet());
    EXPECT_FALSE(query.hitScriptOwner.IsSet());
    EXPECT_EQ(query.length, 0.0f);
    EXPECT_EQ(query.hitPlane, D3DXPLANE());
    EXPECT_EQ(query.origin, D3DXVECTOR3());
    EXPECT_EQ(query.direction, D3DXVECTOR3());
}

TEST(PRayQuery, ReleasesScriptOwnerThenHitThenExcluded)
{
    std::string log;
    ReleaseRecorder excluded("E", log);
    ReleaseRecorder hit("H", log);
    ReleaseRecorder owner("O", log);
    {
        // The inner scope ends the query while the recorders still exist. Members are destroyed in
        // reverse order of declaration, so moving the query's fields can change the logged order.
        CPRayQuery query;
        Store(query.excluded, &excluded);
        Store(query.hitObject, &hit);
        Store(query.hitScriptOwner, &owner);
        EXPECT_EQ(excluded.GetRefCount(), 1);
    }
    EXPECT_EQ(log, "OHE");
    EXPECT_EQ(hit.GetRefCount(), 0);
}
