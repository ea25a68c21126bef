/*
 * Exercises CPBrowserHost, which hands an embedded browser control its client site, in-place site,
 * in-place frame and storage. The first tests call these four interfaces directly on a host with
 * no window and check result codes, out-arguments and reference counts. The BrowserEmbedTest tests
 * then embed a browser under the headless window backend and read back, from the WebBrowserRecord
 * entries in the log, what the host did to it. Each host is created with new and goes away when
 * its own count falls to zero, so a test ends with Release and not with delete.
 */
#include "launcher/PBrowserHost.h"

#include "launcher/WebPages.h"
#include "platform/ole/WebBrowserControl.h"
#include "platform/ui/WindowBackend.h"
#include "tests/support/WebBrowserLog.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace
{

// A host that tells when it is deleted.
class WatchedHost : public CPBrowserHost
{
public:
    // The flag is kept by reference and written by the destructor, so it must outlive the host.
    explicit WatchedHost(bool& deleted) : m_deleted(deleted) {}

protected:
    // Being protected, it rules out a WatchedHost on the stack or a direct delete through this
    // type, which leaves the deletion to the host's Release.
    ~WatchedHost() override { m_deleted = true; }

private:
    bool& m_deleted;
};

// Names the interfaces of one host so that the tables can hold them as plain data and look up the
// real pointers later, once a host exists.
enum class Part
{
    None,
    Storage,
    ClientSite,
    InPlaceSite,
    InPlaceFrame,
};

// Gives every part as IUnknown so that one loop can call QueryInterface, AddRef and Release on any
// of them. None gives null, and the callers use the result unchecked, so a table must not ask
// None.
IUnknown* PartOf(CPBrowserHost& host, Part part)
{
    switch (part)
    {
    case Part::Storage:
        return host.Storage();
    case Part::ClientSite:
        return host.ClientSite();
    case Part::InPlaceSite:
        return host.InPlaceSite();
    case Part::InPlaceFrame:
        return host.InPlaceFrame();
    default:
        return nullptr;
    }
}

// Gives the address that QueryInterface should write. The cast to the exact interface comes before
// the conversion to void*, because an object with several bases can have a different address for
// each of them and a void* comparison does not adjust for that. The two sites are the only parts
// that the table expects as an answer, so the others map to null.
void* Answer(CPBrowserHost& host, Part part)
{
    switch (part)
    {
    case Part::ClientSite:
        return static_cast<IOleClientSite*>(host.ClientSite());
    case Part::InPlaceSite:
        return static_cast<IOleInPlaceSite*>(host.InPlaceSite());
    default:
        return nullptr;
    }
}

// Marks an out-argument that a call must leave untouched.
void* const kUntouched = reinterpret_cast<void*>(0x5A5A);

// One query: which part is asked, for which interface, and what must come back in the result and
// in the out-argument.
struct QueryCase
{
    Part asked;
    const IID* iid;
    HRESULT result;
    Part answer; // None: null, unless the out-argument is left untouched
    // When true, the out-argument must still hold kUntouched after the call, and `answer` is not
    // looked at.
    bool untouched;
};

// Labels a failing row. The first field of the IID, printed in decimal, is what tells the
// interfaces apart in the message.
std::string Describe(const QueryCase& entry)
{
    return "part " + std::to_string(static_cast<int>(entry.asked)) + ", iid " +
           std::to_string(entry.iid->Data1);
}

// The two sites act as one COM object: each answers for the other, and IUnknown asked of either
// gives the client site, since COM wants one identity pointer per object. Interfaces they lack
// give E_NOINTERFACE and a null pointer. The frame and the storage refuse even IUnknown with
// E_NOTIMPL and do not write the out-argument.
TEST(BrowserHostTest, QueryInterfaceAnswersAsEachPartShould)
{
    const QueryCase cases[] = {
        {Part::ClientSite, &IID_IUnknown, S_OK, Part::ClientSite, false},
        {Part::ClientSite, &IID_IOleClientSite, S_OK, Part::ClientSite, false},
        {Part::ClientSite, &IID_IOleInPlaceSite, S_OK, Part::InPlaceSite, false},
        {Part::ClientSite, &IID_IOleObject, E_NOINTERFACE, Part::None, false},
        {Part::ClientSite, &IID_IOleInPlaceFrame, E_NOINTERFACE, Part::None, false},
        {Part::ClientSite, &IID_IStorage, E_NOINTERFACE, Part::None, false},
        {Part::InPlaceSite, &IID_IUnknown, S_OK, Part::ClientSite, false},
        {Part::InPlaceSite, &IID_IOleClientSite, S_OK, Part::ClientSite, false},
        {Part::InPlaceSite, &IID_IOleInPlaceSite, S_OK, Part::InPlaceSite, false},
        {Part::InPlaceSite, &IID_IWebBrowser2, E_NOINTERFACE, Part::None, false},
        {Part::InPlaceFrame, &IID_IUnknown, E_NOTIMPL, Part::None, true},
        {Part::InPlaceFrame, &IID_IOleInPlaceFrame, E_NOTIMPL, Part::None, true},
        {Part::Storage, &IID_IUnknown, E_NOTIMPL, Part::None, true},
        {Part::Storage, &IID_IStorage, E_NOTIMPL, Part::None, true},
    };
    bool deleted = false;
    CPBrowserHost* host = new WatchedHost(deleted);
    for (const QueryCase& entry : cases)
    {
        // Set afresh for each row, so a pointer written by an earlier query cannot pass for this
        // row's answer.
        void* object = kUntouched;
        EXPECT_EQ(PartOf(*host, entry.asked)->QueryInterface(*entry.iid, &object), entry.result)
            << Describe(entry);
        EXPECT_EQ(object, entry.untouched ? kUntouched : Answer(*host, entry.answer))
            << Describe(entry);
    }
    // A new host has a count of 1, so this gives 2 only if the six successful queries in the table
    // left the count alone. The two releases then go from 2 to 0 and delete the host.
    EXPECT_EQ(host->AddRef(), 2) << "no query added a reference";
    host->Release();
    host->Release();
    EXPECT_TRUE(deleted);
}

// One call on one interface, with the label to print on failure and the fixed result it must give.
struct MethodCase
{
    const char* name;
    // A std::function can hold both the plain lambdas and the one for Scroll, which captures a
    // local of the test.
    std::function<HRESULT(CPBrowserHost&)> call;
    HRESULT result;
};

// S_OK is expected from ShowObject, the activation and position calls of the in-place site, four
// calls of the frame (SetActiveObject, SetMenu, SetStatusText, EnableModeless) and the storage's
// SetClass; the other rows expect E_NOTIMPL. Many rows pass null pointers, so a method that starts
// to read its arguments would break here.
TEST(BrowserHostTest, EveryMethodGivesItsResult)
{
    const SIZE noScroll;
    const MethodCase cases[] = {
        {"client SaveObject", [](CPBrowserHost& h) { return h.ClientSite()->SaveObject(); },
         E_NOTIMPL},
        {"client GetMoniker",
         [](CPBrowserHost& h) { return h.ClientSite()->GetMoniker(0, 0, nullptr); }, E_NOTIMPL},
        {"client ShowObject", [](CPBrowserHost& h) { return h.ClientSite()->ShowObject(); }, S_OK},
        {"client OnShowWindow", [](CPBrowserHost& h) { return h.ClientSite()->OnShowWindow(TRUE); },
         E_NOTIMPL},
        {"client RequestNewObjectLayout",
         [](CPBrowserHost& h) { return h.ClientSite()->RequestNewObjectLayout(); }, E_NOTIMPL},
        {"site ContextSensitiveHelp",
         [](CPBrowserHost& h) { return h.InPlaceSite()->ContextSensitiveHelp(TRUE); }, E_NOTIMPL},
        {"site Scroll", [&](CPBrowserHost& h) { return h.InPlaceSite()->Scroll(noScroll); },
         E_NOTIMPL},
        {"site DiscardUndoState",
         [](CPBrowserHost& h) { return h.InPlaceSite()->DiscardUndoState(); }, E_NOTIMPL},
        {"site DeactivateAndUndo",
         [](CPBrowserHost& h) { return h.InPlaceSite()->DeactivateAndUndo(); }, E_NOTIMPL},
        {"site CanInPlaceActivate",
         [](CPBrowserHost& h) { return h.InPlaceSite()->CanInPlaceActivate(); }, S_OK},
        {"site OnInPlaceActivate",
         [](CPBrowserHost& h) { return h.InPlaceSite()->OnInPlaceActivate(); }, S_OK},
        {"site OnUIActivate", [](CPBrowserHost& h) { return h.InPlaceSite()->OnUIActivate(); },
         S_OK},
        {"site OnUIDeactivate",
         [](CPBrowserHost& h) { return h.InPlaceSite()->OnUIDeactivate(FALSE); }, S_OK},
        {"site OnInPlaceDeactivate",
         [](CPBrowserHost& h) { return h.InPlaceSite()->OnInPlaceDeactivate(); }, S_OK},
        {"site OnPosRectChange",
         [](CPBrowserHost& h) { return h.InPlaceSite()->OnPosRectChange(nullptr); }, S_OK},
        {"frame ContextSensitiveHelp",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->ContextSensitiveHelp(FALSE); }, E_NOTIMPL},
        {"frame GetBorder", [](CPBrowserHost& h) { return h.InPlaceFrame()->GetBorder(nullptr); },
         E_NOTIMPL},
        {"frame RequestBorderSpace",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->RequestBorderSpace(nullptr); }, E_NOTIMPL},
        {"frame SetBorderSpace",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->SetBorderSpace(nullptr); }, E_NOTIMPL},
        {"frame InsertMenus",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->InsertMenus(nullptr, nullptr); },
         E_NOTIMPL},
        {"frame RemoveMenus",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->RemoveMenus(nullptr); }, E_NOTIMPL},
        {"frame TranslateAccelerator",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->TranslateAccelerator(nullptr, 0); },
         E_NOTIMPL},
        {"frame SetActiveObject",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->SetActiveObject(nullptr, nullptr); },
         S_OK},
        {"frame SetMenu",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->SetMenu(nullptr, nullptr, nullptr); },
         S_OK},
        {"frame SetStatusText",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->SetStatusText(u"text"); }, S_OK},
        {"frame EnableModeless",
         [](CPBrowserHost& h) { return h.InPlaceFrame()->EnableModeless(TRUE); }, S_OK},
        {"storage CreateStream",
         [](CPBrowserHost& h) { return h.Storage()->CreateStream(u"s", 0, 0, 0, nullptr); },
         E_NOTIMPL},
        {"storage OpenStream",
         [](CPBrowserHost& h) { return h.Storage()->OpenStream(u"s", nullptr, 0, 0, nullptr); },
         E_NOTIMPL},
        {"storage CreateStorage",
         [](CPBrowserHost& h) { return h.Storage()->CreateStorage(u"s", 0, 0, 0, nullptr); },
         E_NOTIMPL},
        {"storage OpenStorage",
         [](CPBrowserHost& h)
         { return h.Storage()->OpenStorage(u"s", nullptr, 0, nullptr, 0, nullptr); },
         E_NOTIMPL},
        {"storage CopyTo",
         [](CPBrowserHost& h) { return h.Storage()->CopyTo(0, nullptr, nullptr, nullptr); },
         E_NOTIMPL},
        {"storage MoveElementTo",
         [](CPBrowserHost& h) { return h.Storage()->MoveElementTo(u"s", nullptr, u"t", 0); },
         E_NOTIMPL},
        {"storage Commit", [](CPBrowserHost& h) { return h.Storage()->Commit(0); }, E_NOTIMPL},
        {"storage Revert", [](CPBrowserHost& h) { return h.Storage()->Revert(); }, E_NOTIMPL},
        {"storage EnumElements",
         [](CPBrowserHost& h) { return h.Storage()->EnumElements(0, nullptr, 0, nullptr); },
         E_NOTIMPL},
        {"storage DestroyElement",
         [](CPBrowserHost& h) { return h.Storage()->DestroyElement(u"s"); }, E_NOTIMPL},
        {"storage RenameElement",
         [](CPBrowserHost& h) { return h.Storage()->RenameElement(u"s", u"t"); }, E_NOTIMPL},
        {"storage SetElementTimes",
         [](CPBrowserHost& h)
         { return h.Storage()->SetElementTimes(u"s", nullptr, nullptr, nullptr); },
         E_NOTIMPL},
        {"storage SetClass",
         [](CPBrowserHost& h) { return h.Storage()->SetClass(CLSID_WebBrowser); }, S_OK},
        {"storage SetStateBits", [](CPBrowserHost& h) { return h.Storage()->SetStateBits(0, 0); },
         E_NOTIMPL},
        {"storage Stat", [](CPBrowserHost& h) { return h.Storage()->Stat(nullptr, 0); }, E_NOTIMPL},
    };
    // One host without a window or browser serves the whole table, so each result must also hold
    // after the calls of the rows before it.
    CPBrowserHost* host = new CPBrowserHost();
    for (const MethodCase& entry : cases)
        EXPECT_EQ(entry.call(*host), entry.result) << entry.name;
    host->Release();
}

