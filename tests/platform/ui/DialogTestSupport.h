#pragma once
// A dialog procedure that records what it receives and hands each message to
// a test's handler, and a small template with one control of each kind.

#include "platform/ui/Dialogs.h"

#include <functional>
#include <vector>

struct ReceivedMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The init parameter of DialogBoxParamA must point to a DialogRecorder.
struct DialogRecorder
{
    std::vector<ReceivedMessage> messages;
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;

    std::vector<WORD> CommandIds() const;
};

// Registers `dialog` under `templateId` of the program module and runs it
// with a recording procedure.
INT_PTR RunRecordedDialog(int templateId, const DialogTemplate& dialog, DialogRecorder& recorder);

inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kFrame = 100;
inline constexpr int kPlainCheck = 101;
inline constexpr int kTriStateCheck = 102;
inline constexpr int kRadioA = 103;
inline constexpr int kRadioB = 104;
inline constexpr int kRadioC = 105;
inline constexpr int kRadioOtherGroup = 106;
inline constexpr int kHiddenButton = 107;
inline constexpr int kDisabledButton = 108;
inline constexpr int kBlackRect = 109;
inline constexpr int kLabel = 110;

// Dialog units, "MS Sans Serif" 8: a caption, every kind of control, a
// group box holding two controls, radio groups split by WS_GROUP.
DialogTemplate SampleTemplate();
