/*
 * Keeps action bindings in two directions: tables indexed by code, whose entries carry the action
 * name as their label, and a map from action name to key text and display label. Loading splits
 * each line into four fields and fills both sides, plus a list that fixes the order for saving.
 * SetAction changes the map alone, so the key table follows only once UpdateActions has written
 * the file and read it back.
 */
#include "core/PInputManager.h"

#include "core/Int32Conversion.h"
#include "core/PDataFile.h"
#include "core/PDataFileWriter.h"
#include "core/PLog.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"

namespace
{

constexpr const char* kSeparator = ";";

bool NeedsQuotes(const std::string& field)
{
    return field.find_first_of(";\"") != std::string::npos;
}

// Doubling inner quotes lets the reader tell them from the closing one: a;"b becomes "a;""b".
std::string QuotedField(const std::string& field)
{
    if (!NeedsQuotes(field))
        return field;
    std::string quoted = "\"";
    for (char c : field)
    {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

HRESULT CPInputManager::LoadActions(const std::string& path)
{
    CPDataFile file(path, false);
    // Loading comes before ClearBindings so that a failed read leaves the current bindings usable.
    const HRESULT result = file.Load();
    if (FAILED(result))
        return result;
    ClearBindings();
    CPTextReader reader(file.GetData(), file.GetLength());
    std::string line;
    while (reader.ReadLine(line))
        ReadActionLine(SplitActionLine(line));
    return S_OK;
}

void CPInputManager::ClearBindings()
{
    m_keyTable.fill(CPKeyBinding());
    m_actions.clear();
    m_actionList.clear();
}

CPInputManager::ActionLine CPInputManager::SplitActionLine(const std::string& line)
{
    CPTokenizer tokenizer(line, kSeparator, true);
    ActionLine fields;
    // Fields fill in file order and stop at the first missing token, leaving the rest empty. A
    // line without a flag is therefore read as a key action.
    for (std::string* field : {&fields.action, &fields.label, &fields.key, &fields.flag})
    {
        if (!tokenizer.NextToken(*field))
            break;
    }
    return fields;
}

void CPInputManager::ReadActionLine(const ActionLine& line)
{
    if (line.flag == "true")
        ReadNumericAction(line);
    else
        ReadKeyAction(line);
}

void CPInputManager::ReadNumericAction(const ActionLine& line)
{
    const std::int32_t number = LeadingDecimal(line.key);
    // The check must precede the table access below. Text without digits gives 0 and passes,
    // taking slot 0.
    if (number < 0 || number >= static_cast<std::int32_t>(kCodeTableSize))
    {
        GetLog().Print(0, "Actions: number %d of action \"%s\" is outside 0..%d; line skipped\n",
                       number, line.action.c_str(), static_cast<int>(kCodeTableSize) - 1);
        return;
    }
    CPKeyBinding entry;
    entry.FromText("", line.action, true);
    // The empty key text gave the entry code 0, so the real number has to be set after FromText.
    entry.SetCode(number);
    m_codeTable[static_cast<std::size_t>(number)] = entry;
    CPKeyBinding binding;
    binding.FromText(line.key, line.label, true);
    m_actions[line.action] = binding;
    m_actionList.push_back(line.action);
}

void CPInputManager::ReadKeyAction(const ActionLine& line)
{
    CPKeyBinding keyEntry;
    keyEntry.Assign(line.key, line.action);
    // A later line with the same key replaces this slot, while both actions stay in the map. An
    // unknown key name leaves the fresh entry's code at 0, so it lands in slot 0.
    m_keyTable[keyEntry.GetCodeByte()] = keyEntry;
    CPKeyBinding binding;
    binding.FromText(line.key, line.label, false);
    m_actions[line.action] = binding;
    m_actionList.push_back(line.action);
}

std::string CPInputManager::FormatActionLine(const std::string& action, const CPKeyBinding& binding)
{
    const std::string key =
        binding.IsNumeric() ? std::to_string(binding.GetCodeByte()) : binding.GetKeyText();
    const char* flag = binding.IsNumeric() ? "true" : "false";
    return QuotedField(action) + kSeparator + QuotedField(binding.GetLabel()) + kSeparator +
           QuotedField(key) + kSeparator + flag + "\r\n";
}

HRESULT CPInputManager::SaveActions()
{
    CPDataFileWriter writer(kActionsFile, false);
    for (const std::string& action : m_actionList)
    {
        // Reading adds a name to the map and the list together, so this lookup finds an existing
        // entry. A name listed twice is written twice, both times with its last binding.
        const std::string line = FormatActionLine(action, m_actions[action]);
        writer.Write(line.data(), static_cast<int>(line.size()));
    }
    return writer.Save();
}

HRESULT CPInputManager::UpdateActions()
{
    const HRESULT saved = SaveActions();
    if (FAILED(saved))
        return saved;
    return LoadActions(kActionsFile);
}

void CPInputManager::SetAction(const std::string& action, const std::string& keyName)
{
    // The old holder is released before the action is bound; in the reverse order, the search
    // could unbind the action that had just received the key.
    for (auto& entry : m_actions)
    {
        if (entry.second.GetKeyText() == keyName)
        {
            entry.second.Unbind();
            break;
        }
    }
    const auto found = m_actions.find(action);
    if (found != m_actions.end())
        found->second.BindToKey(keyName);
}

void CPInputManager::SetMousePosition(float x, float y)
{
    m_mouseX = x;
    m_mouseY = y;
}

void CPInputManager::GetMousePosition(int& x, int& y) const
{
    x = TruncateToInt32(m_mouseX);
    y = TruncateToInt32(m_mouseY);
}
