#include "platform/win32/CharClass.h"

#include <gtest/gtest.h>

#include <string>

TEST(IsCharAlphaNumericA, AcceptsExactlyTheAsciiLettersAndDigits)
{
    std::string accepted;
    for (int byte = 0; byte < 256; ++byte)
    {
        if (IsCharAlphaNumericA(static_cast<char>(byte)) != FALSE)
            accepted += static_cast<char>(byte);
    }
    EXPECT_EQ(accepted, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

TEST(IsCharAlphaNumericA, AnswersTrueAsOne)
{
    EXPECT_EQ(IsCharAlphaNumericA('q'), TRUE);
    EXPECT_EQ(IsCharAlphaNumericA('_'), FALSE);
}
