/*
 * Drives the renderer through its public calls and reads the results back from the renderer itself
 * and from the test device behind it. The fixture gives each test a new host, so light tables,
 * view slots, static buffers and debug lines start out unused. Several tests follow one pattern:
 * queue or store something, call the method that applies it, then compare the renderer's copy with
 * the device's state. The closing tests turn to object lifetime: one template ends a cache's
 * manager and an outside holder in both orders and follows the object through the delete queue.
 */
#include "Render/PAnimation.h"
#include "Render/PAnimationManager.h"
#include "Render/PBaseCamera.h"
#include "Render/PDeviceListener.h"
#include "Render/PMaterial.h"
#include "Render/PMaterialManager.h"
#include "Render/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "core/ConfigSettings.h"
#include "core/Globals.h"
#include "core/PLog.h"
#include "tests/support/RenderTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

class RenderTest : public ::testing::Test
{
protected:
    // Tests here write process-wide settings such as g_Blur and g_Aniso, which outlive the
    // fixture. TearDown runs before the members are destroyed, so the settings are reset while the
    // host still exists.
    void TearDown() override { ResetConfigSettings(); }

    // Must stay declared before render and device: members are initialised in declaration order,
    // and both references are bound by calling into the host.
    RenderTestHost host;
    CPRender& render = host.Render();
    D3DDevice& device = host.Device();
};

// Puts x into both the direction and the diffuse colour, so lights made with different x values
// differ in their bytes and SameLight can tell them apart.
D3DLIGHT9 Light(D3DLIGHTTYPE type, float x)
{
    // Value initialisation zeroes the fields not set below, which the byte comparison in SameLight
    // depends on.
    D3DLIGHT9 light{};
    light.Type = type;
    light.Direction = D3DVECTOR{x, 0.0f, -1.0f};
    light.Diffuse = D3DCOLORVALUE{x, x, x, 1.0f};
    return light;
}

// Compares raw bytes, so it asks for exact copies: no tolerance, and fields that a light's type
// does not use count as well.
bool SameLight(const D3DLIGHT9& a, const D3DLIGHT9& b)
{
    return std::memcmp(&a, &b, sizeof(D3DLIGHT9)) == 0;
}

std::vector<CPRenderVertex> Square()
{
    std::vector<CPRenderVertex> vertices(4);
    for (int i = 0; i < 4; ++i)
    {
        // Bit 0 of i gives x and bit 1 gives y, so the corners run (0,0), (1,0), (0,1), (1,1).
        vertices[i].position =
            D3DXVECTOR3(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0);
        // The low byte carries the vertex number, so a vertex can be recognised after copying:
        // vertex 3 has 0xFF000003.
        vertices[i].diffuse = 0xFF000000u + static_cast<D3DCOLOR>(i);
    }
    return vertices;
}

// Two triangles that share the edge between vertices 1 and 2, wound the same way round.
const std::vector<CPRenderIndex> kSquareIndices = {0, 1, 2, 2, 1, 3};

} // namespace

TEST_F(RenderTest, TheHostSetsTheRendererAndTheManagersInTheirGlobals)
{
    EXPECT_EQ(GetRender(), &render);
    EXPECT_EQ(render.GetDevice(), &device);
    EXPECT_EQ(render.GetMaxAnisotropy(), 16);
    EXPECT_EQ(render.GetFadeMaximum(), RenderTestHost::kFadeMaximum);
    EXPECT_EQ(g_EffectManager, &host.Effects());
    EXPECT_NE(host.Effects().GetEffectPool(), nullptr);
    EXPECT_EQ(GetTextureManager(), &host.Textures());
    EXPECT_EQ(GetAnimationManager(), &host.Animations());
    EXPECT_EQ(GetMaterialManager(), &host.Materials());
    EXPECT_EQ(g_ParticleManager, &host.Particles());
}

