#pragma once
// A map from addresses to values for lookups on hot paths: open addressing
// with linear probing over a power-of-two table kept at most half full, the
// slot chosen by Fibonacci hashing of the address. Erasing shifts the later
// entries of the run back, so no tombstones build up. A lookup reads one or
// two cache lines where a node-based map follows a pointer per bucket. The
// null address is never a key.

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Value> class CPAddressMap
{
public:
    CPAddressMap() : m_slots(kInitialCapacity) {}

    const Value* Find(const void* key) const
    {
        const Slot& slot = m_slots[SlotOf(key)];
        return slot.key != nullptr ? &slot.value : nullptr;
    }
    bool Contains(const void* key) const { return Find(key) != nullptr; }
    std::size_t size() const { return m_count; }

    // False, changing nothing, when the key is null or already present.
    bool Insert(const void* key, const Value& value)
    {
        if (key == nullptr || Contains(key))
            return false;
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        m_slots[SlotOf(key)] = Slot{key, value};
        ++m_count;
        return true;
    }

    // False when the key is not present.
    bool Erase(const void* key)
    {
        std::size_t hole = SlotOf(key);
        if (m_slots[hole].key == nullptr)
            return false;
        for (std::size_t next = Next(hole); m_slots[next].key != nullptr; next = Next(next))
        {
            if (Distance(Home(m_slots[next].key), next) >= Distance(hole, next))
            {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = Slot{};
        --m_count;
        return true;
    }

private:
    struct Slot
    {
        const void* key = nullptr;
        Value value{};
    };
    static constexpr std::size_t kInitialCapacity = 64;
    static constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Next(std::size_t slot) const { return (slot + 1) & Mask(); }
    std::size_t Distance(std::size_t from, std::size_t to) const { return (to - from) & Mask(); }
    std::size_t Home(const void* key) const
    {
        const std::uint64_t mixed = reinterpret_cast<std::uintptr_t>(key) * kGoldenRatio;
        return static_cast<std::size_t>(mixed >> m_shift);
    }
    // The slot holding the key, else the empty slot that ends its run.
    std::size_t SlotOf(const void* key) const
    {
        std::size_t slot = Home(key);
        while (m_slots[slot].key != nullptr && m_slots[slot].key != key)
            slot = Next(slot);
        return slot;
    }
    void Grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        --m_shift;
        for (const Slot& slot : old)
        {
            if (slot.key != nullptr)
                m_slots[SlotOf(slot.key)] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    int m_shift = 58; // 64 minus the bits of kInitialCapacity
};
