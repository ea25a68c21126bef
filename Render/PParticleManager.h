#pragma once
// The particle manager's prototype particle systems, which the host registers
// and game objects clone by number for their flames. Particle types, emitter
// records and emission come with the particle types.

#include "Render/PParticleSystem.h"
#include "core/PRefPtr.h"

#include <cstddef>
#include <vector>

class CPParticleManager
{
public:
    // Appends a prototype; its number is its place in the list, from 0.
    void AddPrototype(CPParticleSystem* prototype) { m_prototypes.emplace_back(prototype); }
    std::size_t GetPrototypeCount() const { return m_prototypes.size(); }

    // A clone of prototype number `number`; empty for a number that names no
    // prototype, or when the prototype gives no particle-system clone.
    CPRefPtrT<CPParticleSystem> ClonePrototype(int number) const
    {
        if (number < 0 || static_cast<std::size_t>(number) >= m_prototypes.size() ||
            !m_prototypes[number].IsSet())
            return {};
        CPRefPtr clone;
        m_prototypes[number]->Clone(clone);
        return dynamic_cast<CPParticleSystem*>(clone.Get());
    }

private:
    std::vector<CPRefPtrT<CPParticleSystem>> m_prototypes;
};
