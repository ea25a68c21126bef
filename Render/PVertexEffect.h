#pragma once
// A per-vertex effect that a render node applies to its vertices on their way
// into a batch: animated texture coordinates or vertex alpha. Each node owns
// its effects, applies them in order on every fill and clones them when the
// node is copied.

#include "core/PRenderVertex.h"

#include <memory>
#include <string>
#include <vector>

class CPVertexEffect
{
public:
    CPVertexEffect() = default;
    CPVertexEffect(const CPVertexEffect&) = default;
    CPVertexEffect& operator=(const CPVertexEffect&) = default;
    virtual ~CPVertexEffect() = default;

    // Advances the effect's own clock by `seconds`.
    virtual void Update(float seconds) = 0;
    // Copies `count` vertices from `source` to `destination` and changes the
    // copies; both may be the same array. Most kinds first advance their clock
    // by g_FrameTime, so an effect moves on once per fill.
    virtual void Apply(CPRenderVertex* destination, const CPRenderVertex* source, int count) = 0;
    // A new effect of the same kind in the same state.
    virtual std::unique_ptr<CPVertexEffect> Clone() const = 0;
    // Restarts the effect.
    virtual void Reset() {}
};

using CPVertexEffectList = std::vector<std::unique_ptr<CPVertexEffect>>;

// The effect named by the keyword (any case: "anim", "flick", "movingtex",
// "fade" or "environment") made from its arguments: exactly 3, 3, 2, 1 and 1
// of them, each a number. Null for any other keyword, count or argument.
std::unique_ptr<CPVertexEffect> CreateVertexEffect(const std::string& keyword,
                                                   const std::vector<std::string>& arguments);

// Appends the effect to the list; a null effect is left out.
void AppendVertexEffect(CPVertexEffectList& effects, std::unique_ptr<CPVertexEffect> effect);
// One clone of each effect, in order.
CPVertexEffectList CloneVertexEffects(const CPVertexEffectList& effects);
// The first effect writes `destination` from `source`, every later one works
// on `destination` in place; without effects the vertices are copied.
void ApplyVertexEffects(const CPVertexEffectList& effects, CPRenderVertex* destination,
                        const CPRenderVertex* source, int count);
void ResetVertexEffects(const CPVertexEffectList& effects);
