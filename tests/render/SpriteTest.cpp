/*
 * Tests CPSprite: when it is seen, what it writes into a frame's vertices and indices, and what a
 * copy takes over. The fixture puts its own camera in g_CurrentCamera and builds a sprite on an
 * owner at the origin. A frame runs as counts, then Fill, then a step of g_FrameCounter, and the
 * visibility found by the counts holds for the Fill of that frame. Tests that want a new answer
 * therefore step the counter first.
 */
#include "Render/PAnimEffect.h"
#include "Render/PBaseCamera.h"
#include "Render/PSprite.h"
#include "tests/render/NodeTestObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// Marks index slots that Fill has not touched. The indices expected in these tests stay below 14,
// so the mark can't be taken for a written one.
constexpr CPRenderIndex kSentinelIndex = 0xBEEF;

// Copies one level into alpha, red, green and blue, so Grey(127) is 0x7F7F7F7F. The level must be
// at most 255, or its upper bits spill into the next channel.
D3DCOLOR Grey(unsigned int level)
{
    return (level << 24) | (level << 16) | (level << 8) | level;
}

class SpriteTest : public NodeTest
{
protected:
    void SetUp() override
    {
        NodeTest::SetUp();
        // From here on the global points at a member of this fixture, so TearDown has to put the
        // old camera back before the fixture is destroyed.
        m_previousCamera = g_CurrentCamera;
        g_CurrentCamera = &camera;
        LookFrom(D3DXVECTOR3(10, 0, 50));
        // The indices get a known start value, so indices[0] tells whether Fill wrote.
        indices.fill(kSentinelIndex);
    }
    void TearDown() override
    {
        g_CurrentCamera = m_previousCamera;
        NodeTest::TearDown();
    }

    // The culling camera's eye moves to `eye`, looking at the origin.
    void LookFrom(const D3DXVECTOR3& eye)
    {
        const D3DXVECTOR3 at(0, 0, 0);
        const D3DXVECTOR3 up(0, 0, 1);
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        camera.SetViewMatrix(view);
    }

    // A sprite of half edge 1 on an owner at the origin, facing along the
    // direction within the limit.
    CPSprite* MakeSprite(const D3DXVECTOR3& direction, float limit)
    {
        owner = MakeOwner(0, 0, 0);
        auto* sprite = new CPSprite(1.0f);
        sprite->SetOwner(owner);
        sprite->SetDirection(direction, limit);
        owner->SetVisual(sprite, CPGameObject::kSprite);
        return sprite;
    }

    // Counts, then the fill, as the render queue does in one frame; returns
    // the vertex count.
    int DrawFrame(CPSprite& sprite, int baseIndex = 0)
    {
        // The counts come first because they settle the visibility that Fill goes by. Six indices
        // go with four vertices: two triangles for the square.
        const int count = sprite.GetVertexCount();
        EXPECT_EQ(sprite.GetIndexCount(), count == 0 ? 0 : 6);
        sprite.Fill(vertices.data(), indices.data(), baseIndex, 0);
        ++g_FrameCounter;
        return count;
    }

    CPBaseCamera camera;
    CPGameObject* owner = nullptr;
    std::array<CPRenderVertex, 4> vertices;
    std::array<CPRenderIndex, 6> indices;

private:
    CPBaseCamera* m_previousCamera = nullptr;
};

struct VisibilityCase
{
    const char* name;
    float facingAngle; // of the direction from the line to the eye, radians
    float limit;
    bool visible;
    D3DCOLOR colour;
};

class SpriteVisibility : public SpriteTest, public testing::WithParamInterface<VisibilityCase>
{
};
} // namespace

TEST_P(SpriteVisibility, FollowsTheLimitAndTheAngleToTheEye)
{
    const VisibilityCase& c = GetParam();
    CPSprite* sprite =
        MakeSprite(D3DXVECTOR3(std::cos(c.facingAngle), std::sin(c.facingAngle), 0.0f), c.limit);
    EXPECT_EQ(sprite->IsVisible(), c.visible);
    EXPECT_EQ(sprite->GetVertexCount(), c.visible ? 4 : 0);
    EXPECT_EQ(sprite->GetIndexCount(), c.visible ? 6 : 0);
    if (c.visible)
    {
        EXPECT_EQ(sprite->GetColour(), c.colour);
    }
}

