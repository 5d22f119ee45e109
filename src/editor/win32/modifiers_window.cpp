// The Paint Modifiers window: the modeless dialog 918 with its three pages, the anchor buttons and the
// gradient preview (editor/win32).
#include "editor/win32/modifiers_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor/canvas_render.h"
#include "editor/modifiers.h"
#include "shell/win32/frame_link.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "shell/win32/tool_window.h"

namespace easelry {

namespace {

// Page numbers 0 to 2 index the templates, the tab texts, ui.pages and the tab control's selection
// alike, so all of them must keep one order.
constexpr int kDialog = 918, kPageTemplates[3] = {919, 920, 921};
constexpr int kTabTexts[3] = {1352, 1353, 1354};
constexpr int kActive = 801, kTab = 800;
// Ids in a run are turned into values by subtraction: control 806 is pattern 2, and the anchor
// buttons work the same way. The runs must stay consecutive.
constexpr int kPatternFirst = 804;  // 804..807
constexpr int kEffectList = 809, kPreview = 810, kAnchorFirst = 811;  // 811..819
constexpr int kDodge = 820, kBurn = 821, kPercentLabel = 822, kPercent = 823, kPercentSpin = 824;
constexpr int kAntiAlias = 840;
constexpr int kEffectTexts[4] = {1355, 1356, 1357, 1358};
constexpr int kStringAnchorTip = 1250, kStringEnableAnchor = 1327, kStringA = 1281, kStringB = 1282;
constexpr DWORD kTabTexture = 6;  // ETDT_ENABLETAB

// The single instance below belongs to the one open dialog. Pages stay null until first shown, and
// WM_DESTROY resets the whole struct, so a null dialog or page means there is nothing to update.
struct WindowState {
    HWND dialog = nullptr;
    HWND tab = nullptr;
    HWND pages[3] = {};
    HWND tips = nullptr;
    bool filling = false;  // controls are being set from the settings
};
WindowState ui;

// The stored state is the only copy of the settings. A handler reads it afresh, changes one field
// and stores it back, so the window holds no second copy that could fall behind.
ModifierSettings settingsNow() { return modifierSettingsOf(shell().settings.state); }

void storeSettings(const ModifierSettings& m) { storeModifierSettings(m, shell().settings.state); }

// Effects and edges need more than 256 colours.
bool imageTakesEffects() {
    const ImageFormat* f = shell().workspace.current();
    return f && (f->colorFormat == TrueColor || f->colorFormat == WindowsXP);
}

HWND page(int k) { return ui.pages[k]; }

void placePage(HWND w) {
    RECT area;
    GetClientRect(ui.tab, &area);
    // The tab's whole client area is narrowed to the part below its tabs. The pages are created
    // with the dialog as parent, so the two corners are then mapped from the tab's coordinates to
    // the dialog's.
    TabCtrl_AdjustRect(ui.tab, FALSE, &area);
    MapWindowPoints(ui.tab, ui.dialog, reinterpret_cast<POINT*>(&area), 2);
    SetWindowPos(w, ui.tab, area.left, area.top, area.right - area.left, area.bottom - area.top, SWP_NOACTIVATE);
    // The theme function is called through a pointer that may be null; the page then simply goes
    // without the tab texture.
    if (shell().entry.enableThemeDialogTexture) shell().entry.enableThemeDialogTexture(w, kTabTexture);
}

INT_PTR CALLBACK pageProc(HWND, UINT, WPARAM, LPARAM);

// The frame's window button shows whether the window is shown.
void refreshWindowButton() {
    if (HWND frame = shell().frame)
        if (HWND b = GetDlgItem(frame, 1074)) InvalidateRect(b, nullptr, FALSE);
}


HWND createPage(int k) {
    Shell& s = shell();
    // The resource module is tried first and the program's own templates second. When both are the
    // same module a second try is pointless and is skipped.
    HWND w = CreateDialogParamA(s.resourceModule, MAKEINTRESOURCEA(kPageTemplates[k]), ui.dialog, pageProc, k);
    if (!w && s.resourceModule != s.instance)
        w = CreateDialogParamA(s.instance, MAKEINTRESOURCEA(kPageTemplates[k]), ui.dialog, pageProc, k);
    if (w) placePage(w);
    return w;
}

void addAnchorTips(HWND effectPage) {
    if (!ui.tips) {
        ui.tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, ui.dialog, nullptr, shell().instance, nullptr);
    }
    if (!ui.tips) return;
    std::string tip = loadText(kStringAnchorTip);
    for (int i = 0; i < 9; ++i) {
        TOOLINFOA t{};
        t.cbSize = sizeof t;
        // The tool is identified by the button's window handle, and subclassing lets the tooltip
        // see the mouse messages itself, so no message loop has to relay them.
        t.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        t.hwnd = effectPage;
        t.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(effectPage, kAnchorFirst + i));
        t.lpszText = tip.data();
        SendMessageA(ui.tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&t));
    }
}

