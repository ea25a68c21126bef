#pragma once
// Binding of a configuration key to a 32-bit floating-point setting. The text
// form is the value widened to double with six significant digits in general
// notation (0.5 gives "0.5", 0.2 gives "0.2").

#include "core/PDator.h"

class CPFloatDator : public CPDator
{
public:
    explicit CPFloatDator(float& variable) : m_variable(&variable) {}

    void Set(const std::string& text) override;
    void Add(const std::string& text) override;
    void Sub(const std::string& text) override;
    std::string ToString() const override;

    unsigned int GetInstanceSize() const override { return sizeof(CPFloatDator); }

    // Reads a decimal floating-point number from the start of `text` (classic
    // locale) as far as it goes: an exponent mark without digits ends it
    // ("0.8e" reads 0.8). False when there is none, it is infinite or NaN, or
    // it is beyond the float range.
    static bool Parse(const std::string& text, float& number);

private:
    // Stores `value` when it is finite.
    void Store(float value);

    float* m_variable;
};
