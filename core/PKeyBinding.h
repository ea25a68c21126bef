#pragma once
// One action's binding: the key's scan code and name, or for a numeric
// binding the number and its text, plus a label and two flags.

#include <cstdint>
#include <string>

class CPKeyBinding
{
public:
    CPKeyBinding() = default;

    // Stores both texts and sets the valid flag and the numeric flag. The code
    // becomes the number at the start of `keyText` for a numeric binding (0
    // when there is none), else the scan code named by `keyText` (unchanged
    // when no key has that name).
    void FromText(const std::string& keyText, const std::string& label, bool numeric);
    // Stores both texts, sets the valid flag and takes the scan code named by
    // `keyText` (unchanged when no key has that name); the numeric flag stays.
    void Assign(const std::string& keyText, const std::string& label);
    // Code 0, the name of scan code 0 as key text, valid, not numeric; the
    // label stays.
    void Unbind();
    // Binds to the key named `keyName`; false, changing nothing, when no key
    // has that name.
    bool BindToKey(const std::string& keyName);

    std::int32_t GetCode() const { return m_code; }
    // The low 8 bits of the code, as the actions file and the key table use it.
    std::uint8_t GetCodeByte() const { return static_cast<std::uint8_t>(m_code & 0xFF); }
    void SetCode(std::int32_t code) { m_code = code; }
    const std::string& GetKeyText() const { return m_keyText; }
    const std::string& GetLabel() const { return m_label; }
    bool IsValid() const { return m_valid; }
    bool IsNumeric() const { return m_numeric; }

private:
    std::int32_t m_code = 0;
    std::string m_keyText;
    std::string m_label;
    bool m_valid = false;
    bool m_numeric = false;
};

// The number at the start of `text` as a decimal conversion reads it: blanks
// skipped, an optional sign, then digits; 0 when there are none. Numbers
// beyond 32 bits are clamped.
std::int32_t LeadingDecimal(const std::string& text);
