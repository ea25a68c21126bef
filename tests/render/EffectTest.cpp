/*
 * Checks how the effect manager turns a requested file name into a cached CPEffect, and what it
 * serves when the file cannot be read or compiled. The effect sources are small texts written to a
 * temporary folder, and their technique names tell which file an effect was really made from.
 * Further tests cover the one shared effect whose parameters later effects see through a pool, the
 * device loss notices, and who deletes an effect when the manager ends. Several tests delete a
 * cached effect by hand to show that its destructor clears the cache entry and the listener list.
 */
#include "Render/PDeviceListener.h"
#include "Render/PEffect.h"
#include "Render/PEffectManager.h"
#include "core/PLog.h"
#include "platform/d3dx/FxEffect.h"
#include "tests/support/RenderTestHost.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace
{

// The missing tex2 is deliberate: the search for texture handles stops at the first absent number,
// so tex0 and tex1 are found and tex3 is not.
constexpr const char* kPlainEffect = "float time;\n"
                                     "texture tex0;\n"
                                     "texture tex1;\n"
                                     "texture tex3;\n"
                                     "technique Main { pass P0 { } }\n";

// Declares no world-view parameter, which is why the handle for kWorldView is expected to be null.
constexpr const char* kSharedEffect = "shared float4x4 g_mViewInv;\n"
                                      "shared float4 g_vLight;\n"
                                      "shared float4 g_vAmbient;\n"
                                      "shared float4 g_vCameraPos;\n"
                                      "texture tex0;\n"
                                      "technique Shared { pass P0 { } }\n";

constexpr const char* kBrokenEffect = "technique Broken { pass P0 { \n";

class EffectTest : public ::testing::Test
{
protected:
    // Both fallback files must exist before a test asks for an effect. The log is shared by the
    // whole process, so its reports are cleared to let the tests count from zero.
    void SetUp() override
    {
        Write("error.fx", "technique Error { pass P0 { } }\n");
        Write("simple.fx", "texture tex0;\ntechnique Simple { pass P0 { } }\n");
        GetLog().ClearReports();
    }

    void Write(const std::string& name, const std::string& text)
    {
        folder.WriteFile("Data/Effects/" + name, text);
    }

    // Dereferences the Direct3D effect without a check, so it must not be called on a fallback
    // that has none.
    static std::string TechniqueOf(const CPEffect& effect)
    {
        D3DXTECHNIQUE_DESC description{};
        ID3DXEffect* d3dEffect = effect.GetEffect();
        d3dEffect->GetTechniqueDesc(d3dEffect->GetCurrentTechnique(), &description);
        return description.Name != nullptr ? description.Name : "";
    }

    // Declared before the host, so the folder is there when the host is built and is destroyed
    // after it.
    TempFolder folder;
    RenderTestHost host;
    CPEffectManager& effects = host.Effects();
};

} // namespace

TEST_F(EffectTest, AnEffectFindsItsTechniqueTimeAndTextureHandlesUpToTheFirstGap)
{
    Write("car.fx", kPlainEffect);
    const CPRefPtrT<CPEffect> effect = effects.GetEffect("car.fx");

    ASSERT_NE(effect->GetEffect(), nullptr);
    EXPECT_EQ(effect->GetTypeName(), "CPEffect - car.fx");
    EXPECT_EQ(TechniqueOf(*effect), "Main");
    EXPECT_NE(effect->GetTimeHandle(), nullptr);
    ASSERT_EQ(effect->GetTextureHandles().size(), 2u);
    EXPECT_EQ(effect->GetTextureHandles()[0],
              effect->GetEffect()->GetParameterByName(nullptr, "tex0"));
    EXPECT_EQ(effect->GetTextureHandles()[1],
              effect->GetEffect()->GetParameterByName(nullptr, "tex1"));
    // A second request under the same name returns the cached object and adds no entry.
    EXPECT_EQ(effects.GetEffect("car.fx").Get(), effect.Get());
    EXPECT_EQ(effects.Count(), 1u);
}

TEST_F(EffectTest, AnUnreadableFileIsMadeFromTheSimpleEffect)
{
    const CPRefPtrT<CPEffect> missing = effects.GetEffect("missing.fx");
    const CPRefPtrT<CPEffect> empty = effects.GetEffect("");

    // An unreadable file gives an effect that keeps the requested name but has the content of
    // simple.fx, which declares one texture and no time. Nothing is reported to the log, unlike
    // for a compile error.
    for (const CPEffect* effect : {missing.Get(), empty.Get()})
    {
        ASSERT_NE(effect->GetEffect(), nullptr);
        EXPECT_EQ(TechniqueOf(*effect), "Simple");
        EXPECT_EQ(effect->GetTimeHandle(), nullptr);
        EXPECT_EQ(effect->GetTextureHandles().size(), 1u);
    }
    EXPECT_EQ(missing->GetName(), "missing.fx");
    EXPECT_EQ(effects.Find(""), empty.Get());
    EXPECT_TRUE(GetLog().Reports().empty());
}

