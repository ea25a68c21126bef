/*
 * Checks the matrices, frustum planes and box test of the perspective camera, and the starting
 * state of the base camera. Setters only store values; Update takes them up for the view or the
 * projection whose flag is marked, renews the matrices and planes that depend on it and clears the
 * flag. A test therefore sets values, marks the flag and calls Update before it looks. Input that
 * gives no usable matrix must leave the earlier results in place, which several tests compare with
 * copies taken beforehand.
 */
#include "Render/PBaseCamera.h"
#include "Render/PPerspectiveCamera.h"
#include "core/ConfigSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

constexpr float kTolerance = 1e-4f;

// Uses EXPECT, so one run lists all the entries that differ and not just the first.
void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], kTolerance)
                << "row " << row << ", column " << column;
        }
    }
}

D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
}

// Compares bit for bit, to show that the planes were left alone and not merely rebuilt to nearly
// the same values. sizeof covers the planes only as long as Planes stores them inside itself.
bool SameBytes(const CPPerspectiveCamera::Planes& a, const CPPerspectiveCamera::Planes& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

// False as soon as one of the sixteen entries is NaN or infinite; row 0 is checked first, then
// rows 1 to 3.
bool IsFinite(const D3DXMATRIX& matrix)
{
    for (float value : matrix.m[0])
        if (!std::isfinite(value))
            return false;
    for (int row = 1; row < 4; ++row)
        for (float value : matrix.m[row])
            if (!std::isfinite(value))
                return false;
    return true;
}

// Screen 640 x 480 (aspect 4/3); the camera at the origin looks along +x with
// z up: its right is world +y, its up world +z.
class PerspectiveCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Update takes the aspect ratio from these globals, so they are set before it runs.
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        camera.SetEye({0.0f, 0.0f, 0.0f});
        camera.SetTarget({1.0f, 0.0f, 0.0f});
        camera.SetUp({0.0f, 0.0f, 1.0f});
        // 70 degrees in radians, the full vertical angle.
        camera.SetFieldOfView(1.2217305f);
        camera.SetNear(1.0f);
        camera.SetFar(100.0f);
        // A new camera starts with both flags clear, so without these marks Update would ignore
        // the values above.
        camera.MarkViewDirty();
        camera.MarkProjectionDirty();
        camera.Update();
    }
    // The screen size is global and would otherwise carry over into other tests.
    void TearDown() override { ResetConfigSettings(); }

    CPPerspectiveCamera camera;
};

// cot(70 degrees / 2), the vertical scale of the projection.
constexpr float kYScale = 1.4281480f;

} // namespace

TEST(BaseCamera, StartsWithIdentityMatricesAndNamesItsType)
{
    CPBaseCamera camera;
    ExpectMatrixNear(camera.GetViewMatrix(), Identity());
    ExpectMatrixNear(camera.GetProjectionMatrix(), Identity());
    ExpectMatrixNear(camera.GetFarFixedProjectionMatrix(), Identity());
    ExpectMatrixNear(camera.GetDirectionViewMatrix(), Identity());
    ExpectMatrixNear(camera.GetInverseDirectionViewMatrix(), Identity());
    EXPECT_EQ(camera.GetTypeName(), "CPBaseCamera");
    EXPECT_EQ(camera.GetInstanceSize(), sizeof(CPBaseCamera));
}

TEST(BaseCamera, SetViewMatrixCopiesTheMatrix)
{
    CPBaseCamera camera;
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 1.0f, 2.0f, 3.0f);
    camera.SetViewMatrix(view);
    EXPECT_EQ(camera.GetViewMatrix(), view);
}

TEST(PerspectiveCamera, BeforeItsFirstUpdateTheFrustumIsTheIdentityClipBox)
{
    const CPPerspectiveCamera camera;
    EXPECT_EQ(camera.GetTypeName(), "CPPerspectiveCamera");
    EXPECT_FALSE(camera.IsViewDirty());
    EXPECT_FALSE(camera.IsProjectionDirty());
    ExpectMatrixNear(camera.GetViewProjectionMatrix(), Identity());
    ExpectMatrixNear(camera.GetInverseViewProjectionMatrix(), Identity());
    // With identity matrices the frustum is Direct3D's clip box, x and y from -1 to 1 and z from 0
    // to 1. This box lies inside it; the next one, from z 2 to 3, is past the far side.
    EXPECT_TRUE(camera.IsBoxVisible({-0.5f, -0.5f, 0.2f}, {0.5f, 0.5f, 0.8f}));
    EXPECT_FALSE(camera.IsBoxVisible({-0.5f, -0.5f, 2.0f}, {0.5f, 0.5f, 3.0f}));
}

