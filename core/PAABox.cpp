/*
 * Keeps a box in two forms, its minimum and maximum and the centre and half extents derived from
 * them. Grow changes only the first pair, so its callers decide whether and how the second
 * follows. IsEmpty and IntersectsSphere read the first pair, while Contains and IntersectsSegment
 * read the second, so they see a growth only once the centre and half extents have been updated.
 */
#include "core/PAABox.h"

#include "core/POrientedBox.h"

#include <cmath>

D3DXMATRIX g_ShadowMatrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                          0.0f, 0.0f, 0.0f, 1.0f);

namespace
{
// How far a coordinate lies outside [low, high]; 0 inside or on a face.
float DistanceOutside(float value, float low, float high)
{
    if (value < low)
        return low - value;
    if (value > high)
        return value - high;
    return 0.0f;
}
} // namespace

CPAABox::CPAABox()
{
    SetEmptyBounds();
}

CPAABox::CPAABox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
    : minimum(minimum), maximum(maximum)
{
    UpdateCentre();
}

void CPAABox::UpdateCentre()
{
    // Bounds of 2 and 6 on an axis give centre 4 and half extent 2.
    centre = (minimum + maximum) / 2.0f;
    halfExtents = (maximum - minimum) / 2.0f;
}

void CPAABox::Merge(const CPAABox& other)
{
    Grow(other.minimum, other.maximum);
    UpdateCentre();
}

void CPAABox::Include(const CPAABox& other)
{
    Grow(other.minimum, other.maximum);
    // Adding the half extents to the minimum can round differently from halving the sum as
    // UpdateCentre does, so exchanging the two may change the last bits.
    halfExtents = (maximum - minimum) / 2.0f;
    centre = minimum + halfExtents;
}

void CPAABox::FromOrientedBox(const CPOrientedBox& box)
{
    minimum = box.GetMin();
    maximum = box.GetMax();
    halfExtents = (maximum - minimum) / 2.0f;
    centre = minimum + halfExtents;
}

void CPAABox::FromOrientedBoxes(std::span<const CPOrientedBox> boxes)
{
    if (boxes.empty())
    {
        SetEmptyBounds();
        return;
    }
    // The first box replaces the old bounds outright, so they have no part in the result.
    minimum = boxes.front().GetMin();
    maximum = boxes.front().GetMax();
    for (const CPOrientedBox& box : boxes.subspan(1))
        Grow(box.GetMin(), box.GetMax());
    UpdateCentre();
}

void CPAABox::AddShadow()
{
    // Copied because Grow moves the bounds during the loop; the corners must stay those of the box
    // before its shadow was added.
    const D3DXVECTOR3 low = minimum;
    const D3DXVECTOR3 high = maximum;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of the corner number pick the high x, y and z: corner 5 is (high.x,
        // low.y, high.z).
        const D3DXVECTOR3 point((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                (corner & 4) ? high.z : low.z);
        D3DXVECTOR3 shadow;
        D3DXVec3TransformCoord(&shadow, &point, &g_ShadowMatrix);
        Grow(shadow, shadow);
    }
}

bool CPAABox::IsEmpty() const
{
    // Comparisons with NaN are false, so negating the whole test makes such a box empty.
    return !(minimum.x <= maximum.x && minimum.y <= maximum.y && minimum.z <= maximum.z);
}

bool CPAABox::Contains(const D3DXVECTOR3& point) const
{
    return std::fabs(centre.x - point.x) < halfExtents.x &&
           std::fabs(centre.y - point.y) < halfExtents.y &&
           std::fabs(centre.z - point.z) < halfExtents.z;
}

bool CPAABox::IntersectsSphere(const D3DXVECTOR3& sphereCentre, float radius) const
{
    // The offset from the box's nearest point, without signs. For a box from 0 to 2 on each axis
    // and a centre at (5, 1, 6) it is (3, 0, 4), squared length 25, so a radius of 5 just touches.
    const D3DXVECTOR3 outside(DistanceOutside(sphereCentre.x, minimum.x, maximum.x),
                              DistanceOutside(sphereCentre.y, minimum.y, maximum.y),
                              DistanceOutside(sphereCentre.z, minimum.z, maximum.z));
    return D3DXVec3LengthSq(&outside) <= radius * radius;
}

bool CPAABox::IntersectsSegment(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                float length) const
{
    // A separating axis test on the segment's midpoint and half length; e runs from that midpoint
    // to the box's centre.
    const float h = length / 2.0f;
    const D3DXVECTOR3 e = centre - (origin + direction * h);
    const D3DXVECTOR3 r = direction;
    const D3DXVECTOR3& half = halfExtents;

    if (std::fabs(e.x) > std::fabs(r.x) * h + half.x ||
        std::fabs(e.y) > std::fabs(r.y) * h + half.y ||
        std::fabs(e.z) > std::fabs(r.z) * h + half.z)
        return false;
    // The remaining axes are the cross products of the direction with x, y and z. The segment is
    // perpendicular to them and projects to a point, so only the box's half extents count.
    if (std::fabs(e.y * r.z - e.z * r.y) > std::fabs(r.z) * half.y + std::fabs(r.y) * half.z)
        return false;
    if (std::fabs(e.z * r.x - e.x * r.z) > std::fabs(r.z) * half.x + std::fabs(r.x) * half.z)
        return false;
    return !(std::fabs(e.x * r.y - e.y * r.x) > std::fabs(r.y) * half.x + std::fabs(r.x) * half.y);
}

void CPAABox::Grow(const D3DXVECTOR3& lower, const D3DXVECTOR3& upper)
{
    D3DXVec3Minimize(&minimum, &minimum, &lower);
    D3DXVec3Maximize(&maximum, &maximum, &upper);
}

void CPAABox::SetEmptyBounds()
{
    // Inverted bounds let the first Grow take over the added bounds exactly, provided they lie
    // within plus or minus kEmptyExtent.
    minimum = D3DXVECTOR3(kEmptyExtent, kEmptyExtent, kEmptyExtent);
    maximum = -minimum;
}