TEST_F(RenderTest, FadeFractionsAreClampedToTheFadeMaximum)
{
    const struct
    {
        float fraction;
        float level;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.5f, 127.5f}, {1.0f, 255.0f}, {2.0f, 255.0f}};
    // The level is the clamped fraction times the maximum and is not rounded: 0.5 * 255 gives
    // 127.5, while 2.0 is cut to 1.0 and gives 255.
    for (const auto& fade : cases)
    {
        render.SetFadeLevel(fade.fraction);
        EXPECT_FLOAT_EQ(render.GetFadeLevel(), fade.level) << fade.fraction;
    }
}

TEST_F(RenderTest, SetLightsWithNoLightsDisablesAllAndKeepsTheDirectionalCopy)
{
    render.AddLight(Light(D3DLIGHT_DIRECTIONAL, 0.25f));
    render.SetLights();
    // Taken by value, so the second SetLights cannot change what the result is compared with.
    const D3DLIGHT9 copy = render.GetDirectionalLight();
    ASSERT_TRUE(device.State().LightEnabled(0));

    // The first call emptied the table, so this one runs with no lights. It must switch off light
    // 0, which the device still has on from before.
    render.SetLights();

    for (DWORD i = 0; i < CPRender::kMaxLights; ++i)
        EXPECT_FALSE(device.State().LightEnabled(i)) << i;
    EXPECT_TRUE(SameLight(render.GetDirectionalLight(), copy));
}

TEST_F(RenderTest, SetLightsAppliesTheTableAndCopiesTheLastDirectionalLight)
{
    const D3DLIGHT9 first = Light(D3DLIGHT_DIRECTIONAL, 0.1f);
    const D3DLIGHT9 point = Light(D3DLIGHT_POINT, 0.2f);
    const D3DLIGHT9 second = Light(D3DLIGHT_DIRECTIONAL, 0.3f);
    // The point light goes in last on purpose: the directional copy must be chosen by type, not by
    // taking the final entry of the table.
    render.AddLight(first);
    render.AddLight(second);
    render.AddLight(point);
    EXPECT_EQ(render.GetLightCount(), 3);

    render.SetLights();

    // Applying the lights uses up the table, so lights have to be added again before the next
    // SetLights.
    EXPECT_EQ(render.GetLightCount(), 0);
    EXPECT_TRUE(SameLight(render.GetDirectionalLight(), second));
    const D3DLIGHT9* applied[] = {&first, &second, &point};
    for (DWORD i = 0; i < 3; ++i)
    {
        D3DLIGHT9 light{};
        device.GetLight(i, &light);
        EXPECT_TRUE(SameLight(light, *applied[i])) << i;
        EXPECT_TRUE(device.State().LightEnabled(i)) << i;
    }
    // Slots past the three that were filled must be off as well, or lights from an earlier, longer
    // table would go on shining.
    for (DWORD i = 3; i < CPRender::kMaxLights; ++i)
        EXPECT_FALSE(device.State().LightEnabled(i)) << i;
}

TEST_F(RenderTest, TheLightTableHoldsAtMostThirtyLights)
{
    for (int i = 0; i < CPRender::kMaxLights; ++i)
        EXPECT_TRUE(render.AddLight(Light(D3DLIGHT_POINT, 0.5f)));
    // The light that does not fit is the only directional one. A refused light must leave no
    // trace, so after SetLights the directional copy still has type 0, which is no Direct3D light
    // type.
    EXPECT_FALSE(render.AddLight(Light(D3DLIGHT_DIRECTIONAL, 0.5f)));
    EXPECT_EQ(render.GetLightCount(), CPRender::kMaxLights);
    render.SetLights();
    EXPECT_EQ(render.GetDirectionalLight().Type, 0u);
}

