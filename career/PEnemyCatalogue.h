#pragma once
// The enemy kinds the opponents' scripts spawn, by name, each with two values
// and three texts, reached through g_EnemyCatalogue. The host fills it; a
// lookup never adds an entry.

#include <map>
#include <string>

struct PEnemyData
{
    float value1 = 0.0f;
    float value2 = 0.0f;
    std::string text1;
    std::string text2;
    std::string text3;
};

class CPEnemyCatalogue
{
public:
    void Set(const std::string& name, const PEnemyData& data) { m_entries[name] = data; }
    // The entry of the name, or null for a name the catalogue does not hold.
    const PEnemyData* Find(const std::string& name) const
    {
        const auto found = m_entries.find(name);
        return found != m_entries.end() ? &found->second : nullptr;
    }
    std::size_t size() const { return m_entries.size(); }

private:
    std::map<std::string, PEnemyData> m_entries;
};
