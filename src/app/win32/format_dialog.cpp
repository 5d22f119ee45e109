// The image-format dialogs and Icon Properties on their templates (app/win32, the frame).
#include "app/win32/format_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "app/format_dialogs.h"
#include "app/win32/canvas_view.h"
#include "shell/win32/messages.h"
#include "app/win32/preferences_dialog.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "editor/preview_render.h"

namespace easelry {

namespace {

using namespace format_dlg;

// checkedOf falls back to the first entry of a list, so with no button checked the size counts as
// kSize16 and the depth as kMonochrome. The dialog also treats kSize48 to kCustom as one id range,
// so a new size button needs an id between those two as well as a place here.
constexpr int kSizeButtons[] = {kSize16, kSize24, kSize32, kSize48, kCustom};
constexpr int kDepthButtons[] = {kMonochrome, kColor16, kColor256, kTrueColor, kWindowsXP};
constexpr int kWidthLabel = 1069, kHeightLabel = 1070;

// The zeroed 32-byte buffer cuts the text at 31 characters and gives an empty string for an empty
// field or a missing control. The text goes on unparsed; the model judges whether it is a number.
std::string fieldText(HWND dialog, int id) {
    char text[32] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

int checkedOf(HWND dialog, const int* ids, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (IsDlgButtonChecked(dialog, ids[i]) == BST_CHECKED) return ids[i];
    return ids[0];
}

// The Width and Height fields with their spin buttons, as New and Add
// Image Format share them: a field is checked when the user moves the
// focus away from it, never when the focus goes to Cancel, leaves the
// dialog (the size message itself takes it) or the dialog is closing.
struct SizeFieldControls {
    // leave posts this to its own dialog, and handle takes it before the dialog procedure looks at
    // other messages.
    static constexpr UINT kDropPress = WM_APP + 1;
    // The model's memory of the last accepted width and height, and whether a size message is
    // showing. Each dialog copies it in from its view before init fills the fields.
    SizeFields fields;
    // Raised by close before EndDialog, because hiding the dialog takes the focus from the field
    // and would otherwise start a size check on the way out.
    bool closing = false;
    bool settingText = false;  // the program, not the user, is changing a field

    // SetDlgItemInt sends EN_CHANGE before it returns, so the flag is up exactly while notify runs
    // for this change. Writing to a field without going through here would count as typing by the
    // user.
    void set(HWND dialog, int id, int32_t value) {
        settingText = true;
        SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
        settingText = false;
    }

    void init(HWND dialog, int32_t width, int32_t height) {
        for (int spin : {kWidthSpin, kHeightSpin}) SendDlgItemMessageA(dialog, spin, UDM_SETRANGE32, kMinCustomSize, kMaxCustomSize);
        set(dialog, kWidthEdit, width);
        set(dialog, kHeightEdit, height);
    }

    // Runs on EN_KILLFOCUS, when GetFocus already tells where the focus is going. An accepted
    // value stays; a refused one is reported and replaced by the value the model hands back, with
    // the focus returned to the field.
    void leave(HWND dialog, int id) {
        HWND focus = GetFocus();
        // Zero stands for no focus at all, another window, or a control that is not a direct child
        // of the dialog. The model needs the id to tell a move to Cancel from a move to another
        // control.
        int newFocus = focus && GetParent(focus) == dialog ? GetDlgCtrlID(focus) : 0;
        if (!sizeCheckWanted(fields, newFocus, closing)) return;
        SizeField which = id == kWidthEdit ? SizeField::Width : SizeField::Height;
        SizeCheck check = leaveSizeField(fields, which, fieldText(dialog, id), loadText);
        if (check.accepted) {
            // Accepting a width can bring a height along with it. It is written through set, so it
            // does not pass for a height the user chose.
            if (check.newHeight) set(dialog, kHeightEdit, *check.newHeight);
            return;
        }
        // The box runs its own message loop, so the dialog can still get commands while it is up.
        // The model is told of its end only after it returns; until then messageShowing makes onOk
        // and onAddOk turn down OK.
        showMessageText(dialog, check.message, MB_OK | MB_ICONSTOP);
        sizeMessageClosed(fields);
        putBack(dialog, id, check.value);
        // A button pressed with the mouse took the focus and caused this; it
        // takes the mouse only after the message is gone, and its click
        // would then act on the value just put back. The press is dropped.
        PostMessageA(dialog, kDropPress, 0, 0);
    }

    // The dialog's own messages; true when taken.
    bool handle(HWND dialog, UINT msg) {
        if (msg != kDropPress) return false;
        // A push button holds the mouse capture from press to release. Taking it away ends the
        // press without a BN_CLICKED. A capture held by a window outside this dialog is left
        // alone.
        HWND captured = GetCapture();
        if (captured && GetParent(captured) == dialog) ReleaseCapture();
        return true;
    }

    // Shows the remembered value again, selected, with the focus.
    void putBack(HWND dialog, int id, int32_t value) {
        set(dialog, id, value);
        SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, id));
    }

