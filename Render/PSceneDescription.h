#pragma once
// One scene description (".rdf") read from its text: the type line, the
// object sections and the scene entries.
//
// The first line is the type line ("text=type"; only the part after the
// first "=" is kept, in its own case). Every later line is a section line
// ("[name]", which starts or continues that section) or a key line
// ("key=value", both lower-cased). Scene keys go to their lists (file order,
// duplicates kept) or replace their single value; any other key goes to the
// current section, replacing an earlier value, and is ignored before the
// first section line.

#include "Render/PSceneLoader.h"

#include <cstddef>
#include <string>
#include <vector>

class CPSceneDescription
{
public:
    // Lines, entries and sections beyond these limits are ignored.
    static constexpr std::size_t kMaxLines = 1 << 20;
    static constexpr std::size_t kMaxEntriesPerList = 1 << 16;

    // False, with everything empty, when the text holds no line.
    bool Parse(const char* text, int length);

    const std::string& GetType() const { return m_type; }
    CPSceneLoader::SectionMap& GetSections() { return m_sections; }
    const std::vector<std::string>& GetSprites() const { return m_sprites; }
    const std::vector<std::string>& GetLods() const { return m_lods; }
    const std::vector<std::string>& GetLights() const { return m_lights; }
    const std::vector<std::string>& GetLineKeyPoints() const { return m_lineKeyPoints; }
    const std::vector<std::string>& GetParticleSystems() const { return m_particleSystems; }
    const std::string& GetLineColour() const { return m_lineColour; }
    const std::string& GetDescriptionFile() const { return m_descriptionFile; }
    const std::string& GetShadowTextures() const { return m_shadowTextures; }

private:
    void ReadTypeLine(const std::string& line);
    void ReadKeyLine(const std::string& line, CPSceneLoader::Section* section);
    bool StoreSceneKey(const std::string& key, const std::string& value);

    std::string m_type;
    CPSceneLoader::SectionMap m_sections;
    std::vector<std::string> m_sprites;
    std::vector<std::string> m_lods;
    std::vector<std::string> m_lights;
    std::vector<std::string> m_lineKeyPoints;
    std::vector<std::string> m_particleSystems;
    std::string m_lineColour;
    std::string m_descriptionFile;
    std::string m_shadowTextures;
};
