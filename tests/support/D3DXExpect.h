/*
 * Compares D3DX values float by float and returns a gtest assertion result, so a failed
 * expectation names the first component that is off. The Near overloads differ only in the number
 * of floats they pass to FloatsNear, which does the comparing with an absolute tolerance.
 */
#pragma once
// Component-wise near-equality checks for the D3DX math types.

#include "platform/d3dx/D3DX9Math.h"

#include <gtest/gtest.h>

#include <cstddef>

// Not scaled to the values: from 128 up, neighbouring floats lie about 1.5e-5 or more apart, so
// only equal components pass. Give a larger tolerance there.
inline constexpr float kD3DXTolerance = 1e-5f;

inline testing::AssertionResult FloatsNear(const float* actual, const float* expected,
                                           std::size_t count, float tolerance)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const float difference = actual[i] - expected[i];
        // The range test is negated so that a NaN difference fails, since comparisons with NaN are
        // false. Two equal infinities fail too, as their difference is NaN.
        if (!(difference <= tolerance && difference >= -tolerance))
            return testing::AssertionFailure()
                   << "component " << i << " is " << actual[i] << ", expected " << expected[i];
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult Near(const D3DXVECTOR2& actual, const D3DXVECTOR2& expected,
                                     float tolerance = kD3DXTolerance)
{
    return FloatsNear(actual, expected, 2, tolerance);
}

inline testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                     float tolerance = kD3DXTolerance)
{
    return FloatsNear(actual, expected, 3, tolerance);
}

inline testing::AssertionResult Near(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected,
                                     float tolerance = kD3DXTolerance)
{
    return FloatsNear(actual, expected, 4, tolerance);
}

// Compares components, not rotations: q and -q turn a vector alike but do not match here.
inline testing::AssertionResult Near(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected,
                                     float tolerance = kD3DXTolerance)
{
    return FloatsNear(actual, expected, 4, tolerance);
}

inline testing::AssertionResult Near(const D3DXPLANE& actual, const D3DXPLANE& expected,
                                     float tolerance = kD3DXTolerance)
{
    return FloatsNear(actual, expected, 4, tolerance);
}

inline testing::AssertionResult Near(const D3DXCOLOR& actual, const D3DXCOLOR& expected,
                                     float tolerance = kD3DXTolerance)
{
    return FloatsNear(actual, expected, 4, tolerance);
}

// The elements are numbered row by row, so component 13 in a failure message is _42.
inline testing::AssertionResult Near(const D3DXMATRIX& actual, const D3DXMATRIX& expected,
                                     float tolerance = kD3DXTolerance)
{
    return FloatsNear(actual, expected, 16, tolerance);
}
