#pragma once
// The boxes and collision shapes that the mesh-file builders give a node.
//
// A geometry record stores the inverse of its shape's rotation: its
// conjugate turns the shape. Every use of the record takes it that way, the
// pick box, the own box and the collision shapes alike, so a box's collision
// shape and its pick box always turn the same way.

#include "Render/MeshFileRecords.h"
#include "core/POrientedBox.h"
#include "core/PRenderVertex.h"

#include <vector>

class CPGameObject;
class CPPhysicData;

// The rotation that turns the record's shape: the conjugate of the stored one.
D3DXQUATERNION ShapeRotation(const CPMeshGeometry& geometry);

// The box of a box record (also of an animated node's own box): centre 0,
// half extents (s1/2, s3/2, s2/2), local matrix the shape rotation followed
// by the translation to (x, y, z + s2/2), so that it stands on its position.
CPOrientedBox GeometryBox(const CPMeshGeometry& geometry);

// A box record adds its box to the object's part boxes and, with physics
// data, a box shape at (x, y, z + s2/2) with sizes s1, s2, s3; a cylinder
// record adds, with physics data, a cylinder shape at (x, y, z) with the
// record's radius value and height s2. Other kinds add nothing.
void AddGeometry(CPGameObject& object, CPPhysicData* physicData, const CPMeshGeometry& geometry);

// The box around the vertex positions (centre and half extents, identity
// matrices); a box of no size at the origin when there is no vertex.
CPOrientedBox VertexBox(const std::vector<CPRenderVertex>& vertices);
