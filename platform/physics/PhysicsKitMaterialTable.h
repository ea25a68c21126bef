#pragma once

#include <array>
#include <cstdint>

// Friction and restitution per material index. A contact between two materials uses the mean of
// their values; an index outside the table counts as material 0.
class PhysicsKitMaterialTable
{
public:
    static constexpr int32_t kMaterialCount = 256;
    static constexpr float kDefaultFriction = 0.5f;
    static constexpr float kDefaultRestitution = 0.0f;

    PhysicsKitMaterialTable();

    // False (and nothing changes) for an index outside 0..kMaterialCount - 1.
    bool Set(int32_t index, float friction, float restitution);
    bool Get(int32_t index, float& friction, float& restitution) const;

    float CombinedFriction(int32_t material1, int32_t material2) const;
    float CombinedRestitution(int32_t material1, int32_t material2) const;

private:
    struct Material
    {
        float friction = kDefaultFriction;
        float restitution = kDefaultRestitution;
    };

    static bool IsValidIndex(int32_t index);
    const Material& MaterialOf(int32_t index) const;

    std::array<Material, kMaterialCount> m_Materials;
};
