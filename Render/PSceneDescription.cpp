/*
 * Reads a scene text line by line and sorts it into a type, named sections and scene-wide entries.
 * Parse takes the first line as the type and then carries a pointer to the current section from
 * line to line, handing it to ReadKeyLine, which offers each key to StoreSceneKey before the
 * section gets it. Parse does not reset the members first, so each text needs a new object.
 */
#include "Render/PSceneDescription.h"

#include "Render/SceneText.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/StringHelpers.h"

namespace
{

void Append(std::vector<std::string>& list, const std::string& value)
{
    if (list.size() < CPSceneDescription::kMaxEntriesPerList)
        list.push_back(value);
}

// The text before the first "=" and the text after it, as the tokenizer
// splits them (trimmed, quotes grouping).
void SplitAtEquals(const std::string& line, std::string& left, std::string& right)
{
    CPTokenizer tokenizer(line, "=", true);
    // Both are emptied first, so that a line without "=" cannot leave a caller's old text in the
    // right part.
    left.clear();
    right.clear();
    tokenizer.NextToken(left);
    tokenizer.NextToken(right);
}

} // namespace

bool CPSceneDescription::Parse(const char* text, int length)
{
    CPTextReader reader(text, length);
    if (!reader.FetchLine())
        return false;
    ReadTypeLine(reader.GetLine());
    CPSceneLoader::Section* section = nullptr;
    // The count starts at 1 for the type line, and the limit is tested before another line is
    // fetched.
    for (std::size_t lines = 1; lines < kMaxLines && reader.FetchLine(); ++lines)
    {
        if (reader.IsKeyLine())
        {
            ReadKeyLine(reader.GetLine(), section);
            continue;
        }
        std::string name = reader.GetLine();
        ToLower(name);
        // The pointer stays good while more sections are added, because an unordered_map does not
        // move its elements when it grows. Names that differ only in case share one section.
        section = &m_sections[name];
    }
    return true;
}

void CPSceneDescription::ReadTypeLine(const std::string& line)
{
    std::string left;
    SplitAtEquals(line, left, m_type);
}

void CPSceneDescription::ReadKeyLine(const std::string& line, CPSceneLoader::Section* section)
{
    std::string key;
    std::string value;
    SplitAtEquals(line, key, value);
    ToLower(key);
    ToLower(value);
    // Scene keys are tried first, so a "lod" line below a section line still goes to the scene's
    // list and does not show up in that section.
    if (StoreSceneKey(key, value) || section == nullptr)
        return;
    (*section)[key] = value;
}

bool CPSceneDescription::StoreSceneKey(const std::string& key, const std::string& value)
{
    // The key arrives in lower case, so exact comparison is enough. A false return hands the key
    // back to the section.
    if (key == "sprite")
        Append(m_sprites, value);
    else if (key == "lod")
        Append(m_lods, value);
    else if (key == "light")
        Append(m_lights, value);
    else if (key == "linekeypoint")
        Append(m_lineKeyPoints, value);
    else if (key == "psystem")
        Append(m_particleSystems, value);
    else if (key == "linecolor")
        m_lineColour = value;
    else if (key == "description")
        m_descriptionFile = value;
    else if (key == "shadowtextures")
        m_shadowTextures = value;
    else
        return false;
    return true;
}
