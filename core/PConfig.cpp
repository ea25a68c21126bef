/*
 * Turns configuration text into values of global variables. The constructor makes one owned
 * binding per entry of ConfigSettings() and files it under its key; Load then cuts a file into
 * lines, ParseLine splits each into name, value and prefix, and Apply lets the named binding
 * convert the text. Keys must be registered before Load, since a name without a binding is
 * dropped.
 */
#include "core/PConfig.h"

#include "core/Globals.h"
#include "core/PFloatDator.h"
#include "core/PIntDator.h"
#include "core/StringHelpers.h"
#include "platform/win32/PathResolver.h"

#include <fstream>

CPRefPtrT<CPDator> g_ConfigBindingHolders[kConfigSettingCount];

CPConfig::CPConfig() : m_bindings(100)
{
    g_Config = this;
    RegisterKeys();
}

CPConfig::~CPConfig()
{
    // The holders and the map refer to objects that m_ownBindings owns, so they let go before
    // those objects are deleted.
    for (CPRefPtrT<CPDator>& holder : g_ConfigBindingHolders)
        holder = nullptr;
    m_bindings.clear();
    m_ownBindings.clear();
    if (g_Config == this)
        g_Config = nullptr;
}

void CPConfig::RegisterKeys()
{
    const auto& settings = ConfigSettings();
    for (std::size_t i = 0; i < settings.size(); ++i)
    {
        const ConfigSetting& setting = settings[i];
        std::unique_ptr<CPDator> binding;
        if (setting.intVariable != nullptr)
            binding = std::make_unique<CPIntDator>(*setting.intVariable);
        else
            binding = std::make_unique<CPFloatDator>(*setting.floatVariable);
        m_ownBindings.push_back(std::move(binding));
        CPDator* made = m_ownBindings.back().get();
        g_ConfigBindingHolders[i] = made;
        Register(setting.key, made);
    }
}

void CPConfig::Register(const std::string& name, CPDator* binding)
{
    m_bindings[name] = binding;
}

void CPConfig::Load(const std::string& path)
{
    std::ifstream file(ResolvePath(path), std::ios::binary);
    if (!file.is_open())
        return;
    // Read errors (a folder in place of the file, say) end the file quietly.
    char chunk[4096];
    std::string line;
    // The last block is usually a short one: read() fails on it, yet gcount() still reports its
    // bytes, so they are parsed before the loop ends.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
    {
        const std::streamsize count = file.gcount();
        for (std::streamsize i = 0; i < count; ++i)
        {
            const char c = chunk[i];
            if (c == '\n')
            {
                ParseLine(line);
                line.clear();
            }
            else if (line.size() < kMaxLineLength)
            {
                line.push_back(c);
            }
        }
    }
    // Handles a last line without a newline; after a closing newline `line` is empty and nothing
    // happens.
    ParseLine(line);
}

void CPConfig::ParseLine(const std::string& line)
{
    if (line.empty())
        return;
    int mode = 0;
    std::size_t start = 0;
    if (line[0] == '+' || line[0] == '-')
    {
        mode = line[0] == '+' ? 1 : -1;
        start = 1;
    }
    std::string name;
    std::string value;
    // Only the first '=' splits: "a=b=c" gives the name "a" and the value "b=c".
    const std::size_t equals = line.find('=', start);
    if (equals != std::string::npos)
    {
        name = line.substr(start, equals - start);
        value = line.substr(equals + 1);
    }
    else
    {
        name = line.substr(start);
        // Integer division: '+' gives (1 + 1) / 2 = 1, '-' gives 0 / 2 = 0 and no prefix gives 1 /
        // 2 = 0.
        value = std::to_string((mode + 1) / 2);
    }
    Trim(name);
    Trim(value);
    Apply(name, value, mode);
}

void CPConfig::Apply(const std::string& name, const std::string& value, int)
{
    CPDator* binding = GetBinding(name);
    if (binding != nullptr && !binding->IsList())
        binding->Set(value);
}

CPDator* CPConfig::GetBinding(const std::string& name) const
{
    const auto found = m_bindings.find(name);
    return found != m_bindings.end() ? found->second.Get() : nullptr;
}
