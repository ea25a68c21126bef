#pragma once
// A camera that holds matrices only (row-vector convention): the view, the
// projection with the camera's own far distance, the projection with the far
// distance fixed at 1000, and the rotation-only view of a camera at the
// origin looking along the view direction, with its inverse. Every matrix is
// the identity until set.

#include "core/PObject.h"
#include "platform/d3dx/D3DX9Math.h"

#include <string>

class CPBaseCamera : public CPObject
{
public:
    CPBaseCamera();

    unsigned int GetInstanceSize() const override;
    std::string GetTypeName() const override;

    // Copies the 16 floats into the view matrix.
    void SetViewMatrix(const D3DXMATRIX& matrix) { m_view = matrix; }
    void SetProjectionMatrix(const D3DXMATRIX& matrix) { m_projection = matrix; }

    const D3DXMATRIX& GetViewMatrix() const { return m_view; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_projection; }
    const D3DXMATRIX& GetFarFixedProjectionMatrix() const { return m_farFixedProjection; }
    const D3DXMATRIX& GetDirectionViewMatrix() const { return m_directionView; }
    const D3DXMATRIX& GetInverseDirectionViewMatrix() const { return m_inverseDirectionView; }

protected:
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    D3DXMATRIX m_farFixedProjection;
    D3DXMATRIX m_directionView;
    D3DXMATRIX m_inverseDirectionView;
};
