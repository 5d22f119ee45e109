// The import questions, dialogs 931 to 934 (formats/win32).
#include "formats/win32/import_dialogs.h"

#include <algorithm>
#include <vector>

#include "shell/win32/messages.h"
#include "shell/win32/shell.h"

namespace easelry {

namespace {

// Puts four modal questions to the user and turns the click that ends each one into a return
// value. Each function at the end fills a local object and hands its address through runDialog to
// a dialog procedure, which receives it as the lParam of WM_INITDIALOG. Procedures that need the
// object again keep the address in DWLP_USER. Answers travel back as the EndDialog result or as
// fields written into that object, which stays valid because its owner waits until the dialog has
// ended.
constexpr int kPath = 870, kReason = 871, kFirstLine = 872, kWidth = 873, kHeight = 874, kColors = 875;
constexpr int kAddFormat = 883, kSkip = 884, kReplace = 885, kAlways = 886;
constexpr int kWithAlpha = 876, kWithoutAlpha = 877, kUseAlpha = 878, kIgnoreAlpha = 879;

// Shared by dialogs 932 and 933: 932 reads `file` and `addFormat`, while 933 reads `file`,
// `firstLine` and `pendingUpdates` and writes `alwaysReplace`. The pointers borrow the caller's
// objects.
struct FormatQuestion {
    const ImportFileFacts* file = nullptr;
    const std::function<bool()>* addFormat = nullptr;
    std::string firstLine;
    bool pendingUpdates = false;
    bool alwaysReplace = false;
};

void showFacts(HWND dialog, const ImportFileFacts& f) {
    SetDlgItemTextA(dialog, kPath, f.path.c_str());
    SetDlgItemInt(dialog, kWidth, UINT(f.width), FALSE);
    SetDlgItemInt(dialog, kHeight, UINT(f.height), FALSE);
    SetDlgItemTextA(dialog, kColors, f.colorName.c_str());
}

// The value given to EndDialog is what the calling function compares with the ImportAnswer values.
// TRUE tells the dialog manager that the message was handled.
INT_PTR endWith(HWND dialog, ImportAnswer answer) {
    EndDialog(dialog, INT_PTR(answer));
    return TRUE;
}

INT_PTR CALLBACK problemProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The texts are copied into the controls here, so this procedure, unlike the others, keeps
        // no pointer for later messages.
        const auto* texts = reinterpret_cast<const std::pair<std::string, std::string>*>(lParam);
        SetDlgItemTextA(dialog, kPath, texts->first.c_str());
        SetDlgItemTextA(dialog, kReason, texts->second.c_str());
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (LOWORD(wParam) == kSkip) return endWith(dialog, ImportAnswer::Skip);
        if (LOWORD(wParam) == IDCANCEL) return endWith(dialog, ImportAnswer::Cancel);
    }
    return FALSE;
}

INT_PTR CALLBACK notInListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        showFacts(dialog, *reinterpret_cast<const FormatQuestion*>(lParam)->file);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        auto* q = reinterpret_cast<FormatQuestion*>(GetWindowLongPtrA(dialog, DWLP_USER));
        switch (LOWORD(wParam)) {
            case kAddFormat:
                // The format is added while the dialog is still open, so a failure can leave the
                // user here to choose Skip or Cancel instead. The pointer is null until
                // WM_INITDIALOG has stored it.
                if (q && q->addFormat && (*q->addFormat)()) return endWith(dialog, ImportAnswer::AddFormat);
                MessageBeep(MB_OK);  // the list is full: the dialog stays
                return TRUE;
            case kSkip: return endWith(dialog, ImportAnswer::Skip);
            case IDCANCEL: return endWith(dialog, ImportAnswer::Cancel);
            default: break;
        }
    }
    return FALSE;
}

INT_PTR CALLBACK replaceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        const auto* q = reinterpret_cast<const FormatQuestion*>(lParam);
        showFacts(dialog, *q->file);
        SetDlgItemTextA(dialog, kFirstLine, q->firstLine.c_str());
        EnableWindow(GetDlgItem(dialog, kAlways), !q->pendingUpdates);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        auto* q = reinterpret_cast<FormatQuestion*>(GetWindowLongPtrA(dialog, DWLP_USER));
        // Read afresh for each command, so a click on the box itself already sees its new state.
        const bool checked = IsDlgButtonChecked(dialog, kAlways) == BST_CHECKED;
        switch (LOWORD(wParam)) {
            case kAlways:
                // While the box is checked there is no cancelling the import.
                EnableWindow(GetDlgItem(dialog, IDCANCEL), !checked);
                return TRUE;
            case kReplace:
                // Written at Replace alone: ticking the box and then choosing Skip leaves the flag
                // false.
                if (q) q->alwaysReplace = checked;
                return endWith(dialog, ImportAnswer::Replace);
            case kSkip: return endWith(dialog, ImportAnswer::Skip);
            case IDCANCEL:
                // Refuses the cancel command itself, in whatever way it arrives, and so backs up
                // the disabled button. TRUE without EndDialog keeps the dialog open.
                if (checked) return TRUE;
                return endWith(dialog, ImportAnswer::Cancel);
            default: break;
        }
    }
    return FALSE;
}

// Dialog 934's data: both readings of the same document, the colour to show behind transparent
// pixels, and the answer. `useAlpha` starts true, so that is the result if no answer is ever
// written.
struct AlphaQuestion {
    const Picture* withAlpha = nullptr;
    const Picture* asStored = nullptr;
    ColorValue background = 0;
    bool useAlpha = true;
};

