#pragma once
// The record that picking fills: a ray, how far to search, and what was hit.
// The caller sets the origin, the unit direction, the length (the greatest
// distance to search) and optionally the excluded object; each hit shortens
// the length to its distance, so the record ends holding the nearest hit.
// The level's ray queries also write the point at the length they left.

#include "core/PRefPtr.h"
#include "platform/d3dx/D3DX9Math.h"

class CPGameObject;

class CPRayQuery
{
public:
    // Released in reverse order: script owner, object hit, excluded object.
    CPRefPtrT<CPGameObject> excluded;
    CPRefPtrT<CPGameObject> hitObject;
    CPRefPtrT<CPGameObject> hitScriptOwner;
    float length = 0.0f;
    D3DXPLANE hitPlane; // the face plane that was hit
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
    D3DXVECTOR3 hitPoint;
};