TEST_F(EffectTest, AnEffectThatDoesNotCompileIsReplacedByTheErrorEffect)
{
    Write("broken.fx", kBrokenEffect);
    const CPRefPtrT<CPEffect> effect = effects.GetEffect("broken.fx");

    // Here the effect takes the name of the error file, while the cache still lists it under the
    // requested one, so the broken file is not compiled again on the next request.
    EXPECT_EQ(effect->GetName(), CPEffectManager::kErrorEffect);
    EXPECT_EQ(effect->GetTypeName(), "CPEffect - error.fx");
    EXPECT_EQ(TechniqueOf(*effect), "Error");
    EXPECT_EQ(effects.Find("broken.fx"), effect.Get());
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    // rfind with position 0 matches only at the start of the text, so this is a prefix test that
    // leaves the reported line number open.
    EXPECT_EQ(GetLog().Reports()[0].text.rfind("DXError if Render\\PEffect on line ", 0), 0u);
}

TEST_F(EffectTest, WithoutSimpleOrErrorEffectsTheFallbackHasNoDirect3DEffect)
{
    // Removes the two fallback files written by SetUp as well. The caller still gets a cached
    // object, so code that uses an effect must allow for a null GetEffect.
    std::filesystem::remove_all(folder.Path() / "Data/Effects");
    const CPRefPtrT<CPEffect> effect = effects.GetEffect("missing.fx");
    ASSERT_TRUE(effect.IsSet());
    EXPECT_EQ(effect->GetEffect(), nullptr);
    EXPECT_EQ(effects.Find("missing.fx"), effect.Get());
}

TEST_F(EffectTest, AnEndedFallbackLeavesTheCacheUnderTheRequestedName)
{
    Write("broken.fx", kBrokenEffect);
    // The temporary reference ends with this statement, yet the cached effect lives on, so it can
    // be deleted by hand below.
    CPEffect* fallback = effects.GetEffect("broken.fx").Get();
    delete fallback;
    // The effect calls itself error.fx but is cached as broken.fx. Removal by its own name would
    // miss the entry and leave a dangling pointer, and the repaired file would never be read.
    EXPECT_EQ(effects.Find("broken.fx"), nullptr);
    EXPECT_EQ(effects.Count(), 0u);
    Write("broken.fx", kPlainEffect);
    EXPECT_EQ(effects.GetEffect("broken.fx")->GetName(), "broken.fx");
}

TEST_F(EffectTest, TheFirstSharedEffectHoldsTheSharedHandlesAndLaterOnesJoinThePool)
{
    Write("plain.fx", kPlainEffect);
    Write("first.fx", kSharedEffect);
    Write("second.fx", kSharedEffect);
    effects.GetEffect("plain.fx");
    EXPECT_EQ(effects.GetSharedEffect(), nullptr);

    // The suffix is accepted with or without a space after the comma. The plain request above,
    // which has no suffix, left the shared effect unset.
    const CPRefPtrT<CPEffect> first = effects.GetEffect("first.fx, shared");
    const CPRefPtrT<CPEffect> second = effects.GetEffect("second.fx,shared");

    ASSERT_EQ(effects.GetSharedEffect(), first->GetEffect());
    EXPECT_NE(effects.GetSharedHandle(CPEffectManager::kViewInverse), nullptr);
    EXPECT_NE(effects.GetSharedHandle(CPEffectManager::kAmbient), nullptr);
    EXPECT_NE(effects.GetSharedHandle(CPEffectManager::kCameraPosition), nullptr);
    EXPECT_EQ(effects.GetSharedHandle(CPEffectManager::kUnusedParameter), nullptr);
    EXPECT_EQ(effects.GetSharedHandle(CPEffectManager::kWorldView), nullptr);

    const D3DXVECTOR4 ambient(0.25f, 0.5f, 0.75f, 1.0f);
    // Written through the first effect and read through the second, so the values match only if
    // both take the parameter from one pool.
    effects.GetSharedEffect()->SetVector(effects.GetSharedHandle(CPEffectManager::kAmbient),
                                         &ambient);
    D3DXVECTOR4 seen;
    second->GetEffect()->GetVector("g_vAmbient", &seen);
    EXPECT_EQ(seen, ambient);
}

