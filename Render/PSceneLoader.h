#pragma once
// The scene-description loader, one instance reached through g_SceneLoader.
// Its vertex colour goes into the diffuse colour of every vertex that the
// mesh and animation readers load.

#include "platform/d3d9/D3DTypes.h"

class CPSceneLoader
{
public:
    D3DCOLOR GetVertexColour() const { return m_vertexColour; }
    void SetVertexColour(D3DCOLOR colour) { m_vertexColour = colour; }

private:
    D3DCOLOR m_vertexColour = 0xFFFFFFFF;
};