TEST_F(RenderTest, ViewSlotsCountEveryCameraAndMatrixStoredUnderTheirKey)
{
    CPBaseCamera first;
    CPBaseCamera second;
    EXPECT_EQ(render.FindViewSlot(19), nullptr);

    render.SetViewCamera(19, &first);
    render.SetViewCamera(19, &second);
    const CPViewSlot* slot = render.FindViewSlot(19);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(render.GetViewSlots().size(), 1u);
    // The count goes up with each store under the key, while the slot keeps just the latest
    // camera: two stores give 2 and leave second in place.
    EXPECT_EQ(slot->useCount, 2);
    EXPECT_EQ(slot->key, 19);
    EXPECT_EQ(slot->camera.Get(), &second);
    EXPECT_FALSE(slot->matrixSet);
    EXPECT_EQ(slot->frameValue, -1);
    EXPECT_EQ(slot->frameFlags, 0);

    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, 1, 2, 3);
    // Storing a matrix under a key that has a camera adds to the same slot: the camera stays,
    // matrixSet turns true and the count goes from 2 to 3. The slot pointer fetched earlier is
    // still used here, so a store under an existing key must not move the slot.
    render.SetViewMatrix(matrix, 19);
    EXPECT_EQ(slot->useCount, 3);
    EXPECT_EQ(slot->camera.Get(), &second);
    EXPECT_TRUE(slot->matrixSet);
    EXPECT_EQ(slot->matrix, matrix);
    // The cameras are locals and end before the host does, so the slot has to let go of second
    // first.
    render.SetViewCamera(19, nullptr);
}

TEST_F(RenderTest, ASlotMadeByAMatrixHasNoCamera)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    render.SetViewMatrix(identity, 17);
    const CPViewSlot* slot = render.FindViewSlot(17);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->useCount, 1);
    // Code that reads a slot must check the camera, since a matrix alone is enough to create one.
    EXPECT_FALSE(slot->camera.IsSet());
    EXPECT_TRUE(slot->matrixSet);
}

TEST_F(RenderTest, StaticBuffersAreSharedByNameInAnyLetterCase)
{
    const std::vector<CPRenderVertex> vertices = Square();
    const UINT before = device.LiveResourceCount(D3DPOOL_MANAGED);

    CPStaticBuffer* first = render.GetStaticBuffer("Meshes\\House.rdfWall", vertices.data(),
                                                   kSquareIndices.data(), 4, 6);
    // The name differs from the first in letter case alone, so this is a hit in the cache. The
    // null pointers and zero counts are then not used, and the buffer keeps its 4 vertices and 2
    // triangles.
    CPStaticBuffer* second =
        render.GetStaticBuffer("MESHES\\house.RDFwall", nullptr, nullptr, 0, 0);

    EXPECT_EQ(first, second);
    EXPECT_EQ(render.GetStaticBufferCount(), 1u);
    // One vertex buffer and one index buffer; a miss on the second call would show up here as
    // further resources.
    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_MANAGED), before + 2);
    EXPECT_EQ(first->vertexCount, 4);
    EXPECT_EQ(first->triangleCount, 2);
    // The record keeps its own copies of the vertices and indices next to the device buffers, so
    // they can be read without a lock.
    EXPECT_EQ(first->indices, kSquareIndices);
    ASSERT_EQ(first->vertices.size(), 4u);
    EXPECT_EQ(first->vertices[3].diffuse, 0xFF000003u);

    D3DVERTEXBUFFER_DESC description{};
    first->vertexBuffer->GetDesc(&description);
    EXPECT_EQ(description.Size, 4u * sizeof(CPRenderVertex));
    EXPECT_EQ(description.FVF, CPRenderVertex::kFVF);
    EXPECT_EQ(description.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(description.Usage, D3DUSAGE_WRITEONLY);
    void* data = nullptr;
    ASSERT_EQ(first->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(data, vertices.data(), description.Size), 0);
    first->vertexBuffer->Unlock();
    ASSERT_EQ(first->indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // Six indices of two bytes each make 12 bytes.
    EXPECT_EQ(std::memcmp(data, kSquareIndices.data(), 12), 0);
    first->indexBuffer->Unlock();
}

TEST_F(RenderTest, StaticBuffersWithoutVerticesOrIndicesMakeNoDeviceBuffer)
{
    const std::vector<CPRenderVertex> vertices = Square();
    const UINT before = device.LiveResourceCount(D3DPOOL_MANAGED);
    // Clears earlier reports, so the check at the end speaks for these three calls alone.
    GetLog().ClearReports();

    CPStaticBuffer* empty = render.GetStaticBuffer("empty", nullptr, nullptr, 0, 0);
    CPStaticBuffer* pointsOnly =
        render.GetStaticBuffer("points", vertices.data(), kSquareIndices.data(), 4, 0);
    // Negative counts are taken as zero, although the pointers are valid.
    CPStaticBuffer* negative =
        render.GetStaticBuffer("negative", vertices.data(), kSquareIndices.data(), -4, -6);

    EXPECT_EQ(empty->vertexBuffer, nullptr);
    EXPECT_EQ(empty->indexBuffer, nullptr);
    EXPECT_NE(pointsOnly->vertexBuffer, nullptr);
    EXPECT_EQ(pointsOnly->indexBuffer, nullptr);
    EXPECT_EQ(pointsOnly->triangleCount, 0);
    EXPECT_EQ(negative->vertexCount, 0);
    EXPECT_EQ(negative->vertexBuffer, nullptr);
    // Of the three records, just "points" has anything to upload, and with no indices that is a
    // single vertex buffer.
    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_MANAGED), before + 1);
    EXPECT_TRUE(GetLog().Reports().empty());
}