    // OK found a field outside the limits (the model marked its message as showing).
    void refuse(HWND dialog, const FormatOk& ok) {
        // Same ending as in leave, but without the posted kDropPress: the OK click has already
        // been delivered, so no press is left to drop.
        int id = ok.refusedField == SizeField::Width ? kWidthEdit : kHeightEdit;
        showMessageText(dialog, ok.message, MB_OK | MB_ICONSTOP);
        sizeMessageClosed(fields);
        putBack(dialog, id, ok.resetValue);
    }

    // The edit fields' notifications; true when one was taken.
    bool notify(HWND dialog, int id, int code) {
        // Both dialog procedures call this before they look at the id themselves. False means the
        // notification is not about the two fields, or is a code not handled here, and the caller
        // goes on with it.
        if (id != kWidthEdit && id != kHeightEdit) return false;
        switch (code) {
            case EN_KILLFOCUS: leave(dialog, id); return true;
            // The whole text is selected on entry, so typing replaces the old number instead of
            // adding digits to it.
            case EN_SETFOCUS: SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1); return true;
            case EN_CHANGE:
                // The model is told only of height changes that did not come from set. It can then
                // tell a height the user entered from one filled in by the program.
                if (id == kHeightEdit && !settingText) heightEdited(fields);
                return true;
            default: return false;
        }
    }

    // OK and Cancel both have to end the dialog through here. A bare EndDialog would leave closing
    // false, and a half-typed size could bring up its message while the dialog goes away.
    void close(HWND dialog, int result) {
        closing = true;
        EndDialog(dialog, result);
    }
};

// Lives on the stack of newImageFormatCommand for as long as the modal dialog runs; the window
// keeps a pointer to it in DWLP_USER. view goes in; chosen, beginWithCurrent and customSize come
// out and mean something only after IDOK.
struct NewFormatDialog {
    NewFormatView view;
    SizeFieldControls size;
    FormatKey chosen;
    bool beginWithCurrent = false;
    bool customSize = false;
};

void enableSizeFields(HWND dialog, bool on) {
    for (int id : {kWidthEdit, kWidthSpin, kHeightEdit, kHeightSpin, kWidthLabel, kHeightLabel})
        EnableWindow(GetDlgItem(dialog, id), on);
}

