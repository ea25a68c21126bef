#pragma once
// The sky's volume-cloud object: the cloud texture and effect, and the
// drawing of the puffs of the cloud sets on show. Each puff becomes a quad
// that faces the camera, drawn far to near; its alpha is 255 minus the cloud's
// transparency, its upper corners take the cloud's first three colour values
// and its lower corners the last three.

#include "DynamicSky/PVertexObject.h"

#include <cstddef>
#include <vector>

class CPCloud;
class CPCloudSet;

class CPVolumeClouds : public CPVertexObject
{
public:
    static constexpr const char* kTextureName = "data\\textures\\cloud.tga";
    static constexpr const char* kEffectName = "data\\effects\\volume_cloud.fx";
    // Four vertices and six indices a puff: the buffers hold this many.
    static constexpr std::size_t kMaxPuffs = kMaxVertices / 4;

    // Loads the cloud texture and effect.
    CPVolumeClouds();

    // Draws the puffs of every cloud of `sets` that is not clear, at most
    // kMaxPuffs of them (the first ones, set by set and cloud by cloud),
    // facing the camera of the view matrix `view`; clears the clouds' change
    // marks. S_OK with nothing to draw; otherwise the draw's status.
    HRESULT DrawSets(const std::vector<CPCloudSet*>& sets, const D3DXMATRIX& view, float step);

private:
    struct Quad
    {
        const CPCloud* cloud;
        std::size_t puff;
        float depth;
    };

    std::vector<Quad> CollectQuads(const std::vector<CPCloudSet*>& sets,
                                   const D3DXVECTOR3& forward) const;
    void AppendQuad(const Quad& quad, const D3DXVECTOR3& right, const D3DXVECTOR3& up,
                    VertexList& vertices, IndexList& indices) const;
};
