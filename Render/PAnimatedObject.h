#pragma once
// A mesh that plays vertex animations by name. Declares what game objects
// call on it; the frames and their drawing come with the renderer.

#include "Render/PMaterial.h"
#include "Render/PRenderNode.h"
#include "core/PAnimationRequest.h"

#include <string>

class CPAnimatedObject : public CPRenderNode
{
public:
    // The name of the animation playing, empty when none.
    virtual const std::string& GetAnimationName() const = 0;
    // True when an animation of that name was added to the node.
    virtual bool HasAnimation(const std::string& name) const = 0;
    // Plays the animation named by the request from `startTime` (on the
    // g_TotalTime clock): speed, loop limit (the play count), report frame and
    // target (the report object) from the request; loop count 0, nothing
    // reported yet, no frame drawn yet, not stopped; vertex effects restarted.
    virtual void PlayAnimation(const CPAnimationRequest& request, double startTime) = 0;
    // Releases the old material and keeps the new one.
    virtual void SetMaterial(CPRefPtrT<CPMaterial> material) = 0;
};