// The picture shrunk to fit the preview, over the background, with or
// without its alpha.
void drawAlphaPreview(const DRAWITEMSTRUCT& item, const AlphaQuestion& q, bool withAlpha) {
    const RECT& r = item.rcItem;
    FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    const Picture& p = withAlpha ? *q.withAlpha : *q.asStored;
    const int boxW = r.right - r.left, boxH = r.bottom - r.top;
    if (!p.isValid() || boxW <= 0 || boxH <= 0) return;
    // The limit of 1.0 means small pictures are never enlarged. A 400 x 200 picture in a 100 x 100
    // box gets scale 0.25 and becomes 100 x 50.
    const double scale = std::min({1.0, double(boxW) / p.width, double(boxH) / p.height});
    // At least one pixel each way: an 8000 x 2 picture in that box has scale 0.0125, and its
    // height would otherwise round down to 0.
    const int w = std::max(1, int(p.width * scale)), h = std::max(1, int(p.height * scale));
    std::vector<uint32_t> bits(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Takes the nearest source pixel without averaging: at scale 0.25, x = 99 reads column
            // 396. The minimum keeps a rounded quotient inside the picture.
            const int sx = std::min(p.width - 1, int(x / scale)), sy = std::min(p.height - 1, int(y / scale));
            const ColorValue c = p.colorAt(sx, sy);
            uint32_t a = 255;
            // Rows are stored bottom-up, so row sy from the top lies at height - 1 - sy; alpha is
            // the fourth byte of a pixel. The as-stored preview keeps 255 and is drawn opaque.
            if (withAlpha && p.bitCount == 32)
                a = p.bits[size_t(p.height - 1 - sy) * p.stride() + size_t(sx) * 4 + 3];
            // Straight alpha over the background, rounded down: colour 200 with alpha 128 over 255
            // gives (200 x 128 + 255 x 127) / 255 = 227.
            auto mix = [&](int shift) {
                return (((c >> shift) & 0xFF) * a + ((q.background >> shift) & 0xFF) * (255 - a)) / 255;
            };
            // The lowest byte of a ColorValue goes to bits 16 to 23 and the third byte to the
            // lowest, so the outer two channels change places.
            bits[size_t(y) * size_t(w) + size_t(x)] = (mix(0) << 16) | (mix(8) << 8) | mix(16);
        }
    drawPixels(item.hDC, r.left + (boxW - w) / 2, r.top + (boxH - h) / 2, w, h, bits.data());
}

INT_PTR CALLBACK alphaProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that come before WM_INITDIALOG, hence the checks of q below.
    auto* q = reinterpret_cast<AlphaQuestion*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            CheckRadioButton(dialog, kUseAlpha, kIgnoreAlpha, kUseAlpha);
            return TRUE;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (!q || !item || (item->CtlID != kWithAlpha && item->CtlID != kWithoutAlpha)) return FALSE;
            drawAlphaPreview(*item, *q, item->CtlID == kWithAlpha);
            return TRUE;
        }
        case WM_COMMAND:
            // Both commands end the dialog with the radio buttons' present choice; cancelling is
            // not a separate answer.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                if (q) q->useAlpha = IsDlgButtonChecked(dialog, kIgnoreAlpha) != BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

ImportAnswer importProblemDialog(HWND owner, const std::string& path, const std::string& reason) {
    std::pair<std::string, std::string> texts{path, reason};
    const INT_PTR r = runDialog(931, owner, problemProc, reinterpret_cast<LPARAM>(&texts));
    // Any result but Skip counts as Cancel, so an unexpected value from runDialog cannot let the
    // import go on.
    return r == INT_PTR(ImportAnswer::Skip) ? ImportAnswer::Skip : ImportAnswer::Cancel;
}

ImportAnswer importNotInListDialog(HWND owner, const ImportFileFacts& file, const std::function<bool()>& addFormat) {
    FormatQuestion q;
    q.file = &file;
    q.addFormat = &addFormat;
    const INT_PTR r = runDialog(932, owner, notInListProc, reinterpret_cast<LPARAM>(&q));
    if (r == INT_PTR(ImportAnswer::AddFormat) || r == INT_PTR(ImportAnswer::Skip)) return ImportAnswer(r);
    return ImportAnswer::Cancel;
}

ImportAnswer importReplaceDialog(HWND owner, const ImportFileFacts& file, const std::string& firstLine,
                                 bool pendingUpdates, bool& alwaysReplace) {
    FormatQuestion q;
    q.file = &file;
    q.firstLine = firstLine;
    q.pendingUpdates = pendingUpdates;
    const INT_PTR r = runDialog(933, owner, replaceProc, reinterpret_cast<LPARAM>(&q));
    // Assigned whatever the answer was, so the caller's variable is false after Skip or Cancel.
    alwaysReplace = q.alwaysReplace;
    if (r == INT_PTR(ImportAnswer::Replace) || r == INT_PTR(ImportAnswer::Skip)) return ImportAnswer(r);
    return ImportAnswer::Cancel;
}

bool unknownAlphaDialog(HWND owner, const Picture& withAlpha, const Picture& asStored, ColorValue background) {
    AlphaQuestion q;
    q.withAlpha = &withAlpha;
    q.asStored = &asStored;
    q.background = background;
    runDialog(934, owner, alphaProc, reinterpret_cast<LPARAM>(&q));
    return q.useAlpha;
}

}  // namespace easelry
