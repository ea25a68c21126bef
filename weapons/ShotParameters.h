#pragma once
// Reading the text parameter lists of shots: numbers are read in the "C"
// locale, must be finite and lie within the given bounds; anything else is
// refused.

#include "core/PRefPtr.h"

#include <cstddef>
#include <string>
#include <vector>

class CPShot;

// The element as a number in [low, high]; false for a missing element, text
// that is not a whole number, a non-finite value or one out of bounds.
bool ReadShotNumber(const std::vector<std::string>& parameters, std::size_t index, float low,
                    float high, float& value);
// The element as a name, "none" read as empty; false for a missing element.
bool ReadShotName(const std::vector<std::string>& parameters, std::size_t index, std::string& name);
// A new shot of the kind named by parameters[0], named `name` and set up from
// the list; empty (nothing kept) for an unknown kind or a refused list.
CPRefPtrT<CPShot> CreateShot(const std::string& name, const std::vector<std::string>& parameters);
