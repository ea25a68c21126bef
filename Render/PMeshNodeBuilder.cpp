/*
 * Turns a tree of mesh node records into a matching tree of game objects by recursion. Both builds
 * start from MakeMeshObject, add what their variant carries, attach the children and end in
 * Finish. The finish step thus runs from the leaves up, and a child has been through it before its
 * parent receives it.
 */
#include "Render/PMeshNodeBuilder.h"

#include "Render/MeshNodeShapes.h"
#include "Render/PRenderObject.h"
#include "core/PGameObject.h"
#include "world/PPhysicData.h"

CPRefPtrT<CPGameObject> CPMeshNodeBuilder::BuildPlain(const CPMeshNodeRecord& record) const
{
    CPRefPtrT<CPGameObject> object = MakeMeshObject(record);
    for (const CPMeshPartBox& box : record.partBoxes)
        object->AddPartBox(CPOrientedBox(box.centre, box.halfExtents));
    // The temporary reference keeps the child alive until AddChild returns.
    for (const CPMeshNodeRecord& child : record.children)
        object->AddChild(BuildPlain(child).Get());
    Finish(*object);
    return object;
}

CPRefPtrT<CPGameObject> CPMeshNodeBuilder::BuildP3d(const CPMeshNodeRecord& record) const
{
    CPRefPtrT<CPGameObject> object = MakeMeshObject(record);
    auto* physicData = new CPPhysicData(object.Get());
    physicData->SetBox(record.body.size1, record.body.size2, record.body.size3, record.body.mass);
    // Attached before the placement is set, so that the position and rotation also reach the body.
    object->SetPhysicData(physicData);
    const CPMeshPlacement& placement = record.placement;
    object->SetPosition(placement.position.x, placement.position.y, placement.position.z);
    object->SetRotation(placement.rotation.x, placement.rotation.y, placement.rotation.z,
                        placement.rotation.w);
    object->SetBoundingBox(VertexBox(record.vertices));
    for (const CPMeshGeometry& geometry : record.geometries)
        AddGeometry(*object, physicData, geometry);
    for (const CPMeshNodeRecord& child : record.children)
        object->AddChild(BuildP3d(child).Get());
    Finish(*object);
    return object;
}

CPRefPtrT<CPGameObject> CPMeshNodeBuilder::MakeMeshObject(const CPMeshNodeRecord& record)
{
    CPRefPtrT<CPGameObject> object = new CPGameObject(record.name);
    auto* mesh = new CPRenderObject(object.Get());
    mesh->SetGeometry(record.vertices, record.indices);
    object->SetVisual(mesh, CPGameObject::kStaticMesh);
    return object;
}

void CPMeshNodeBuilder::Finish(CPGameObject& object) const
{
    // Calling an empty std::function throws, so a builder without a finish step skips it.
    if (m_finish)
        m_finish(object);
}