// True lets the dialog close. The controls are read afresh and newFormatOk decides. On any
// refusal, or No to the replace question, the dialog stays open and d keeps its earlier results.
bool onOk(NewFormatDialog& d, HWND dialog) {
    if (d.size.fields.messageShowing) return false;  // the size message is answered first
    FormatDialogInput input;
    input.sizeButton = checkedOf(dialog, kSizeButtons, std::size(kSizeButtons));
    input.widthText = fieldText(dialog, kWidthEdit);
    input.heightText = fieldText(dialog, kHeightEdit);
    input.depthButton = checkedOf(dialog, kDepthButtons, std::size(kDepthButtons));
    input.beginWithCurrent = IsDlgButtonChecked(dialog, kBeginWithCurrent) == BST_CHECKED;
    FormatOk ok = newFormatOk(shell().workspace, d.size.fields, input, loadText);
    switch (ok.action) {
        case FormatOkAction::RefuseSize:
            d.size.refuse(dialog, ok);
            return false;
        case FormatOkAction::Refuse:
            showMessageText(dialog, ok.message, MB_OK | MB_ICONEXCLAMATION);
            return false;
        // Yes leaves the switch and goes on to store the key just like Accept; any other answer
        // returns to the dialog with the entries as they were.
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

// The pointer to the dialog's data arrives with WM_INITDIALOG. Messages sent before that, while
// the controls are being created, find d null, so it is tested before each use outside that case.
INT_PTR CALLBACK newFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<NewFormatDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (d && d->size.handle(dialog, message)) return TRUE;
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<NewFormatDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            const NewFormatView& v = d->view;
            // CheckRadioButton clears every button with an id from the first to the last given and
            // then checks one, so the size and depth groups must each keep their ids together,
            // without other buttons in between.
            CheckRadioButton(dialog, kSize48, kCustom, v.sizeButton);
            CheckRadioButton(dialog, kMonochrome, kWindowsXP, v.depthButton);
            d->size.fields = v.fields;
            d->size.init(dialog, v.widthText, v.heightText);
            // The fields open enabled only if the size group is in use and its chosen button
            // allows free sizes. Later clicks need to test only for kCustom, since a disabled
            // group cannot be clicked.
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
            if (d->size.notify(dialog, id, code)) return TRUE;
            if (code == BN_CLICKED && id >= kSize48 && id <= kCustom) {
                enableSizeFields(dialog, id == kCustom);
                // The focus reaches the width field after it has been enabled, as a disabled
                // window cannot take it. EN_SETFOCUS then selects the text.
                if (id == kCustom) SetFocus(GetDlgItem(dialog, kWidthEdit));
                return TRUE;
            }
            if (id == kPreferences && code == BN_CLICKED) {
                showPreferences(dialog, 1);  // the Image Formats page
                return TRUE;
            }
            // Enter sends IDOK with the focus still in a size field, so leave may not have run for
            // the last edit. That is why onOk has the size checked again rather than relying on
            // the field.
            if (id == IDOK) {
                if (onOk(*d, dialog)) d->size.close(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                d->size.close(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        }
        default:
            break;
    }
    return FALSE;
}

// held lists the formats the caller already has, for addFormatOk to compare the new key with.
// chosen is set only when OK was accepted.
struct AddFormatDialog {
    AddFormatView view;
    SizeFieldControls size;
    std::vector<FormatOrderEntry> held;
    FormatKey chosen;
};

bool onAddOk(AddFormatDialog& d, HWND dialog) {
    if (d.size.fields.messageShowing) return false;  // the size message is answered first
    FormatDialogInput input;
    // This dialog has no choice of fixed sizes: the model is told that the custom button is on, so
    // the size comes from the two fields.
    input.sizeButton = kCustom;
    input.widthText = fieldText(dialog, kWidthEdit);
    input.heightText = fieldText(dialog, kHeightEdit);
    input.depthButton = checkedOf(dialog, kDepthButtons, std::size(kDepthButtons));
    FormatOk ok = addFormatOk(d.size.fields, input, d.held, loadText);
    switch (ok.action) {
        case FormatOkAction::RefuseSize:
            d.size.refuse(dialog, ok);
            return false;
        case FormatOkAction::Accept:
            d.chosen = ok.key;
            return true;
        // Every other outcome, a replace question included, is shown as a plain message and keeps
        // the dialog open; nothing is replaced from here.
        default:
            showMessageText(dialog, ok.message, MB_OK | MB_ICONINFORMATION);
            return false;
    }
}

INT_PTR CALLBACK addFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<AddFormatDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (d && d->size.handle(dialog, message)) return TRUE;
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<AddFormatDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            const AddFormatView& v = d->view;
            d->size.fields = v.fields;
            // The fields start with the very values the model remembers, so a refused first entry
            // goes back to what the user saw on opening.
            d->size.init(dialog, v.fields.rememberedWidth, v.fields.rememberedHeight);
            CheckRadioButton(dialog, kMonochrome, kWindowsXP, v.depthButton);
            EnableWindow(GetDlgItem(dialog, kTrueColor), v.depths.trueColor);
            EnableWindow(GetDlgItem(dialog, kWindowsXP), v.depths.windowsXP);
            return TRUE;
        }
        case WM_COMMAND: {
            if (!d) break;
            int id = LOWORD(wParam), code = HIWORD(wParam);
            if (d->size.notify(dialog, id, code)) return TRUE;
            if (id == IDOK) {
                if (onAddOk(*d, dialog)) d->size.close(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                d->size.close(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        }
        default:
            break;
    }
    return FALSE;
}

// view sets up the buttons; isIcon is written on OK and read by newResourceDialog only after IDOK.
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
                // Only the icon button is asked; if it is not checked, a cursor is made.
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

// ------------------------------------------------------- Icon Properties

constexpr int kPropertiesTab = 800;
constexpr int kPageTemplate = 908;
constexpr int kImageBox = 810, kNameText = 811, kWidthText = 812, kHeightText = 813, kDepthText = 814;
// The other formats' lines use consecutive ids from kFirstOtherText: ten of them, 818 to 827.
// Those ids must stay free of other controls in the page template.
constexpr int kColorsUsedText = 815, kSizeText = 816, kTotalText = 817, kFirstOtherText = 818;
constexpr int kOtherTexts = 10;
constexpr int kGeneralTab = 2126;
constexpr DWORD kThemeTabTexture = 6;  // ETDT_ENABLETAB

// Shared by the outer dialog and its page, which both keep a pointer to it. It belongs to
// iconPropertiesCommand and outlives both windows.
struct IconPropertiesDialog {
    IconPropertiesTexts texts;
    PixelSurface picture;  // the current image as the desktop shows it
    HWND page = nullptr;
};

// The image at its actual size in the middle of its box, over the
// program's background colour, with a thin sunken border around it.
void drawImageBox(const IconPropertiesDialog& d, const DRAWITEMSTRUCT& item) {
    // With no picture the box is left undrawn, and no size of zero reaches the divisor.
    if (d.picture.width() <= 0 || d.picture.height() <= 0) return;
    const RECT& box = item.rcItem;
    // At its actual size; an image larger than the box (inside its border)
    // is shown at a whole fraction of it, so that all of it is seen.
    const int32_t divisor = imageBoxDivisor(d.picture.width(), d.picture.height(), box.right - box.left - 2,
                                            box.bottom - box.top - 2);
    // Integer division drops the remainder: with a divisor of 3, a 256 by 256 image is drawn 85 by
    // 85.
    const int w = d.picture.width() / divisor, h = d.picture.height() / divisor;
    // Half of the free space goes on each side: in a box 100 wide, a 48 wide image starts 26
    // pixels from the left edge.
    const int x = box.left + (box.right - box.left - w) / 2;
    const int y = box.top + (box.bottom - box.top - h) / 2;
    HDC dc = item.hDC;
    // The device context is the control's own, so the clip set below has to be undone by RestoreDC
    // before it is handed back.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    // The frame lies one pixel outside the picture on every side, which is why 2 was taken off the
    // box's width and height when the divisor was chosen.
    RECT border{x - 1, y - 1, x + w + 1, y + h + 1};
    DrawEdge(dc, &border, BDR_SUNKENOUTER, BF_RECT);
    if (divisor == 1) d.picture.blit(dc, x, y);
    else d.picture.stretch(dc, x, y, w, h);
    RestoreDC(dc, saved);
}

INT_PTR CALLBACK iconPropertiesPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    auto* d = reinterpret_cast<IconPropertiesDialog*>(GetWindowLongPtrA(page, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<IconPropertiesDialog*>(lParam);
            SetWindowLongPtrA(page, DWLP_USER, lParam);
            Shell& s = shell();
            // The entry is a function pointer that may be null where theming is not available; the
            // page then keeps its plain background.
            if (s.entry.enableThemeDialogTexture) s.entry.enableThemeDialogTexture(page, kThemeTabTexture);
            const IconPropertiesTexts& t = d->texts;
            if (s.interfaceFont) SendDlgItemMessageA(page, kNameText, WM_SETFONT, reinterpret_cast<WPARAM>(s.interfaceFont), FALSE);
            SetDlgItemTextA(page, kNameText, t.name.c_str());
            SetDlgItemTextA(page, kWidthText, t.width.c_str());
            SetDlgItemTextA(page, kHeightText, t.height.c_str());
            SetDlgItemTextA(page, kDepthText, t.depth.c_str());
            SetDlgItemTextA(page, kColorsUsedText, t.colorsUsed.c_str());
            SetDlgItemTextA(page, kSizeText, t.size.c_str());
            SetDlgItemTextA(page, kTotalText, t.total.c_str());
            // All ten lines are written: those past the end of the list are blanked, so no
            // template text shows through, and an eleventh format or later is not listed.
            for (int k = 0; k < kOtherTexts; ++k) {
                const std::string text = size_t(k) < t.others.size() ? t.others[size_t(k)] : std::string();
                SetDlgItemTextA(page, kFirstOtherText + k, text.c_str());
            }
            // FALSE keeps the system from moving the focus into the page, so it stays with the
            // outer dialog.
            return FALSE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (!d || !item || item->CtlID != kImageBox) break;
            drawImageBox(*d, *item);
            // A dialog procedure hands a message's result back through DWLP_MSGRESULT; its own
            // TRUE says only that the message was handled.
            SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        default:
            break;
    }
    return FALSE;
}

// Tries the resource module first and falls back to the program's own module if the page could not
// be made from there. The result can still be null, and the dialog then opens without a page.
HWND createPage(HWND owner, IconPropertiesDialog& d) {
    Shell& s = shell();
    const LPARAM param = reinterpret_cast<LPARAM>(&d);
    HWND page = CreateDialogParamA(s.resourceModule, MAKEINTRESOURCEA(kPageTemplate), owner,
                                   iconPropertiesPageProc, param);
    if (!page && s.resourceModule != s.instance)
        page = CreateDialogParamA(s.instance, MAKEINTRESOURCEA(kPageTemplate), owner, iconPropertiesPageProc, param);
    return page;
}

// Centred on the screen, the left edge on a multiple of 8 pixels.
void placeOnScreen(HWND dialog) {
    RECT r{};
    GetWindowRect(dialog, &r);
    const Shell& s = shell();
    // The stored screen size is used when it is positive, otherwise the system is asked.
    const int screenWidth = s.display.screenWidth > 0 ? s.display.screenWidth : GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = s.display.screenHeight > 0 ? s.display.screenHeight : GetSystemMetrics(SM_CYSCREEN);
    const int left = iconPropertiesLeft(screenWidth, static_cast<int32_t>(r.right - r.left));
    // A dialog taller than the screen is held at the top so that its title bar stays in reach: 500
    // on a screen of 400 would give -50 and becomes 0.
    const int top = std::max(0, (screenHeight - static_cast<int>(r.bottom - r.top)) / 2);
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK iconPropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<IconPropertiesDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<IconPropertiesDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            HWND tab = GetDlgItem(dialog, kPropertiesTab);
            std::string general = loadText(kGeneralTab);
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            // The tab control copies the text when the item is inserted, so the local string may
            // go afterwards.
            item.pszText = general.data();
            SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            d->page = createPage(dialog, *d);
            if (d->page && tab) {
                RECT area{};
                // The order matters: the tab's window rectangle is brought from screen to dialog
                // coordinates, then TCM_ADJUSTRECT with FALSE shrinks it to the area below the
                // tabs. HWND_TOP puts the page in front of the tab control, which would otherwise
                // cover it.
                GetWindowRect(tab, &area);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
                SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
                SetWindowPos(d->page, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                             SWP_SHOWWINDOW);
            }
            placeOnScreen(dialog);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

// False means cancelled or not made; notices are shown in either outcome of newResourceOk. Only
// after success are the formats refreshed and the workspace marked untitled and unchanged.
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
    return true;
}

void newImageFormatCommand() {
    Shell& s = shell();
    if (s.formatsLocked) return;
    NewFormatDialog d;
    d.view = openNewFormat(s.workspace, s.settings.state.lastCustomWidth, s.settings.state.lastCustomHeight);
    if (runDialog(903, s.frame, newFormatProc, reinterpret_cast<LPARAM>(&d)) != IDOK) return;
    // A custom size is remembered as soon as OK is accepted, so it is offered next time even if
    // adding the format then fails.
    if (d.customSize) {
        s.settings.state.lastCustomWidth = d.chosen.width;
        s.settings.state.lastCustomHeight = d.chosen.height;
    }
    Notices notices;
    bool made = addImageFormat(s.workspace, s.palette, s.inks, notices, d.chosen, d.beginWithCurrent);
    showNotices(s.frame, notices);
    if (!made) return;
    setWorkspaceDirty(true);
}

}  // namespace easelry


namespace easelry {

// Only picks a key: the workspace is not touched, and chosen keeps its old value when false is
// returned. The caller adds the format to its own list.
bool addImageFormatDialog(HWND owner, const std::vector<FormatKey>& listed, FormatKey& chosen) {
    Shell& s = shell();
    AddFormatDialog d;
    d.view = openAddFormat(DisplayCaps{s.display.colorLimit, s.alphaBlendAvailable});
    for (const FormatKey& k : listed) d.held.push_back({k.width, k.height, k.colorFormat});
    if (runDialog(904, owner, addFormatProc, reinterpret_cast<LPARAM>(&d)) != IDOK) return false;
    chosen = d.chosen;
    return true;
}

void iconPropertiesCommand() {
    Shell& s = shell();
    IconPropertiesDialog d;
    d.texts = iconPropertiesTexts(s.workspace, s.displayName, s.thousandsSeparator, loadText);
    if (const ImageFormat* f = s.workspace.current()) {
        // Without a current format, or if rendering or resizing fails, the dialog still opens with
        // its texts. The mask keeps the three colour bytes of the background and drops the top
        // one.
        PixelBuffer picture;
        if (renderPreview(*f, s.settings.state.backgroundColor & 0xFFFFFFu, picture) &&
            d.picture.resize(picture.width, picture.height))
            d.picture.upload(picture);
    }
    // The result is ignored because the dialog only shows values and has nothing to apply.
    runDialog(907, s.frame, iconPropertiesProc, reinterpret_cast<LPARAM>(&d));
}

}  // namespace easelry
