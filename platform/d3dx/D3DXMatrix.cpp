/*
 * Implements the matrix arithmetic, the builders for rotations, cameras, projections and shadows,
 * and the vector transforms. Elementwise work and products run through MapElements, and points and
 * directions through RowTimesMatrix. These helpers return fresh values, which the public functions
 * store after reading their inputs; that order is what lets an output be one of the inputs.
 * Builders that need only a 3x3 part share RotationMatrix, which completes it with the identity's
 * fourth row and column.
 */
#include "platform/d3dx/D3DXMatrix.h"

#include <cmath>
#include <cstring>

namespace
{
// The operation receives the value, row and column of each element. Results go into a separate
// matrix, so an operation may also read other elements of the source, as the transpose and the
// product do.
template <class Operation> D3DXMATRIX MapElements(const D3DXMATRIX& matrix, Operation operation)
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = operation(matrix.m[row][column], row, column);
    return result;
}

// Each element is a row of m1 times a column of m2; the value MapElements passes in is not needed.
// For translations by 2 and then 3 along x, element _41 is (2, 0, 0, 1) times (1, 0, 0, 3), which
// is 2 + 3 = 5.
D3DXMATRIX Product(const D3DXMATRIX& m1, const D3DXMATRIX& m2)
{
    return MapElements(m1,
                       [&](float, int row, int column)
                       {
                           float sum = 0.0f;
                           for (int k = 0; k < 4; ++k)
                               sum += m1.m[row][k] * m2.m[k][column];
                           return sum;
                       });
}

// The row vector (x, y, z, w) times the matrix.
D3DXVECTOR4 RowTimesMatrix(float x, float y, float z, float w, const D3DXMATRIX& m)
{
    return {x * m._11 + y * m._21 + z * m._31 + w * m._41,
            x * m._12 + y * m._22 + z * m._32 + w * m._42,
            x * m._13 + y * m._23 + z * m._33 + w * m._43,
            x * m._14 + y * m._24 + z * m._34 + w * m._44};
}

