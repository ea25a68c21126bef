/*
 * Keeps a record of what happens to each browser control, filled in by the On... callbacks. The
 * map m_living leads from a control's address to the index of its record in m_records, and
 * destroying the control removes only the map entry, so its record can still be read afterwards.
 */
#include "tests/support/WebBrowserLog.h"

WebBrowserRecord& WebBrowserLog::StartRecord(const IUnknown* control)
{
    // The size before the append is the index of the new record. An address already in the map is
    // pointed at the new record, and the old one stays.
    m_living[control] = m_records.size();
    return m_records.emplace_back();
}

WebBrowserRecord& WebBrowserLog::RecordOf(const IUnknown* control)
{
    const auto found = m_living.find(control);
    // A control whose creation was not reported gets a record at its first event.
    return found != m_living.end() ? m_records[found->second] : StartRecord(control);
}

void WebBrowserLog::OnCreated(const IUnknown* control)
{
    StartRecord(control);
}

void WebBrowserLog::OnHostNames(const IUnknown* control, const std::u16string& containerApp,
                                const std::u16string& containerObject)
{
    WebBrowserRecord& record = RecordOf(control);
    record.containerApp = containerApp;
    record.containerObject = containerObject;
}

void WebBrowserLog::OnVerb(const IUnknown* control, LONG verb, HWND parent, LPCRECT position)
{
    WebBrowserRecord& record = RecordOf(control);
    record.verbs.push_back(verb);
    record.verbParent = parent;
    // A call without a rectangle keeps the position from an earlier verb.
    if (position != nullptr)
        record.verbPosition = *position;
}

void WebBrowserLog::OnShown(const IUnknown* control, HWND siteWindow, const RECT& sitePosition,
                            bool shownNatively)
{
    WebBrowserRecord& record = RecordOf(control);
    record.siteWindow = siteWindow;
    record.sitePosition = sitePosition;
    record.shownNatively = shownNatively;
}

void WebBrowserLog::OnPlacement(const IUnknown* control, WebBrowserPlacement placement, LONG value)
{
    WebBrowserRecord& record = RecordOf(control);
    switch (placement)
    {
    case WebBrowserPlacement::Left:
        record.left = value;
        break;
    case WebBrowserPlacement::Top:
        record.top = value;
        break;
    case WebBrowserPlacement::Width:
        record.width = value;
        break;
    case WebBrowserPlacement::Height:
        record.height = value;
        break;
    }
}

void WebBrowserLog::OnNavigate(const IUnknown* control, const std::string& address, bool accepted)
{
    WebBrowserRecord& record = RecordOf(control);
    // Refused addresses are listed too, while loadedAddress keeps the last accepted one.
    record.navigations.push_back(address);
    if (accepted)
        record.loadedAddress = address;
}

void WebBrowserLog::OnClose(const IUnknown* control, DWORD saveOption)
{
    WebBrowserRecord& record = RecordOf(control);
    record.closed = true;
    record.closeOption = saveOption;
}

void WebBrowserLog::OnDestroyed(const IUnknown* control)
{
    RecordOf(control).destroyed = true;
    // Addresses can be reused, so the entry is dropped to give a later control at the same address
    // a record of its own.
    m_living.erase(control);
}