void showPage(int k) {
    if (k < 0 || k > 2 || !ui.tab) return;
    // Pages are made on their first visit. One that could not be created stays null and is tried
    // again the next time it is asked for.
    if (!ui.pages[k]) {
        ui.pages[k] = createPage(k);
        if (k == 1 && ui.pages[k]) addAnchorTips(ui.pages[k]);
    }
    // Setting the selection this way sends no TCN_SELCHANGE, so a call from
    // applyModifierSettingsNow does not come back through windowProc or alter the stored page.
    TabCtrl_SetCurSel(ui.tab, k);
    for (int i = 0; i < 3; ++i)
        if (ui.pages[i]) ShowWindow(ui.pages[i], i == k ? SW_SHOW : SW_HIDE);
}

void show(HWND w, int id, bool on) {
    if (HWND c = GetDlgItem(w, id)) ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}
void enable(HWND w, int id, bool on) {
    if (HWND c = GetDlgItem(w, id)) EnableWindow(c, on);
}

// Every control shows the settings; enabled as the image and the box allow.
void fillControls() {
    // applyModifierSettingsNow can run while no window exists, and there is nothing to fill then.
    if (!ui.dialog) return;
    // Setting controls can send notifications back. With this flag up, pageProc drops commands and
    // windowProc ignores the Active box, so filling does not store settings again.
    ui.filling = true;
    const ModifierSettings m = settingsNow();
    CheckDlgButton(ui.dialog, kActive, m.active ? BST_CHECKED : BST_UNCHECKED);
    // Effects need both the Active box and a suitable image, whereas the patterns below depend on
    // the box alone.
    const bool effects = m.active && imageTakesEffects();
    if (HWND p = page(0)) {
        // The stored pattern is clamped so that the id stays within the four radio buttons.
        CheckRadioButton(p, kPatternFirst, kPatternFirst + 3, kPatternFirst + std::clamp(m.pattern, 0, 3));
        for (int i = 0; i < 4; ++i) enable(p, kPatternFirst + i, m.active);
    }
    if (HWND p = page(1)) {
        HWND list = GetDlgItem(p, kEffectList);
        // This function runs after each change of the settings, so the list is filled only while
        // it is empty; otherwise its texts would pile up.
        if (list && SendMessageA(list, CB_GETCOUNT, 0, 0) == 0) {
            for (int i = 0; i < 4; ++i) {
                const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(loadText(kEffectTexts[i]).c_str()));
                SendMessageA(list, CB_SETITEMDATA, WPARAM(at), LPARAM(i + 1));
            }
        }
        if (list) SendMessageA(list, CB_SETCURSEL, WPARAM(std::clamp(m.effectChoice, 0, 3)), 0);
        // Choice 1 shows the dodge and burn controls, 2 and 3 show the preview with its anchors,
        // and 0 hides both groups.
        const bool dodgeBurn = m.effectChoice == 1, gradient = m.effectChoice == 2 || m.effectChoice == 3;
        for (int id : {kDodge, kBurn, kPercentLabel, kPercent, kPercentSpin}) {
            show(p, id, dodgeBurn);
            enable(p, id, effects);
        }
        show(p, kPreview, gradient);
        for (int i = 0; i < 9; ++i) {
            HWND b = GetDlgItem(p, kAnchorFirst + i);
            if (!b) continue;
            ShowWindow(b, gradient ? SW_SHOW : SW_HIDE);
            EnableWindow(b, effects);
            // The table turns the button's place into an anchor number, which selects the bit:
            // anchor 4 tests 1 << 4 = 16. A disabled anchor has no text, an enabled one shows the
            // B text when its colour bit is set and the A text otherwise.
            const uint32_t bit = 1u << kAnchorOfButton[size_t(i)];
            const std::string text =
                (m.anchorsEnabled & bit) ? loadText((m.anchorsColorB & bit) ? kStringB : kStringA) : std::string();
            SetWindowTextA(b, text.c_str());
        }
        enable(p, kEffectList, effects);
        CheckRadioButton(p, kDodge, kBurn, m.burn ? kBurn : kDodge);
        // The range goes first because the spin control clamps a position to the range it has at
        // that moment.
        SendDlgItemMessageA(p, kPercentSpin, UDM_SETRANGE32, 1, 99);
        SendDlgItemMessageA(p, kPercentSpin, UDM_SETPOS32, 0, m.percent);
        SetDlgItemInt(p, kPercent, UINT(m.percent), FALSE);
        // The preview is drawn by its owner, so invalidating it leads to WM_DRAWITEM and to
        // drawPreview with the new settings.
        if (HWND preview = GetDlgItem(p, kPreview)) InvalidateRect(preview, nullptr, FALSE);
    }
    if (HWND p = page(2)) {
        CheckDlgButton(p, kAntiAlias, m.antiAlias ? BST_CHECKED : BST_UNCHECKED);
        enable(p, kAntiAlias, effects);
    }
    ui.filling = false;
}

