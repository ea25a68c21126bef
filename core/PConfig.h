#pragma once
// The configuration: binds the 32 setting keys to their global variables and
// overwrites them from the text file "config.cfg".
//
// One line of the file is "name=value", "+name" (sets 1) or "-name" / "name"
// (set 0); a "+" or "-" before "name=value" changes nothing. Names are
// case-sensitive, blanks around the name and the value are dropped, unknown
// names and lines without a name are ignored. A line holds at most 1023
// characters: the rest of a longer line is skipped.

#include "core/ConfigSettings.h"
#include "core/PDator.h"
#include "core/PRefPtr.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CPConfig
{
public:
    static constexpr std::size_t kMaxLineLength = 1023;

    // Sets g_Config and registers the 32 keys.
    CPConfig();
    // Empties the global holders and the map, deletes the bindings it made
    // and clears g_Config when it points here.
    virtual ~CPConfig();
    CPConfig(const CPConfig&) = delete;
    CPConfig& operator=(const CPConfig&) = delete;

    // Creates a binding for each setting, keeps it in its global holder and
    // registers it under its key.
    void RegisterKeys();
    // Binds `name` to `binding`, replacing (and releasing) an earlier binding.
    void Register(const std::string& name, CPDator* binding);

    // Reads the file line by line; a file that cannot be opened changes
    // nothing. The path is resolved without regard to case.
    void Load(const std::string& path);
    void ParseLine(const std::string& line);
    // Sets the named binding to `value`; the mode (+1, -1, 0 for the line's
    // prefix) does not change how a number is set.
    void Apply(const std::string& name, const std::string& value, int mode);

    // The binding registered under `name`, or null.
    CPDator* GetBinding(const std::string& name) const;
    std::size_t KeyCount() const { return m_bindings.size(); }

private:
    std::unordered_map<std::string, CPRefPtrT<CPDator>> m_bindings;
    std::vector<std::unique_ptr<CPDator>> m_ownBindings;
};

// The global holders of the bindings, one per setting in registration order.
extern CPRefPtrT<CPDator> g_ConfigBindingHolders[kConfigSettingCount];
