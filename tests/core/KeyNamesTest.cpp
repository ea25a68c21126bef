/*
 * Checks a table of key names indexed by scan code, together with the lookup from code to name and
 * the one from name back to code. Two tests look at the table as a whole, for its size and for
 * repeated names, while the parameterised suite samples single entries, including codes on both
 * sides of several gaps. The reverse lookup reports success in its return value and delivers the
 * code through a reference.
 */
#include "core/KeyNames.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{

// Text the table holds at codes without a key, so a gap is an ordinary string and not a null
// pointer.
constexpr const char* kUndefined = "undefined key";

struct NamedCode
{
    int code;
    const char* name;
};

class KeyNameEntries : public testing::TestWithParam<NamedCode>
{
};

} // namespace

TEST(KeyNamesTest, CoversScanCodesZeroTo211)
{
    // With 212 entries the valid codes run from 0 to 211, so 212 and -1 are the nearest codes
    // outside. Both must give null, not a read beyond the table.
    EXPECT_EQ(g_KeyNames.size(), 212u);
    EXPECT_EQ(GetKeyName(211), std::string("Del"));
    EXPECT_EQ(GetKeyName(212), nullptr);
    EXPECT_EQ(GetKeyName(-1), nullptr);
}

TEST(KeyNamesTest, NinetyFourCodesAreUndefinedAndTheOthersUnique)
{
    // Gaps repeat one text and are counted, while the other names go into a set, which drops
    // duplicates. Since 212 - 94 = 118, a set of 118 proves that no two codes share a real name.
    const auto undefined =
        std::count_if(g_KeyNames.begin(), g_KeyNames.end(),
                      [](const char* name) { return name == std::string(kUndefined); });
    EXPECT_EQ(undefined, 94);
    std::set<std::string> named;
    for (const char* name : g_KeyNames)
    {
        if (name != std::string(kUndefined))
            named.insert(name);
    }
    EXPECT_EQ(named.size(), 118u);
}

TEST_P(KeyNameEntries, NameTheirScanCode)
{
    const NamedCode entry = GetParam();
    // Indexing goes past GetKeyName and its null result, so sample codes must stay within 0 to
    // 211.
    EXPECT_STREQ(g_KeyNames[static_cast<std::size_t>(entry.code)], entry.name);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, KeyNameEntries,
    testing::Values(NamedCode{0, kUndefined}, NamedCode{1, "Esc"}, NamedCode{11, "0"},
                    NamedCode{14, "Backspace"}, NamedCode{28, "Enter"}, NamedCode{29, "LCtrl"},
                    NamedCode{39, ";"}, NamedCode{40, "'"}, NamedCode{41, "`"}, NamedCode{43, "\\"},
                    NamedCode{51, ","}, NamedCode{57, "Space"}, NamedCode{58, "CapsLock"},
                    NamedCode{70, "ScrollLock"}, NamedCode{71, "NumPad 7"},
                    NamedCode{74, "NumPad -"}, NamedCode{83, "NumPad ."}, NamedCode{84, kUndefined},
                    NamedCode{87, "F11"}, NamedCode{88, "F12"}, NamedCode{89, kUndefined},
                    NamedCode{102, "F15"}, NamedCode{112, "Kana"}, NamedCode{121, "Convert"},
                    NamedCode{123, "NoConvert"}, NamedCode{125, "Yen"}, NamedCode{141, "Numpad ="},
                    NamedCode{144, "CircumFlex"}, NamedCode{145, "@"}, NamedCode{151, "Unlabeled"},
                    NamedCode{156, "NumPad Enter"}, NamedCode{157, "RCtrl"},
                    NamedCode{179, "Numpad ,"}, NamedCode{181, "Numpad /"}, NamedCode{183, "SysRq"},
                    NamedCode{184, "RAlt"}, NamedCode{197, "Pause"}, NamedCode{198, kUndefined},
                    NamedCode{200, "Up"}, NamedCode{203, "Left"}, NamedCode{205, "Right"},
                    NamedCode{206, kUndefined}, NamedCode{207, "End"}, NamedCode{211, "Del"}));

TEST(KeyNamesTest, LookupFindsTheLastCodeWithTheExactName)
{
    int code = -1;
    EXPECT_TRUE(FindKeyCode("Space", code));
    EXPECT_EQ(code, 57);
    // The gap text occurs 94 times and the highest code wins: 206 is the last gap, because 207 to
    // 211 hold names.
    EXPECT_TRUE(FindKeyCode(kUndefined, code));
    EXPECT_EQ(code, 206);
}

TEST(KeyNamesTest, LookupOfAnUnknownNameLeavesTheCode)
{
    // The near misses differ in case, in length or by a trailing space, so folding, prefix
    // matching or trimming would wrongly find 57.
    for (const char* unknown : {"space", "SPACE", "Spac", "Space ", ""})
    {
        int code = 42;
        EXPECT_FALSE(FindKeyCode(unknown, code)) << unknown;
        EXPECT_EQ(code, 42) << unknown;
    }
}
