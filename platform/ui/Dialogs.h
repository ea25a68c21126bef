#pragma once
// Win32 dialogs and windows over a dialog manager of our own. A dialog
// template is kept as data (registered under a module and resource id, as a
// resource section would hold it); the manager lays it out and runs it
// modally, delivering WM_INITDIALOG, WM_COMMAND and WM_CLOSE to the dialog
// procedure. Two backends: GTK 3 (a real window) and headless (for tests:
// controls exist as data, messages are posted by a driver).

#include "platform/win32/Win32Types.h"

#include <functional>
#include <string>
#include <vector>

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_CHILD = 0x40000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_DISABLED = 0x08000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_BORDER = 0x00800000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_GROUP = 0x00020000u;
inline constexpr DWORD WS_TABSTOP = 0x00010000u;
inline constexpr DWORD DS_SETFONT = 0x40u;
// Button styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x0u;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3u;
inline constexpr DWORD BS_GROUPBOX = 0x7u;
inline constexpr DWORD BS_AUTO3STATE = 0x6u;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9u;
inline constexpr DWORD BS_FLAT = 0x8000u;
inline constexpr DWORD BS_TYPEMASK = 0xFu;
// Static styles.
inline constexpr DWORD SS_LEFT = 0x0u;
inline constexpr DWORD SS_BLACKRECT = 0x4u;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0xCu;
inline constexpr DWORD SS_TYPEMASK = 0x1Fu;

// Messages.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WORD BN_CLICKED = 0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr UINT BST_INDETERMINATE = 2;

inline constexpr int GWL_STYLE = -16;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWLP_USERDATA = -21;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;

constexpr WORD LOWORD(WPARAM value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(WPARAM value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high)
{
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
inline LPCSTR MAKEINTRESOURCEA(int id)
{
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

using LONG_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The kinds of control a template can hold.
enum class ControlKind
{
    PushButton,
    CheckBox,    // three states: BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE; a click
                 // cycles through all three with BS_AUTO3STATE, else sets checked/unchecked
    RadioButton, // radio buttons between two WS_GROUP controls form one group
    GroupBox,    // a frame with a caption; controls may be placed inside it
    Static,      // a label, or a filled rectangle with SS_BLACKRECT
};

// Units in which a template's positions and sizes are written.
enum class TemplateUnits
{
    DialogUnits, // converted with the base units of the template font
    Twips,       // 1440 per inch, 15 per pixel at 96 pixels per inch
};

struct DialogControl
{
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    DWORD style = 0;     // beyond WS_CHILD
    std::string toolTip; // empty: none
    int parentId = 0;    // 0: the dialog; else the id of the group box holding it
    bool bold = false;
};

// Controls are kept in template order, which is also the tab order.
struct DialogTemplate
{
    DWORD style = 0;
    std::string title;
    int x = 0;
    int y = 0;
    int width = 0;  // client area
    int height = 0; // client area
    std::string fontName = "MS Sans Serif";
    int fontPointSize = 8;
    TemplateUnits units = TemplateUnits::DialogUnits;
    std::string iconPath; // PNG shown as the window icon; empty: none
    std::vector<DialogControl> controls;
};

// Makes a template available to DialogBoxParamA under (module, id).
void RegisterDialogTemplate(HINSTANCE module, int resourceId, const DialogTemplate& dialog);

HMODULE GetModuleHandleA(LPCSTR moduleName);
INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int size);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL IsWindowVisible(HWND window);
int GetSystemMetrics(int index);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT state);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Ends every running dialog; their DialogBoxParamA calls return 0.
void PostQuitMessage(int exitCode);
BOOL IsWindow(HWND window);
// GWL_STYLE, GWLP_ID and GWLP_USERDATA; GWL_STYLE and GWLP_ID are read-only here.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
// The next (or previous) visible, enabled WS_TABSTOP control after `control`
// in template order, wrapping around; the first one when `control` is null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
