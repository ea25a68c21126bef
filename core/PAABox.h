#pragma once
// An axis-aligned box: culling, the level's trees, sphere and segment tests.
// A plain value type. A default-constructed box is the empty box, ready to
// grow: minimum (1000000, 1000000, 1000000), maximum (-1000000, -1000000,
// -1000000), centre and half extents zero.

#include "platform/d3dx/D3DX9Math.h"

#include <span>

class CPOrientedBox;

// The shadow projection of the current level (identity until a level sets it);
// CPAABox::AddShadow grows boxes by it.
extern D3DXMATRIX g_ShadowMatrix;

class CPAABox
{
public:
    static constexpr float kEmptyExtent = 1000000.0f;

    CPAABox();
    // The box from minimum to maximum, with its centre and half extents.
    CPAABox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);

    // Centre and half extents from minimum and maximum.
    void UpdateCentre();
    // Grows to cover the other box too, then updates centre and half extents.
    void Merge(const CPAABox& other);
    // The same growth as Merge; half extents first, then the centre from them.
    void Include(const CPAABox& other);
    // The box around an oriented box, from its world minimum and maximum.
    void FromOrientedBox(const CPOrientedBox& box);
    // The box around all the oriented boxes. An empty list gives the empty
    // box's minimum and maximum and leaves centre and half extents as they were.
    void FromOrientedBoxes(std::span<const CPOrientedBox> boxes);
    // Grows minimum and maximum to cover the shadow of the box's corners under
    // g_ShadowMatrix as well; centre and half extents are left as they were.
    void AddShadow();

    // True when the box holds no point: a minimum above its maximum (or not a
    // number), as the empty box has.
    bool IsEmpty() const;
    // True when the point lies strictly inside (a point on a face is outside).
    bool Contains(const D3DXVECTOR3& point) const;
    // True when the sphere reaches the box; touching counts.
    bool IntersectsSphere(const D3DXVECTOR3& sphereCentre, float radius) const;
    // True when the segment from `origin` along the unit `direction` for
    // `length` meets the box; touching counts.
    bool IntersectsSegment(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                           float length) const;

    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
    D3DXVECTOR3 halfExtents;
    D3DXVECTOR3 centre;

private:
    void Grow(const D3DXVECTOR3& lower, const D3DXVECTOR3& upper);
    void SetEmptyBounds();
};