// The eye at (10, 0, 50) lies along (1, 0, 0) once its height is left out; with the height,
// facingTheEye would be about 1.37 radians off and fail its limit of 0.5. A negative limit gives a
// fixed grey: 0.5 * 255 is 127.5, cut to 127, and 3 is held at 255. A positive limit is the half
// angle of a cone, with 76, or 0.3 * 255 cut down, expected close to its edge.
INSTANTIATE_TEST_SUITE_P(
    Limits, SpriteVisibility,
    testing::Values(VisibilityCase{"hiddenAboveMinusATenth", 0.0f, -0.05f, false, 0},
                    VisibilityCase{"greyForNegative", 0.0f, -0.5f, true, Grey(127)},
                    VisibilityCase{"greyClampedToTheByte", 0.0f, -3.0f, true, Grey(255)},
                    VisibilityCase{"zeroAlwaysSeen", 3.0f, 0.0f, true, 0xFFFFFFFF},
                    VisibilityCase{"facingTheEye", 0.0f, 0.5f, true, 0xFFFFFFFF},
                    VisibilityCase{"atTheEdgeOfTheCone", 0.4999f, 0.5f, true, Grey(76)},
                    VisibilityCase{"otherSideOfTheCone", -0.4999f, 0.5f, true, Grey(76)},
                    VisibilityCase{"beyondTheCone", 0.6f, 0.5f, false, 0},
                    VisibilityCase{"facingAway", 3.1f, 0.5f, false, 0}),
    [](const testing::TestParamInfo<VisibilityCase>& info) { return info.param.name; });

TEST_F(SpriteTest, NamesItsTypeAndStartsWhiteAndUnshared)
{
    CPSprite sprite(2.0f);
    EXPECT_EQ(sprite.GetTypeName(), "CPSprite");
    EXPECT_EQ(sprite.GetColour(), 0xFFFFFFFFu);
    EXPECT_EQ(sprite.GetSize(), 2.0f);
    sprite.SetShared(true);
    EXPECT_FALSE(sprite.IsShared());
}

TEST_F(SpriteTest, TheConeTurnsWithTheRootObject)
{
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(0, -1, 0), 0.5f);
    EXPECT_FALSE(sprite->IsVisible());
    ++g_FrameCounter;

    auto* root = new CPGameObject("root");
    ASSERT_TRUE(root->AddChild(owner));
    D3DXQUATERNION quarter;
    const D3DXVECTOR3 up(0, 0, 1);
    D3DXQuaternionRotationAxis(&quarter, &up, D3DX_PI / 2); // (0, -1, 0) turns to (1, 0, 0)
    root->SetRotation(quarter.x, quarter.y, quarter.z, quarter.w);
    owner->SetPosition(0, 0, 0);
    root->UpdateTransforms();
    EXPECT_TRUE(sprite->IsVisible());
    EXPECT_EQ(sprite->GetColour(), 0xFFFFFFFFu);
}

TEST_F(SpriteTest, FillWritesTheSquareInTheViewPlaneThroughTheOwner)
{
    // With an identity view the square lies along the world x and y axes, so corner 0 is the
    // owner's (5, 6, 7) less 1 in x and y. The limit of 0 keeps this camera from hiding the
    // sprite.
    camera.SetViewMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(1, 0, 0), 0.0f);
    owner->SetPosition(5, 6, 7);
    owner->UpdateTransforms();
    sprite->SetCorners(0.1f, 0.2f, 0.8f, 0.9f);

    ASSERT_EQ(DrawFrame(*sprite, 10), 4);
    EXPECT_EQ(vertices[0].position, D3DXVECTOR3(4, 5, 7));
    EXPECT_EQ(vertices[1].position, D3DXVECTOR3(6, 5, 7));
    EXPECT_EQ(vertices[2].position, D3DXVECTOR3(6, 7, 7));
    EXPECT_EQ(vertices[3].position, D3DXVECTOR3(4, 7, 7));
    EXPECT_EQ(vertices[0].texture0, D3DXVECTOR2(0.1f, 0.2f));
    EXPECT_EQ(vertices[1].texture0, D3DXVECTOR2(0.8f, 0.2f));
    EXPECT_EQ(vertices[2].texture0, D3DXVECTOR2(0.8f, 0.9f));
    EXPECT_EQ(vertices[3].texture0, D3DXVECTOR2(0.1f, 0.9f));
    EXPECT_EQ(vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(vertices[0].normal, D3DXVECTOR3(0, 0, 0));
    // The corners 0, 2, 1 and 0, 3, 2, with the base index 10 added to each.
    const std::array<CPRenderIndex, 6> expected = {10, 12, 11, 10, 13, 12};
    EXPECT_EQ(indices, expected);

    sprite->SetAngle(D3DX_PI / 2);
    DrawFrame(*sprite);
    // A quarter turn takes corner 0 from (-1, -1) to (1, -1) about the owner, hence (6, 5). Sine
    // and cosine round, so the check allows a small error.
    EXPECT_NEAR(vertices[0].position.x, 6.0f, 1e-5f);
    EXPECT_NEAR(vertices[0].position.y, 5.0f, 1e-5f);
}

