/*
 * Runs a registered dialog template modally while keeping a log of the messages its procedure
 * receives. RunRecordedDialog passes the recorder's address as the init parameter;
 * RecordingProcedure stores it in the window's user data, appends each message to the log and then
 * asks the recorder's handler for the result. SampleTemplate builds the dialog that tests run this
 * way. The caller's recorder must outlive the modal call, since the window holds only its address.
 */
#include "tests/platform/ui/DialogTestSupport.h"

namespace
{

INT_PTR RecordingProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Must come before the read below: the user data holds no recorder until WM_INITDIALOG
    // delivers it, so that has to be the first message.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
    auto* recorder = reinterpret_cast<DialogRecorder*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    recorder->messages.push_back({message, wParam, lParam});
    // The message is logged before the handler runs, so a handler that looks at the log finds its
    // own message last. Without a handler, 0 reports the message as unhandled.
    return recorder->handler ? recorder->handler(dialog, message, wParam, lParam) : 0;
}

// `place` holds x, y, width and height, not two corners: {10, 12, 60, 10} is 60 wide and 10 high.
DialogControl Control(int id, ControlKind kind, const char* text, RECT place, DWORD style)
{
    DialogControl control;
    control.id = id;
    control.kind = kind;
    control.text = text;
    control.x = place.left;
    control.y = place.top;
    control.width = place.right;
    control.height = place.bottom;
    control.style = style;
    return control;
}

} // namespace

std::vector<WORD> DialogRecorder::CommandIds() const
{
    std::vector<WORD> ids;
    for (const ReceivedMessage& received : messages)
    {
        if (received.message == WM_COMMAND)
            ids.push_back(LOWORD(received.wParam));
    }
    return ids;
}

INT_PTR RunRecordedDialog(int templateId, const DialogTemplate& dialog, DialogRecorder& recorder)
{
    RegisterDialogTemplate(GetModuleHandleA(nullptr), templateId, dialog);
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), nullptr,
                           RecordingProcedure, reinterpret_cast<LPARAM>(&recorder));
}

DialogTemplate SampleTemplate()
{
    constexpr DWORD kVisibleTab = WS_VISIBLE | WS_TABSTOP;
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.title = "Sample";
    dialog.x = 10;
    dialog.y = 20;
    dialog.width = 200;
    dialog.height = 120;
    dialog.controls = {
        Control(kPlainCheck, ControlKind::CheckBox, "Plain", {10, 12, 60, 10},
                kVisibleTab | WS_GROUP | BS_AUTOCHECKBOX),
        Control(kTriStateCheck, ControlKind::CheckBox, "Three", {80, 12, 60, 10},
                kVisibleTab | BS_AUTO3STATE),
        Control(kRadioA, ControlKind::RadioButton, "A", {10, 40, 30, 10},
                kVisibleTab | WS_GROUP | BS_AUTORADIOBUTTON),
        Control(kRadioB, ControlKind::RadioButton, "B", {50, 40, 30, 10},
                kVisibleTab | BS_AUTORADIOBUTTON),
        Control(kRadioC, ControlKind::RadioButton, "C", {90, 40, 30, 10},
                kVisibleTab | BS_AUTORADIOBUTTON),
        Control(kRadioOtherGroup, ControlKind::RadioButton, "D", {130, 40, 30, 10},
                kVisibleTab | WS_GROUP | BS_AUTORADIOBUTTON),
        Control(kOkButton, ControlKind::PushButton, "OK", {10, 100, 50, 14}, kVisibleTab),
        Control(kCancelButton, ControlKind::PushButton, "Cancel", {70, 100, 50, 14},
                kVisibleTab | BS_FLAT),
        Control(kHiddenButton, ControlKind::PushButton, "Hidden", {130, 100, 30, 14}, WS_TABSTOP),
        Control(kDisabledButton, ControlKind::PushButton, "Disabled", {165, 100, 30, 14},
                kVisibleTab | WS_DISABLED),
        Control(kBlackRect, ControlKind::Static, "", {150, 60, 40, 30}, WS_VISIBLE | SS_BLACKRECT),
        Control(kLabel, ControlKind::Static, "Label", {4, 4, 20, 8}, WS_VISIBLE | SS_LEFT),
        Control(kFrame, ControlKind::GroupBox, "Frame", {5, 2, 150, 25}, WS_VISIBLE | BS_GROUPBOX),
    };
    // Positions of the two check boxes count from the group box's corner. The indexes 0 and 1, and
    // back() below, rely on the order of the list.
    dialog.controls[0].parentId = kFrame;
    dialog.controls[1].parentId = kFrame;
    dialog.controls[1].toolTip = "Three states";
    dialog.controls.back().bold = true;
    return dialog;
}
