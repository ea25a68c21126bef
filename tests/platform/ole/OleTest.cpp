/*
 * Exercises the OLE layer from its constants up to a working browser control. The plain tests
 * cover identifiers, initialisation counts, UTF-8 to UTF-16 conversion, BSTR and VARIANT. The
 * fixture tests create a control through OleCreate, drive it through IOleObject and IWebBrowser2,
 * and then read what happened from a WebBrowserLog installed as the recorder. Initialisation
 * counts, creation settings, window backend and recorder are shared by the whole process, so a
 * test that changes one has to put it back before it ends.
 */
#include "platform/ole/Ole.h"
#include "platform/ole/WebBrowserControl.h"
#include "platform/ui/WindowBackend.h"
#include "tests/support/WebBrowserLog.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

struct KnownGuid
{
    const GUID* id;
    const char* text;
};

// Prints upper-case hex with dashes and no braces, so the expected texts have to use upper case as
// well.
std::string Format(const GUID& id)
{
    // The text takes 36 characters, 32 digits and 4 dashes, so with the terminator 37 of the 40
    // bytes are used.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1,
                  id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                  id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

TEST(OleGuidTest, InterfaceIdentifiersHaveTheirPublishedValues)
{
    // Each identifier is checked as text rather than against another GUID constant, so a mistyped
    // digit in a definition cannot hide behind the same mistake here.
    const KnownGuid known[] = {
        {&IID_IUnknown, "00000000-0000-0000-C000-000000000046"},
        {&IID_IStorage, "0000000B-0000-0000-C000-000000000046"},
        {&IID_IOleObject, "00000112-0000-0000-C000-000000000046"},
        {&IID_IOleWindow, "00000114-0000-0000-C000-000000000046"},
        {&IID_IOleInPlaceUIWindow, "00000115-0000-0000-C000-000000000046"},
        {&IID_IOleInPlaceFrame, "00000116-0000-0000-C000-000000000046"},
        {&IID_IOleClientSite, "00000118-0000-0000-C000-000000000046"},
        {&IID_IOleInPlaceSite, "00000119-0000-0000-C000-000000000046"},
        {&IID_IWebBrowser2, "D30C1661-CDAF-11D0-8A3E-00C04FC9E26E"},
        {&CLSID_WebBrowser, "8856F961-340A-11D0-A96B-00C04FD705A2"},
    };
    for (const KnownGuid& entry : known)
        EXPECT_EQ(Format(*entry.id), entry.text);
}

TEST(OleGuidTest, ComparesEveryPart)
{
    // Works on a copy, so the shared constant keeps its value for the other tests.
    GUID other = IID_IOleClientSite;
    EXPECT_TRUE(IsEqualGUID(other, IID_IOleClientSite));
    // Flips the lowest bit of the last byte, 0x46 to 0x47. A comparison that stopped before the
    // final byte would still call the two equal.
    other.Data4[7] ^= 1;
    EXPECT_FALSE(other == IID_IOleClientSite);
    // These two differ only in the first part, 0x118 against 0x119, which covers the other end of
    // the structure.
    EXPECT_FALSE(IID_IOleClientSite == IID_IOleInPlaceSite);
}

// OleInitialize also counts as a COM initialisation. The COM and OLE counts therefore go 1/0, 2/1,
// then 1/0 after OleUninitialize, which lowers both, and 0/0 at the end.
TEST(OleInitializationTest, CountsInTheLaunchersOrder)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(ComInitializationCount(), 2);
    EXPECT_EQ(OleInitializationCount(), 1);
    OleUninitialize();
    EXPECT_EQ(ComInitializationCount(), 1);
    EXPECT_EQ(OleInitializationCount(), 0);
    CoUninitialize();
    EXPECT_EQ(ComInitializationCount(), 0);
}

// A repeated call answers S_FALSE but still counts, so the first two CoUninitialize calls balance
// the two starts. The third one and the OleUninitialize arrive at zero and must leave both counts
// there.
TEST(OleInitializationTest, RepeatedCallsAnswerFalseAndUnbalancedEndsAreIgnored)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();
    OleUninitialize();
    EXPECT_EQ(ComInitializationCount(), 0);
    EXPECT_EQ(OleInitializationCount(), 0);
    // S_OK rather than S_FALSE shows that the surplus calls left a clean zero, from which a fresh
    // start counts as the first.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