// The settings changed in the window.
void settingsChanged(const ModifierSettings& m) {
    // Storing must come first: the call below reads the settings back from the stored state, hands
    // them to the tools and refills the controls.
    storeSettings(m);
    applyModifierSettingsNow();
}

// The per cent is taken when its edit loses the focus: out-of-range values
// become 1 or 99 and are written back.
void takePercent(HWND p) {
    BOOL ok = FALSE;
    const UINT typed = GetDlgItemInt(p, kPercent, &ok, FALSE);
    ModifierSettings m = settingsNow();
    // An empty or unreadable edit keeps the old per cent, and the line below puts that number
    // back. Typing 150 gives 99 and typing 0 gives 1.
    const int32_t value = ok ? int32_t(std::clamp<UINT>(typed, 1, 99)) : m.percent;
    if (!ok || int32_t(typed) != value) SetDlgItemInt(p, kPercent, UINT(value), FALSE);
    // An unchanged value ends here, so merely leaving the edit does not re-apply the modifiers.
    if (value == m.percent) return;
    m.percent = value;
    settingsChanged(m);
}

void anchorClicked(int index) {
    ModifierSettings m = settingsNow();
    // The high bit tells whether Shift was down when the click was queued, not whether it is down
    // by now.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!clickAnchorButton(m, index, shift)) {
        // All changes so far are in the local copy, so answering No leaves the stored settings
        // untouched.
        if (showMessage(ui.dialog, kStringEnableAnchor, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        enableAnchorButton(m, index);
    }
    settingsChanged(m);
}

void drawPreview(const DRAWITEMSTRUCT& item) {
    Shell& s = shell();
    RECT r = item.rcItem;
    // The square seldom covers the whole item, so the rest is cleared to the dialog's colour
    // first.
    FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
    const ModifierSettings m = settingsNow();
    const ImageFormat* f = s.workspace.current();
    const bool gradient = m.effectChoice == 2 || m.effectChoice == 3;
    if (!f || !gradient || !m.active || !imageTakesEffects()) {
        DrawEdge(item.hDC, &r, EDGE_SUNKEN, BF_RECT);
        return;
    }
    // The largest even square that fits inside the border.
    const int side = (std::min(r.right - r.left, r.bottom - r.top) - 4) & ~1;
    // Four pixels are held back for a border of two on each side. An item of 90 by 83 gives 83 - 4
    // = 79, rounded down to the even 78; one of four pixels or less leaves no room and draws
    // nothing more.
    if (side <= 0) return;
    std::vector<uint32_t> colors;
    // The size check protects the indexing below, which assumes exactly side x side colours.
    if (!renderGradientPreview(m, s.inks, *f, side, colors) || colors.size() != size_t(side) * size_t(side)) return;
    // Only a Windows XP image in edit mode 0 blends by alpha. Otherwise each pixel is taken as
    // opaque, whatever its top byte holds.
    const bool withAlpha = f->colorFormat == WindowsXP && s.inks.xpEditMode == 0;
    const ColorValue background = s.settings.state.backgroundColor & 0xFFFFFF;
    // Over the texture when the image shows over it: squares one size smaller than the canvas's.
    const bool texture = withAlpha && s.settings.textureGrid;
    const int square = textureSquareOf(s.settings.state.textureOptions) > 4 ? 8 : 4;
    std::vector<uint32_t> bits(colors.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t c = colors[size_t(y) * size_t(side) + size_t(x)];
            uint32_t under = background;
            // The parity of the square's column plus row picks the shade. With squares of 4, pixel
            // (5, 2) is in column 1, row 0 and is grey; (5, 6) is in column 1, row 1 and is white.
            if (texture) under = ((x / square + y / square) & 1) ? 0xC0C0C0 : 0xFFFFFF;
            const uint32_t a = withAlpha ? c >> 24 : 255;
            auto mix = [&](int shift) {
                const uint32_t top = (c >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
                // A weighted mean in whole numbers: 200 over 100 at alpha 128 is (200 x 128 + 100
                // x 127) / 255 = 150. Alpha 255 returns the top value and 0 the one below, both
                // exactly.
                return (top * a + bottom * (255 - a)) / 255;
            };
            const uint32_t red = mix(0), green = mix(8), blue = mix(16);
            // The source colours keep red in the low byte, while the pixels handed to drawPixels
            // have blue there, so the two change places.
            bits[size_t(y) * size_t(side) + size_t(x)] = (red << 16) | (green << 8) | blue;
        }
    const int x0 = r.left + (r.right - r.left - side) / 2, y0 = r.top + (r.bottom - r.top - side) / 2;
    drawPixels(item.hDC, x0, y0, side, side, bits.data());
    // The frame lies two pixels outside the centred square, within the four that were held back,
    // so it covers none of the gradient.
    RECT border{x0 - 2, y0 - 2, x0 + side + 2, y0 + side + 2};
    DrawEdge(item.hDC, &border, EDGE_SUNKEN, BF_RECT);
}

// One procedure serves all three pages. It goes by control id alone, which works because no id is
// used on two pages.
INT_PTR CALLBACK pageProc(HWND p, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return TRUE;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item && item->CtlID == kPreview) {
                drawPreview(*item);
                return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND: {
            if (ui.filling) return FALSE;
            const int id = LOWORD(wParam), code = HIWORD(wParam);
            ModifierSettings m = settingsNow();
            if (id >= kPatternFirst && id < kPatternFirst + 4 && code == BN_CLICKED) {
                // Clicking the button that is already chosen changes nothing, so the modifiers are
                // not applied again.
                if (m.pattern != id - kPatternFirst) {
                    m.pattern = id - kPatternFirst;
                    settingsChanged(m);
                }
                return TRUE;
            }
            if (id == kEffectList && code == CBN_SELCHANGE) {
                const LRESULT at = SendDlgItemMessageA(p, kEffectList, CB_GETCURSEL, 0, 0);
                // The list reports -1 when nothing is selected, and that must not reach the
                // settings.
                if (at >= 0 && at <= 3) {
                    m.effectChoice = int32_t(at);
                    settingsChanged(m);
                }
                return TRUE;
            }
            if ((id == kDodge || id == kBurn) && code == BN_CLICKED) {
                if (m.burn != (id == kBurn)) {
                    m.burn = id == kBurn;
                    settingsChanged(m);
                }
                return TRUE;
            }
            // Waiting for the focus to leave keeps half-typed numbers out: the 5 on the way to 50
            // is never applied.
            if (id == kPercent && code == EN_KILLFOCUS) {
                takePercent(p);
                return TRUE;
            }
            if (id >= kAnchorFirst && id < kAnchorFirst + 9 && code == BN_CLICKED) {
                anchorClicked(id - kAnchorFirst);
                return TRUE;
            }
            if (id == kAntiAlias && code == BN_CLICKED) {
                m.antiAlias = IsDlgButtonChecked(p, kAntiAlias) == BST_CHECKED;
                settingsChanged(m);
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY: {
            // The spin's arrows: the edit shows the new value at once.
            const auto* n = reinterpret_cast<const NMHDR*>(lParam);
            if (n && n->idFrom == kPercentSpin && n->code == UDN_DELTAPOS) {
                const auto* d = reinterpret_cast<const NMUPDOWN*>(lParam);
                ModifierSettings m = settingsNow();
                // The notification carries the position before the step, so the new value is their
                // sum. At 99 a step up gives 100, which is clamped to 99, equals the stored value
                // and applies nothing.
                const int32_t value = std::clamp(d->iPos + d->iDelta, 1, 99);
                if (value != m.percent) {
                    m.percent = value;
                    settingsChanged(m);
                }
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

INT_PTR CALLBACK windowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Shell& s = shell();
    switch (message) {
        case WM_INITDIALOG: {
            // The dialog and tab handles must be in place before showPage runs, since createPage
            // uses one as the parent and placePage the other for the area.
            ui.dialog = dialog;
            ui.tab = GetDlgItem(dialog, kTab);
            for (int k = 0; k < 3; ++k) {
                std::string text = loadText(kTabTexts[k]);
                TCITEMA item{};
                item.mask = TCIF_TEXT;
                item.pszText = text.data();
                SendMessageA(ui.tab, TCM_INSERTITEMA, WPARAM(k), reinterpret_cast<LPARAM>(&item));
            }
            // The stored page is clamped because showPage ignores numbers outside 0 to 2 and would
            // leave the window without a page.
            showPage(std::clamp(settingsNow().page, 0, 2));
            fillControls();
            return FALSE;  // the focus stays where it is
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kActive && HIWORD(wParam) == BN_CLICKED && !ui.filling) {
                ModifierSettings m = settingsNow();
                m.active = IsDlgButtonChecked(dialog, kActive) == BST_CHECKED;
                settingsChanged(m);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {  // Escape or the close box: hide
                // Passing this on as WM_CLOSE gives Escape and the close box one shared path.
                SendMessageA(dialog, WM_CLOSE, 0, 0);
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const NMHDR*>(lParam);
            if (n && n->hwndFrom == ui.tab && n->code == TCN_SELCHANGE) {
                const int k = TabCtrl_GetCurSel(ui.tab);
                showPage(k);
                // showPage may just have created the page, and its controls are blank until they
                // are filled.
                fillControls();
                ModifierSettings m = settingsNow();
                m.page = k;
                // Stored without settingsChanged, so turning a page does not re-apply the
                // modifiers. On an image that takes no effects the chosen page therefore stays in
                // view until the next applyModifierSettingsNow returns to page 0.
                storeSettings(m);
                return TRUE;
            }
            return FALSE;
        }
        case WM_MOVE:
            rememberToolWindowPlace(dialog, s.settings.state.modifiersLeft, s.settings.state.modifiersTop);
            return FALSE;
        case WM_CLOSE:
            if (!closeToolWindow(dialog, s.settings.state.modifiersHidden)) DestroyWindow(dialog);
            refreshWindowButton();
            return TRUE;
        case WM_NCACTIVATE:
            // A dialog procedure's own return value only says that the message was handled. The
            // real result of WM_NCACTIVATE has to be left in DWLP_MSGRESULT.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, toolWindowNcActivate(dialog, wParam, lParam));
            return TRUE;
        case WM_DESTROY:
            if (ui.tips) DestroyWindow(ui.tips);
            // With the handles cleared, later calls to fillControls and redrawModifiersPreview
            // find nothing and return. Clearing the shell's handle as well lets
            // createModifiersWindow build a new window.
            ui = WindowState{};
            s.paintModifiers = nullptr;
            return FALSE;
        default: return FALSE;
    }
}

// The first place: right of the frame below the palette window, or, where
// the screen leaves no room there, left of the frame below the preview.
POINT firstPlace(HWND w) {
    Shell& s = shell();
    RECT frame{}, self{};
    GetWindowRect(s.frame, &frame);
    GetWindowRect(w, &self);
    const int width = self.right - self.left;
    // The virtual screen spans all monitors and its left edge can be negative, so the right edge
    // is the origin plus the width.
    const int screenRight = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    auto below = [](HWND other, LONG fallback) {
        RECT r;
        return other && GetWindowRect(other, &r) ? r.bottom + 4 : fallback;
    };
    // With the frame's right edge at 900 and a window 250 wide, 1150 does not fit a screen ending
    // at 1024, so the left side is used; a frame starting at 300 then puts the window at 50. A
    // missing neighbour window makes the frame's top the height.
    if (frame.right + width <= screenRight) return {frame.right, below(s.paletteWindow, frame.top)};
    return {std::max<LONG>(frame.left - width, GetSystemMetrics(SM_XVIRTUALSCREEN)),
            below(s.previewWindow, frame.top)};
}

}  // namespace

HWND createModifiersWindow() {
    Shell& s = shell();
    // Calling this again returns the existing window, so callers need not check first. Showing it
    // is left to showModifiersWindow and toggleModifiersWindow.
    if (s.paintModifiers) return s.paintModifiers;
    if (!s.frame) return nullptr;
    // WM_INITDIALOG runs inside this call, so the first page is already built while the shell's
    // handle is still unset.
    HWND w = CreateDialogParamA(s.resourceModule, MAKEINTRESOURCEA(kDialog), s.frame, windowProc, 0);
    if (!w && s.resourceModule != s.instance)
        w = CreateDialogParamA(s.instance, MAKEINTRESOURCEA(kDialog), s.frame, windowProc, 0);
    if (!w) return nullptr;
    s.paintModifiers = w;
    StateBlock& st = s.settings.state;
    POINT at{st.modifiersLeft, st.modifiersTop};
    // A stored place of 0, 0 stands for none, and a default is worked out from the other windows.
    if (at.x == 0 && at.y == 0) at = firstPlace(w);
    // Brought on the screen, whatever was stored.
    RECT r;
    GetWindowRect(w, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // On a virtual screen from 0 to 1920 a window 250 wide can start at 1670 at most, so a stored
    // 3000 becomes 1670. The corrected place is stored again below.
    at.x = std::clamp<LONG>(at.x, GetSystemMetrics(SM_XVIRTUALSCREEN),
                            GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) - width);
    at.y = std::clamp<LONG>(at.y, GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) - height);
    SetWindowPos(w, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    st.modifiersLeft = at.x;
    st.modifiersTop = at.y;
    applyModifierSettingsNow();
    return w;
}

void showModifiersWindow() {
    Shell& s = shell();
    if (!s.paintModifiers || s.settings.state.modifiersHidden) return;
    // The window comes to the front without being activated, so the keyboard focus stays where it
    // was.
    SetWindowPos(s.paintModifiers, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void toggleModifiersWindow() {
    Shell& s = shell();
    HWND w = createModifiersWindow();
    if (!w) return;
    const bool shown = IsWindowVisible(w) != 0;
    // The visibility was read before the switch, so a window shown now is recorded as hidden, and
    // the reverse.
    s.settings.state.modifiersHidden = shown ? 1 : 0;
    if (shown)
        ShowWindow(w, SW_HIDE);
    else
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    refreshWindowButton();
}

void destroyModifiersWindow() {
    Shell& s = shell();
    if (s.paintModifiers) DestroyWindow(s.paintModifiers);
    // WM_DESTROY has normally cleared this already. The hidden setting is not changed here, unlike
    // in toggleModifiersWindow.
    s.paintModifiers = nullptr;
}

void applyModifierSettingsNow() {
    Shell& s = shell();
    // The tools, the image and the inks are passed as they are now, so a change in one of them
    // takes effect on the modifiers only through a new call. The image may be null.
    s.modifiers.applySettings(settingsNow(), s.tools.currentTool, s.workspace.current(), s.inks);
    // On an image of 256 colours or fewer only the Pixels page has a use.
    if (ui.tab && !imageTakesEffects() && TabCtrl_GetCurSel(ui.tab) != 0) showPage(0);
    // This comes last because the switch to page 0 may just have created that page. The switch
    // leaves the stored page number alone, so the user's own choice is kept.
    fillControls();
}

void redrawModifiersPreview() {
    // The page is null until its first visit, and then there is no preview to redraw.
    if (HWND p = page(1))
        if (HWND preview = GetDlgItem(p, kPreview)) InvalidateRect(preview, nullptr, FALSE);
}

}  // namespace easelry
