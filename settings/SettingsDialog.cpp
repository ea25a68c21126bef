/*
 * Shows the settings window from a table of controls and moves values between those controls and
 * the setup file. Run registers the template and blocks in the modal dialog, whose messages come
 * to Procedure, pass through Dispatch and reach the object by the pointer stored at WM_INITDIALOG.
 * Settings are loaded once at that point and read back from the controls on Accept, so the
 * controls themselves hold the edited state. Every way out goes through EndDialog, whose value
 * becomes the result of Run.
 */
#include "settings/SettingsDialog.h"

#include "platform/ui/WindowPlacement.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Shell.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{

constexpr const char* kMissingFileText = "setup.ini file was not found. Make sure setup.exe and "
                                         "setup.ini are present in the game directory.";
constexpr const char* kMissingFileCaption = "Missing file!";
constexpr const char* kSavedText = "Settings saved successfully.";
constexpr const char* kSavedCaption = "Settings Saved";
constexpr const char* kLogFile = "TLRQ-Game.log";
// The viewer gets the file name inside its command, while ViewLog looks for kLogFile; the two
// names must agree, as must those in the message texts.
constexpr const char* kLogViewerCommand = "Notepad.exe TLRQ-Game.log";
// WinExec reports success with a value greater than 31; smaller values are error codes.
constexpr UINT kFirstWinExecSuccess = 32;
constexpr const char* kViewLogCaption = "View Log";
constexpr const char* kNoLogText = "There is no log file yet. The game writes TLRQ-Game.log into "
                                   "the game folder when logging is enabled.";
constexpr const char* kUnreadableLogText = "TLRQ-Game.log cannot be read: ";
constexpr const char* kAppCaption = "Game Settings";

constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kTabStop = WS_VISIBLE | WS_TABSTOP;

struct ControlSpec
{
    int id;
    ControlKind kind;
    const char* text;
    int left;
    int top;
    int width;
    int height;
    // WS_GROUP marks the first control of a group, which runs to the next control with that style.
    // Low carries it and the log check box after High carries the next, so Low, Medium and High
    // exclude one another. Changing the table order can break this.
    DWORD style;
    const char* toolTip;
    // With 0 the position counts from the window, with kSettingsFrame from the frame. The log
    // check box at top 1320 thus lies 840 + 1320 = 2160 below the window's top, while the texture
    // options give their 1680 directly.
    int parentId;
};

// Positions in twips; controls in the frame are placed relative to it.
constexpr ControlSpec kControls[] = {
    {kLightingCheck, ControlKind::CheckBox, "Dynamic Lighting", 240, 360, 1575, 255,
     kTabStop | WS_GROUP | BS_AUTOCHECKBOX, "Display or ignore dynamic lights", kSettingsFrame},
    {kBloomCheck, ControlKind::CheckBox, "Post Processing", 2040, 360, 1455, 255,
     kTabStop | BS_AUTOCHECKBOX, "Enable or disable bloom and DOF", kSettingsFrame},
    {kLowOption, ControlKind::RadioButton, "Low", 1800, 1680, 735, 255,
     kTabStop | WS_GROUP | BS_AUTORADIOBUTTON, "25% texture value", 0},
    {kMediumOption, ControlKind::RadioButton, "Medium", 2640, 1680, 975, 255,
     kTabStop | BS_AUTORADIOBUTTON, "50% texture value", 0},
    {kHighOption, ControlKind::RadioButton, "High", 3720, 1680, 735, 255,
     kTabStop | BS_AUTORADIOBUTTON, "100% texture value", 0},
    {kLogCheck, ControlKind::CheckBox, "Enable log file in game folder to help identify problems.",
     240, 1320, 4695, 255, kTabStop | WS_GROUP | BS_AUTOCHECKBOX, "Enable or disable logging",
     kSettingsFrame},
    {kAcceptButton, ControlKind::PushButton, "Accept", 4440, 2760, 975, 375,
     kTabStop | WS_GROUP | BS_PUSHBUTTON, "Accept changes and close", 0},
    {kCancelButton, ControlKind::PushButton, "Cancel", 3240, 2760, 1095, 375,
     kTabStop | BS_PUSHBUTTON, "Cancel changes and close", 0},
    {kViewLogButton, ControlKind::PushButton, "View Log", 240, 2760, 1095, 375,
     kTabStop | BS_PUSHBUTTON, "View available log file", 0},
    {kDescriptionLabel, ControlKind::Static,
     "If the game plays slow or choppy, turning off or tuning down some of the graphic "
     "features may improve performance. Unselect features or lower the values to gain "
     "performance.",
     240, 120, 5175, 615, kShown | SS_LEFT, "", 0},
    {kSettingsFrame, ControlKind::GroupBox, "Settings", 240, 840, 5175, 1815, kShown | BS_GROUPBOX,
     "", 0},
    {kQualityLabel, ControlKind::Static, "Texture Quality", 240, 840, 1065, 195,
     kShown | SS_LEFTNOWORDWRAP, "", kSettingsFrame},
};

