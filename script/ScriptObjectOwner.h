#pragma once
// The owner of the objects that script functions make: copies and loaded
// trees. Scripts only hold addresses, so these objects would otherwise have
// no owner at all. Of the objects a making call constructs, the owner takes
// the parts of the tree it returns: its game objects, the trees of its levels
// of detail, their visuals and physics data, and the part animations that
// step them or step nothing; nothing that lived before the call and nothing
// else (cached resources stay with their managers). It holds them by weak
// reference, so a part that someone else ends is simply forgotten.
//
// EndAll hands every part to the delete queue; a level calls it as it stops
// and a host before it ends. At most kMaxParts parts are held at once: a
// making call while that many live makes nothing, so a script that copies or
// loads in a loop cannot grow memory without bound.

#include "core/PGameObject.h"
#include "core/PRefPtr.h"
#include "core/PWeakRef.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class ScriptObjectOwner
{
public:
    static constexpr std::size_t kMaxParts = 16384;

    using Maker = std::function<CPRefPtrT<CPGameObject>()>;

    // The tree that `make` returns, owned from now on; empty, with `make` not
    // called, while the owner is full (logged), and empty when `make` gives
    // none.
    CPRefPtrT<CPGameObject> Make(const Maker& make);
    // Queues every live part for deletion, game objects first, and forgets them.
    void EndAll();
    // Parts still alive.
    std::size_t CountLive();
    bool Owns(const CPObject* object) const;

private:
    using MadeSet = std::unordered_set<const CPObject*>;

    static std::uint64_t LastSerial();
    static MadeSet MadeSince(std::uint64_t serial);
    void Adopt(CPGameObject& root, MadeSet& made);
    void Take(CPObject* object, MadeSet& made);
    void TakePartAnimations(MadeSet& made, const std::unordered_set<const CPObject*>& tree);
    void ForgetEnded();

    std::vector<CPWeakRef<CPObject>> m_parts;
};

// The owner of the script function set, one for the process; built on first
// use and never destroyed.
ScriptObjectOwner& g_ScriptObjectOwner();
