/*
 * Checks how the page addresses are built from a base that the TESK_WEB_BASE environment variable
 * can replace.
 */
#include "launcher/WebPages.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace
{

class WebPagesTest : public ::testing::Test
{
protected:
    // The environment belongs to the whole process, so a value left behind would reach the next
    // test.
    void TearDown() override { ::unsetenv("TESK_WEB_BASE"); }
};

TEST_F(WebPagesTest, JoinTheBuiltInBaseWithEachPath)
{
    ::unsetenv("TESK_WEB_BASE");
    EXPECT_EQ(SplashPageAddress(), std::string(ENGINE_WEB_BASE) + "/splash/teskzelkrin/pads.php");
    EXPECT_EQ(StatisticsPageAddress(), std::string(ENGINE_WEB_BASE) + "/stats/teskzelkrin.html");
}

TEST_F(WebPagesTest, TheEnvironmentOverridesTheBase)
{
    // One or two trailing slashes must vanish, leaving the path's own leading slash as the
    // separator.
    const char* const bases[] = {"http://127.0.0.1:4567", "http://127.0.0.1:4567/",
                                 "http://127.0.0.1:4567//"};
    for (const char* base : bases)
    {
        ::setenv("TESK_WEB_BASE", base, 1);
        EXPECT_EQ(SplashPageAddress(), "http://127.0.0.1:4567/splash/teskzelkrin/pads.php") << base;
        EXPECT_EQ(StatisticsPageAddress(), "http://127.0.0.1:4567/stats/teskzelkrin.html") << base;
    }
}

TEST_F(WebPagesTest, AnEmptyVariableKeepsTheBuiltInBase)
{
    ::setenv("TESK_WEB_BASE", "", 1);
    EXPECT_EQ(WebBase(), ENGINE_WEB_BASE);
}

} // namespace