DialogControl ToControl(const ControlSpec& spec)
{
    DialogControl control;
    control.id = spec.id;
    control.kind = spec.kind;
    control.text = spec.text;
    control.x = spec.left;
    control.y = spec.top;
    control.width = spec.width;
    control.height = spec.height;
    control.style = spec.style;
    control.toolTip = spec.toolTip;
    control.parentId = spec.parentId;
    // The frame is the one control with a bold caption.
    control.bold = spec.id == kSettingsFrame;
    return control;
}

int OptionOf(TextureQuality texture)
{
    switch (texture)
    {
    case TextureQuality::High:
        return kHighOption;
    case TextureQuality::Medium:
        return kMediumOption;
    case TextureQuality::Low:
        return kLowOption;
    case TextureQuality::None:
        break;
    }
    // 0 is the identifier of no option, so ShowSettings leaves all three radio buttons clear.
    return 0;
}

bool Checked(HWND dialog, int id)
{
    // A grey state is not BST_CHECKED and counts as not checked; the check boxes are therefore
    // read without this helper, which would lose it.
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

} // namespace

SettingsDialog::SettingsDialog(SetupFile file, std::string iconPath)
    : m_file(std::move(file)), m_iconPath(std::move(iconPath))
{
}

DialogTemplate SettingsDialog::Template(const std::string& iconPath)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.title = "  Game Settings";
    dialog.width = 5655;
    dialog.height = 3315;
    // At 96 dpi one pixel is 15 twips, so 5655 by 3315 makes 377 by 221 pixels.
    dialog.units = TemplateUnits::Twips;
    dialog.iconPath = iconPath;
    for (const ControlSpec& spec : kControls)
        dialog.controls.push_back(ToControl(spec));
    return dialog;
}

int SettingsDialog::Run()
{
    const HINSTANCE module = GetModuleHandleA(nullptr);
    // The template must be registered first, since DialogBoxParamA finds it by its identifier.
    // `this` travels as the init parameter and stays valid because the call returns only when the
    // dialog has ended.
    RegisterDialogTemplate(module, kTemplateId, Template(m_iconPath));
    const INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(kTemplateId), nullptr,
                                           Procedure, reinterpret_cast<LPARAM>(this));
    // DialogBoxParamA gives -1 when it cannot create the dialog; that and any other value except
    // kSettingsDone become the failure code.
    return result == kSettingsDone ? kSettingsDone : kSettingsFailed;
}

// Called from the window system's callbacks, which no exception may leave:
// an unexpected failure is reported and ends the program.
INT_PTR SettingsDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try
    {
        return Dispatch(dialog, message, wParam, lParam);
    }
    catch (const std::exception& error)
    {
        Fail(dialog, std::string("The settings tool failed: ") + error.what() + ".", kAppCaption);
    }
    catch (...)
    {
        Fail(dialog, "The settings tool failed.", kAppCaption);
    }
    return TRUE;
}

INT_PTR SettingsDialog::Dispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        // Stored before OnInitDialog runs, so that later messages find the object.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        return reinterpret_cast<SettingsDialog*>(lParam)->OnInitDialog(dialog);
    }
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find 0 here. They end in the default
    // case, which does not touch `self`; a new case that uses it must keep this in mind.
    auto* self = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    switch (message)
    {
    case WM_COMMAND:
        return self->OnCommand(dialog, LOWORD(wParam));
    // Closing the window ends like Cancel: nothing is saved and the program still returns success.
    case WM_CLOSE:
        EndDialog(dialog, kSettingsDone);
        return TRUE;
    default:
        return FALSE;
    }
}

