#pragma once
// A configuration key's binding to one global setting. Texts are converted in
// the classic "C" locale: a number is read from the start of the text, after
// leading white space, as far as it goes ("12abc" reads 12).
//
// A text that yields no number ("abc", "", "-"), or a number or result that
// the variable's type cannot hold, leaves the variable unchanged.

#include "core/PObject.h"

#include <string>

class CPDator : public CPObject
{
public:
    // Reads the text and stores the number in the variable.
    virtual void Set(const std::string& text) = 0;
    // Reads the text and adds the number to the variable.
    virtual void Add(const std::string& text) = 0;
    // Reads the text and subtracts the number from the variable.
    virtual void Sub(const std::string& text) = 0;
    // True when ToString gives exactly this text.
    virtual bool Equals(const std::string& text) const;
    virtual bool NotEquals(const std::string& text) const;
    // No binding kind is a list.
    virtual bool IsList() const;
    // The current value as text (default stream formatting).
    virtual std::string ToString() const = 0;

    std::string GetTypeName() const override;
};
