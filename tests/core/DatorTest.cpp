/*
 * Checks how integer and float bindings read text into a variable, change it by text operands and
 * turn it back into text. A binding is built on a variable that the test keeps, so the tests look
 * at that variable to see what a call did. The Set tests walk tables of text and expected value,
 * while the arithmetic tests carry one variable through a chain of calls, so an expectation there
 * depends on the steps before it. Refused input shows up as a variable that kept its old value.
 */
#include "core/PFloatDator.h"
#include "core/PIntDator.h"
#include "core/PRefPtr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{

using namespace std::string_literals;

struct IntCase
{
    // A std::string rather than a C string, because some rows hold a zero byte that must be part
    // of the text.
    std::string text;
    std::int32_t expected; // the variable starts at 3
};

// No row that parses expects 3, so a result of 3 can only mean that the text was refused. The rows
// with a zero byte are split into two literals because "\02" or "\05" would be read as one octal
// escape. "1\0" followed by "2" is thus three bytes, and reading stops after the 1.
const IntCase kIntCases[] = {
    {"12", 12},
    {"  12", 12},
    {"\v\f12", 12},
    {"12abc", 12},
    {"12 34", 12},
    {"-5", -5},
    {"+5", 5},
    {"-0", 0},
    {"0012", 12},
    {"1.9", 1},
    {"1e5", 1},
    {"0x10", 0},
    {"1\0"
     "2"s,
     1},
    {"2147483647", 2147483647},
    {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    // No number at the start: unchanged.
    {"", 3},
    {"abc", 3},
    {"-", 3},
    {"+", 3},
    {"+-1", 3},
    {"\x80\xff", 3},
    {"\0"
     "5"s,
     3},
    // Beyond 32 bits: unchanged.
    {"2147483648", 3},
    {"-2147483649", 3},
    {"99999999999999999999999999", 3},
};

struct FloatCase
{
    std::string text;
    float expected; // the variable starts at 0.75
};

// Too small and too large differ: "1e-50" is stored as 0, while "1e50" is refused. "1e400" is
// beyond double as well as float, so both kinds of overflow are covered. "0x1p3" gives 0 because
// reading stops at the x.
const FloatCase kFloatCases[] = {
    {"0.25", 0.25f},
    {"  0.25", 0.25f},
    {"1e3", 1000.0f},
    {"1.5e3x", 1500.0f},
    {"12abc", 12.0f},
    {"-0.5", -0.5f},
    {"-.5", -0.5f},
    {".5", 0.5f},
    {"5.", 5.0f},
    {"1,5", 1.0f},
    {"0x1p3", 0.0f},
    {"1e-50", 0.0f},
    {"3.4028235e38", std::numeric_limits<float>::max()},
    // An exponent mark without digits ends the number.
    {"1e", 1.0f},
    {"1e+", 1.0f},
    {"0.8e", 0.8f},
    {"0.25east", 0.25f},
    {"2e-x", 2.0f},
    {"+0.5e", 0.5f},
    // No number at the start: unchanged.
    {"", 0.75f},
    {"abc", 0.75f},
    {".", 0.75f},
    {"-", 0.75f},
    {"+-1", 0.75f},
    {"e5", 0.75f},
    {"inf", 0.75f},
    {"infinity", 0.75f},
    {"nan", 0.75f},
    {"\xc3\x28", 0.75f},
    // Beyond the float range: unchanged.
    {"1e50", 0.75f},
    {"-1e50", 0.75f},
    {"1e400", 0.75f},
};

} // namespace

TEST(IntDator, SetReadsTheNumberAtTheStartOfTheText)
{
    for (const IntCase& c : kIntCases)
    {
        // A fresh variable for each row keeps one row's result from hiding a refusal in the next.
        std::int32_t variable = 3;
        CPIntDator dator(variable);
        dator.Set(c.text);
        EXPECT_EQ(variable, c.expected) << '"' << c.text << '"';
    }
}

TEST(IntDator, AddAndSubStayWithin32Bits)
{
    std::int32_t variable = 10;
    CPIntDator dator(variable);
    dator.Add("5");
    EXPECT_EQ(variable, 15);
    dator.Sub("20");
    EXPECT_EQ(variable, -5);
    dator.Add("abc");
    EXPECT_EQ(variable, -5);
    // Writing to the variable directly moves the binding to the edge of the range. The sum would
    // be 2147483648, and the variable has to stay at the maximum instead of wrapping to a negative
    // number.
    variable = std::numeric_limits<std::int32_t>::max();
    dator.Add("1");
    EXPECT_EQ(variable, std::numeric_limits<std::int32_t>::max());
    variable = std::numeric_limits<std::int32_t>::min();
    dator.Sub("1");
    EXPECT_EQ(variable, std::numeric_limits<std::int32_t>::min());
    // The operand cannot be negated in 32 bits, but the difference, -2147483648 minus -2147483648,
    // is 0 and fits. Subtracting by adding the negated operand in 32 bits would go wrong here.
    dator.Sub("-2147483648");
    EXPECT_EQ(variable, 0);
}

