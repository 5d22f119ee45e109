// The Preferences dialog and its pages, and the colour dialog with Apply (app/win32, the frame).
#include "app/win32/preferences_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/preferences.h"
#include "app/win32/canvas_view.h"
#include "app/win32/format_dialog.h"
#include "shell/win32/messages.h"
#include "app/win32/preview_window.h"
#include "shell/win32/shell.h"
#include "editor/canvas_render.h"

namespace easelry {

namespace {

constexpr int kTabControl = 12320;
// Indexed by page number, in step with kTabTexts and kPageProcs: page 1 takes template 929, text
// 1409 and formatsPageProc. A page that moves has to move in all three tables.
constexpr int kPageTemplates[kPreferencePages] = {927, 929, 930, 928};
constexpr int kTabTexts[kPreferencePages] = {1408, 1409, 1410, 1411};
constexpr int kTitleBackground = 1427, kTitleGrid1 = 1428, kTitleGrid2 = 1429;
constexpr int kApplyText = 2135;
// The colour dialog's controls.
constexpr int kColorHelpButton = 1038;  // pshHelp
constexpr int kColorRed = 706, kColorGreen = 707, kColorBlue = 708;
constexpr DWORD kTabTexture = 6;  // ETDT_ENABLETAB

// The pair "Custom..." last chose in this run.
GridColors customPair{0xFFFFFF, 0xC0C0C0};

// ------------------------------------------------------------ live redraws

// A colour reference of the store as the system wants it.
COLORREF colorRef(uint32_t c) { return COLORREF(c & 0xFFFFFFu); }

void redrawPaintModifiers() {
    Shell& s = shell();
    if (s.paintModifiers) RedrawWindow(s.paintModifiers, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The canvas, the preview and the palette window show the new colours.
void redrawViews() {
    Shell& s = shell();
    // The canvas is marked before the frame is invalidated, so the paint that follows draws it
    // afresh instead of reusing the old picture.
    markCanvasDirty();
    if (s.frame) RedrawWindow(s.frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    // The preview is a popup owned by the frame, not a child of it, so RDW_ALLCHILDREN above does
    // not reach it.
    if (s.previewWindow) redrawPreview();
    if (s.paletteWindow) InvalidateRect(s.paletteWindow, nullptr, FALSE);
    redrawPaintModifiers();
}

// The background colour and everything drawn with it: Screen pixels and
// the inks shown in the Screen colour.
void setBackgroundColor(uint32_t color) {
    Shell& s = shell();
    color &= 0xFFFFFFu;
    // Read before it is overwritten, because an ink that follows the Screen colour is known only
    // by still holding the old value. Going from 0x008080 to 0xFF0000, an ink at 0x008080 whose
    // kind is not Color becomes 0xFF0000; an ink of kind Color with the same value keeps it.
    const ColorValue old = s.inks.screenDisplayColor;
    s.settings.state.backgroundColor = color;
    s.inks.screenDisplayColor = color;
    for (Ink* ink : {&s.inks.colorA, &s.inks.colorB, &s.inks.drawingInk})
        if (ink->kind != InkKind::Color && ink->inkColor == old) ink->inkColor = color;
}

// ---------------------------------------------------------- colour dialog

struct ColorChoice {
    int titleId = kTitleBackground;
    // The colour the dialog opens on, and the one put back when Cancel follows Apply.
    uint32_t initial = 0;
    void (*apply)(uint32_t color) = nullptr;  // each confirmed colour, at once
    // Set by the Apply button alone, not by OK. It tells runColorDialog that a Cancel has
    // something to undo.
    bool applied = false;
};

// The window property that ties the dialog to its ColorChoice. The hook gets the CHOOSECOLOR
// structure only with WM_INITDIALOG, so later messages find the choice through this.
constexpr char kChoiceProp[] = "EaselryColorChoice";

// The colour the dialog shows now, from its Red, Green and Blue fields.
std::optional<uint32_t> shownColor(HWND dialog) {
    uint32_t c = 0;
    const int ids[3] = {kColorRed, kColorGreen, kColorBlue};
    for (int k = 0; k < 3; ++k) {
        BOOL ok = FALSE;
        const UINT v = GetDlgItemInt(dialog, ids[k], &ok, FALSE);
        // An empty field, or a number above 255, makes the whole colour unreadable; the caller
        // gets nothing rather than a colour with one part missing.
        if (!ok || v > 255) return std::nullopt;
        // Red goes to the low byte, as in a COLORREF: red 255, green 128, blue 0 give 0x0080FF.
        c |= uint32_t(v) << (8 * k);
    }
    return c;
}

// Some colour dialogs (Wine's, in its short form) put the help button over
// Cancel; the three buttons then share the row they stand in.
void unstackColorButtons(HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
    HWND help = GetDlgItem(dialog, kColorHelpButton);
    if (!ok || !cancel || !help) return;
    RECT r[3], overlap;
    HWND buttons[3] = {ok, cancel, help};
    for (int k = 0; k < 3; ++k) {
        GetWindowRect(buttons[k], &r[k]);
        // Window rectangles are in screen coordinates, while SetWindowPos places a child in its
        // parent's. Both corners are converted in one call.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r[k]), 2);
    }
    // Only a Cancel and help button that really overlap are moved; a dialog that already sets them
    // apart keeps its layout.
    if (!IntersectRect(&overlap, &r[1], &r[2])) return;
    // With OK at 10..60 and both Cancel and help at 70..120, the gap is 10 and the row runs from
    // 10 to 120. Each button becomes (110 - 20) / 3 = 30 wide, and they start at 10, 50 and 90.
    // The gap is never less than 4.
    const int gap = std::max<int>(4, r[1].left - r[0].right);
    const int left = r[0].left, right = std::max(r[1].right, r[2].right);
    const int width = (right - left - 2 * gap) / 3;
    if (width <= 0) return;
    for (int k = 0; k < 3; ++k)
        SetWindowPos(buttons[k], nullptr, left + k * (width + gap), r[k].top, width, r[k].bottom - r[k].top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returning FALSE passes a message on to the dialog's own handling, and TRUE ends it here. The
// ColorChoice belongs to runColorDialog's caller and outlives the dialog, so the property holds
// just a pointer to it.
UINT_PTR CALLBACK colorHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* cc = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        auto* choice = reinterpret_cast<ColorChoice*>(cc->lCustData);
        SetPropA(dialog, kChoiceProp, choice);
        SetWindowTextA(dialog, loadText(choice->titleId).c_str());
        SetDlgItemTextA(dialog, kColorHelpButton, loadText(kApplyText).c_str());
        unstackColorButtons(dialog);
        return TRUE;
    }
    if (message == WM_DESTROY) {
        // A property set on a window has to be removed before the window is gone; WM_DESTROY is
        // the last chance used here.
        RemovePropA(dialog, kChoiceProp);
        return FALSE;
    }
    // Apply: the help button. The dialog would tell its owner through the
    // registered help message; the hook takes the click first, so whoever
    // owns the dialog, the shown colour is applied and the dialog stays.
    if (message == WM_COMMAND && LOWORD(wParam) == kColorHelpButton && HIWORD(wParam) == BN_CLICKED) {
        auto* choice = static_cast<ColorChoice*>(GetPropA(dialog, kChoiceProp));
        if (!choice) return FALSE;
        if (auto c = shownColor(dialog); c && choice->apply) {
            choice->apply(*c);
            choice->applied = true;
        } else if (!c) {
            // The fields hold no valid colour: the user hears a beep, nothing is applied, and the
            // dialog stays open for a correction.
            MessageBeep(MB_OK);
        }
        return TRUE;
    }
    return FALSE;
}

// Runs the colour dialog; the colour chosen with OK, nothing on Cancel
// (after which the colour from when it opened is put back when Apply had
// changed it).
std::optional<uint32_t> runColorDialog(HWND owner, ColorChoice& choice, bool fullOpen) {
    Shell& s = shell();
    // The dialog edits this local copy through lpCustColors. It is written back after the dialog
    // closes, so it has to live until then.
    std::array<COLORREF, kCustomColorCount> custom{};
    for (int k = 0; k < kCustomColorCount; ++k) custom[size_t(k)] = colorRef(s.settings.state.customColors[size_t(k)]);
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = colorRef(choice.initial);
    cc.lpCustColors = custom.data();
    // CC_SHOWHELP brings up the button that the hook renames to Apply, and CC_RGBINIT makes the
    // dialog start on rgbResult. fullOpen shows the part for defining custom colours from the
    // start.
    cc.Flags = CC_SOLIDCOLOR | CC_RGBINIT | CC_SHOWHELP | CC_ENABLEHOOK | (fullOpen ? CC_FULLOPEN : 0);
    cc.lCustData = reinterpret_cast<LPARAM>(&choice);
    cc.lpfnHook = colorHook;
    const BOOL ok = ChooseColorA(&cc);
    // The custom colours the user defined are kept either way.
    for (int k = 0; k < kCustomColorCount; ++k) s.settings.state.customColors[size_t(k)] = custom[size_t(k)] & 0xFFFFFFu;
    if (ok) {
        const uint32_t c = uint32_t(cc.rgbResult) & 0xFFFFFFu;
        // Called even when Apply has already set this colour, because the fields may have changed
        // since. The settings therefore end on the same colour that is returned.
        if (choice.apply) choice.apply(c);
        return c;
    }
    // ChooseColorA also returns zero when it fails to open; applied is still false then, so
    // nothing is touched.
    if (choice.applied && choice.apply) choice.apply(choice.initial);
    return std::nullopt;
}

void applyBackground(uint32_t color) {
    setBackgroundColor(color);
    redrawViews();
}

// ------------------------------------------------------------- the dialog

struct PreferencesDialog {
    HWND dialog = nullptr;
    HWND tab = nullptr;
    // A page is null until its tab is first shown. onOk and onCancel rely on this to leave alone
    // the settings of a page the user never opened.
    std::array<HWND, kPreferencePages> pages{};
    int current = PageGeneral;
    // The working copy of the order. It is filled when the Image Formats page is created and
    // reaches the workspace and the settings only through onOk.
    FormatOrderPage formats;
    // The transparency settings as they were when their page was created. The page changes the
    // live settings at once, so Cancel needs this to go back.
    TransparencySaved saved;
    // The texture preview's picture, rebuilt when the texture changes.
    PixelBuffer texture;
};

// Points at the local object in showPreferences. The pages are created without a parameter of
// their own and find their state here, and a null pointer means that there is no page to refresh.
PreferencesDialog* openDialog = nullptr;  // while Preferences is open

void redrawTransparencyPage() {
    // The View command applies its colour through the same path with no Preferences open; there
    // are no swatches to repaint in that case.
    if (!openDialog) return;
    if (HWND page = openDialog->pages[PageTransparency]) {
        for (int id : {prefs_dlg::kBackgroundSwatch, prefs_dlg::kGridColor1Swatch, prefs_dlg::kGridColor2Swatch,
                       prefs_dlg::kTexturePreview})
            InvalidateRect(GetDlgItem(page, id), nullptr, FALSE);
    }
}

// A grid colour or the texture options changed.
void textureChanged() {
    redrawViews();
    redrawTransparencyPage();
}

// The apply functions write straight to the live settings and redraw, so the canvas shows the
// colour while the colour dialog is still open.
void applyGridColor1(uint32_t color) {
    shell().settings.state.gridColor1 = color & 0xFFFFFFu;
    textureChanged();
}

void applyGridColor2(uint32_t color) {
    shell().settings.state.gridColor2 = color & 0xFFFFFFu;
    textureChanged();
}

void applyBackgroundFromPage(uint32_t color) {
    applyBackground(color);
    redrawTransparencyPage();
}

// A page is a child window, and a modal dialog should disable the whole top-level window. The root
// above the page therefore becomes the owner; a null window stays null.
HWND dialogOwnerOf(HWND window) {
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    return root ? root : window;
}

// --------------------------------------------------------------- General

INT_PTR CALLBACK generalPageProc(HWND page, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        // The page only fills its buttons here. Clicks are not handled one by one: onOk reads the
        // final state, so Cancel has nothing to undo on this page.
        const GeneralPageValues v = generalPageValues(shell().settings.state.preferenceBits);
        CheckRadioButton(page, prefs_dlg::kSincePencilSelected, prefs_dlg::kSinceButtonUp,
                         v.sincePencilSelected ? prefs_dlg::kSincePencilSelected : prefs_dlg::kSinceButtonUp);
        CheckRadioButton(page, prefs_dlg::kDecimal, prefs_dlg::kHexadecimal,
                         v.hexadecimal ? prefs_dlg::kHexadecimal : prefs_dlg::kDecimal);
        // FALSE to WM_INITDIALOG keeps the system from moving the focus into the page, which would
        // otherwise happen when the user merely switches tabs.
        return FALSE;
    }
    return FALSE;
}

// -------------------------------------------------------- Message Alerts

INT_PTR CALLBACK alertsPageProc(HWND page, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        // The values and the check boxes go by the same index into kAlertBoxes; onOk reads them
        // back in that order.
        const AlertPageValues v = alertPageValues(shell().inks.alertFlags);
        for (size_t k = 0; k < kAlertBoxes.size(); ++k)
            CheckDlgButton(page, kAlertBoxes[k].controlId, v[k] ? BST_CHECKED : BST_UNCHECKED);
        return FALSE;
    }
    return FALSE;
}

// --------------------------------------------------------- Image Formats

void showFormatButtons(HWND page, const FormatOrderPage& formats) {
    const FormatOrderButtons b = formatOrderButtons(formats);
    const std::pair<int, bool> states[] = {
        {prefs_dlg::kUp, b.up}, {prefs_dlg::kDown, b.down}, {prefs_dlg::kAdd, b.add}, {prefs_dlg::kRemove, b.remove}};
    for (const auto& [id, on] : states) {
        HWND button = GetDlgItem(page, id);
        // A button that goes grey hands the focus to the list.
        if (!on && GetFocus() == button) SetFocus(GetDlgItem(page, prefs_dlg::kFormatList));
        EnableWindow(button, on);
    }
}

void fillFormatList(HWND page, const FormatOrderPage& formats) {
    HWND list = GetDlgItem(page, prefs_dlg::kFormatList);
    // Drawing is off while the list is emptied and refilled, which avoids flicker. It has to be
    // turned on again below, followed by an invalidate, since nothing added meanwhile was drawn.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const StringLookup lookup = [](int id) { return loadText(id); };
    for (size_t k = 0; k < formats.items.size(); ++k)
        SendMessageA(list, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(formatOrderItemText(formats, int(k), lookup).c_str()));
    // An index of -1 clears the selection. Setting it by message sends no LBN_SELCHANGE, so the
    // buttons are brought up to date by the direct call at the end.
    SendMessageA(list, LB_SETCURSEL, WPARAM(formats.selected), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    showFormatButtons(page, formats);
}

INT_PTR CALLBACK formatsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    if (!openDialog) return FALSE;
    FormatOrderPage& formats = openDialog->formats;
    if (message == WM_INITDIALOG) {
        Shell& s = shell();
        // Runs once for each opening of Preferences, as showPage keeps a created page. Edits
        // therefore survive a switch to another tab and back.
        formats = openFormatOrderPage(s.workspace.newFormatOrder, DisplayCaps{s.display.colorLimit, s.alphaBlendAvailable});
        fillFormatList(page, formats);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == prefs_dlg::kFormatList && code == LBN_SELCHANGE) {
        const LRESULT sel = SendDlgItemMessageA(page, prefs_dlg::kFormatList, LB_GETCURSEL, 0, 0);
        selectFormatOrderItem(formats, sel == LB_ERR ? -1 : int(sel));
        showFormatButtons(page, formats);
        return TRUE;
    }
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
        case prefs_dlg::kUp:
        case prefs_dlg::kDown:
            // The list is rebuilt only when the order really changed; a move that is refused
            // leaves the list and its selection as they are.
            if (moveFormatOrderItem(formats, id == prefs_dlg::kUp ? -1 : 1)) fillFormatList(page, formats);
            return TRUE;
        case prefs_dlg::kRemove:
            if (removeFormatOrderItem(formats)) fillFormatList(page, formats);
            return TRUE;
        case prefs_dlg::kAdd: {
            // The same rule that greys the button is asked again before the format dialog opens.
            if (!formatOrderButtons(formats).add) return TRUE;
            // The formats already in the order are handed to the format dialog. The list is
            // refilled only when that dialog is confirmed and the new entry is accepted as well.
            std::vector<FormatKey> held;
            for (const FormatOrderEntry& e : heldFormats(formats)) held.push_back({e.width, e.height, e.colorFormat});
            FormatKey chosen;
            if (addImageFormatDialog(page, held, chosen) &&
                addFormatOrderItem(formats, {chosen.width, chosen.height, chosen.colorFormat}))
                fillFormatList(page, formats);
            return TRUE;
        }
        default: return FALSE;
    }
}

// ----------------------------------------------------------- Transparency

void paintSwatch(const DRAWITEMSTRUCT& item, uint32_t color) {
    HBRUSH fill = CreateSolidBrush(colorRef(color));
    FillRect(item.hDC, &item.rcItem, fill);
    // The brush made here has to be deleted on each paint, or GDI objects run out. The black frame
    // brush is a stock object and is not to be deleted.
    DeleteObject(fill);
    FrameRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Fills a buffer with one texturePixel per point, using the live settings, so the preview follows
// each change at once. The buffer stays in PreferencesDialog between paints; an empty control or a
// failed resize draws nothing.
void paintTexturePreview(const DRAWITEMSTRUCT& item) {
    const StateBlock& st = shell().settings.state;
    CanvasView view;
    view.textureSquare = textureSquareOf(st.textureOptions);
    view.gridColor1 = st.gridColor1 & 0xFFFFFFu;
    view.gridColor2 = st.gridColor2 & 0xFFFFFFu;
    const int32_t w = item.rcItem.right - item.rcItem.left, h = item.rcItem.bottom - item.rcItem.top;
    PixelBuffer& picture = openDialog->texture;
    if (w <= 0 || h <= 0 || !resizeBuffer(picture, w, h)) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) picture.pixels[size_t(y) * size_t(w) + size_t(x)] = texturePixel(view, x, y);
    drawPixels(item.hDC, item.rcItem.left, item.rcItem.top, w, h, picture.pixels.data());
    FrameRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The position of a name is its meaning: the selection handler passes the item index on as cell
// size or grid scheme, so names must keep that order. CB_SETCURSEL sends no CBN_SELCHANGE, so
// filling the box does not count as a choice.
void fillCombo(HWND page, int id, const int* names, size_t count, int selected) {
    HWND combo = GetDlgItem(page, id);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (size_t k = 0; k < count; ++k)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(loadText(names[k]).c_str()));
    SendMessageA(combo, CB_SETCURSEL, WPARAM(selected), 0);
}

// "Custom...": both grid colours in turn; a cancelled dialog leaves both as
// they were.
void chooseCustomColors(HWND page) {
    StateBlock& st = shell().settings.state;
    // Kept because the first colour is applied as soon as its dialog is confirmed. If the second
    // dialog is then cancelled, that dialog restores only grid colour 2, and colour 1 has to come
    // back from here.
    const GridColors before{st.gridColor1, st.gridColor2};
    const HWND owner = dialogOwnerOf(page);
    ColorChoice first{kTitleGrid1, st.gridColor1, applyGridColor1};
    std::optional<uint32_t> c1 = runColorDialog(owner, first, false);
    std::optional<uint32_t> c2;
    // Cancelling the first dialog skips the second; c2 then stays empty, which chooseCustomGrid
    // receives as it is.
    if (c1) {
        ColorChoice second{kTitleGrid2, st.gridColor2, applyGridColor2};
        c2 = runColorDialog(owner, second, false);
    }
    if (!chooseCustomGrid(st, customPair, c1, c2)) {
        st.gridColor1 = before.color1;
        st.gridColor2 = before.color2;
    }
    textureChanged();
}

INT_PTR CALLBACK transparencyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!openDialog) return FALSE;
    StateBlock& st = shell().settings.state;
    switch (message) {
        case WM_INITDIALOG:
            // Taken when the page is created, before any of its controls can change a setting.
            openDialog->saved = saveTransparency(st);
            fillCombo(page, prefs_dlg::kGridSizeList, kCellSizeNames.data(), kCellSizeNames.size(),
                      cellSizeItem(st.textureOptions));
            fillCombo(page, prefs_dlg::kGridColorList, kGridSchemeNames.data(), kGridSchemeNames.size(),
                      gridSchemeItem(st.textureOptions));
            return FALSE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            switch (item.CtlID) {
                case prefs_dlg::kBackgroundSwatch: paintSwatch(item, st.backgroundColor); break;
                case prefs_dlg::kGridColor1Swatch: paintSwatch(item, st.gridColor1); break;
                case prefs_dlg::kGridColor2Swatch: paintSwatch(item, st.gridColor2); break;
                case prefs_dlg::kTexturePreview: paintTexturePreview(item); break;
                default: return FALSE;
            }
            // A dialog procedure's return value only says that the message was handled. The actual
            // answer to WM_DRAWITEM goes through DWLP_MSGRESULT.
            SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == prefs_dlg::kGridSizeList && code == CBN_SELCHANGE) {
                const LRESULT item = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
                if (item == CB_ERR) return TRUE;
                // Takes effect at once, without waiting for OK; Cancel goes back through the saved
                // copy.
                st.textureOptions = textureOptionsWithCellSize(st.textureOptions, int(item));
                textureChanged();
                return TRUE;
            }
            if (id == prefs_dlg::kGridColorList && code == CBN_SELCHANGE) {
                const LRESULT item = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
                if (item == CB_ERR) return TRUE;
                if (item == SchemeCustom) {
                    chooseCustomColors(page);
                    // A cancelled choice shows the scheme still in force.
                    SendDlgItemMessageA(page, id, CB_SETCURSEL, WPARAM(gridSchemeItem(st.textureOptions)), 0);
                } else if (chooseGridScheme(st, int(item), customPair)) {
                    textureChanged();
                }
                return TRUE;
            }
            // STN_CLICKED has the value 0, as BN_CLICKED has, so the code alone does not prove a
            // swatch was clicked. The id decides, and other controls fall through to FALSE.
            if (code == STN_CLICKED) {
                const HWND owner = dialogOwnerOf(page);
                if (id == prefs_dlg::kBackgroundSwatch) {
                    ColorChoice c{kTitleBackground, st.backgroundColor, applyBackgroundFromPage};
                    // The result is not needed: the apply function has already stored the colour,
                    // or put the old one back.
                    runColorDialog(owner, c, false);
                } else if (id == prefs_dlg::kGridColor1Swatch) {
                    ColorChoice c{kTitleGrid1, st.gridColor1, applyGridColor1};
                    runColorDialog(owner, c, false);
                } else if (id == prefs_dlg::kGridColor2Swatch) {
                    ColorChoice c{kTitleGrid2, st.gridColor2, applyGridColor2};
                    runColorDialog(owner, c, false);
                } else {
                    return FALSE;
                }
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

constexpr DLGPROC kPageProcs[kPreferencePages] = {generalPageProc, formatsPageProc, transparencyPageProc,
                                                  alertsPageProc};

// ------------------------------------------------------------ tabs, pages

HWND createPage(PreferencesDialog& d, int page) {
    Shell& s = shell();
    HWND w = CreateDialogParamA(s.resourceModule, MAKEINTRESOURCEA(kPageTemplates[page]), d.dialog, kPageProcs[page], 0);
    // The page template is looked for in the program's own module when the resource module cannot
    // supply it. If both fail, the tab simply shows no page.
    if (!w && s.resourceModule != s.instance)
        w = CreateDialogParamA(s.instance, MAKEINTRESOURCEA(kPageTemplates[page]), d.dialog, kPageProcs[page], 0);
    if (!w) return nullptr;
    // The tab control's display area, in the dialog's coordinates.
    RECT area;
    GetClientRect(d.tab, &area);
    // With FALSE the call turns the tab control's rectangle into the area below the tabs, where a
    // page may stand.
    TabCtrl_AdjustRect(d.tab, FALSE, &area);
    MapWindowPoints(d.tab, d.dialog, reinterpret_cast<POINT*>(&area), 2);
    RECT r;
    GetWindowRect(w, &r);
    // The page is centred in the area and moved by 2 pixels. An area from 10 to 410 and a page 380
    // wide give x = 10 + 10 + 2 = 22.
    const int pw = r.right - r.left, ph = r.bottom - r.top;
    const int x = area.left + (area.right - area.left - pw) / 2 + 2;
    const int y = area.top + (area.bottom - area.top - ph) / 2 + 2;
    // Right after the tab control: drawn over it and next in the tab order.
    SetWindowPos(w, d.tab, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // The theme function may be absent, hence the test. With it, the page takes the background
    // texture of a tab.
    if (s.entry.enableThemeDialogTexture) s.entry.enableThemeDialogTexture(w, kTabTexture);
    return w;
}

// Creates a page the first time it is shown and afterwards only hides or shows it, so what the
// user entered is kept. A page that could not be created stays null and is tried again next time.
// As children of the dialog, the pages are destroyed with it.
void showPage(PreferencesDialog& d, int page) {
    if (!d.tab || page < 0 || page >= kPreferencePages) return;
    d.current = page;
    if (!d.pages[size_t(page)]) d.pages[size_t(page)] = createPage(d, page);
    for (int k = 0; k < kPreferencePages; ++k)
        if (d.pages[size_t(k)]) ShowWindow(d.pages[size_t(k)], k == page ? SW_SHOW : SW_HIDE);
}

void centreOnScreen(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Rounds to the nearest multiple of 8: 317 becomes 320. Integer division cuts towards zero, so
    // a negative position is handled by its magnitude: -13 gives (13 + 3) / 8 = 2 and thus -16. A
    // tie goes right on both sides, 12 to 16 and -12 to -8.
    int left = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    // The nearest multiple of 8, also left of the screen's edge.
    left = left >= 0 ? (left + 4) / 8 * 8 : -((-left + 3) / 8 * 8);
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool insertTabs(HWND tab) {
    for (int k = 0; k < kPreferencePages; ++k) {
        std::string text = loadText(kTabTexts[k]);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // The message returns the index of the new tab. Anything but k means a failure or a
        // shifted order, and tab numbers would no longer match page numbers.
        if (SendMessageA(tab, TCM_INSERTITEMA, WPARAM(k), reinterpret_cast<LPARAM>(&item)) != k) return false;
    }
    return true;
}

// Stores the pages that keep their edits until OK. The Transparency page is missing here because
// its changes are already in the live settings.
void onOk(PreferencesDialog& d) {
    Shell& s = shell();
    StateBlock& st = s.settings.state;
    // Stays empty when the General page was never opened, so its options are not mistaken for
    // unchecked ones.
    std::optional<GeneralPageValues> general;
    if (HWND p = d.pages[PageGeneral])
        general = GeneralPageValues{IsDlgButtonChecked(p, prefs_dlg::kSincePencilSelected) == BST_CHECKED,
                                    IsDlgButtonChecked(p, prefs_dlg::kHexadecimal) == BST_CHECKED};
    st.preferenceBits = preferenceBitsOnOk(st.preferenceBits, d.current, general);
    if (HWND p = d.pages[PageAlerts]) {
        AlertPageValues checked{};
        for (size_t k = 0; k < kAlertBoxes.size(); ++k)
            checked[k] = IsDlgButtonChecked(p, kAlertBoxes[k].controlId) == BST_CHECKED;
        // The flags are held twice, for the running program and in the saved settings; both copies
        // must agree.
        s.inks.alertFlags = alertFlagsOnOk(checked);
        st.alertFlags = s.inks.alertFlags;
    }
    // Without the page, d.formats was never loaded, and storing it would replace the order with an
    // empty working copy.
    if (d.pages[PageImageFormats]) {
        s.workspace.newFormatOrder = formatOrderOnOk(d.formats);
        s.settings.newFormatOrder = s.workspace.newFormatOrder;
    }
}

void onCancel(PreferencesDialog& d) {
    // No page means that no copy was saved and nothing was changed.
    if (!d.pages[PageTransparency]) return;
    StateBlock& st = shell().settings.state;
    const TransparencyRestored r = restoreTransparency(st, d.saved);
    // The restore works on the settings block only; the inks and the Screen display colour lie
    // outside it. setBackgroundColor compares against the display colour, not the settings, so it
    // still finds the inks to change although st already holds the old background.
    if (r.background) setBackgroundColor(st.backgroundColor);
    if (r.background || r.texture) redrawViews();
}

INT_PTR CALLBACK preferencesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer. Messages can arrive before that, which is
    // why the other cases test d.
    auto* d = reinterpret_cast<PreferencesDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<PreferencesDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            d->dialog = dialog;
            d->tab = GetDlgItem(dialog, kTabControl);
            centreOnScreen(dialog);
            // Without tabs OK keeps the page stored.
            d->current = preferencePage(shell().settings.state.preferenceBits);
            // A tab control with only some of its tabs is of no use. It is destroyed and set to
            // null, and showPage then creates no pages.
            if (d->tab && !insertTabs(d->tab)) {
                DestroyWindow(d->tab);
                d->tab = nullptr;
            }
            if (d->tab) {
                // Selecting a tab by message sends no TCN_SELCHANGE, so the page has to be shown
                // by the call that follows.
                SendMessageA(d->tab, TCM_SETCURSEL, WPARAM(d->current), 0);
                showPage(*d, d->current);
            }
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (d && d->tab && header->hwndFrom == d->tab && header->code == TCN_SELCHANGE) {
                const int page = int(SendMessageA(d->tab, TCM_GETCURSEL, 0, 0));
                if (page < 0 || page >= kPreferencePages) return TRUE;
                StateBlock& st = shell().settings.state;
                // The chosen tab is stored at once, so the next opening starts on it even after
                // Cancel.
                st.preferenceBits = preferenceBitsForTab(st.preferenceBits, page);
                showPage(*d, page);
                return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND:
            if (!d) return FALSE;
            if (LOWORD(wParam) == IDOK) {
                onOk(*d);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            // Esc and the close box arrive here too, as IDCANCEL.
            if (LOWORD(wParam) == IDCANCEL) {
                onCancel(*d);
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

bool showPreferences(HWND owner, int page) {
    Shell& s = shell();
    if (openDialog) return false;  // one Preferences at a time
    // Has to happen before the dialog starts, since WM_INITDIALOG reads the page from these bits.
    // A value outside the range, such as -1, leaves the stored page in place.
    if (page >= 0 && page < kPreferencePages)
        s.settings.state.preferenceBits = preferenceBitsForTab(s.settings.state.preferenceBits, page);
    PreferencesDialog d;
    // d lives on this stack frame, so the pointer is valid only while the dialog runs and is
    // cleared right after it.
    openDialog = &d;
    const INT_PTR r = runDialog(926, owner, preferencesProc, reinterpret_cast<LPARAM>(&d));
    openDialog = nullptr;
    return r == IDOK;
}

// Works with or without Preferences open. The colour dialog starts fully opened here, unlike from
// the page's swatches, and the frame owns it when no owner is given.
void chooseBackgroundColorCommand(HWND owner) {
    ColorChoice c{kTitleBackground, shell().settings.state.backgroundColor, applyBackgroundFromPage};
    runColorDialog(owner ? owner : shell().frame, c, true);
}

}  // namespace easelry