// A failing call must still clear its out-argument. The pointer starts as the marker, so finding
// null proves that GetContainer wrote it.
TEST(BrowserHostTest, GetContainerGivesNothing)
{
    CPBrowserHost* host = new CPBrowserHost();
    IOleContainer* container = reinterpret_cast<IOleContainer*>(kUntouched);
    EXPECT_EQ(host->ClientSite()->GetContainer(&container), E_NOINTERFACE);
    EXPECT_EQ(container, nullptr);
    host->Release();
}

// The interface pointers report a constant count of 1 and have no say in the host's lifetime, so a
// control that releases its site too often cannot delete the host. Only AddRef and Release on the
// host itself count.
TEST(BrowserHostTest, InterfaceReferencesNeverCountAndTheHostsOwnCountDecides)
{
    bool deleted = false;
    CPBrowserHost* host = new WatchedHost(deleted);
    for (Part part : {Part::Storage, Part::ClientSite, Part::InPlaceSite, Part::InPlaceFrame})
    {
        IUnknown* object = PartOf(*host, part);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(object->AddRef(), 1u);
        // Two more releases than references added: a real count would go from 1 to 4 and then down
        // to -1, passing zero on the way and deleting the host.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(object->Release(), 1u);
    }
    EXPECT_FALSE(deleted);
    // The host's own count goes 1, 2, 1, 0, and the deletion comes exactly at 0.
    EXPECT_EQ(host->AddRef(), 2);
    EXPECT_EQ(host->Release(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(host->Release(), 0);
    EXPECT_TRUE(deleted);
}

// Before anything is embedded the host window is null, and both GetWindow calls still succeed and
// report that null instead of leaving the marker in place.
TEST(BrowserHostTest, WindowsComeFromTheHostWindow)
{
    CPBrowserHost* host = new CPBrowserHost();
    HWND window = reinterpret_cast<HWND>(kUntouched);
    EXPECT_EQ(host->InPlaceSite()->GetWindow(&window), S_OK);
    EXPECT_EQ(window, nullptr);
    window = reinterpret_cast<HWND>(kUntouched);
    EXPECT_EQ(host->InPlaceFrame()->GetWindow(&window), S_OK);
    EXPECT_EQ(window, nullptr);
    host->Release();
}

// Runs `action` inside a headless dialog with one page-sized static control.
constexpr int kPageId = 77;

// The action runs while DialogBoxParamA is still on the stack, which makes the two handles usable
// inside it. Once the dialog has ended, the tests use a saved handle for comparison only.
void RunInDialog(const std::function<void(HWND dialog, HWND page)>& action)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | DS_SETFONT;
    dialog.width = 200;
    dialog.height = 120;
    dialog.controls = {{kPageId, ControlKind::Static, "", 5, 5, 190, 100, WS_VISIBLE | SS_BLACKRECT,
                        "", 0, false}};
    // Static, so that each call registers its template under a new number: 501 for the first, 502
    // for the second. The same value is then used to open the dialog.
    static int resourceId = 500;
    RegisterDialogTemplate(GetModuleHandleA(nullptr), ++resourceId, dialog);
    // Must be in place before the dialog is opened, because DialogBoxParamA returns only after the
    // dialog has ended.
    SetHeadlessDialogDriver(
        [&](HWND window)
        {
            action(window, GetDlgItem(window, kPageId));
            EndDialog(window, 1);
        });
    DialogBoxParamA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    // The driver's lambda refers to this call's `action`, so it must not stay registered after the
    // return.
    SetHeadlessDialogDriver({});
}

// Gives each test a watched host and a log of the browsers it creates. The window backend, the
// recorder and the creation settings are global, so what one test changes there has to be undone
// before the next.
class BrowserEmbedTest : public ::testing::Test
{
protected:
    // The backend, the web base and the recorder are set before any test embeds, so that windows
    // are headless, addresses have a known start and the first browser is already logged.
    void SetUp() override
    {
        SetWindowBackend(WindowBackendKind::Headless);
        ::setenv("TESK_WEB_BASE", "http://127.0.0.1:9/", 1);
        SetWebBrowserRecorder(&browsers);
        OleInitialize(nullptr);
        host = new WatchedHost(deleted);
    }
    void TearDown() override
    {
        // A test may have released the host down to zero itself, and then the pointer is dangling.
        // Otherwise the last reference goes here, while OLE is still initialized and the recorder
        // still attached.
        if (!deleted)
            host->Release();
        // Puts back the default creation result for tests that made it fail or leave out an
        // interface.
        SetWebBrowserCreation({});
        OleUninitialize();
        // The log is a member and dies with the fixture, so the recorder must let go of it.
        SetWebBrowserRecorder(nullptr);
        ::unsetenv("TESK_WEB_BASE");
    }

    bool deleted = false;
    // Holds the one reference that comes from new. The host writes to `deleted` when it goes,
    // which is why both live in the fixture.
    CPBrowserHost* host = nullptr;
    WebBrowserLog browsers;
};

// The window and its size reach the browser by several routes: the arguments of the show verb, the
// site's answers and the control's own position and size. Each is compared with the same client
// area.
TEST_F(BrowserEmbedTest, EmbedsShowsAndNavigatesTheBrowserInTheWindow)
{
    RECT page;
    HWND pageWindow = nullptr;
    RunInDialog(
        [&](HWND, HWND window)
        {
            pageWindow = window;
            // Measured inside the action, because the page window does not outlive the dialog.
            GetClientRect(window, &page);
            host->Embed(window);
        });
    // With an empty page area the size checks below would compare 0 with 0 and prove nothing.
    ASSERT_GT(page.right, 0);
    ASSERT_GT(page.bottom, 0);
    ASSERT_NE(host->Browser(), nullptr);
    EXPECT_EQ(host->Window(), pageWindow);
    const std::vector<WebBrowserRecord> records = browsers.Records();
    ASSERT_EQ(records.size(), 1u);
    const WebBrowserRecord& record = records.front();
    EXPECT_EQ(record.containerApp, u"Web Host");
    EXPECT_EQ(record.containerObject, u"Web View");
    EXPECT_EQ(record.verbs, std::vector<LONG>{OLEIVERB_SHOW});
    EXPECT_EQ(record.verbParent, pageWindow);
    EXPECT_EQ(record.verbPosition.right, page.right);
    EXPECT_EQ(record.verbPosition.bottom, page.bottom);
    EXPECT_EQ(record.siteWindow, pageWindow);
    EXPECT_EQ(record.sitePosition.right, page.right);
    EXPECT_EQ(record.sitePosition.bottom, page.bottom);
    EXPECT_EQ(record.left, 0);
    EXPECT_EQ(record.top, 0);
    EXPECT_EQ(record.width, page.right);
    EXPECT_EQ(record.height, page.bottom);
    EXPECT_EQ(record.navigations,
              std::vector<std::string>{"http://127.0.0.1:9/splash/teskzelkrin/pads.php"});
    EXPECT_FALSE(record.shownNatively);
    // The dialog has ended by now and the browser is still open: the end of the window does not
    // close it, but CloseBrowser or message kind 2 does.
    EXPECT_FALSE(record.closed);
}

// The out-arguments start with values that differ from the expected ones where a reset has to be
// seen: `document` from the marker to null, fMDIApp from TRUE to FALSE, cAccelEntries from 9 to 0.
TEST_F(BrowserEmbedTest, GetWindowContextDescribesTheHostWindow)
{
    RECT page;
    RECT position;
    RECT clip;
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(kUntouched);
    OLEINPLACEFRAMEINFO info;
    // The size field belongs to the caller and must come back as it was, so any odd number will
    // do.
    info.cb = 12345;
    info.fMDIApp = TRUE;
    info.cAccelEntries = 9;
    HWND pageWindow = nullptr;
    RunInDialog(
        [&](HWND, HWND window)
        {
            pageWindow = window;
            GetClientRect(window, &page);
            host->Embed(window);
            // Asked while the page window still exists, since both rectangles have to match its
            // client area.
            EXPECT_EQ(
                host->InPlaceSite()->GetWindowContext(&frame, &document, &position, &clip, &info),
                S_OK);
        });
    EXPECT_EQ(frame, host->InPlaceFrame());
    EXPECT_EQ(document, nullptr);
    // Position and clip are the same full client area, so no part of the page is cut off.
    for (const RECT& rect : {position, clip})
    {
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, page.right);
        EXPECT_EQ(rect.bottom, page.bottom);
    }
    EXPECT_EQ(info.cb, 12345u);
    EXPECT_EQ(info.fMDIApp, FALSE);
    EXPECT_EQ(info.hwndFrame, pageWindow);
    EXPECT_EQ(info.haccel, nullptr);
    EXPECT_EQ(info.cAccelEntries, 0u);
}

