/*
 * Runs a table of strings through HasWebScheme and IsWebAddress and compares both answers with the
 * expected pair. The scheme is matched whatever its letter case, and an address also needs text
 * after the slashes without a space or control character.
 */
#include "platform/win32/WebAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct AddressCase
{
    std::string text;
    bool hasWebScheme;
    bool isWebAddress;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AddressCase; a failing row is then shown by its text.
void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << testing::PrintToString(c.text);
}

class WebAddresses : public testing::TestWithParam<AddressCase>
{
};

} // namespace

TEST_P(WebAddresses, AreOnlyHttpAndHttps)
{
    EXPECT_EQ(HasWebScheme(GetParam().text), GetParam().hasWebScheme);
    EXPECT_EQ(IsWebAddress(GetParam().text), GetParam().isWebAddress);
}

// Byte 7F is refused while E9 passes, and a leading space already fails the scheme.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebAddresses,
    testing::Values(
        AddressCase{"http://example.org/", true, true},
        AddressCase{"HTTPS://example.org/stats?x=1", true, true},
        AddressCase{"hTtP://x", true, true}, AddressCase{"http://", true, false},
        AddressCase{"https://", true, false}, AddressCase{"https:/x", false, false},
        AddressCase{"http:", false, false}, AddressCase{"", false, false},
        AddressCase{"ftp://example.org", false, false},
        AddressCase{"file:///etc/passwd", false, false},
        AddressCase{"javascript:alert(1)", false, false}, AddressCase{"http://a b", true, false},
        AddressCase{"http://a\nb", true, false}, AddressCase{"http://a\x7F", true, false},
        AddressCase{"http://caf\xE9", true, true}, AddressCase{" http://x", false, false},
        AddressCase{"--help http://x", false, false}, AddressCase{"readme.txt", false, false}));
