/*
 * Checks that formatted messages and Direct3D error reports end up as entries in one shared
 * in-memory log. Print formats its arguments and appends an entry with a level and a text, and
 * ReportDXError adds its own entry to the same log. The tests then read the entries back through
 * Reports, where the oldest comes first. Because the log outlives a single test, the fixture has
 * to empty it around each one.
 */
#include "core/PLog.h"
#include "platform/win32/DxErrors.h"
#include "tests/core/CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Clearing before a test lets it count entries from zero, and clearing afterwards keeps its
// entries from reaching tests that don't use this fixture.
class Log : public ::testing::Test
{
protected:
    void SetUp() override { GetLog().ClearReports(); }
    void TearDown() override { GetLog().ClearReports(); }
};

} // namespace

TEST_F(Log, GetLogReturnsTheSameObjectEveryTime)
{
    CPLog& first = GetLog();
    CPLog& second = GetLog();
    EXPECT_EQ(&first, &second);
}

TEST_F(Log, PrintFormatsAndKeepsTheReport)
{
    GetLog().Print(3, "%s=%d %.2f", "x", 42, 0.5);
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_EQ(GetLog().Reports().front().level, 3);
    EXPECT_EQ(GetLog().Reports().front().text, "x=42 0.50");
}

TEST_F(Log, PrintWritesNothingToTheConsole)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    GetLog().Print(0, "quiet %d\n", 1);
    ReportDXError("Render\\PEffect", 12, D3DERR_INVALIDCALL);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Two entries show that both calls did reach the log, so the empty console output isn't just
    // the result of nothing happening.
    EXPECT_EQ(GetLog().Reports().size(), 2u);
}

TEST_F(Log, KeepsOnlyTheMostRecentReports)
{
    for (int i = 0; i < 100; ++i)
        GetLog().Print(0, "%d", i);
    const auto& reports = GetLog().Reports();
    ASSERT_EQ(reports.size(), CPLog::kKeptReports);
    // The oldest entries are dropped first. If the limit were 10, the texts 90 to 99 would remain
    // and the front would be 100 - 10 = 90.
    EXPECT_EQ(reports.front().text, std::to_string(100 - CPLog::kKeptReports));
    EXPECT_EQ(reports.back().text, "99");
}

TEST_F(Log, LongReportsAreKeptWhole)
{
    const std::string long_text(5000, 'x');
    // The bar after the 5000 characters marks the end, so a fixed buffer that cut the text short
    // would lose it.
    GetLog().Print(0, "%s|", long_text.c_str());
    EXPECT_EQ(GetLog().Reports().back().text, long_text + "|");
}

TEST_F(Log, EmptyReportIsKept)
{
    GetLog().Print(0, "%s", "");
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_EQ(GetLog().Reports().front().text, "");
}

TEST_F(Log, NumbersUseAPointWhateverTheProcessLocale)
{
    CommaLocale locale;
    // Without such a locale on the machine the test could pass without proving anything, so it is
    // skipped.
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma is available";
    GetLog().Print(0, "%.2f,%.2f", 1.5, -0.25);
    EXPECT_EQ(GetLog().Reports().back().text, "1.50,-0.25");
}

TEST_F(Log, DXErrorReportHasTheFixedFormat)
{
    ReportDXError("Render\\PTexture", 147, D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_EQ(GetLog().Reports().front().level, 0);
    // The description is fetched from the same library call, so the check fixes the layout of the
    // report and not the wording of the description.
    EXPECT_EQ(GetLog().Reports().front().text,
              std::string("DXError if Render\\PTexture on line 147\nD3DERR_OUTOFVIDEOMEMORY\n") +
                  DXGetErrorDescription9A(D3DERR_OUTOFVIDEOMEMORY) + "\n");
}

TEST_F(Log, DXErrorReportOfAnUnknownCode)
{
    // The top bit makes this HRESULT negative and therefore a failure, so it is reported even
    // though no name or description exists for it.
    ReportDXError("Sound\\NSound", 3, static_cast<HRESULT>(0x80001234u));
    ASSERT_EQ(GetLog().Reports().size(), 1u);
    EXPECT_EQ(GetLog().Reports().front().text,
              "DXError if Sound\\NSound on line 3\nUnknown\nn/a\n");
}

TEST_F(Log, SuccessCodesAreNotReported)
{
    ReportDXError("Render\\PEffect", 1, S_OK);
    // S_FALSE is 1, a success code other than S_OK, so a plain comparison with S_OK would report
    // it by mistake.
    ReportDXError("Render\\PEffect", 2, S_FALSE);
    EXPECT_TRUE(GetLog().Reports().empty());
}