// Loads the settings before the window is shown; a file that cannot be used
// ends the program without showing it.
INT_PTR SettingsDialog::OnInitDialog(HWND dialog)
{
    const std::optional<GameSettings> settings = m_file.Load();
    // Load gives no settings for a file that cannot be opened or read, and also for one with a
    // value that is not allowed, such as "postprocessing=7".
    if (!settings)
    {
        MessageBoxA(dialog, kMissingFileText, kMissingFileCaption, MB_OK);
        EndDialog(dialog, kSettingsFailed);
        return FALSE;
    }
    ShowSettings(dialog, *settings);
    CentreOnScreen(dialog);
    // TRUE lets the dialog manager set the focus to the first tab stop, the lighting check box.
    return TRUE;
}

INT_PTR SettingsDialog::OnCommand(HWND dialog, int id)
{
    switch (id)
    {
    case kAcceptButton:
        Accept(dialog);
        return TRUE;
    case kCancelButton:
        EndDialog(dialog, kSettingsDone);
        return TRUE;
    case kViewLogButton:
        ViewLog(dialog);
        return TRUE;
    // Check boxes and radio buttons land here: their BS_AUTO styles change the state on a click,
    // and Accept reads it later.
    default:
        return FALSE;
    }
}

void SettingsDialog::Accept(HWND dialog)
{
    // Save returns an empty string on success. After a failure Fail has already ended the dialog,
    // so the method must return without going on to the success message.
    const std::string error = m_file.Save(ReadSettings(dialog));
    if (!error.empty())
    {
        Fail(dialog, "The settings could not be saved: " + error + ".", "Settings not saved");
        return;
    }
    MessageBoxA(dialog, kSavedText, kSavedCaption, MB_OK);
    EndDialog(dialog, kSettingsDone);
}

// A game that has not logged yet has no log file, and a log that cannot be
// looked at cannot be shown: either is said, and the window stays open.
void SettingsDialog::ViewLog(HWND dialog)
{
    std::error_code error;
    const std::filesystem::file_status log = std::filesystem::status(ResolvePath(kLogFile), error);
    // The type is tested as well as the error code, because a missing file may set the error too;
    // it should lead to the "no log yet" message.
    if (std::filesystem::is_regular_file(log))
        StartLogViewer(dialog);
    else if (error && log.type() != std::filesystem::file_type::not_found)
        MessageBoxA(dialog, (std::string(kUnreadableLogText) + error.message() + ".").c_str(),
                    kViewLogCaption, MB_OK | MB_ICONERROR);
    else
        MessageBoxA(dialog, kNoLogText, kViewLogCaption, MB_OK | MB_ICONINFORMATION);
}

void SettingsDialog::StartLogViewer(HWND dialog)
{
    // On success the window stays open beside the viewer; a failure ends the whole program through
    // Fail.
    if (WinExec(kLogViewerCommand, SW_SHOWNORMAL) < kFirstWinExecSuccess)
        Fail(dialog, "The log file viewer could not be started.", kViewLogCaption);
}

void SettingsDialog::Fail(HWND dialog, const std::string& text, const std::string& caption)
{
    // The message box is modal, so the user has read the text before the dialog ends and Run
    // returns the failure code.
    MessageBoxA(dialog, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    EndDialog(dialog, kSettingsFailed);
}

void SettingsDialog::ShowSettings(HWND dialog, const GameSettings& settings)
{
    // The setting values 0, 1 and 2 equal BST_UNCHECKED, BST_CHECKED and BST_INDETERMINATE, so
    // they pass to the controls and back without conversion.
    CheckDlgButton(dialog, kLightingCheck, settings.dynamicLighting);
    CheckDlgButton(dialog, kBloomCheck, settings.postProcessing);
    CheckDlgButton(dialog, kLogCheck, settings.logFiles);
    // Clears the options whose identifiers lie from kLowOption to kHighOption and checks the given
    // one. The three must therefore stay consecutive in SettingsControl, with Low first and High
    // last.
    CheckRadioButton(dialog, kLowOption, kHighOption, OptionOf(settings.texture));
}

GameSettings SettingsDialog::ReadSettings(HWND dialog)
{
    GameSettings settings;
    settings.dynamicLighting = IsDlgButtonChecked(dialog, kLightingCheck);
    settings.postProcessing = IsDlgButtonChecked(dialog, kBloomCheck);
    settings.logFiles = IsDlgButtonChecked(dialog, kLogCheck);
    // With no option checked, `texture` keeps its default None, and saving then leaves the texture
    // line as it was.
    if (Checked(dialog, kHighOption))
        settings.texture = TextureQuality::High;
    else if (Checked(dialog, kMediumOption))
        settings.texture = TextureQuality::Medium;
    else if (Checked(dialog, kLowOption))
        settings.texture = TextureQuality::Low;
    return settings;
}
