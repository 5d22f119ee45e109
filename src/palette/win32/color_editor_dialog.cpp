// The colour editor dialog on its template (palette/win32, a tool window on the shell's services).
#include "palette/win32/color_editor_dialog.h"

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/state_block.h"
#include "shell/win32/alerts.h"
#include "shell/win32/messages.h"
#include "shell/win32/workspace_link.h"
#include "shell/win32/shell.h"
#include "palette/color_editor.h"
#include "palette/win32/palette_window.h"

namespace easelry {

// The editor is a dialog of our own rather than the system colour dialog
// with a hook: not every platform we run on sends the colour-OK message to
// the hook or honours the set-colour message, and Apply depends on both.
// It draws the spectrum and the luminosity bar itself and keeps its edits
// in step through the model.

namespace {

constexpr int kCtlSpectrum = 710;
constexpr int kCtlLumBar = 702;
constexpr int kLumArrowWidth = 8;  // the strip right of the luminosity bar that holds its arrow

// Labels of the six edits, in the order of ColorField.
constexpr int kFieldLabels[6] = {723, 724, 725, 726, 727, 728};
constexpr ColorField kFields[6] = {ColorField::Hue, ColorField::Sat,   ColorField::Lum,
                                   ColorField::Red, ColorField::Green, ColorField::Blue};
// Parts of a colour dialog this editor has no use for.
constexpr int kHiddenControls[] = {720, 721, 719, 712, 713, IDOK, 1038};

struct EditorWindowState {
    HWND window = nullptr;
    bool filling = false;       // the edits are being set from the model: ignore their changes
    int dragging = 0;           // the control the left button went down on (spectrum or bar)
    std::vector<uint32_t> spectrum;  // hue across, saturation down, at middle luminosity
    int spectrumW = 0, spectrumH = 0;
};

EditorWindowState editorState;

COLORREF toColorRef(ColorValue c) { return RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

uint32_t toPixel(ColorValue c) {  // 0x00RRGGBB as a 32-bit DIB holds it
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

RECT controlRect(HWND dlg, int id) {
    RECT r{};
    HWND c = GetDlgItem(dlg, id);
    if (!c) return r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The text of an edit as a number: digits only, anything longer than the
// ranges need is taken as "very large" (the model brings it into range).
// Empty text is 0.
int32_t editNumber(HWND dlg, int id) {
    char text[32] = {};
    GetDlgItemTextA(dlg, id, text, sizeof text);
    int64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') break;
        v = v * 10 + (*p - '0');
        if (v > 100000) return 100000;
    }
    return int32_t(v);
}

void blitPixels(HDC dc, int x, int y, int w, int h, const uint32_t* pixels) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels, &bi, DIB_RGB_COLORS);
}

// Inner area of the spectrum and the bar, inside their sunken edges.
RECT innerRect(const RECT& r) { return RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}; }

int spanPos(int32_t value, int32_t maxValue, int extent) {  // value 0..max -> 0..extent-1
    return extent <= 1 ? 0 : int(int64_t(value) * (extent - 1) / maxValue);
}

void drawSpectrum(HDC dc, const RECT& whole, const ColorEditor& ed) {
    DrawEdge(dc, const_cast<RECT*>(&whole), EDGE_SUNKEN, BF_RECT);
    RECT r = innerRect(whole);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    EditorWindowState& st = editorState;
    if (st.spectrumW != w || st.spectrumH != h) {
        st.spectrum.assign(size_t(w) * size_t(h), 0);
        for (int y = 0; y < h; ++y) {
            const int32_t sat = 240 - spanPos(y, h - 1 > 0 ? h - 1 : 1, 241);
            for (int x = 0; x < w; ++x) {
                const int32_t hue = spanPos(x, w - 1 > 0 ? w - 1 : 1, 240);
                st.spectrum[size_t(y) * size_t(w) + size_t(x)] = toPixel(hlsScaledToRgb({hue, sat, 120}));
            }
        }
        st.spectrumW = w;
        st.spectrumH = h;
    }
    blitPixels(dc, r.left, r.top, w, h, st.spectrum.data());
    // The cross-hair at the current hue and saturation.
    const int cx = r.left + spanPos(ed.hls.hue, 239, w);
    const int cy = r.top + spanPos(240 - ed.hls.sat, 240, h);
    HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    SelectClipRgn(dc, clip);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT bars[4] = {{cx - 9, cy - 1, cx - 3, cy + 2},
                          {cx + 4, cy - 1, cx + 10, cy + 2},
                          {cx - 1, cy - 9, cx + 2, cy - 3},
                          {cx - 1, cy + 4, cx + 2, cy + 10}};
    for (const RECT& b : bars) FillRect(dc, &b, black);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

void drawLumBar(HDC dc, const RECT& whole, const ColorEditor& ed) {
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &whole, face);
    RECT bar{whole.left, whole.top, whole.right - kLumArrowWidth, whole.bottom};
    if (bar.right - bar.left < 5) return;
    DrawEdge(dc, &bar, EDGE_SUNKEN, BF_RECT);
    RECT r = innerRect(bar);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const int32_t lum = 240 - spanPos(y, h - 1 > 0 ? h - 1 : 1, 241);
        const uint32_t p = toPixel(hlsScaledToRgb({ed.hls.hue, ed.hls.sat, lum}));
        for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = p;
    }
    blitPixels(dc, r.left, r.top, w, h, pixels.data());
    // The arrow pointing at the current luminosity.
    const int ay = r.top + spanPos(240 - ed.hls.lum, 240, h);
    const int ax = bar.right + 1;
    POINT tri[3] = {{ax, ay}, {ax + kLumArrowWidth - 2, ay - 5}, {ax + kLumArrowWidth - 2, ay + 5}};
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void drawSwatch(HDC dc, const RECT& whole, ColorValue colour) {
    FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
    RECT r{whole.left + 1, whole.top + 1, whole.right - 1, whole.bottom - 1};
    HBRUSH b = CreateSolidBrush(toColorRef(colour));
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void repaintColourParts(HWND dlg) {
    for (int id : {kCtlSpectrum, kCtlLumBar, kCtlEditSwatch})
        if (HWND c = GetDlgItem(dlg, id)) InvalidateRect(c, nullptr, FALSE);
}

// Puts the model's values into the edits; `except` (an edit id, or 0) is
// left alone because the user is typing into it.
void fillEdits(HWND dlg, int except) {
    const ColorEditor& ed = shell().colorEditor;
    editorState.filling = true;
    for (ColorField f : kFields) {
        const ColorFieldInfo info = colorFieldInfo(f);
        if (info.editId == except) continue;
        SetDlgItemInt(dlg, info.editId, UINT(fieldValue(ed, f)), FALSE);
    }
    editorState.filling = false;
    repaintColourParts(dlg);
}

void showModel(HWND dlg) {
    const ColorEditor& ed = shell().colorEditor;
    for (size_t i = 0; i < 6; ++i) {
        const ColorFieldInfo info = colorFieldInfo(kFields[i]);
        const int show = fieldShown(ed, kFields[i]) ? SW_SHOW : SW_HIDE;
        for (int id : {info.editId, info.spinId, kFieldLabels[i]})
            if (HWND c = GetDlgItem(dlg, id)) ShowWindow(c, show);
    }
    CheckRadioButton(dlg, kCtlModelRgb, kCtlModelHsl, ed.model == ColorModel::Rgb ? kCtlModelRgb : kCtlModelHsl);
}

void onEditChanged(HWND dlg, int id) {
    if (editorState.filling) return;
    for (ColorField f : kFields) {
        const ColorFieldInfo info = colorFieldInfo(f);
        if (info.editId != id) continue;
        ColorEditor& ed = shell().colorEditor;
        const int32_t typed = editNumber(dlg, id);
        setColorField(ed, f, typed);
        // A value beyond the range is shown as the value taken.
        fillEdits(dlg, fieldValue(ed, f) == typed ? id : 0);
        return;
    }
}

// Hue and saturation from a point of the spectrum, or luminosity from the bar.
void pickAt(HWND dlg, int control, POINT p) {
    ColorEditor& ed = shell().colorEditor;
    if (control == kCtlSpectrum) {
        RECT r = innerRect(controlRect(dlg, kCtlSpectrum));
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 1 || h <= 1) return;
        const int x = p.x < r.left ? 0 : (p.x >= r.right ? w - 1 : int(p.x - r.left));
        const int y = p.y < r.top ? 0 : (p.y >= r.bottom ? h - 1 : int(p.y - r.top));
        setColorField(ed, ColorField::Hue, int32_t(int64_t(x) * 239 / (w - 1)));
        setColorField(ed, ColorField::Sat, 240 - int32_t(int64_t(y) * 240 / (h - 1)));
    } else {
        RECT whole = controlRect(dlg, kCtlLumBar);
        RECT r = innerRect(RECT{whole.left, whole.top, whole.right - kLumArrowWidth, whole.bottom});
        const int h = r.bottom - r.top;
        if (h <= 1) return;
        const int y = p.y < r.top ? 0 : (p.y >= r.bottom ? h - 1 : int(p.y - r.top));
        setColorField(ed, ColorField::Lum, 240 - int32_t(int64_t(y) * 240 / (h - 1)));
    }
    fillEdits(dlg, 0);
}

// The notices of opening or stepping onto `entry`: the colour-in-use note
// gets the entry's pixel count; the others are shown as usual.
void showEntryNotices(HWND owner, const Notices& notices, const ImageFormat& rec, int32_t entry) {
    Notices rest;
    for (const Notice& n : notices) {
        if (n.stringId != kStringColorInUse) {
            rest.push_back(n);
            continue;
        }
        showNotices(owner, rest);
        rest.clear();
        const std::string format = loadText(kStringColorInUse);
        std::vector<char> text(format.size() + 32);
        std::snprintf(text.data(), text.size(), format.c_str(), int(countColorUse(rec, entry)));
        showAlert(owner, text.data(), kAlertEditUsedColor, false, MB_ICONASTERISK);
    }
    showNotices(owner, rest);
}

void applyColour(HWND dlg) {
    Shell& s = shell();
    ImageFormat* rec = s.workspace.current();
    if (!rec) return;
    Notices notices;
    const PaletteUpdate up = applyEditorColor(s.colorEditor, *rec, s.palette, s.inks, s.displayOrder, notices);
    showNotices(dlg, notices);
    if (!up.changed) return;
    refreshPalette(up.imageChanged);
}

void step(HWND dlg, EditStep direction) {
    Shell& s = shell();
    const ImageFormat* rec = s.workspace.current();
    if (!rec) return;
    Notices notices;
    const int32_t next = (s.colorEditor.editedIndex + int32_t(direction) + 256) % 256;
    const bool moved = stepColorEditor(s.colorEditor, *rec, s.palette, s.inks, direction, notices);
    showEntryNotices(dlg, notices, *rec, next);
    if (!moved) return;
    fillEdits(dlg, 0);
    if (HWND refer = GetDlgItem(dlg, kCtlReferSwatch)) InvalidateRect(refer, nullptr, FALSE);
}

void onInit(HWND dlg) {
    editorState.window = dlg;
    editorState.spectrumW = editorState.spectrumH = 0;
    for (int id : kHiddenControls)
        if (HWND c = GetDlgItem(dlg, id)) ShowWindow(c, SW_HIDE);
    for (ColorField f : kFields) {
        const ColorFieldInfo info = colorFieldInfo(f);
        SendDlgItemMessageA(dlg, info.spinId, UDM_SETRANGE32, WPARAM(info.minValue), LPARAM(info.maxValue));
        SendDlgItemMessageA(dlg, info.editId, EM_LIMITTEXT, 3, 0);
    }
    showModel(dlg);
    fillEdits(dlg, 0);
    SetFocus(GetDlgItem(dlg, kCtlModelRgb));
}

void paintSwatchFrame(HWND dlg) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dlg, &ps);
    RECT a = controlRect(dlg, kCtlReferSwatch), b = controlRect(dlg, kCtlEditSwatch), pair;
    UnionRect(&pair, &a, &b);
    InflateRect(&pair, 2, 2);
    DrawEdge(dc, &pair, EDGE_SUNKEN, BF_RECT);
    EndPaint(dlg, &ps);
}

