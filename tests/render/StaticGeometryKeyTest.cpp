/*
 * Checks that the key for a piece of static geometry is the object's name, a # and 16 characters
 * that change with each vertex field tried here and with the indices, and that it is empty when
 * vertices or indices are lacking.
 */
#include "Render/StaticGeometryKey.h"
#include "tests/support/LittleEndianBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

std::vector<CPRenderVertex> Triangle()
{
    return {FixtureVertex(0, 0, 0), FixtureVertex(1, 0, 0), FixtureVertex(0, 1, 0)};
}

} // namespace

TEST(StaticGeometryKeyTest, TheSameGeometryGetsTheSameKeyAfterTheObjectName)
{
    const std::string key = StaticGeometryKey("wall", Triangle(), {0, 1, 2});
    EXPECT_EQ(key, StaticGeometryKey("wall", Triangle(), {0, 1, 2}));
    EXPECT_EQ(key.substr(0, 5), "wall#");
    EXPECT_EQ(key.size(), 5u + 16u);
}

TEST(StaticGeometryKeyTest, AnyDifferenceInTheGeometryGivesAnotherKey)
{
    const std::string key = StaticGeometryKey("wall", Triangle(), {0, 1, 2});
    // Each entry changes one thing. The zeros count as changes because the fixture's vertices
    // start with other values there, and the last entry adds a vertex that no index uses.
    const std::vector<std::function<void(std::vector<CPRenderVertex>&)>> changes = {
        [](auto& v) { v[2].position.z = 0.5f; },    [](auto& v) { v[0].normal.x = 1.0f; },
        [](auto& v) { v[1].diffuse = 0xFFFFFFFF; }, [](auto& v) { v[1].specular = 0; },
        [](auto& v) { v[0].texture0.x = 0.0f; },    [](auto& v) { v[0].texture1.y = 0.0f; },
        [](auto& v) { v.push_back(v[0]); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        std::vector<CPRenderVertex> vertices = Triangle();
        changes[i](vertices);
        EXPECT_NE(StaticGeometryKey("wall", vertices, {0, 1, 2}), key) << "change " << i;
    }
    // The same vertices in another order, or the same triangle listed twice, are other geometry
    // too.
    EXPECT_NE(StaticGeometryKey("wall", Triangle(), {0, 2, 1}), key);
    EXPECT_NE(StaticGeometryKey("wall", Triangle(), {0, 1, 2, 0, 1, 2}), key);
    EXPECT_NE(StaticGeometryKey("door", Triangle(), {0, 1, 2}), key);
}

TEST(StaticGeometryKeyTest, GeometryWithoutVerticesOrIndicesGetsNoKey)
{
    EXPECT_EQ(StaticGeometryKey("wall", {}, {}), "");
    EXPECT_EQ(StaticGeometryKey("wall", Triangle(), {}), "");
    EXPECT_EQ(StaticGeometryKey("wall", {}, {0, 1, 2}), "");
}