TEST_F(RenderTest, ReleasingStaticBuffersFreesTheDeviceBuffersButKeepsRecordsValid)
{
    const std::vector<CPRenderVertex> vertices = Square();
    const UINT before = device.LiveResourceCount(D3DPOOL_MANAGED);
    CPStaticBuffer* old =
        render.GetStaticBuffer("wall", vertices.data(), kSquareIndices.data(), 4, 6);

    // Empties the table and frees the device buffers, yet a pointer obtained earlier can still be
    // read: it shows an empty record instead of dangling.
    render.ReleaseStaticBuffers();

    EXPECT_EQ(render.GetStaticBufferCount(), 0u);
    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_MANAGED), before);
    EXPECT_EQ(old->vertexBuffer, nullptr);
    EXPECT_EQ(old->indexBuffer, nullptr);
    EXPECT_EQ(old->vertexCount, 0);
    EXPECT_TRUE(old->vertices.empty());
    // The name is free again, so the data passed now is uploaded anew instead of the emptied
    // record being found.
    CPStaticBuffer* fresh =
        render.GetStaticBuffer("WALL", vertices.data(), kSquareIndices.data(), 4, 6);
    EXPECT_NE(fresh->vertexBuffer, nullptr);
    EXPECT_EQ(device.LiveResourceCount(D3DPOOL_MANAGED), before + 2);
}

TEST_F(RenderTest, APointOnTheViewAxisProjectsToTheScreenCentre)
{
    // The camera sits at the origin and looks along +x with z up. A point at (25, 0, 0) therefore
    // has no sideways offset and must land in the middle of a 640 x 480 screen, at (320, 240).
    CPPerspectiveCamera camera;
    camera.SetEye({0, 0, 0});
    camera.SetTarget({1, 0, 0});
    camera.SetUp({0, 0, 1});
    camera.SetFieldOfView(1.2217305f);
    camera.SetNear(1.0f);
    camera.SetFar(1000.0f);
    camera.MarkViewDirty();
    camera.MarkProjectionDirty();
    camera.Update();
    render.SetViewProjection(camera.GetViewProjectionMatrix());

    const D3DXVECTOR3 centre = render.ProjectToScreen({25.0f, 0.0f, 0.0f});
    EXPECT_NEAR(centre.x, 320.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 240.0f, 1e-3f);
    EXPECT_EQ(centre.z, 0.0f);
}