// Gives each test an initialised OLE, a headless window backend and an empty log. The recorder is
// held by address, so TearDown uninstalls it before the log member is destroyed.
class OleCreateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetWindowBackend(WindowBackendKind::Headless);
        SetWebBrowserRecorder(&browsers);
        OleInitialize(nullptr);
    }
    void TearDown() override
    {
        // Resets the creation settings to their defaults, so a test that made creation fail does
        // not affect the next one.
        SetWebBrowserCreation({});
        OleUninitialize();
        SetWebBrowserRecorder(nullptr);
    }

    // Returns the control with one reference that the caller must release. A failed creation is
    // only a non-fatal expectation here, so the caller can still receive null.
    IOleObject* CreateBrowser()
    {
        void* object = nullptr;
        EXPECT_EQ(OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                            nullptr, &object),
                  S_OK);
        return static_cast<IOleObject*>(object);
    }

    // The query adds a reference of its own, so the result needs a Release besides the one for the
    // IOleObject.
    static IWebBrowser2* BrowserInterfaceOf(IOleObject& browser)
    {
        IWebBrowser2* webBrowser = nullptr;
        EXPECT_EQ(browser.QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&webBrowser)),
                  S_OK);
        return webBrowser;
    }

    // Wraps the address in a string variant and passes empty variants for the four optional
    // arguments. The string belongs to this function and is freed after the call, whatever the
    // result.
    static HRESULT Navigate(IWebBrowser2& browser, const char16_t* address)
    {
        VARIANT url;
        VariantInit(&url);
        url.vt = VT_BSTR;
        url.bstrVal = SysAllocString(address);
        // An empty variant owns nothing, so unlike the address it needs no clearing, and one can
        // serve all four arguments.
        VARIANT empty;
        VariantInit(&empty);
        const HRESULT result = browser.Navigate2(&url, &empty, &empty, &empty, &empty);
        VariantClear(&url);
        return result;
    }

    WebBrowserLog browsers;
};

