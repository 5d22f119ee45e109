#include "app/win32/format_dialog.h"

#include <commctrl.h>

#include <string>

#include "app/format_dialogs.h"
#include "app/win32/messages.h"
#include "app/win32/session.h"
#include "app/win32/shell.h"

namespace easelry {

namespace {

using namespace format_dlg;

constexpr int kSizeButtons[] = {kSize16, kSize24, kSize32, kSize48, kCustom};
constexpr int kDepthButtons[] = {kMonochrome, kColor16, kColor256, kTrueColor, kWindowsXP};
constexpr int kWidthLabel = 1069, kHeightLabel = 1070;

struct NewFormatDialog {
    NewFormatView view;
    bool closing = false;
    bool settingText = false;  // the program, not the user, is changing a field
    FormatKey chosen;
    bool beginWithCurrent = false;
    bool customSize = false;
};

std::string fieldText(HWND dialog, int id) {
    char text[32] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void setField(NewFormatDialog& d, HWND dialog, int id, int32_t value) {
    d.settingText = true;
    SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
    d.settingText = false;
}

int checkedOf(HWND dialog, const int* ids, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (IsDlgButtonChecked(dialog, ids[i]) == BST_CHECKED) return ids[i];
    return ids[0];
}

void enableSizeFields(HWND dialog, bool on) {
    for (int id : {kWidthEdit, kWidthSpin, kHeightEdit, kHeightSpin, kWidthLabel, kHeightLabel})
        EnableWindow(GetDlgItem(dialog, id), on);
}

// A size field that lost the focus is checked, unless the focus went to
// Cancel or away from the dialog.
void checkSizeField(NewFormatDialog& d, HWND dialog, int id) {
    HWND focus = GetFocus();
    int newFocus = focus && GetParent(focus) == dialog ? GetDlgCtrlID(focus) : 0;
    if (!sizeCheckWanted(d.view.fields, newFocus, d.closing)) return;
    SizeField which = id == kWidthEdit ? SizeField::Width : SizeField::Height;
    SizeCheck check = leaveSizeField(d.view.fields, which, fieldText(dialog, id), loadText);
    if (check.accepted) {
        if (check.newHeight) setField(d, dialog, kHeightEdit, *check.newHeight);
        return;
    }
    showMessageText(dialog, check.message, MB_OK | MB_ICONSTOP);
    sizeMessageClosed(d.view.fields);
    setField(d, dialog, id, check.value);
    SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(dialog, id));
}

bool onOk(NewFormatDialog& d, HWND dialog) {
    FormatDialogInput input;
    input.sizeButton = checkedOf(dialog, kSizeButtons, std::size(kSizeButtons));
    input.widthText = fieldText(dialog, kWidthEdit);
    input.heightText = fieldText(dialog, kHeightEdit);
    input.depthButton = checkedOf(dialog, kDepthButtons, std::size(kDepthButtons));
    input.beginWithCurrent = IsDlgButtonChecked(dialog, kBeginWithCurrent) == BST_CHECKED;
    FormatOk ok = newFormatOk(shell().workspace, d.view.fields, input, loadText);
    switch (ok.action) {
        case FormatOkAction::RefuseSize: {
            int id = ok.refusedField == SizeField::Width ? kWidthEdit : kHeightEdit;
            showMessageText(dialog, ok.message, MB_OK | MB_ICONSTOP);
            sizeMessageClosed(d.view.fields);
            setField(d, dialog, id, ok.resetValue);
            SetFocus(GetDlgItem(dialog, id));
            return false;
        }
        case FormatOkAction::Refuse:
            showMessageText(dialog, ok.message, MB_OK | MB_ICONEXCLAMATION);
            return false;
        case FormatOkAction::AskReplace:
            if (showMessageText(dialog, ok.message, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
            break;
        case FormatOkAction::Accept:
            break;
    }
    d.chosen = ok.key;
    d.beginWithCurrent = input.beginWithCurrent;
    d.customSize = ok.customSize;
    return true;
}

INT_PTR CALLBACK newFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<NewFormatDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<NewFormatDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            const NewFormatView& v = d->view;
            CheckRadioButton(dialog, kSize48, kCustom, v.sizeButton);
            CheckRadioButton(dialog, kMonochrome, kWindowsXP, v.depthButton);
            for (int spin : {kWidthSpin, kHeightSpin}) SendDlgItemMessageA(dialog, spin, UDM_SETRANGE32, 8, 128);
            setField(*d, dialog, kWidthEdit, v.widthText);
            setField(*d, dialog, kHeightEdit, v.heightText);
            enableSizeFields(dialog, v.sizeGroupEnabled && sizeFieldsEnabled(v.sizeButton));
            for (int id : kSizeButtons) EnableWindow(GetDlgItem(dialog, id), v.sizeGroupEnabled);
            EnableWindow(GetDlgItem(dialog, kTrueColor), v.depths.trueColor);
            EnableWindow(GetDlgItem(dialog, kWindowsXP), v.depths.windowsXP);
            CheckDlgButton(dialog, kBeginWithCurrent, v.beginWithCurrent ? BST_CHECKED : BST_UNCHECKED);
            return TRUE;
        }
        case WM_COMMAND: {
            if (!d) break;
            int id = LOWORD(wParam), code = HIWORD(wParam);
            if ((id == kWidthEdit || id == kHeightEdit) && code == EN_KILLFOCUS) {
                checkSizeField(*d, dialog, id);
                return TRUE;
            }
            if (id == kHeightEdit && code == EN_CHANGE && !d->settingText) heightEdited(d->view.fields);
            if (id == kWidthEdit && code == EN_SETFOCUS) SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
            if (id == kHeightEdit && code == EN_SETFOCUS) SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
            if (code == BN_CLICKED && id >= kSize48 && id <= kCustom) {
                enableSizeFields(dialog, id == kCustom);
                if (id == kCustom) SetFocus(GetDlgItem(dialog, kWidthEdit));
                return TRUE;
            }
            if (id == IDOK) {
                if (onOk(*d, dialog)) {
                    d->closing = true;
                    EndDialog(dialog, IDOK);
                }
                return TRUE;
            }
            if (id == IDCANCEL) {
                d->closing = true;
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        }
        default:
            break;
    }
    return FALSE;
}

struct NewResourceDialog {
    NewResourceView view;
    bool isIcon = true;
};

INT_PTR CALLBACK newResourceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<NewResourceDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            d = reinterpret_cast<NewResourceDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            CheckRadioButton(dialog, kIcon, kCursor, d->view.checked);
            EnableWindow(GetDlgItem(dialog, kIcon), d->view.iconEnabled);
            ShowWindow(GetDlgItem(dialog, IDCANCEL), d->view.cancelVisible ? SW_SHOW : SW_HIDE);
            return TRUE;
        case WM_COMMAND:
            if (!d) break;
            if (LOWORD(wParam) == IDOK) {
                d->isIcon = IsDlgButtonChecked(dialog, kIcon) == BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                // Escape and the close box end it even where Cancel is hidden.
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

bool newResourceDialog(bool startedWithHash) {
    Shell& s = shell();
    NewResourceDialog d;
    d.view = openNewResource(s.workspace, startedWithHash);
    if (runDialog(911, s.frame, newResourceProc, reinterpret_cast<LPARAM>(&d)) != IDOK) return false;
    Notices notices;
    bool made = newResourceOk(s.workspace, s.palette, s.inks, notices, d.isIcon);
    showNotices(s.frame, notices);
    if (!made) return false;
    s.workspace.currentWidth = -1;  // an impossible key: the refresh switches to the new format
    refreshFormats(true);
    setWorkspaceUntitled();
    setWorkspaceDirty(false);
    updateTitle();
    return true;
}

void newImageFormatCommand() {
    Shell& s = shell();
    if (s.formatsLocked) return;
    NewFormatDialog d;
    d.view = openNewFormat(s.workspace, s.settings.state.lastCustomWidth, s.settings.state.lastCustomHeight);
    if (runDialog(903, s.frame, newFormatProc, reinterpret_cast<LPARAM>(&d)) != IDOK) return;
    if (d.customSize) {
        s.settings.state.lastCustomWidth = d.chosen.width;
        s.settings.state.lastCustomHeight = d.chosen.height;
    }
    Notices notices;
    bool made = addImageFormat(s.workspace, s.palette, s.inks, notices, d.chosen, d.beginWithCurrent);
    showNotices(s.frame, notices);
    if (!made) return;
    s.workspace.isDirty = true;
    showWorkspaceChange();
    updateTitle();
}

}  // namespace easelry

namespace easelry {

bool addImageFormatDialog(HWND, const std::vector<FormatKey>&, FormatKey&) { return false; }
void iconPropertiesCommand() {}

}  // namespace easelry
