/*
 * The binary operators are inline and return new values; the compound assignments and the
 * pointer-style functions are declared here and built on those operators in the source file.
 * Components lie one after another from x, so a vector converts to a float pointer for code that
 * wants a raw array. The three-float type adds no data to D3DVECTOR, so the two interchange
 * freely.
 */
#pragma once
// D3DX vectors of two, three and four floats and the vector functions that
// need no matrix. Unlike the originals, default-constructed vectors are zero.
// Every function returns its output pointer and allows the output to be one
// of its inputs. Normalising a zero vector gives the zero vector.

#include "platform/d3d9/D3DTypes.h"

// Two floats used as a value: the operators other than the compound assignments leave their
// operands unchanged.
struct D3DXVECTOR2
{
    // Declaration order matters: the float pointer conversions hand out &x as the start of the
    // whole vector.
    float x = 0.0f;
    float y = 0.0f;

    D3DXVECTOR2() = default;
    D3DXVECTOR2(float x, float y) : x(x), y(y) {}
    // Reads two floats from the pointer. It is explicit so that a float pointer does not turn into
    // a vector unnoticed in a call.
    explicit D3DXVECTOR2(const float* values) : x(values[0]), y(values[1]) {}

    // Also makes v[1] work, as indexing of the returned pointer. The pointer is valid for as long
    // as the vector lives, and writes through it change the vector.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v);
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v);
    D3DXVECTOR2& operator*=(float f);
    D3DXVECTOR2& operator/=(float f);

    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return {-x, -y}; }
    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
    D3DXVECTOR2 operator*(float f) const { return {x * f, y * f}; }
    // Divides each component directly, without a test for zero: with IEEE floats (1, 0) / 0 gives
    // infinity and NaN.
    D3DXVECTOR2 operator/(float f) const { return {x / f, y / f}; }
    // Lets the scalar stand on the left; the member operator covers the vector on the left.
    friend D3DXVECTOR2 operator*(float f, const D3DXVECTOR2& v) { return v * f; }

    // Exact comparison with no tolerance: 0.0 equals -0.0, and a vector holding NaN is unequal
    // even to itself.
    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Deriving from D3DVECTOR lets this type be passed wherever Direct3D takes that struct. New data
// members here would break its use as a packed array of three floats.
struct D3DXVECTOR3 : public D3DVECTOR
{
    // The empty braces value-initialise the base; without them x, y and z would be left
    // indeterminate.
    D3DXVECTOR3() : D3DVECTOR{} {}
    D3DXVECTOR3(float x, float y, float z) : D3DVECTOR{x, y, z} {}
    // Implicit on purpose of use: a plain D3DVECTOR can be given directly to functions and
    // operators that take this type by const reference.
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
    explicit D3DXVECTOR3(const float* values) : D3DVECTOR{values[0], values[1], values[2]} {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v);
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v);
    D3DXVECTOR3& operator*=(float f);
    D3DXVECTOR3& operator/=(float f);

    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    D3DXVECTOR3 operator*(float f) const { return {x * f, y * f, z * f}; }
    D3DXVECTOR3 operator/(float f) const { return {x / f, y / f, z / f}; }
    friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

// The arithmetic treats w like x, y and z; nothing here divides by w or holds it at 1.
struct D3DXVECTOR4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    D3DXVECTOR4() = default;
    D3DXVECTOR4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // Accepts a D3DXVECTOR3 too, through its base. In homogeneous coordinates a w of 1 makes a
    // point and 0 a direction.
    D3DXVECTOR4(const D3DVECTOR& xyz, float w) : x(xyz.x), y(xyz.y), z(xyz.z), w(w) {}
    explicit D3DXVECTOR4(const float* values)
        : x(values[0]), y(values[1]), z(values[2]), w(values[3])
    {
    }

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    D3DXVECTOR4& operator+=(const D3DXVECTOR4& v);
    D3DXVECTOR4& operator-=(const D3DXVECTOR4& v);
    D3DXVECTOR4& operator*=(float f);
    D3DXVECTOR4& operator/=(float f);

    D3DXVECTOR4 operator+() const { return *this; }
    D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }
    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const
    {
        return {x + v.x, y + v.y, z + v.z, w + v.w};
    }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const
    {
        return {x - v.x, y - v.y, z - v.z, w - v.w};
    }
    D3DXVECTOR4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    // Divides w as well, so v / v.w projects: (2, 4, 6, 2) / 2 gives (1, 2, 3, 1).
    D3DXVECTOR4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
    friend D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return v * f; }

    bool operator==(const D3DXVECTOR4& v) const
    {
        return x == v.x && y == v.y && z == v.z && w == v.w;
    }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

float D3DXVec2Length(const D3DXVECTOR2* v);
// Saves the square root when lengths are just compared: a length below 5 is a squared length below
// 25.
float D3DXVec2LengthSq(const D3DXVECTOR2* v);
float D3DXVec2Dot(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);

float D3DXVec3Length(const D3DXVECTOR3* v);
float D3DXVec3LengthSq(const D3DXVECTOR3* v);
float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s);
// v1 + s (v2 - v1); s is not clamped.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s);
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);

float D3DXVec4Length(const D3DXVECTOR4* v);
float D3DXVec4Dot(const D3DXVECTOR4* v1, const D3DXVECTOR4* v2);
// Scales over all four components, so x, y and z alone need not have unit length: (0, 3, 0, 4)
// gives (0, 0.6, 0, 0.8).
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