TEST_F(OleCreateTest, OnlyTheWebBrowserClassIsCreatable)
{
    // Starts out non-null, pointing at itself, so the null check below proves that the failing
    // call wrote to it.
    void* object = &object;
    // An interface identifier stands in for the class here, which makes it a well-formed GUID that
    // names no creatable class.
    EXPECT_EQ(OleCreate(IID_IOleObject, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr,
                        &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(browsers.Records().empty());
}

TEST_F(OleCreateTest, NeedsOleToBeInitialised)
{
    // Takes back the initialisation made by SetUp, which must be the only one for the count to
    // reach zero.
    OleUninitialize();
    void* object = nullptr;
    EXPECT_EQ(OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr,
                        &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    // Restores the count, so that the OleUninitialize in TearDown has a start to match.
    OleInitialize(nullptr);
}

// Follows the reference count: creation gives 1, the successful query 2, the refused query leaves
// it at 2, and the two releases return 1 and then 0. The log is separate from the control, so it
// can still be read once the control is gone.
TEST_F(OleCreateTest, TheControlAnswersItsInterfacesAndLivesByItsCount)
{
    IOleObject* browser = CreateBrowser();
    ASSERT_NE(browser, nullptr);
    IWebBrowser2* webBrowser = nullptr;
    ASSERT_EQ(browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&webBrowser)),
              S_OK);
    void* unknown = &unknown;
    EXPECT_EQ(browser->QueryInterface(IID_IOleClientSite, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(webBrowser->Release(), 1u);
    EXPECT_FALSE(browsers.Records().front().destroyed);
    EXPECT_EQ(browser->Release(), 0u);
    EXPECT_TRUE(browsers.Records().front().destroyed);
}

TEST_F(OleCreateTest, CreationCanBeMadeToFailOrToLackTheBrowserInterface)
{
    void* object = &object;
    // The first value is the result creation reports, the second says whether the control offers
    // IWebBrowser2. With a failing result the output must be null.
    SetWebBrowserCreation({E_OUTOFMEMORY, true});
    EXPECT_EQ(OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr,
                        &object),
              E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
    // Creation now succeeds, but the later query for the browser interface has to fail and null
    // its output.
    SetWebBrowserCreation({S_OK, false});
    IOleObject* browser = CreateBrowser();
    void* webBrowser = &webBrowser;
    EXPECT_EQ(browser->QueryInterface(IID_IWebBrowser2, &webBrowser), E_NOINTERFACE);
    EXPECT_EQ(webBrowser, nullptr);
    browser->Release();
}

// Every requested address is listed under navigations, even a refused one, while loadedAddress
// keeps the last accepted one. After one http address and two refused ones the list has three
// entries and loadedAddress is still the first.
TEST_F(OleCreateTest, RecordsWhatItIsAskedAndLoadsOnlyWebPages)
{
    IOleObject* browser = CreateBrowser();
    IWebBrowser2* webBrowser = nullptr;
    browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&webBrowser));
    browser->SetHostNames(u"App", u"Object");
    webBrowser->put_Left(1);
    webBrowser->put_Top(2);
    webBrowser->put_Width(300);
    webBrowser->put_Height(200);
    // The accented letter checks the conversion for the log: U+00E9 is recorded as the UTF-8 bytes
    // C3 A9.
    EXPECT_EQ(Navigate(*webBrowser, u"http://127.0.0.1:8080/a\u00e9"), S_OK);
    EXPECT_EQ(Navigate(*webBrowser, u"file:///etc/passwd"), E_INVALIDARG);
    EXPECT_EQ(Navigate(*webBrowser, u"javascript:alert(1)"), E_INVALIDARG);
    browser->Close(OLECLOSE_NOSAVE);
    webBrowser->Release();
    browser->Release();

    // Read after both releases, so the record also covers the closing and the destruction.
    const WebBrowserRecord record = browsers.Records().front();
    EXPECT_EQ(record.containerApp, u"App");
    EXPECT_EQ(record.containerObject, u"Object");
    EXPECT_EQ(record.left, 1);
    EXPECT_EQ(record.top, 2);
    EXPECT_EQ(record.width, 300);
    EXPECT_EQ(record.height, 200);
    EXPECT_EQ(record.navigations,
              (std::vector<std::string>{"http://127.0.0.1:8080/a\xC3\xA9", "file:///etc/passwd",
                                        "javascript:alert(1)"}));
    EXPECT_EQ(record.loadedAddress, "http://127.0.0.1:8080/a\xC3\xA9");
    EXPECT_TRUE(record.closed);
    EXPECT_EQ(record.closeOption, OLECLOSE_NOSAVE);
    EXPECT_TRUE(record.destroyed);
}

// An integer variant and a null pointer are both refused before anything is logged, unlike a
// string with a refused scheme, which does appear under navigations.
TEST_F(OleCreateTest, RefusesAnAddressThatIsNotAString)
{
    IOleObject* browser = CreateBrowser();
    IWebBrowser2* webBrowser = nullptr;
    browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&webBrowser));
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 7;
    EXPECT_EQ(webBrowser->Navigate2(&number, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(webBrowser->Navigate2(nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_TRUE(browsers.Records().front().navigations.empty());
    webBrowser->Release();
    browser->Release();
}

// The first control is created with no recorder, so its record in the later log starts with the
// navigation made while that log is installed. The second control gets its record on creation.
// Nothing is told about the address before, the address after, or the releases.
TEST_F(OleCreateTest, OnlyTheRecorderInstalledAtTheTimeIsToldWhatAControlIsAsked)
{
    SetWebBrowserRecorder(nullptr);
    IOleObject* earlier = CreateBrowser();
    IWebBrowser2* earlierBrowser = BrowserInterfaceOf(*earlier);
    Navigate(*earlierBrowser, u"http://127.0.0.1/before");
    WebBrowserLog later;
    SetWebBrowserRecorder(&later);
    Navigate(*earlierBrowser, u"http://127.0.0.1/while");
    IOleObject* created = CreateBrowser();
    // The log is a local object, so it has to be uninstalled before it goes out of scope. It also
    // means the releases below go unrecorded, which is why destroyed stays false.
    SetWebBrowserRecorder(nullptr);
    Navigate(*earlierBrowser, u"http://127.0.0.1/after");
    earlierBrowser->Release();
    earlier->Release();
    created->Release();

    ASSERT_EQ(later.Records().size(), 2u);
    EXPECT_EQ(later.Records()[0].navigations, std::vector<std::string>{"http://127.0.0.1/while"});
    EXPECT_EQ(later.Records()[0].loadedAddress, "http://127.0.0.1/while");
    EXPECT_FALSE(later.Records()[0].destroyed);
    EXPECT_TRUE(later.Records()[1].navigations.empty());
    EXPECT_FALSE(later.Records()[1].destroyed);
    EXPECT_TRUE(browsers.Records().empty());
}

// Neither text includes a terminator. The input is UTF-8 bytes, and the test adds the terminator
// to the expected side itself.
struct Conversion
{
    const char* name;
    std::string input;
    std::u16string expected;
};

// Malformed input becomes U+FFFD instead of failing. A sequence cut short gives one replacement,
// E2 82 for example, while the overlong C0 AF gives two because neither byte can begin or continue
// anything valid.
TEST(MultiByteToWideCharTest, ConvertsUtf8TextWithItsTerminator)
{
    const Conversion cases[] = {
        {"ascii", "http://a/b", u"http://a/b"},
        {"empty", "", u""},
        {"two bytes", "caf\xC3\xA9", u"caf\u00e9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20ac"},
        {"four bytes", "\xF0\x9F\x9A\x97", u"\U0001F697"},
        {"lone continuation", "a\x80z", u"a\ufffdz"},
        {"cut sequence", "a\xE2\x82", u"a\ufffd"},
        {"overlong", "\xC0\xAF", u"\ufffd\ufffd"},
        {"surrogate", "\xED\xA0\x80", u"\ufffd"},
    };
    for (const Conversion& entry : cases)
    {
        // A null buffer of size 0 asks only for the needed size, and a length of -1 means the
        // input runs to its terminator, which is then counted. The four-byte case gives a
        // surrogate pair, so the answer is 3.
        const int needed =
            MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, entry.input.c_str(), -1, nullptr, 0);
        EXPECT_EQ(needed, static_cast<int>(entry.expected.size()) + 1) << entry.name;
        // Filled with a letter, so a unit the conversion failed to write, the terminator included,
        // would show up in the comparison.
        std::u16string output(static_cast<std::size_t>(needed), u'x');
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, entry.input.c_str(), -1,
                                      output.data(), needed),
                  needed)
            << entry.name;
        EXPECT_EQ(output, entry.expected + u'\0') << entry.name;
    }
}

