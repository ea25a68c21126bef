#pragma once
// One shop catalogue: its items in catalogue order, found by name through an
// index. Adding an item under a name already held replaces that item in its
// place. Lookups never add entries.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

template <class Item> class CPShopCatalogue
{
public:
    void Add(const Item& item)
    {
        const auto found = m_index.find(item.name);
        if (found != m_index.end())
        {
            m_items[found->second] = item;
            return;
        }
        m_index.emplace(item.name, m_items.size());
        m_items.push_back(item);
    }

    void Clear()
    {
        m_items.clear();
        m_index.clear();
    }

    // The item of that exact name, or null.
    const Item* Find(const std::string& name) const
    {
        const auto found = m_index.find(name);
        return found != m_index.end() ? &m_items[found->second] : nullptr;
    }

    bool Contains(const std::string& name) const { return m_index.count(name) != 0; }
    // The price of the named item; 0 for an empty or unknown name.
    float PriceOf(const std::string& name) const
    {
        const Item* item = Find(name);
        return item != nullptr ? static_cast<float>(item->price) : 0.0f;
    }

    const std::vector<Item>& Items() const { return m_items; }
    std::size_t size() const { return m_items.size(); }

private:
    std::vector<Item> m_items;
    std::unordered_map<std::string, std::size_t> m_index;
};