TEST_F(SpriteTest, EffectsRunOnTheCorners)
{
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(1, 0, 0), 0.0f);
    sprite->AddVertexEffect(std::make_unique<CPAnimEffect>(2, 2, 0.0f));
    DrawFrame(*sprite);
    EXPECT_EQ(vertices[2].texture0, D3DXVECTOR2(0.5f, 0.5f));
}

TEST_F(SpriteTest, TheFillKeepsTheDecisionTheCountsWereGivenWhenTheCameraMoves)
{
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(1, 0, 0), 0.5f);
    ASSERT_EQ(sprite->GetVertexCount(), 4);
    // The move falls between the counts and the Fill, when a fresh test would disagree with the
    // space already reserved.
    LookFrom(D3DXVECTOR3(-10, 0, 50)); // now the sprite faces away
    sprite->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_NE(indices[0], kSentinelIndex) << "the four promised vertices are written";
    ++g_FrameCounter;

    indices.fill(kSentinelIndex);
    ASSERT_EQ(sprite->GetVertexCount(), 0);
    LookFrom(D3DXVECTOR3(10, 0, 50)); // facing again, after the counts
    sprite->Fill(vertices.data(), indices.data(), 0, 0);
    EXPECT_EQ(indices[0], kSentinelIndex) << "nothing is written past the reserved space";
    ++g_FrameCounter;

    EXPECT_EQ(DrawFrame(*sprite), 4) << "the next frame tests again";
}

TEST_F(SpriteTest, ATestNotFilledIsRedoneInTheNextFrame)
{
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(1, 0, 0), 0.5f);
    // No Fill follows this count, yet its answer must lapse with the frame rather than wait for
    // one.
    ASSERT_EQ(sprite->GetVertexCount(), 4);
    ++g_FrameCounter;
    LookFrom(D3DXVECTOR3(-10, 0, 50));
    EXPECT_EQ(sprite->GetVertexCount(), 0);
}

TEST_F(SpriteTest, ASpriteWhoseOwnerEndedIsNotDrawn)
{
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(1, 0, 0), 0.0f);
    delete owner;
    EXPECT_EQ(sprite->GetOwner(), nullptr);
    EXPECT_EQ(DrawFrame(*sprite), 0);
    EXPECT_EQ(indices[0], kSentinelIndex);
}

TEST_F(SpriteTest, WithoutACameraTheViewIsTheIdentity)
{
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(1, 0, 0), 0.0f);
    g_CurrentCamera = nullptr;
    ASSERT_EQ(DrawFrame(*sprite), 4);
    EXPECT_EQ(vertices[2].position, D3DXVECTOR3(1, 1, 0));
}

TEST_F(SpriteTest, ACopyIsDrawnAtItsNewOwnerWithTheSameLook)
{
    CPSprite* sprite = MakeSprite(D3DXVECTOR3(1, 0, 0), -0.5f);
    sprite->SetCorners(0.1f, 0.2f, 0.3f, 0.4f);
    sprite->SetAngle(0.25f);
    auto* material = new CPMaterial;
    sprite->SetMaterial(material);
    sprite->AddVertexEffect(std::make_unique<CPAnimEffect>(2, 2, 0.0f));

    CPGameObject* other = MakeOwner(3, 0, 0, "other");
    CPRefPtrT<CPRenderNode> node = sprite->CopyFor(other);
    auto* copy = dynamic_cast<CPSprite*>(node.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), other);
    EXPECT_EQ(copy->GetVisibilityLimit(), -0.5f);
    EXPECT_EQ(copy->GetAngle(), 0.25f);
    EXPECT_EQ(copy->GetMaterial().Get(), material);
    ASSERT_EQ(copy->GetEffects().size(), 1u);
    // The material is the same object in both sprites, while each has an effect object of its own.
    EXPECT_NE(copy->GetEffects()[0].get(), sprite->GetEffects()[0].get());
}