TEST(MultiByteToWideCharTest, RefusesTooSmallBuffersAndStrictlyInvalidInput)
{
    WCHAR output[4] = {u'x', u'x', u'x', u'x'};
    // Four letters and the terminator need five units, one more than the buffer holds, so the call
    // answers 0.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, output, 4), 0);
    // With an explicit length only those two characters are converted and no terminator is added.
    // The untouched third unit also shows that the refused call before it left nothing there.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", 2, output, 4), 2);
    EXPECT_EQ(output[0], u'a');
    EXPECT_EQ(output[2], u'x');
    // The same stray byte that is replaced without the flag makes the whole conversion fail with
    // it.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "a\x80", -1, output, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, output, 4), 0);
}

TEST(BstrTest, KeepsItsLengthAndCopiesItsText)
{
    const char16_t text[] = u"Web \u00e9 View";
    BSTR copy = SysAllocString(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_EQ(std::u16string(copy), text);
    // Counts UTF-16 units without the terminator: three letters, a space, the accented letter, a
    // space and four letters make 10.
    EXPECT_EQ(SysStringLen(copy), 10u);
    SysFreeString(copy);
    // Null is a valid input throughout: it allocates nothing, has length 0 and may be freed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(VariantTest, ClearingFreesTheStringAndEmptiesTheVariant)
{
    VARIANT variant;
    VariantInit(&variant);
    EXPECT_EQ(variant.vt, VT_EMPTY);
    variant.vt = VT_BSTR;
    variant.bstrVal = SysAllocString(u"address");
    EXPECT_EQ(VariantClear(&variant), S_OK);
    EXPECT_EQ(variant.vt, VT_EMPTY);
    // Clearing again must succeed without freeing the string twice, which works because the first
    // call set the type to VT_EMPTY.
    EXPECT_EQ(VariantClear(&variant), S_OK);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

} // namespace