// A failed creation leaves the host without a browser and the log without a record. CloseBrowser
// must also cope with having nothing to close.
TEST_F(BrowserEmbedTest, ABrowserThatCannotBeCreatedEndsTheEmbeddingQuietly)
{
    SetWebBrowserCreation({REGDB_E_CLASSNOTREG, true});
    host->Embed(nullptr);
    EXPECT_EQ(host->Browser(), nullptr);
    EXPECT_TRUE(browsers.Records().empty());
    host->CloseBrowser();
    EXPECT_EQ(host->Browser(), nullptr);
}

// Creation succeeds, but the false makes the control lack the interface needed to navigate. The
// show verb goes through IOleObject, so it still happens and the host keeps the browser.
TEST_F(BrowserEmbedTest, ABrowserWithoutTheBrowserInterfaceIsShownButNotNavigated)
{
    SetWebBrowserCreation({S_OK, false});
    host->Embed(nullptr);
    ASSERT_NE(host->Browser(), nullptr);
    const WebBrowserRecord record = browsers.Records().front();
    EXPECT_EQ(record.verbs, std::vector<LONG>{OLEIVERB_SHOW});
    EXPECT_TRUE(record.navigations.empty());
}

// The variable is changed after the host was built, so the address has to be read at embedding
// time. The bytes C3 A9 are one character in UTF-8 and must come back as the same two bytes; taken
// as single-byte text they would become two characters. This base has no slash at its end, unlike
// the one from SetUp, yet both give exactly one before "splash".
TEST_F(BrowserEmbedTest, TheAddressComesFromTheEnvironmentAsUtf8)
{
    ::setenv("TESK_WEB_BASE", "http://127.0.0.1:9/caf\xC3\xA9", 1);
    host->Embed(nullptr);
    EXPECT_EQ(browsers.Records().front().loadedAddress,
              "http://127.0.0.1:9/caf\xC3\xA9/splash/teskzelkrin/pads.php");
}

