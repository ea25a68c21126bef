/*
 * Checks that the material manager shares one material per combination of id, effect and texture
 * list, and forgets a material once it is deleted. SetUp writes the effects and textures that the
 * requests name, and the manager under test belongs to the render host. The last test passes a
 * material through the renderer's shadow slot.
 */
#include "Render/PEffect.h"
#include "Render/PMaterial.h"
#include "Render/PMaterialManager.h"
#include "Render/PTextureBlock.h"
#include "tests/render/TestImages.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.WriteFile("Data/Effects/car.fx", "technique Car { pass P0 { } }\n");
        folder.WriteFile("Data/Effects/road.fx", "technique Road { pass P0 { } }\n");
        folder.WriteFile("Data/Textures/a.tga", MakeTga(2, 2, 0xFF000000));
        folder.WriteFile("Data/Textures/b.tga", MakeTga(2, 2, 0xFFFFFFFF));
    }

    TempFolder folder;
    RenderTestHost host;
    CPMaterialManager& materials = host.Materials();
};

} // namespace

TEST_F(MaterialTest, SameIdEffectAndTexturesGiveTheSameMaterial)
{
    const CPRefPtrT<CPMaterial> material = materials.GetMaterial(10, "car.fx", {"a.tga", "b.tga"});
    const CPRefPtrT<CPMaterial> again = materials.GetMaterial(10, "car.fx", {"a.tga", "b.tga"});

    EXPECT_EQ(material.Get(), again.Get());
    EXPECT_EQ(materials.Count(), 1u);
    EXPECT_EQ(material->GetId(), 10);
    EXPECT_EQ(material->GetRender(), &host.Render());
    EXPECT_EQ(material->GetEffect(), host.Effects().Find("car.fx"));
    EXPECT_EQ(material->GetTextureBlock()->GetCount(), 2);
    EXPECT_EQ(material->GetTypeName(), "CPMaterial - car.fx");
}

TEST_F(MaterialTest, AnyDifferenceMakesAnotherMaterial)
{
    const CPRefPtrT<CPMaterial> base = materials.GetMaterial(10, "car.fx", {"a.tga", "b.tga"});
    // Each entry changes one part of the key: the id, the effect, the order of the textures, or
    // the list itself, which may be empty. With the base that makes 1 + 4 = 5 materials.
    const CPRefPtrT<CPMaterial> others[] = {
        materials.GetMaterial(16, "car.fx", {"a.tga", "b.tga"}),
        materials.GetMaterial(10, "road.fx", {"a.tga", "b.tga"}),
        materials.GetMaterial(10, "car.fx", {"b.tga", "a.tga"}),
        materials.GetMaterial(10, "car.fx", {}),
    };
    for (const CPRefPtrT<CPMaterial>& other : others)
        EXPECT_NE(other.Get(), base.Get());
    EXPECT_EQ(materials.Count(), 5u);
    EXPECT_EQ(others[3]->GetTextureBlock()->GetCount(), 0);
}

TEST_F(MaterialTest, AnEndedMaterialLeavesTheList)
{
    // The temporary reference is gone after this statement, yet the material is still there to
    // delete, so the test relies on references not owning it.
    CPMaterial* material = materials.GetMaterial(20, "car.fx", {"a.tga"}).Get();
    delete material;
    EXPECT_EQ(materials.Count(), 0u);
    // Only checked for null, since the new material may be allocated at the old one's address.
    EXPECT_NE(materials.GetMaterial(20, "car.fx", {"a.tga"}).Get(), nullptr);
    EXPECT_EQ(materials.Count(), 1u);
}

TEST_F(MaterialTest, TheRendererHandsOutTheShadowMaterial)
{
    CPMaterial* shadow = materials.GetMaterial(120, "car.fx", {"a.tga"}).Get();
    host.Render().SetShadowMaterial(shadow);
    EXPECT_EQ(host.Render().GetShadowMaterial().Get(), shadow);
}