D3DXVECTOR3 TransformedPoint(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    const D3DXVECTOR4 h = RowTimesMatrix(v.x, v.y, v.z, 1.0f, m);
    // Only an exact 0 skips the division; a tiny w still divides and can give huge or infinite
    // coordinates. For a matrix whose fourth column is (0, 0, 0, 1), w is 1 and the division
    // changes nothing.
    if (h.w == 0.0f)
        return {h.x, h.y, h.z};
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

D3DXMATRIX RotationMatrix(float m11, float m12, float m13, float m21, float m22, float m23,
                          float m31, float m32, float m33)
{
    return {m11, m12, m13, 0.0f, m21, m22, m23, 0.0f, m31, m32, m33, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

// The inverse by cofactors, computed in double precision. Returns the
// determinant; `inverse` is meaningful only when it is not 0.
double InverseByCofactors(const D3DXMATRIX& matrix, D3DXMATRIX& inverse)
{
    // Widened before any multiplication: a product of two floats is exact in double, so less is
    // lost when nearly equal products are subtracted below.
    double a[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            a[row][column] = matrix.m[row][column];

    // 2x2 minors of the upper two rows (s) and of the lower two rows (c).
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Expansion along the upper two rows: each minor s is paired with the minor c of the lower
    // rows over the other two columns. For a scaling by 2, s0 = 4, c5 = 2 and the other products
    // vanish, giving 8.
    const double determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant == 0.0)
        return 0.0;

    // The transposed cofactors, built from the same minors, so the s and c formulas and the signs
    // here have to change together. In the scaling by 2, the first entry is 2 * c5 = 4, and 4 / 8
    // gives the expected 0.5.
    const double adjugate[4][4] = {
        {a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3, -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3,
         a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3, -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3},
        {-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1, a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1,
         -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1, a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1},
        {a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0, -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0,
         a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0, -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0},
        {-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0, a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0,
         -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0, a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            inverse.m[row][column] = static_cast<float>(adjugate[row][column] / determinant);
    return determinant;
}
} // namespace

// Needs 16 readable floats, taken row by row, so the translation is in values[12] to values[14].
D3DXMATRIX::D3DXMATRIX(const float* values) : D3DMATRIX{}
{
    std::memcpy(&m[0][0], values, sizeof(m));
}

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23,
                       float f24, float f31, float f32, float f33, float f34, float f41, float f42,
                       float f43, float f44)
    : D3DMATRIX{}
{
    const float values[4][4] = {
        {f11, f12, f13, f14}, {f21, f22, f23, f24}, {f31, f32, f33, f34}, {f41, f42, f43, f44}};
    std::memcpy(&m[0][0], values, sizeof(m));
}

// Built on the binary operator, whose result is complete before the assignment, so m *= m reads
// only old elements.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& matrix)
{
    return *this = *this * matrix;
}
D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& matrix)
{
    return *this = *this + matrix;
}
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& matrix)
{
    return *this = *this - matrix;
}
D3DXMATRIX& D3DXMATRIX::operator*=(float f)
{
    return *this = *this * f;
}
D3DXMATRIX& D3DXMATRIX::operator/=(float f)
{
    return *this = *this / f;
}

D3DXMATRIX D3DXMATRIX::operator-() const
{
    return MapElements(*this, [](float value, int, int) { return -value; });
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& matrix) const
{
    return Product(*this, matrix);
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& matrix) const
{
    return MapElements(*this, [&](float value, int row, int column)
                       { return value + matrix.m[row][column]; });
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& matrix) const
{
    return MapElements(*this, [&](float value, int row, int column)
                       { return value - matrix.m[row][column]; });
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const
{
    return MapElements(*this, [f](float value, int, int) { return value * f; });
}

// Divides each element rather than multiplying by 1 / f, which would round twice. A zero f is not
// caught and yields infinities or NaNs.
D3DXMATRIX D3DXMATRIX::operator/(float f) const
{
    return MapElements(*this, [f](float value, int, int) { return value / f; });
}

// Exact comparison without a tolerance: 0 and -0 count as equal, and a matrix holding a NaN
// differs even from itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& matrix) const
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (m[row][column] != matrix.m[row][column])
                return false;
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = RotationMatrix(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// Rounding is enough to fail: a rotation by a float 2 pi leaves a tiny sine off the diagonal.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m)
{
    D3DXMATRIX identity;
    return *m == *D3DXMatrixIdentity(&identity);
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2)
{
    *out = Product(*m1, *m2);
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    *out = MapElements(*m, [m](float, int row, int column) { return m->m[column][row]; });
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    D3DXMATRIX inverse;
    // The narrowing to float matters: a uniform scaling by 1e-16 has a determinant of about 1e-48,
    // nonzero in double but 0 as a float, and is therefore reported as singular. Overflow to
    // infinity and NaN are refused by the same test.
    const float value = static_cast<float>(InverseByCofactors(*m, inverse));
    if (determinant != nullptr)
        *determinant = value;
    if (value == 0.0f || !std::isfinite(value))
        return nullptr;
    *out = inverse;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    // The identity has to come first, since it overwrites the whole matrix, the fourth row
    // included.
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    *out = RotationMatrix(sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, sz);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = RotationMatrix(1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
    return out;
}

// The minus sign sits in the first row here, unlike in the x and z rotations, because the turn
// goes from z to x. At pi / 2 the third row is about (1, 0, 0), so (0, 0, 1) lands on the x axis.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = RotationMatrix(c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = RotationMatrix(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

// Rodrigues' formula laid out for row vectors; it holds only for a unit axis, hence the
// normalisation. For the axis (0, 0, 1) the last element is t + c = 1 and the rest reduces to
// D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    *out = RotationMatrix(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y,
                          t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x,
                          t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c);
    return out;
}

// With row vectors the leftmost factor acts first, so reordering the product changes the result
// once more than one angle is nonzero.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    D3DXMATRIX rollMatrix;
    D3DXMATRIX pitchMatrix;
    D3DXMATRIX yawMatrix;
    D3DXMatrixRotationZ(&rollMatrix, roll);
    D3DXMatrixRotationX(&pitchMatrix, pitch);
    D3DXMatrixRotationY(&yawMatrix, yaw);
    *out = rollMatrix * pitchMatrix * yawMatrix;
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up)
{
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    // The cross product is evaluated first and then normalised in place, because `up` need not be
    // a unit vector or perpendicular to the view direction. It must not be parallel to it: the
    // cross product is then zero and gives no sideways direction.
    D3DXVec3Normalize(&xAxis, D3DXVec3Cross(&xAxis, up, &zAxis));
    D3DXVECTOR3 yAxis;
    // Needs no normalising, being the cross product of two perpendicular unit vectors. The axes
    // become the matrix columns and the fourth row moves the eye to the origin: from eye (0, 0,
    // -5) looking at the origin, _43 is 5, the depth of the target.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f, xAxis.y, yAxis.y, zAxis.y, 0.0f, xAxis.z,
                      yAxis.z, zAxis.z, 0.0f, -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye),
                      -D3DXVec3Dot(&zAxis, eye), 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar)
{
    // The 1 in the third row copies view depth into w, so the later division by w shrinks distant
    // points. Depth runs from 0 at zNear to 1 at zFar: with 1 and 5, depthScale is 1.25, and z = 5
    // gives (6.25 - 1.25) / 5 = 1. The two distances must differ and aspect must not be 0.
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    const float depthScale = zFar / (zFar - zNear);
    *out = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, depthScale,
                      1.0f, 0.0f, 0.0f, -zNear * depthScale, 0.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar)
{
    return D3DXMatrixOrthoOffCenterLH(out, -width / 2.0f, width / 2.0f, -height / 2.0f,
                                      height / 2.0f, zNear, zFar);
}

