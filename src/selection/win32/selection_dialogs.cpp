// The Rotate Image Area and Paste Control Panel dialogs (selection/win32).
#include "selection/win32/selection_dialogs.h"

#include "shell/win32/messages.h"

namespace easelry {

namespace {

// Runs two radio-button dialogs and hands the user's choices back to the caller. Each entry
// function passes a pointer to its state through runDialog; the dialog procedure keeps it in
// DWLP_USER at WM_INITDIALOG, sets the buttons from it and writes to it only on OK. The pointed-to
// state must therefore outlive the dialog. The ids in each radio group must stay consecutive,
// since CheckRadioButton works on a range of ids.
constexpr int kDialogRotate = 913, kDialogPasteSpecial = 906;
constexpr int kRotate90 = 860, kRotate180 = 861, kRotate270 = 862, kRotateRight = 863, kRotateLeft = 864;
constexpr int kFromClipboard = 1030, kFromBitmap = 1031, kIntoSelection = 1032, kAsNewSelection = 1033;

// Working copy for the dialog; angle is an index from 0 to 2, not degrees.
struct RotateState {
    int32_t angle = 0;
    bool right = true;
};

INT_PTR CALLBACK rotateProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            const auto* r = reinterpret_cast<const RotateState*>(lParam);
            // The index is added to the first button's id: 2 gives 860 + 2 = 862, the 270 button.
            // An index outside 0 to 2 falls back to 860.
            CheckRadioButton(dialog, kRotate90, kRotate270, kRotate90 + (r->angle >= 0 && r->angle <= 2 ? r->angle : 0));
            CheckRadioButton(dialog, kRotateRight, kRotateLeft, r->right ? kRotateRight : kRotateLeft);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                auto* r = reinterpret_cast<RotateState*>(GetWindowLongPtrA(dialog, DWLP_USER));
                // The reverse of the opening step, with 90 degrees as the result when neither of
                // the other two buttons is checked.
                r->angle = IsDlgButtonChecked(dialog, kRotate270) ? 2 : IsDlgButtonChecked(dialog, kRotate180) ? 1 : 0;
                r->right = IsDlgButtonChecked(dialog, kRotateLeft) != BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

INT_PTR CALLBACK pasteSpecialProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            const auto* c = reinterpret_cast<const PasteChoice*>(lParam);
            // A source or target that does not exist is greyed out, and the checks below then
            // start on the other button of its pair.
            EnableWindow(GetDlgItem(dialog, kFromClipboard), c->clipboardAvailable);
            EnableWindow(GetDlgItem(dialog, kIntoSelection), c->selectionExists);
            // The starting buttons follow from what is available; the values of fromClipboard and
            // intoSelection passed in are not looked at.
            CheckRadioButton(dialog, kFromClipboard, kFromBitmap, c->clipboardAvailable ? kFromClipboard : kFromBitmap);
            CheckRadioButton(dialog, kIntoSelection, kAsNewSelection,
                             c->selectionExists ? kIntoSelection : kAsNewSelection);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                auto* c = reinterpret_cast<PasteChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
                // Availability is tested again with the button, so the result cannot name a source
                // the caller said was missing.
                c->fromClipboard = c->clipboardAvailable && IsDlgButtonChecked(dialog, kFromClipboard) == BST_CHECKED;
                c->intoSelection = c->selectionExists && IsDlgButtonChecked(dialog, kIntoSelection) == BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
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

bool rotateDialog(HWND owner, int32_t& angleChoice, bool& rotateRight) {
    RotateState r{angleChoice, rotateRight};
    // The caller's values are written only after OK; any other result leaves them as they were.
    if (runDialog(kDialogRotate, owner, rotateProc, reinterpret_cast<LPARAM>(&r)) != IDOK) return false;
    angleChoice = r.angle;
    rotateRight = r.right;
    return true;
}

bool pasteSpecialDialog(HWND owner, PasteChoice& choice) {
    // The caller's own struct goes to the dialog without a copy, which works because Cancel ends
    // it before any field is written.
    return runDialog(kDialogPasteSpecial, owner, pasteSpecialProc, reinterpret_cast<LPARAM>(&choice)) == IDOK;
}

}  // namespace easelry
