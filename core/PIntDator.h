#pragma once
// Binding of a configuration key to a signed 32-bit integer setting.

#include "core/PDator.h"

#include <cstdint>

class CPIntDator : public CPDator
{
public:
    explicit CPIntDator(std::int32_t& variable) : m_variable(&variable) {}

    void Set(const std::string& text) override;
    void Add(const std::string& text) override;
    void Sub(const std::string& text) override;
    std::string ToString() const override;

    unsigned int GetInstanceSize() const override { return sizeof(CPIntDator); }

    // Reads a decimal integer from the start of `text` (classic locale); false
    // when there is none or it does not fit in 32 bits.
    static bool Parse(const std::string& text, std::int32_t& number);

private:
    // Stores `value` when it fits in 32 bits.
    void Store(std::int64_t value);

    std::int32_t* m_variable;
};
