#include "Render/MeshNodeShapes.h"

#include "core/PGameObject.h"
#include "world/PPhysicData.h"

namespace
{

// Where a box record's shape stands: its position raised by half its height.
D3DXVECTOR3 BoxCentre(const CPMeshGeometry& geometry)
{
    return {geometry.position.x, geometry.position.y, geometry.position.z + geometry.size2 / 2.0f};
}

} // namespace

D3DXQUATERNION ShapeRotation(const CPMeshGeometry& geometry)
{
    D3DXQUATERNION rotation;
    D3DXQuaternionConjugate(&rotation, &geometry.rotation);
    return rotation;
}

CPOrientedBox GeometryBox(const CPMeshGeometry& geometry)
{
    CPOrientedBox box(
        D3DXVECTOR3(0.0f, 0.0f, 0.0f),
        D3DXVECTOR3(geometry.size1 / 2.0f, geometry.size3 / 2.0f, geometry.size2 / 2.0f));
    const D3DXQUATERNION rotation = ShapeRotation(geometry);
    const D3DXVECTOR3 centre = BoxCentre(geometry);
    D3DXMATRIX turn;
    D3DXMATRIX move;
    D3DXMatrixRotationQuaternion(&turn, &rotation);
    D3DXMatrixTranslation(&move, centre.x, centre.y, centre.z);
    box.SetLocalMatrix(turn * move);
    return box;
}

void AddGeometry(CPGameObject& object, CPPhysicData* physicData, const CPMeshGeometry& geometry)
{
    if (geometry.kind == CPMeshGeometry::kBox)
    {
        if (physicData != nullptr)
            physicData->AddBoxGeometry(BoxCentre(geometry), ShapeRotation(geometry), geometry.size1,
                                       geometry.size2, geometry.size3, geometry.mass);
        object.AddPartBox(GeometryBox(geometry));
    }
    else if (geometry.kind == CPMeshGeometry::kCylinder && physicData != nullptr)
    {
        physicData->AddCylinderGeometry(geometry.position, ShapeRotation(geometry), geometry.radius,
                                        geometry.size2, geometry.mass);
    }
}

CPOrientedBox VertexBox(const std::vector<CPRenderVertex>& vertices)
{
    if (vertices.empty())
        return CPOrientedBox(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    D3DXVECTOR3 minimum = vertices.front().position;
    D3DXVECTOR3 maximum = minimum;
    for (const CPRenderVertex& vertex : vertices)
    {
        D3DXVec3Minimize(&minimum, &minimum, &vertex.position);
        D3DXVec3Maximize(&maximum, &maximum, &vertex.position);
    }
    return CPOrientedBox((minimum + maximum) / 2.0f, (maximum - minimum) / 2.0f);
}
