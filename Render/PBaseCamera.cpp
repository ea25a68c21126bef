/*
 * Fills a camera's five matrices with the identity; only the view and projection have setters
 * here, the other three are left to derived classes.
 */
#include "Render/PBaseCamera.h"

CPBaseCamera::CPBaseCamera()
{
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
    D3DXMatrixIdentity(&m_farFixedProjection);
    D3DXMatrixIdentity(&m_directionView);
    D3DXMatrixIdentity(&m_inverseDirectionView);
}

unsigned int CPBaseCamera::GetInstanceSize() const
{
    return sizeof(CPBaseCamera);
}

std::string CPBaseCamera::GetTypeName() const
{
    return "CPBaseCamera";
}
