/*
 * Checks how one binding turns text into a code, and how the decimal reader treats odd input. The
 * flag given to FromText picks the route: false looks up a key name, true reads leading digits.
 * FromText and Assign store the text even when the name is unknown and then keep the old code,
 * whereas BindToKey leaves the binding as it was and returns false.
 */
#include "core/PKeyBinding.h"

#include <gtest/gtest.h>
#include <limits>

TEST(PKeyBindingTest, NewBindingIsEmpty)
{
    const CPKeyBinding binding;
    EXPECT_EQ(binding.GetCode(), 0);
    EXPECT_EQ(binding.GetKeyText(), "");
    EXPECT_EQ(binding.GetLabel(), "");
    EXPECT_FALSE(binding.IsValid());
    EXPECT_FALSE(binding.IsNumeric());
}

TEST(PKeyBindingTest, FromTextOfAKeyNameTakesItsScanCode)
{
    CPKeyBinding binding;
    binding.FromText("Space", "Jump", false);
    EXPECT_EQ(binding.GetCode(), 57);
    EXPECT_EQ(binding.GetKeyText(), "Space");
    EXPECT_EQ(binding.GetLabel(), "Jump");
    EXPECT_TRUE(binding.IsValid());
    EXPECT_FALSE(binding.IsNumeric());
}

TEST(PKeyBindingTest, FromTextOfAnUnknownNameKeepsTheCode)
{
    CPKeyBinding binding;
    // A code set beforehand tells "kept" apart from "reset to 0" when the lookup fails.
    binding.SetCode(30);
    binding.FromText("space", "Jump", false);
    EXPECT_EQ(binding.GetCode(), 30);
    EXPECT_EQ(binding.GetKeyText(), "space");
}

TEST(PKeyBindingTest, FromTextOfANumberTakesItsLeadingDigits)
{
    CPKeyBinding binding;
    binding.FromText("12abc", "Fire", true);
    EXPECT_EQ(binding.GetCode(), 12);
    EXPECT_TRUE(binding.IsNumeric());
    // With the flag true the name is not looked up: "Space" has no leading digits, so the code
    // becomes 0, not 57 and not the earlier 12.
    binding.FromText("Space", "Fire", true);
    EXPECT_EQ(binding.GetCode(), 0);
}

TEST(PKeyBindingTest, AssignKeepsTheNumericFlag)
{
    CPKeyBinding binding;
    binding.FromText("7", "Fire", true);
    // Assign looks up a key name even on a numeric binding, so the code becomes 28 while the flag
    // stays true.
    binding.Assign("Enter", "Shoot");
    EXPECT_EQ(binding.GetCode(), 28);
    EXPECT_EQ(binding.GetLabel(), "Shoot");
    EXPECT_TRUE(binding.IsNumeric());
    binding.Assign("Nowhere", "Shoot");
    EXPECT_EQ(binding.GetCode(), 28);
    EXPECT_EQ(binding.GetKeyText(), "Nowhere");
}

TEST(PKeyBindingTest, UnbindKeepsOnlyTheLabel)
{
    CPKeyBinding binding;
    binding.FromText("9", "Fire", true);
    // The binding stays valid with code 0, so unbound and never filled remain different states.
    binding.Unbind();
    EXPECT_EQ(binding.GetCode(), 0);
    EXPECT_EQ(binding.GetKeyText(), "undefined key");
    EXPECT_EQ(binding.GetLabel(), "Fire");
    EXPECT_TRUE(binding.IsValid());
    EXPECT_FALSE(binding.IsNumeric());
}

TEST(PKeyBindingTest, BindToKeyNeedsAKnownName)
{
    CPKeyBinding binding;
    binding.FromText("Space", "Jump", false);
    EXPECT_FALSE(binding.BindToKey("enter"));
    EXPECT_EQ(binding.GetKeyText(), "Space");
    EXPECT_TRUE(binding.BindToKey("Enter"));
    EXPECT_EQ(binding.GetCode(), 28);
    EXPECT_EQ(binding.GetKeyText(), "Enter");
}

TEST(PKeyBindingTest, CodeByteIsTheLowEightBits)
{
    CPKeyBinding binding;
    binding.SetCode(0x1234);
    EXPECT_EQ(binding.GetCodeByte(), 0x34);
}

TEST(LeadingDecimalTest, ReadsLikeADecimalConversion)
{
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // Leading space and a sign are accepted, and reading stops at the first other character.
    // Values past 32 bits stick at the nearest limit instead of wrapping; the exact limits are
    // listed beside them to pin the edge.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42},
        {" 42x", 42},
        {"-7", -7},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"2147483647", kMax},
        {"99999999999", kMax},
        {"-2147483648", kMin},
        {"-99999999999", kMin},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingDecimal(text), value) << text;
}