INT_PTR CALLBACK editorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    Shell& s = shell();
    switch (message) {
        case WM_INITDIALOG:
            onInit(dlg);
            return FALSE;  // the focus is on the RGB button
        case WM_PAINT:
            paintSwatchFrame(dlg);
            return TRUE;
        case WM_DRAWITEM: {
            const DRAWITEMSTRUCT* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            switch (di->CtlID) {
                case kCtlSpectrum: drawSpectrum(di->hDC, di->rcItem, s.colorEditor); break;
                case kCtlLumBar: drawLumBar(di->hDC, di->rcItem, s.colorEditor); break;
                case kCtlEditSwatch: drawSwatch(di->hDC, di->rcItem, editorColor(s.colorEditor)); break;
                case kCtlReferSwatch: drawSwatch(di->hDC, di->rcItem, s.colorEditor.referenceColor); break;
                default: return FALSE;
            }
            return TRUE;
        }
        case WM_LBUTTONDOWN: {
            POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
            for (int id : {kCtlSpectrum, kCtlLumBar}) {
                RECT r = controlRect(dlg, id);
                if (!PtInRect(&r, p)) continue;
                editorState.dragging = id;
                SetCapture(dlg);
                pickAt(dlg, id, p);
                return TRUE;
            }
            return FALSE;
        }
        case WM_MOUSEMOVE:
            if (editorState.dragging && (wParam & MK_LBUTTON)) {
                POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
                pickAt(dlg, editorState.dragging, p);
                return TRUE;
            }
            return FALSE;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (editorState.dragging) {
                editorState.dragging = 0;
                if (message == WM_LBUTTONUP) ReleaseCapture();
            }
            return FALSE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (code == EN_CHANGE) {
                onEditChanged(dlg, id);
                return TRUE;
            }
            if (code != BN_CLICKED) return FALSE;
            switch (id) {
                case kCtlModelRgb:
                case kCtlModelHsl:
                    selectColorModel(s.colorEditor, id == kCtlModelRgb ? ColorModel::Rgb : ColorModel::Hsl);
                    showModel(dlg);
                    return TRUE;
                case kCtlTakeReference:
                    takeReference(s.colorEditor);
                    fillEdits(dlg, 0);
                    return TRUE;
                case kCtlCopyReference:
                    // The edits as they read now (an emptied one counts 0).
                    for (ColorField f : {ColorField::Red, ColorField::Green, ColorField::Blue})
                        setColorField(s.colorEditor, f, editNumber(dlg, colorFieldInfo(f).editId));
                    copyToReference(s.colorEditor);
                    if (HWND refer = GetDlgItem(dlg, kCtlReferSwatch)) InvalidateRect(refer, nullptr, FALSE);
                    return TRUE;
                case IDOK:  // Enter: as the hidden OK of a colour dialog, it applies
                case kCtlApply: applyColour(dlg); return TRUE;
                case kCtlEditNext: step(dlg, EditStep::Next); return TRUE;
                case kCtlEditPrior: step(dlg, EditStep::Prior); return TRUE;
                case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
            }
            return FALSE;
        }
    }
    return FALSE;
}

}  // namespace

void openColorEditorDialog(InkWhich which) {
    Shell& s = shell();
    const ImageFormat* rec = s.workspace.current();
    if (!rec || s.colorEditor.open || editorState.window) return;
    Notices notices;
    const int32_t entry = (which == InkWhich::A ? s.inks.colorA : s.inks.colorB).paletteIndex;
    const bool opened = openColorEditor(s.colorEditor, *rec, s.palette, s.inks, which, notices);
    showEntryNotices(s.frame, notices, *rec, entry);
    if (!opened) return;
    runDialog(kColorEditorDialog, s.frame, editorProc, 0);
    closeColorEditor(s.colorEditor);
    editorState = EditorWindowState{};
}

HWND colorEditorWindow() { return editorState.window; }

}  // namespace easelry