TEST(PerspectiveCamera, ABoxWithOneCornerExactlyOnAPlaneAndTheRestOutsideIsNotVisible)
{
    // The near plane of the identity frustum is z = 0, normal +z.
    const CPPerspectiveCamera camera;
    // The corner at the origin has distance 0 from the near plane, and 0 does not count as in
    // front. Raising the top to 0.001 puts corners in front of it, and the box becomes visible.
    EXPECT_FALSE(camera.IsBoxVisible({-2.0f, -2.0f, -1.0f}, {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(camera.IsBoxVisible({-2.0f, -2.0f, -1.0f}, {0.0f, 0.0f, 0.001f}));
}

TEST(PerspectiveCamera, PlaneFromPointsIsNotNormalised)
{
    // The edges (3, 0, 0) and (0, 4, 0) have the cross product (0, 0, 12), and d is -12 * 2 = -24.
    // The length 12 stays in the plane, so a value from it is a true distance only after
    // normalising; its sign is right either way.
    const D3DXPLANE plane = CPPerspectiveCamera::PlaneFromPoints(
        {0.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 2.0f}, {0.0f, 4.0f, 2.0f});
    EXPECT_EQ(plane, D3DXPLANE(0.0f, 0.0f, 12.0f, -24.0f));
}

TEST_F(PerspectiveCameraTest, UpdateBuildsTheViewAndProjectionMatrices)
{
    EXPECT_FALSE(camera.IsViewDirty());
    EXPECT_FALSE(camera.IsProjectionDirty());
    // Vectors are rows here: world x goes to view z (forward), world y to view x (right) and world
    // z to view y (up).
    const D3DXMATRIX view(0, 0, 1, 0, //
                          1, 0, 0, 0, //
                          0, 1, 0, 0, //
                          0, 0, 0, 1);
    ExpectMatrixNear(camera.GetViewMatrix(), view);
    // The eye is at the origin, so the view has no translation and both matrices agree.
    ExpectMatrixNear(camera.GetDirectionViewMatrix(), view);
    // Far / (far - near) with 1 and 100. The entry below it is -near times that, which is just -q
    // because near is 1.
    const float q = 100.0f / 99.0f;
    // The horizontal scale is the vertical one divided by the aspect ratio 4/3, hence the factor
    // 0.75.
    const D3DXMATRIX projection(kYScale * 0.75f, 0, 0, 0, //
                                0, kYScale, 0, 0,         //
                                0, 0, q, 1,               //
                                0, 0, -q, 0);
    ExpectMatrixNear(camera.GetProjectionMatrix(), projection);
    // This projection keeps a far distance of 1000 whatever SetFar was given, so it differs from
    // the other only in its depth terms.
    const float fixedQ = 1000.0f / 999.0f;
    const D3DXMATRIX farFixed(kYScale * 0.75f, 0, 0, 0, //
                              0, kYScale, 0, 0,         //
                              0, 0, fixedQ, 1,          //
                              0, 0, -fixedQ, 0);
    ExpectMatrixNear(camera.GetFarFixedProjectionMatrix(), farFixed);
    ExpectMatrixNear(camera.GetViewProjectionMatrix(), view * projection);
    ExpectMatrixNear(camera.GetDirectionViewProjectionMatrix(), view * farFixed);
}

TEST_F(PerspectiveCameraTest, InverseMatricesUndoTheirMatrices)
{
    // An eye off the origin and a slanted view, so that both rotation and translation have to be
    // undone.
    camera.SetEye({5.0f, -3.0f, 2.0f});
    camera.SetTarget({9.0f, 4.0f, 1.0f});
    camera.MarkViewDirty();
    camera.Update();
    ExpectMatrixNear(camera.GetViewMatrix() * camera.GetInverseViewMatrix(), Identity());
    ExpectMatrixNear(camera.GetDirectionViewMatrix() * camera.GetInverseDirectionViewMatrix(),
                     Identity());
    ExpectMatrixNear(camera.GetViewProjectionMatrix() * camera.GetInverseViewProjectionMatrix(),
                     Identity());
    // The inverse view is the camera's world matrix: its translation is the eye.
    EXPECT_NEAR(camera.GetInverseViewMatrix()._41, 5.0f, kTolerance);
    EXPECT_NEAR(camera.GetInverseViewMatrix()._42, -3.0f, kTolerance);
    EXPECT_NEAR(camera.GetInverseViewMatrix()._43, 2.0f, kTolerance);
}

TEST_F(PerspectiveCameraTest, APointOnTheViewAxisProjectsToTheScreenCentre)
{
    const D3DXVECTOR3 point(10.0f, 0.0f, 0.0f);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &camera.GetViewProjectionMatrix());
    // The division by w is what gives screen position; w is the depth along the view, 10 for this
    // point.
    EXPECT_NEAR(clip.x / clip.w, 0.0f, kTolerance);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, kTolerance);
}

TEST_F(PerspectiveCameraTest, NearPlaneFacesAlongTheViewAtTheNearDistance)
{
    D3DXPLANE nearPlane;
    // The stored planes are not of unit length, so they are normalised before their distances are
    // read.
    D3DXPlaneNormalize(&nearPlane, &camera.GetFrustumPlanes()[CPPerspectiveCamera::kNearPlane]);
    EXPECT_NEAR(nearPlane.a, 1.0f, kTolerance);
    EXPECT_NEAR(nearPlane.b, 0.0f, kTolerance);
    EXPECT_NEAR(nearPlane.c, 0.0f, kTolerance);
    // The plane is x - 1 = 0 and is positive for x above 1, towards the inside. The far plane, -x
    // + 100 = 0, faces back the same way, so a point inside is positive for both.
    EXPECT_NEAR(nearPlane.d, -1.0f, kTolerance);
    D3DXPLANE farPlane;
    D3DXPlaneNormalize(&farPlane, &camera.GetFrustumPlanes()[CPPerspectiveCamera::kFarPlane]);
    EXPECT_NEAR(farPlane.a, -1.0f, kTolerance);
    // A looser tolerance, because float error grows with a distance of 100.
    EXPECT_NEAR(farPlane.d, 100.0f, 1e-2f);
}

// One box in world space and the expected answer. The table has a box wholly beyond and a box
// straddling for each side of the frustum.
struct BoxCase
{
    const char* name;
    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
    bool visible;
};

// At distance 50 the frustum reaches 46.68 to each side (world y) and 35.01
// up and down (world z).
const BoxCase kBoxCases[] = {
    {"inside", {49, -1, -1}, {51, 1, 1}, true},
    {"enclosing the eye", {-2, -2, -2}, {2, 2, 2}, true},
    {"wholly behind the eye", {-20, -1, -1}, {-10, 1, 1}, false},
    {"before the near plane", {0.2f, -0.1f, -0.1f}, {0.5f, 0.1f, 0.1f}, false},
    {"straddling the near plane", {0.5f, -0.1f, -0.1f}, {2, 0.1f, 0.1f}, true},
    {"beyond the far plane", {150, -1, -1}, {160, 1, 1}, false},
    {"straddling the far plane", {90, -1, -1}, {110, 1, 1}, true},
    {"left of the left plane", {49, -60, -1}, {51, -50, 1}, false},
    {"straddling the left plane", {49, -50, -1}, {51, -40, 1}, true},
    {"right of the right plane", {49, 50, -1}, {51, 60, 1}, false},
    {"straddling the right plane", {49, 40, -1}, {51, 50, 1}, true},
    {"above the top plane", {49, -1, 40}, {51, 1, 50}, false},
    {"straddling the top plane", {49, -1, 30}, {51, 1, 40}, true},
    {"below the bottom plane", {49, -1, -50}, {51, 1, -40}, false},
    {"straddling the bottom plane", {49, -1, -40}, {51, 1, -30}, true},
};

// The box around the eye shows that corners need not be inside: at distance 2 the frustum reaches
// only 1.87 sideways and 1.40 up, less than the corners at 2. It still counts as visible because
// no single plane has all its corners behind.
TEST_F(PerspectiveCameraTest, BoxesInsideOutsideAndStraddlingEachPlane)
{
    for (const BoxCase& box : kBoxCases)
        EXPECT_EQ(camera.IsBoxVisible(box.minimum, box.maximum), box.visible) << box.name;
}

TEST_F(PerspectiveCameraTest, ABoxOutsideAFrustumCornerButBehindNoPlaneCountsAsVisible)
{
    // Looking along the diagonal of x and y, one side plane runs at 1.97
    // degrees from the x axis and meets the far plane near (136.7, 4.7). The
    // box lies beyond that corner, yet each of the two planes has one of its
    // corners in front.
    camera.SetTarget({1.0f, 1.0f, 0.0f});
    camera.MarkViewDirty();
    camera.Update();
    // The corner (137, 2) lies 139 / 1.414 = 98.3 along the view, in front of the far plane at
    // 100, and (137, 8) is on the inner side of the side plane. No plane rejects the box, so the
    // answer is true although it misses the frustum.
    EXPECT_TRUE(camera.IsBoxVisible({137, 2, -1}, {140, 8, 1}));
    // Moved out to x 150, the nearest corner is 152 / 1.414 = 107.5 along the view, so the far
    // plane alone rejects the box.
    EXPECT_FALSE(camera.IsBoxVisible({150, 2, -1}, {160, 8, 1}));
}

TEST_F(PerspectiveCameraTest, UpdateWithNeitherFlagSetChangesNothing)
{
    const CPPerspectiveCamera::Planes planes = camera.GetFrustumPlanes();
    const D3DXMATRIX view = camera.GetViewMatrix();
    const D3DXMATRIX viewProjection = camera.GetViewProjectionMatrix();
    camera.SetEye({-30.0f, 0.0f, 0.0f});
    camera.SetFieldOfView(0.5f);
    // The new eye and angle are stored but unmarked, so this call must not touch a single bit.
    camera.Update();
    EXPECT_TRUE(SameBytes(camera.GetFrustumPlanes(), planes));
    EXPECT_EQ(camera.GetViewMatrix(), view);
    EXPECT_EQ(camera.GetViewProjectionMatrix(), viewProjection);
}

TEST_F(PerspectiveCameraTest, ChangingOnlyTheFieldOfViewKeepsTheView)
{
    const D3DXMATRIX view = camera.GetViewMatrix();
    const D3DXMATRIX projection = camera.GetProjectionMatrix();
    // A new eye without the view flag is not taken up.
    camera.SetEye({-30.0f, 0.0f, 0.0f});
    // Half the angle has a tangent of 0.255; times 4/3, the frustum reaches about 17 to each side
    // at distance 51. The box checked last spans y -40 to -30, which the 70-degree frustum still
    // covered.
    camera.SetFieldOfView(0.5f);
    camera.MarkProjectionDirty();
    camera.Update();
    EXPECT_EQ(camera.GetViewMatrix(), view);
    EXPECT_NE(camera.GetProjectionMatrix(), projection);
    // The product is rebuilt from the kept view and the new projection, though only the projection
    // was marked.
    ExpectMatrixNear(camera.GetViewProjectionMatrix(), view * camera.GetProjectionMatrix());
    // The narrower frustum no longer reaches a box it used to see.
    EXPECT_FALSE(camera.IsBoxVisible({49, -40, -1}, {51, -30, 1}));
}

TEST_F(PerspectiveCameraTest, DegenerateViewsKeepThePreviousViewAndStayFinite)
{
    const D3DXMATRIX view = camera.GetViewMatrix();
    const CPPerspectiveCamera::Planes planes = camera.GetFrustumPlanes();
    const struct
    {
        D3DXVECTOR3 eye;
        D3DXVECTOR3 target;
        D3DXVECTOR3 up;
    } degenerate[] = {
        {{3, 3, 3}, {3, 3, 3}, {0, 0, 1}}, // eye on the target
        {{0, 0, 0}, {0, 0, 5}, {0, 0, 1}}, // up along the view
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, // no up vector
    };
    // The camera keeps its bad values from one round to the next, so each case sets eye, target
    // and up together. In all three, no right-hand direction can be formed from the view and up
    // vectors.
    for (const auto& views : degenerate)
    {
        camera.SetEye(views.eye);
        camera.SetTarget(views.target);
        camera.SetUp(views.up);
        camera.MarkViewDirty();
        camera.Update();
        // The flag is cleared even though the view was refused: the camera does not try again
        // until it is marked again.
        EXPECT_FALSE(camera.IsViewDirty());
        EXPECT_EQ(camera.GetViewMatrix(), view);
        EXPECT_TRUE(IsFinite(camera.GetInverseViewMatrix()));
        EXPECT_TRUE(IsFinite(camera.GetDirectionViewProjectionMatrix()));
        EXPECT_TRUE(SameBytes(camera.GetFrustumPlanes(), planes));
    }
}

TEST_F(PerspectiveCameraTest, AProjectionWithoutInverseKeepsThePreviousPlanes)
{
    const CPPerspectiveCamera::Planes planes = camera.GetFrustumPlanes();
    // With near equal to far, the depth term would divide by far - near = 0.
    camera.SetNear(10.0f);
    camera.SetFar(10.0f);
    camera.MarkProjectionDirty();
    camera.Update();
    EXPECT_TRUE(SameBytes(camera.GetFrustumPlanes(), planes));
    EXPECT_TRUE(IsFinite(camera.GetInverseViewProjectionMatrix()));
}

// A complete set of projection input. Nothing is left over from the case before, so a refusal can
// only come from the values in the row itself.
struct ProjectionCase
{
    const char* name;
    float fieldOfView;
    float nearDistance;
    float farDistance;
    int screenWidth;
    int screenHeight;
};

// Zero angle and zero screen sizes lead to a division by zero, while NaN and infinity spread
// through the matrix. The row with near at 1000 is fine for the ordinary projection, up to 2000,
// but leaves the one with the fixed far distance no depth; both are then refused, so the two
// matrices stay a matching pair.
const ProjectionCase kUnbuildableProjections[] = {
    {"no field of view", 0.0f, 1.0f, 100.0f, 640, 480},
    {"negative field of view", -0.5f, 1.0f, 100.0f, 640, 480},
    {"NaN field of view", std::nanf(""), 1.0f, 100.0f, 640, 480},
    {"near equal to far", 1.0f, 10.0f, 10.0f, 640, 480},
    {"near at the fixed far distance", 1.0f, 1000.0f, 2000.0f, 640, 480},
    {"infinite far", 1.0f, 1.0f, INFINITY, 640, 480},
    {"no screen width", 1.0f, 1.0f, 100.0f, 0, 480},
    {"no screen height", 1.0f, 1.0f, 100.0f, 640, 0},
    {"no screen", 1.0f, 1.0f, 100.0f, 0, 0},
};

TEST_F(PerspectiveCameraTest, AProjectionThatCannotBeBuiltKeepsThePreviousMatricesAndPlanes)
{
    const D3DXMATRIX projection = camera.GetProjectionMatrix();
    const D3DXMATRIX farFixed = camera.GetFarFixedProjectionMatrix();
    const D3DXMATRIX viewProjection = camera.GetViewProjectionMatrix();
    const D3DXMATRIX directionViewProjection = camera.GetDirectionViewProjectionMatrix();
    const CPPerspectiveCamera::Planes planes = camera.GetFrustumPlanes();
    for (const ProjectionCase& unbuildable : kUnbuildableProjections)
    {
        camera.SetFieldOfView(unbuildable.fieldOfView);
        camera.SetNear(unbuildable.nearDistance);
        camera.SetFar(unbuildable.farDistance);
        // The screen size is an input like the rest, read from the globals at Update; TearDown
        // puts it back.
        g_ScreenWidth = unbuildable.screenWidth;
        g_ScreenHeight = unbuildable.screenHeight;
        camera.MarkProjectionDirty();
        camera.Update();
        // As with the view, a refused projection still uses up its flag.
        EXPECT_FALSE(camera.IsProjectionDirty()) << unbuildable.name;
        EXPECT_EQ(camera.GetProjectionMatrix(), projection) << unbuildable.name;
        EXPECT_EQ(camera.GetFarFixedProjectionMatrix(), farFixed) << unbuildable.name;
        // The combined matrices and the planes have to stay as well, or they would no longer match
        // the projection that was kept.
        EXPECT_EQ(camera.GetViewProjectionMatrix(), viewProjection) << unbuildable.name;
        EXPECT_EQ(camera.GetDirectionViewProjectionMatrix(), directionViewProjection)
            << unbuildable.name;
        EXPECT_TRUE(SameBytes(camera.GetFrustumPlanes(), planes)) << unbuildable.name;
    }
}