// The message returns 1 whether or not there is a browser to close, so the second one, and
// CloseBrowser after it, change nothing and add no record.
TEST_F(BrowserEmbedTest, KindTwoClosesReleasesAndForgetsTheBrowser)
{
    host->Embed(nullptr);
    EXPECT_EQ(host->OnMessage(2, 0, 0, 0), 1);
    EXPECT_EQ(host->Browser(), nullptr);
    WebBrowserRecord record = browsers.Records().front();
    EXPECT_TRUE(record.closed);
    EXPECT_EQ(record.closeOption, OLECLOSE_NOSAVE);
    // Closing alone does not free the control; this shows that the host also gave up its
    // reference.
    EXPECT_TRUE(record.destroyed);
    EXPECT_EQ(host->OnMessage(2, 0, 0, 0), 1);
    host->CloseBrowser();
    EXPECT_EQ(browsers.Records().size(), 1u);
}

// Record 0 is the browser from the dialog and record 1 the one made by the message. The first must
// be closed and destroyed, not just overwritten, and the second gets a null parent and a 0 by 0
// area because this kind embeds without a window.
TEST_F(BrowserEmbedTest, KindOneEmbedsAgainWithoutAWindowAndWithoutLeakingTheFirstBrowser)
{
    RunInDialog([&](HWND, HWND window) { host->Embed(window); });
    EXPECT_EQ(host->OnMessage(1, 0, 0, 0), 1);
    const std::vector<WebBrowserRecord> records = browsers.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].closed);
    EXPECT_TRUE(records[0].destroyed);
    EXPECT_FALSE(records[1].destroyed);
    EXPECT_EQ(host->Window(), nullptr);
    EXPECT_EQ(records[1].verbParent, nullptr);
    EXPECT_EQ(records[1].verbPosition.right, 0);
    EXPECT_EQ(records[1].verbPosition.bottom, 0);
    EXPECT_EQ(records[1].width, 0);
    EXPECT_EQ(records[1].height, 0);
}

// Kinds other than 1 and 2 return 0 whatever the other arguments are. The same pointer and a
// single open record show that the browser was neither replaced nor closed.
TEST_F(BrowserEmbedTest, OtherKindsDoNothing)
{
    host->Embed(nullptr);
    IOleObject* browser = host->Browser();
    for (int kind : {0, 3, -1, 100})
        EXPECT_EQ(host->OnMessage(kind, 1, 2, 3), 0) << kind;
    EXPECT_EQ(host->Browser(), browser);
    EXPECT_EQ(browsers.Records().size(), 1u);
    EXPECT_FALSE(browsers.Records().front().closed);
}

// The references that the browser took on its sites do not count, so one Release is enough to
// reach 0. TearDown sees `deleted` and does not release again.
TEST_F(BrowserEmbedTest, ReleasingTheHostAfterClosingDeletesIt)
{
    host->Embed(nullptr);
    host->CloseBrowser();
    EXPECT_EQ(host->Release(), 0);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(browsers.Records().front().destroyed);
}

} // namespace