TEST_F(RenderTest, ProjectToScreenMapsClipSpaceToPixelsWithYDown)
{
    // No view-projection matrix has been set, so the point passes through unchanged as clip space.
    // x is (1 + 0.5) / 2 * 640 = 480, y is flipped to (1 + 0.5) / 2 * 480 = 360, and the depth of
    // 0.3 is dropped for 0.
    const D3DXVECTOR3 point = render.ProjectToScreen({0.5f, -0.5f, 0.3f});
    EXPECT_FLOAT_EQ(point.x, 480.0f);
    EXPECT_FLOAT_EQ(point.y, 360.0f);
    EXPECT_EQ(point.z, 0.0f);
}

TEST_F(RenderTest, DebugLinesQueueTwoVerticesWithTheColour)
{
    EXPECT_FALSE(render.HasDebugLines());
    render.AddDebugLine({1, 2, 3}, {4, 5, 6}, 0xFF00FF00);
    ASSERT_TRUE(render.HasDebugLines());
    const std::vector<CPRenderVertex>& lines = render.GetDebugLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(lines[1].position, D3DXVECTOR3(4, 5, 6));
    // Fields other than position and colour must be zero, not left over from earlier use.
    for (const CPRenderVertex& vertex : lines)
    {
        EXPECT_EQ(vertex.diffuse, 0xFF00FF00u);
        EXPECT_EQ(vertex.specular, 0u);
        EXPECT_EQ(vertex.normal, D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(vertex.texture0, D3DXVECTOR2(0, 0));
        EXPECT_EQ(vertex.texture1, D3DXVECTOR2(0, 0));
    }
    render.ClearDebugLines();
    EXPECT_FALSE(render.HasDebugLines());
    EXPECT_TRUE(render.GetDebugLines().empty());
}

TEST_F(RenderTest, SetAmbientStoresTheColourAndGivesItToTheDevice)
{
    // The colour and its fractions are separate arguments, and the caller has to keep them in
    // step: 0x10, 0x20 and 0x30 are 16, 32 and 48. Alpha is not passed as a fraction and reads
    // back as 1.
    render.SetAmbient(0xFF102030, 16 / 255.0f, 32 / 255.0f, 48 / 255.0f);
    EXPECT_EQ(render.GetAmbientColour(), 0xFF102030u);
    EXPECT_EQ(device.State().RenderState(D3DRS_AMBIENT), 0xFF102030u);
    const D3DXCOLOR fractions = render.GetAmbientFractions();
    EXPECT_FLOAT_EQ(fractions.g, 32 / 255.0f);
    EXPECT_FLOAT_EQ(fractions.a, 1.0f);

    // Changes just the renderer's copy. The device keeps the colour from SetAmbient, so the two
    // may differ after this call.
    render.StoreAmbient(0xFF7F7F7F, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(render.GetAmbientColour(), 0xFF7F7F7Fu);
    EXPECT_EQ(device.State().RenderState(D3DRS_AMBIENT), 0xFF102030u);
}

TEST_F(RenderTest, MotionBlurIsOnForAnyAmountButZero)
{
    render.SetMotionBlur(0.3f);
    EXPECT_TRUE(render.IsMotionBlurOn());
    EXPECT_FLOAT_EQ(render.GetMotionBlurAmount(), 0.3f);
    // There is no separate switch: an amount of zero is what turns the blur off.
    render.SetMotionBlur(0.0f);
    EXPECT_FALSE(render.IsMotionBlurOn());
    EXPECT_EQ(render.GetMotionBlurAmount(), 0.0f);
}

TEST_F(RenderTest, BlurGridDirectionsPointAwayFromTheCentre)
{
    // A 2 x 1 grid: 3 x 2 vertices of 7 floats, x and y first.
    std::vector<float> vertices;
    const float positions[][2] = {{0, 0}, {320, 0}, {640, 0}, {0, 480}, {320, 480}, {640, 480}};
    for (const auto& position : positions)
    {
        vertices.insert(vertices.end(), {position[0], position[1], 0, 1, 0, 0, 0});
    }
    // (9, 9) is no unit vector, so an entry that was not written can be recognised.
    std::vector<D3DXVECTOR2> directions(6, D3DXVECTOR2(9, 9));
    // The sizes count cells, not vertices: 2 x 1 cells have (2 + 1) * (1 + 1) = 6 vertices.
    // UpdateBlurGrid later writes through the pointer given here, so the vector must not be
    // resized in between.
    render.SetBlurGrid(vertices.data(), directions.data(), 2, 1);

    // With the setting off, the update leaves the directions untouched.
    g_Blur = 0;
    render.UpdateBlurGrid(0.0f);
    EXPECT_EQ(directions[0], D3DXVECTOR2(9, 9));

    g_Blur = 1;
    render.UpdateBlurGrid(0.0f); // centre (320, 240)
    EXPECT_EQ(directions[1], D3DXVECTOR2(0, -1));
    EXPECT_EQ(directions[4], D3DXVECTOR2(0, 1));
    // Vertex 0 is (-320, -240) away from the centre. That offset has length 400, so the unit
    // direction is (-0.8, -0.6); vertex 5 is its mirror image.
    EXPECT_NEAR(directions[0].x, -0.8f, 1e-6f);
    EXPECT_NEAR(directions[0].y, -0.6f, 1e-6f);
    EXPECT_NEAR(directions[5].x, 0.8f, 1e-6f);
    EXPECT_NEAR(directions[5].y, 0.6f, 1e-6f);

    render.UpdateBlurGrid(-1.0f); // centre (320, 0): the top middle vertex sits on it
    // A vertex on the centre has an offset of length zero, which cannot be normalised; it gets (0,
    // 0) instead of the result of dividing by zero.
    EXPECT_EQ(directions[1], D3DXVECTOR2(0, 0));
    EXPECT_EQ(directions[4], D3DXVECTOR2(0, 1));
}

TEST_F(RenderTest, LoadSkyEndsTheOldSkyAndMakesTheNumberedOne)
{
    const std::size_t listeners = g_DeviceListeners().size();
    render.LoadSky(3);
    ASSERT_NE(render.GetSky(), nullptr);
    const std::size_t withSky = g_DeviceListeners().size();
    EXPECT_GT(withSky, listeners);

    render.LoadSky(12);
    EXPECT_NE(render.GetSky(), nullptr);
    // An equal count shows that the listeners of the first sky were removed when the second was
    // made; otherwise the list would grow with each load.
    EXPECT_EQ(g_DeviceListeners().size(), withSky);
}

TEST_F(RenderTest, TheRenderQueueAndStaticBatchStayUnsetUntilTheHostSetsThem)
{
    // A renderer made without the host shows the plain defaults, which code running before setup
    // has to expect.
    const CPRender bare;
    EXPECT_FALSE(bare.GetRenderQueue().IsSet());
    EXPECT_FALSE(bare.GetStaticBatch().IsSet());
    EXPECT_FALSE(bare.GetShadowMaterial().IsSet());
    EXPECT_TRUE(render.GetRenderQueue().IsSet()) << "the test host sets both";
    EXPECT_TRUE(render.GetStaticBatch().IsSet());
}

TEST_F(RenderTest, TheShadowMaterialIsHandedOutWithAReference)
{
    CPMaterial material;
    render.SetShadowMaterial(&material);
    // Read after SetShadowMaterial, so a reference taken by the renderer is already part of the
    // baseline and the getter's own one stands out.
    const int countBefore = material.GetRefCount();
    {
        const CPRefPtrT<CPMaterial> handed = render.GetShadowMaterial();
        EXPECT_EQ(handed.Get(), &material);
        EXPECT_EQ(material.GetRefCount(), countBefore + 1);
    }
    // The material is a local and ends before the renderer, which therefore has to give it up
    // here.
    render.SetShadowMaterial(nullptr);
    EXPECT_FALSE(render.GetShadowMaterial().IsSet());
}

TEST_F(RenderTest, AFadeFractionOfNaNChangesNothing)
{
    render.SetFadeLevel(0.5f);
    // NaN compares false with everything, so clamping by comparison alone could let it through.
    // The level must stay at 0.5 * 255 = 127.5.
    render.SetFadeLevel(std::nanf(""));
    EXPECT_FLOAT_EQ(render.GetFadeLevel(), 127.5f);
}

TEST_F(RenderTest, AnisotropyFromAnyScaleStaysWithinTheDeviceLimit)
{
    // The edges of the number range: a huge or infinite scale must give the limit itself, and a
    // limit of 0 must give 0, although infinity times 0 is NaN. 2147483647 rounds up to 2147483648
    // as a float, which no longer fits an int when converted back.
    const struct
    {
        float aniso;
        int capability;
        DWORD maxAnisotropy;
    } cases[] = {{1e8f, 16, 16}, {1e30f, 16, 16},  {INFINITY, 16, 16},
                 {1e8f, 0, 0},   {INFINITY, 0, 0}, {1e8f, 2147483647, 2147483647}};
    for (const auto& test : cases)
    {
        // Scale and limit are both set before SetSamplerFilters, the call after which the device
        // state is read.
        g_Aniso = test.aniso;
        render.SetMaxAnisotropy(test.capability);
        render.SetSamplerFilters();
        EXPECT_EQ(device.State().SamplerState(0, D3DSAMP_MAXANISOTROPY), test.maxAnisotropy)
            << test.aniso << " of " << test.capability;
    }
}

namespace
{

// Which side of a cache ends first: the holder of a cached object or the
// cache's manager.
struct Teardown
{
    const char* order;
    bool holderOutlivesTheManager;
};

const Teardown kTeardowns[] = {{"holder ends first", false}, {"manager ends first", true}};

// Makes a manager and one object cached in it, ends the holder and the
// manager in each order and checks that the object lives while it is held.
template <class Manager, class Object, class MakeObject>
void ExpectTheHolderOutlivesTheManagerSafely(MakeObject makeObject)
{
    for (const Teardown& teardown : kTeardowns)
    {
        auto manager = std::make_unique<Manager>();
        CPRefPtrT<Object> held = makeObject(*manager);
        // Address and serial are noted while the object surely exists, because the later checks
        // must not go through a pointer that may be dead. The serial tells the object from a new
        // one at the same address.
        const Object* address = held.Get();
        const std::uint64_t serial = held->GetSerial();
        const std::string typeName = held->GetTypeName();
        // Letting go first leaves the manager with the last reference, so the object ends with the
        // manager and never reaches the delete queue.
        if (!teardown.holderOutlivesTheManager)
            held = nullptr;
        manager.reset();
        const bool live = teardown.holderOutlivesTheManager;
        EXPECT_EQ(IsLiveObject(address, serial), live) << teardown.order;
        // An object still held when its manager ends waits in the queue. The exact sizes need a
        // queue that is empty when each pass begins.
        EXPECT_EQ(g_DeleteQueue().size(), live ? 1u : 0u) << teardown.order;
        if (live)
        {
            EXPECT_EQ(held->GetTypeName(), typeName) << teardown.order;
        }
        // The holder lets go before the queue is emptied, so nothing points at the object when it
        // is deleted.
        held = nullptr;
        DeleteQueuedObjects();
        EXPECT_FALSE(IsLiveObject(address, serial)) << teardown.order;
    }
}

} // namespace

TEST_F(RenderTest, AMaterialHeldPastItsManagerLivesUntilTheDeleteQueueIsEmptied)
{
    ExpectTheHolderOutlivesTheManagerSafely<CPMaterialManager, CPMaterial>(
        [](CPMaterialManager& manager) { return manager.GetMaterial(1, "none.fx", {}); });
}

TEST_F(RenderTest, AnAnimationHeldPastItsManagerLivesUntilTheDeleteQueueIsEmptied)
{
    ExpectTheHolderOutlivesTheManagerSafely<CPAnimationManager, CPAnimation>(
        [](CPAnimationManager& manager)
        {
            auto* animation = new CPAnimation("wave");
            manager.Enter("wave", animation);
            // This reference is the holder's own, and it is what keeps the animation in use once
            // the manager has gone.
            return CPRefPtrT<CPAnimation>(animation);
        });
}