TEST(IntDator, ToStringAndEquals)
{
    std::int32_t variable = -1;
    CPIntDator dator(variable);
    EXPECT_EQ(dator.ToString(), "-1");
    // Changed behind the binding's back: ToString has to read the variable at the time of the
    // call, not a stored copy.
    variable = 22050;
    EXPECT_EQ(dator.ToString(), "22050");
    EXPECT_TRUE(dator.Equals("22050"));
    EXPECT_FALSE(dator.Equals("22050 "));
    // Set would read this text as 22050, but Equals compares it with the ToString form, so leading
    // zeros count as a difference.
    EXPECT_FALSE(dator.Equals("022050"));
    EXPECT_TRUE(dator.NotEquals("22051"));
    EXPECT_FALSE(dator.NotEquals("22050"));
}

TEST(IntDator, IsABindingThatIsNotAList)
{
    std::int32_t variable = 0;
    CPIntDator dator(variable);
    EXPECT_FALSE(dator.IsList());
    // The type name is that of the base class, while the instance size below is that of the
    // concrete class.
    EXPECT_EQ(dator.GetTypeName(), "CPDator");
    EXPECT_EQ(dator.GetInstanceSize(), sizeof(CPIntDator));
    EXPECT_EQ(dator.GetRefCount(), 0);
    EXPECT_TRUE(IsLiveObject(&dator));
}

TEST(FloatDator, SetReadsTheNumberAtTheStartOfTheText)
{
    for (const FloatCase& c : kFloatCases)
    {
        float variable = 0.75f;
        CPFloatDator dator(variable);
        dator.Set(c.text);
        EXPECT_EQ(variable, c.expected) << '"' << c.text << '"';
    }
}

TEST(FloatDator, AddAndSubKeepTheValueFinite)
{
    // 0.5, 0.25 and 1 are exact in binary, so the results can be compared without a tolerance.
    float variable = 0.5f;
    CPFloatDator dator(variable);
    dator.Add("0.25");
    EXPECT_EQ(variable, 0.75f);
    dator.Sub("1");
    EXPECT_EQ(variable, -0.25f);
    dator.Sub("x");
    EXPECT_EQ(variable, -0.25f);
    variable = std::numeric_limits<float>::max();
    // The sum, about 6.4e38, exceeds the float range, and the variable must not become infinite.
    dator.Add("3e38");
    EXPECT_EQ(variable, std::numeric_limits<float>::max());
}

TEST(FloatDator, ToStringUsesSixSignificantDigits)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // 1234567 has seven digits and is rounded to 1.23457e+06. 0.2f and 0.1f are not exact in
    // binary, yet six digits hide the error.
    const Case cases[] = {
        {0.5f, "0.5"},    {0.2f, "0.2"},   {0.25f, "0.25"},
        {0.0f, "0"},      {-1.5f, "-1.5"}, {1234567.0f, "1.23457e+06"},
        {1e-5f, "1e-05"}, {100.0f, "100"}, {0.1f, "0.1"},
    };
    for (const Case& c : cases)
    {
        float variable = c.value;
        CPFloatDator dator(variable);
        EXPECT_EQ(dator.ToString(), c.text);
    }
}

TEST(FloatDator, EqualsComparesTheTextByteForByte)
{
    float variable = 0.5f;
    CPFloatDator dator(variable);
    dator.Set("0.25");
    EXPECT_EQ(dator.ToString(), "0.25");
    EXPECT_TRUE(dator.Equals("0.25"));
    EXPECT_FALSE(dator.Equals("0.250"));
    EXPECT_TRUE(dator.NotEquals("0.250"));
    // The suffix makes the zero byte count, so five bytes are compared with four.
    EXPECT_FALSE(dator.Equals("0.25\0"s));
    EXPECT_FALSE(dator.IsList());
    EXPECT_EQ(dator.GetTypeName(), "CPDator");
    EXPECT_EQ(dator.GetInstanceSize(), sizeof(CPFloatDator));
}

TEST(Dator, HeldThroughTheBasePointer)
{
    float variable = 0.0f;
    CPRefPtrT<CPDator> binding(new CPFloatDator(variable));
    binding->Set("2.5");
    EXPECT_EQ(variable, 2.5f);
    EXPECT_EQ(binding->GetRefCount(), 1);
    // The raw pointer is kept because dropping the last reference is expected to leave the object
    // alive. The reference goes first, so that its release does not reach a deleted object.
    CPDator* const made = binding.Get();
    binding = nullptr;
    delete made;
}
