#include "gui/PInterface.h"

#include "Render/PRenderObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

TEST(InterfaceListTest, ScreensAreListedInCreationOrderAndLeaveWhenTheyEnd)
{
    const std::size_t before = g_InterfaceList().size();
    auto first = std::make_unique<CPInterface>();
    auto second = std::make_unique<CPInterface>();
    ASSERT_EQ(g_InterfaceList().size(), before + 2);
    EXPECT_EQ(*std::next(g_InterfaceList().begin(), static_cast<long>(before)), first.get());
    EXPECT_EQ(g_InterfaceList().back(), second.get());

    first.reset();
    ASSERT_EQ(g_InterfaceList().size(), before + 1);
    EXPECT_EQ(g_InterfaceList().back(), second.get());
    second.reset();
    EXPECT_EQ(g_InterfaceList().size(), before);
}

TEST(InterfaceListTest, AScreenIsAGameObjectNamedInterfaceWithItsMeshAsVisual)
{
    CPInterface screen;
    EXPECT_EQ(screen.GetName(), "Interface");
    EXPECT_EQ(screen.GetTypeName(), "CPInterface - Interface");
    ASSERT_NE(screen.GetScreenMesh(), nullptr);
    EXPECT_EQ(screen.GetRenderObject(), screen.GetScreenMesh());
    EXPECT_EQ(screen.GetVisualKind(), CPGameObject::kStaticMesh);
}

} // namespace