TEST_F(EffectTest, TheSharedEffectOutlivesItsCPEffect)
{
    Write("first.fx", kSharedEffect);
    CPEffect* first = effects.GetEffect("first.fx,shared").Get();
    ID3DXEffect* shared = effects.GetSharedEffect();
    delete first;
    const D3DXVECTOR4 light(1, 2, 3, 4);
    // The shared effect works after its CPEffect is deleted because the manager keeps it alive;
    // without that, this call would use a released object.
    EXPECT_EQ(shared->SetVector(effects.GetSharedHandle(CPEffectManager::kLight), &light), D3D_OK);
    // With its CPEffect gone, the manager tells the shared effect of a loss.
    const FxEffect* standIn = FxEffect::From(shared);
    ASSERT_NE(standIn, nullptr);
    NotifyDeviceLost();
    EXPECT_TRUE(standIn->IsDeviceLost());
    NotifyDeviceReset();
    EXPECT_FALSE(standIn->IsDeviceLost());
}

TEST_F(EffectTest, EffectsListenForDeviceLossUntilTheyEnd)
{
    Write("car.fx", kPlainEffect);
    CPEffect* effect = effects.GetEffect("car.fx").Get();
    const FxEffect* standIn = FxEffect::From(effect->GetEffect());
    ASSERT_NE(standIn, nullptr);
    // A reference to the live list, so the search after the delete sees the change. That search
    // compares addresses and does not touch the deleted effect.
    const auto& listeners = g_DeviceListeners();
    EXPECT_NE(std::find(listeners.begin(), listeners.end(), effect), listeners.end());
    EXPECT_FALSE(standIn->IsDeviceLost());
    NotifyDeviceLost();
    EXPECT_TRUE(standIn->IsDeviceLost());
    NotifyDeviceReset();
    EXPECT_FALSE(standIn->IsDeviceLost());
    delete effect;
    EXPECT_EQ(std::find(listeners.begin(), listeners.end(), effect), listeners.end());
    // Under the address sanitizer a listener left behind would be reached here.
    NotifyDeviceLost();
    NotifyDeviceReset();
}

TEST_F(EffectTest, ASharedRequestServedBySimpleEffectDoesNotBecomeTheSharedEffect)
{
    Write("first.fx", kSharedEffect);
    const CPRefPtrT<CPEffect> missing = effects.GetEffect("missing.fx,shared");
    ASSERT_NE(missing->GetEffect(), nullptr);
    // If simple.fx took the shared place, first.fx would come too late to fill it, and the shared
    // handles would be sought in a file that declares none of them.
    EXPECT_EQ(effects.GetSharedEffect(), nullptr);
    const CPRefPtrT<CPEffect> first = effects.GetEffect("first.fx,shared");
    EXPECT_EQ(effects.GetSharedEffect(), first->GetEffect());
}

TEST_F(EffectTest, AManagerEndsOnlyTheEffectsNoOneHoldsAndQueuesTheRest)
{
    Write("car.fx", kPlainEffect);
    const struct
    {
        const char* order;
        bool holderOutlivesTheManager;
    } orders[] = {{"holder ends first", false}, {"manager ends first", true}};
    for (const auto& teardown : orders)
    {
        // A manager apart from the host's, so that it can be destroyed in the middle of the test.
        auto manager = std::make_unique<CPEffectManager>();
        CPRefPtrT<CPEffect> effect = manager->GetEffect("car.fx");
        const CPEffect* address = effect.Get();
        // The address alone could be taken by a later object, so the serial is kept with it to
        // tell whether this very effect still lives.
        const std::uint64_t serial = effect->GetSerial();
        if (!teardown.holderOutlivesTheManager)
            effect = nullptr;
        manager.reset();
        const bool live = teardown.holderOutlivesTheManager;
        EXPECT_EQ(IsLiveObject(address, serial), live) << teardown.order;
        // With no holder left, the manager deletes the effect at once and the queue stays empty.
        // With a holder, the effect is queued instead and remains usable, as the technique check
        // shows.
        EXPECT_EQ(g_DeleteQueue().size(), live ? 1u : 0u) << teardown.order;
        if (live)
        {
            EXPECT_EQ(TechniqueOf(*effect), "Main");
        }
        // The last reference must go before the queue is worked off, so that the effect may be
        // deleted. This also leaves the queue empty for the next round, whose count starts from
        // zero.
        effect = nullptr;
        DeleteQueuedObjects();
        EXPECT_FALSE(IsLiveObject(address, serial)) << teardown.order;
    }
}
