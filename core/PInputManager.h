#pragma once
// The bindings of the game's named actions to keys, read from and written to
// the actions file, plus the mouse position and the two switches that the
// scripts set. Reading the keyboard and the mouse is the host's work.
//
// The actions file holds one binding per line: action name, label, key name
// (or the number of a numeric binding) and "true" for a numeric binding or
// "false", separated by ";". A field that holds ";" or a double quote is
// written in double quotes (a quote inside doubled), so it reads back as it
// was.

#include "core/PKeyBinding.h"
#include "platform/win32/Win32Types.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

class CPInputManager
{
public:
    static constexpr std::size_t kKeyTableSize = 256;
    static constexpr std::size_t kCodeTableSize = 128;
    static constexpr const char* kActionsFile = "Actions.cfg";

    using ActionMap = std::map<std::string, CPKeyBinding>;

    // Reads the bindings from `path`; the load result (negative) when the file
    // cannot be read, leaving every table as it was, else 0. A numeric line
    // whose number lies outside the code table is skipped.
    HRESULT LoadActions(const std::string& path);
    // Writes every listed action's binding to the actions file in the current
    // folder, in list order; the save result.
    HRESULT SaveActions();
    // Saves the actions file, then loads it again; when saving fails the
    // bindings in memory are kept and the save result is returned.
    HRESULT UpdateActions();
    // Moves the key named `keyName` to `action`: the first binding holding
    // that key text (in map order) is unbound, then the action takes the key
    // when both the action and the key name are known.
    void SetAction(const std::string& action, const std::string& keyName);

    const ActionMap& GetActionMap() const { return m_actions; }
    // Action names in the order they were read; a name read twice is listed twice.
    const std::vector<std::string>& GetActionList() const { return m_actionList; }
    const CPKeyBinding& GetKeyBinding(std::size_t scanCode) const { return m_keyTable[scanCode]; }
    const CPKeyBinding& GetCodeBinding(std::size_t number) const { return m_codeTable[number]; }

    void SetMousePosition(float x, float y);
    // The mouse position truncated toward zero (clamped to 32 bits, NaN as 0).
    void GetMousePosition(int& x, int& y) const;

    bool AreActionsEnabled() const { return m_actionsEnabled; }
    void SetActionsEnabled(bool enabled) { m_actionsEnabled = enabled; }
    bool IsAssigningKey() const { return m_assignKey; }
    void SetAssignKey(bool assign) { m_assignKey = assign; }

private:
    struct ActionLine
    {
        std::string action;
        std::string label;
        std::string key;
        std::string flag;
    };

    static ActionLine SplitActionLine(const std::string& line);
    static std::string FormatActionLine(const std::string& action, const CPKeyBinding& binding);
    void ClearBindings();
    void ReadActionLine(const ActionLine& line);
    void ReadNumericAction(const ActionLine& line);
    void ReadKeyAction(const ActionLine& line);

    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    std::array<CPKeyBinding, kKeyTableSize> m_keyTable;
    std::array<CPKeyBinding, kCodeTableSize> m_codeTable;
    ActionMap m_actions;
    std::vector<std::string> m_actionList;
    bool m_actionsEnabled = false;
    bool m_assignKey = false;
};