// Maps left..right and bottom..top to -1..1 and zNear..zFar to 0..1; the ends of each pair must
// differ. For left 0 and right 800 the scale is 0.0025 and the offset -1, so x = 800 gives 1.
// Passing bottom 600 and top 0 flips y, putting y = 0 at the upper edge.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom,
                                       float top, float zNear, float zFar)
{
    *out =
        D3DXMATRIX(2.0f / (right - left), 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f / (zFar - zNear), 0.0f, (left + right) / (left - right),
                   (top + bottom) / (bottom - top), zNear / (zNear - zFar), 1.0f);
    return out;
}

D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane)
{
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, plane);
    const float dot = D3DXPlaneDot(&p, light);
    const float planeRow[4] = {p.a, p.b, p.c, p.d};
    const float lightColumn[4] = {light->x, light->y, light->z, light->w};
    D3DXMATRIX shadow;
    // For the plane y = 0 with normal (0, 1, 0) and the light (0, 1, 0, 0), dot is 1 and only the
    // second diagonal element changes, to 1 - 1 = 0, which drops y and keeps x and z.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            shadow.m[row][column] =
                (row == column ? dot : 0.0f) - planeRow[row] * lightColumn[column];
    *out = shadow;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    *out = TransformedPoint(*v, *m);
    return out;
}

// The result is not renormalised. For surface normals under a non-uniform scaling, the caller has
// to pass the inverse transpose to keep them perpendicular.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const D3DXVECTOR4 h = RowTimesMatrix(v->x, v->y, v->z, 0.0f, *m);
    *out = D3DXVECTOR3(h.x, h.y, h.z);
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    *out = RowTimesMatrix(v->x, v->y, v->z, 1.0f, *m);
    return out;
}

// The given w weighs the translation row: 1 moves the vector fully, 0 not at all. The result is
// not divided by w.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    *out = RowTimesMatrix(v->x, v->y, v->z, v->w, *m);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v,
                                         UINT vStride, const D3DXMATRIX* m, UINT count)
{
    auto* target = reinterpret_cast<unsigned char*>(out);
    const auto* source = reinterpret_cast<const unsigned char*>(v);
    for (UINT i = 0; i < count; ++i)
    {
        // Copying bytes avoids assuming that a record is aligned for or typed as D3DXVECTOR3. The
        // index is widened first so that the offset is computed in size_t, and the bytes between
        // points stay untouched. Each point is read before it is written, so working in place is
        // fine with equal strides.
        float point[3];
        std::memcpy(point, source + std::size_t{i} * vStride, sizeof(point));
        const D3DXVECTOR3 transformed = TransformedPoint(D3DXVECTOR3(point), *m);
        std::memcpy(target + std::size_t{i} * outStride, &transformed.x, sizeof(point));
    }
    return out;
}
