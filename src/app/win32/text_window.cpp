// The Text tool's window and the text drawn with the platform's fonts: plain through DrawText, anti-aliased
// through 65-level glyph bitmaps; the coverage goes to the core, which makes the floating text (app/win32).
#include "app/win32/text_window.h"

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/win32/selection_view.h"
#include "base/state_block.h"
#include "editor/tools.h"
#include "selection/text_compose.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "shell/win32/tool_window.h"

namespace easelry {

namespace {

// Runs the small window in which text is typed and turns what its edit box holds into text
// floating over the current image. A change notification reaches renderText, which reads the box,
// has the text drawn as coverage levels into a scratch area of the image's size, through glyph
// bitmaps or DrawText, and gives the composed result to floatText. The control handles and the two
// fonts are shared through tw, while the chosen font and the window's place are kept in the
// shell's settings. startTextEntry has to come first, since it makes the window and fonts;
// endTextEntry only hides the window, so the controls last until it is destroyed.
constexpr int kEditId = 1112;
constexpr int kFontButtonId = 1110;
constexpr int kLabelId = 1111;
constexpr int kStringFontButton = 1324;  // "Font..."
constexpr int kStringTextLabel = 1325;   // "Text:"
constexpr int kStringTextTitle = 2114;   // "Add Text"
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

// The handles are filled in by WM_CREATE and set back to null by WM_DESTROY, so a null edit handle
// means there is no window to work with.
struct TextWindow {
    HWND edit = nullptr, label = nullptr, button = nullptr;
    HFONT font = nullptr;       // the text's font, for glyph bitmaps
    HFONT plainFont = nullptr;  // the same without smoothing, for plain text
    // Read from the font's metrics by selectTextFont. When false, renderText takes the DrawText
    // path even with anti-aliasing in force, because GetGlyphOutline needs an outline font.
    bool trueType = false;
    bool restart = true;        // the next text starts at the image's top-left
    // While this is set, the EN_CHANGE handler does not render; emptyEditBox sets it around its
    // own change.
    bool quiet = false;         // the program itself is changing the edit box
};
TextWindow tw;

LOGFONTA logFontOf(const TextFont& f) {
    LOGFONTA lf{};
    lf.lfHeight = f.lfHeight;
    lf.lfWidth = f.lfWidth;
    lf.lfEscapement = f.lfEscapement;
    lf.lfOrientation = f.lfOrientation;
    lf.lfWeight = f.lfWeight;
    lf.lfItalic = f.lfItalic;
    lf.lfUnderline = f.lfUnderline;
    lf.lfStrikeOut = f.lfStrikeOut;
    lf.lfCharSet = f.lfCharSet;
    lf.lfOutPrecision = f.lfOutPrecision;
    lf.lfClipPrecision = f.lfClipPrecision;
    lf.lfQuality = f.lfQuality;
    lf.lfPitchAndFamily = f.lfPitchAndFamily;
    static_assert(sizeof lf.lfFaceName == kFaceNameBytes);
    std::memcpy(lf.lfFaceName, f.lfFaceName.data(), sizeof lf.lfFaceName);
    // The stored name is copied as raw bytes and might fill the whole array, so the last byte is
    // forced to zero before GDI reads it as a string.
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
    return lf;
}

TextFont textFontOf(const LOGFONTA& lf) {
    TextFont f;
    f.lfHeight = lf.lfHeight;
    f.lfWidth = lf.lfWidth;
    f.lfEscapement = lf.lfEscapement;
    f.lfOrientation = lf.lfOrientation;
    f.lfWeight = lf.lfWeight;
    f.lfItalic = lf.lfItalic;
    f.lfUnderline = lf.lfUnderline;
    f.lfStrikeOut = lf.lfStrikeOut;
    f.lfCharSet = lf.lfCharSet;
    f.lfOutPrecision = lf.lfOutPrecision;
    f.lfClipPrecision = lf.lfClipPrecision;
    f.lfQuality = lf.lfQuality;
    f.lfPitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(f.lfFaceName.data(), lf.lfFaceName, sizeof lf.lfFaceName);
    f.lfFaceName.back() = 0;
    return f;
}

// Runs before new fonts are made and again when the window goes. The handles are set to null so
// that a second call deletes nothing twice. Neither font may still be selected into a DC here,
// which is why the drawing functions put the old font back first.
void releaseFonts() {
    if (tw.font) DeleteObject(tw.font);
    if (tw.plainFont) DeleteObject(tw.plainFont);
    tw.font = tw.plainFont = nullptr;
}

// Makes the text font current: the system's icon-title font until one is chosen.
void selectTextFont() {
    // A reference, so the icon-title font found below is written into the settings and the font
    // dialog opens with it. If the system call fails, the name stays empty and the next call tries
    // again.
    TextFont& stored = shell().settings.state.textFont;
    if (stored.lfFaceName[0] == 0) {
        LOGFONTA lf{};
        if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0)) stored = textFontOf(lf);
    }
    releaseFonts();
    LOGFONTA lf = logFontOf(stored);
    tw.font = CreateFontIndirectA(&lf);
    // Only the quality differs between the two fonts. drawPlainText counts any pixel that is not
    // black as fully covered, so smoothed edges would come out as thickened letters.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    tw.plainFont = CreateFontIndirectA(&lf);
    tw.trueType = false;
    if (HDC dc = GetDC(nullptr)) {
        // The fallback matches the one in drawGlyphText, so trueType describes the font that will
        // really be used even when creating the chosen one failed.
        HGDIOBJ old = SelectObject(dc, tw.font ? tw.font : GetStockObject(SYSTEM_FONT));
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm)) tw.trueType = (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
}

// Glyphs of the text font as 65-level bitmaps.
class GdiGlyphs : public GlyphSource {
public:
    // The text font must already be selected into the DC and stay selected while this object is
    // used: the metrics are read once here, but the glyphs are fetched later. The DC is borrowed
    // and is not released here.
    explicit GdiGlyphs(HDC dc) : dc_(dc) {
        GetTextMetricsW(dc_, &tm_);
        SIZE space{};
        GetTextExtentPoint32W(dc_, L" ", 1, &space);
        space_ = space.cx;
    }
    // Asks GDI twice, first for the size and then for the bitmap. Returns false only when memory
    // runs out; a glyph that cannot be fetched stays blank and returns true, so one odd character
    // does not stop the whole layout.
    bool glyph(uint32_t code, Glyph& out) override {
        // Each FIXED holds the fraction first and the whole part second, so {0, 1} is 1.0 and the
        // matrix leaves the glyph unscaled.
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS gm{};
        const DWORD size = GetGlyphOutlineW(dc_, code, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
        out = Glyph{};
        if (size == GDI_ERROR || size == 0) return true;  // nothing to draw
        try {
            // The buffer is a member so that its storage is reused from one glyph to the next.
            buffer_.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (GetGlyphOutlineW(dc_, code, GGO_GRAY8_BITMAP, &gm, size, buffer_.data(), &identity) == GDI_ERROR)
            return true;
        // GDI pads each bitmap row to a multiple of four bytes: a glyph 5 pixels wide has rows of
        // (5 + 3) & ~3 = 8 bytes, one 8 wide also has 8.
        const size_t pitch = (size_t(gm.gmBlackBoxX) + 3) & ~size_t(3);
        // Besides empty boxes, this turns away metrics whose padded rows would reach past the
        // bytes GDI delivered, which the row copy below relies on.
        if (gm.gmBlackBoxX == 0 || gm.gmBlackBoxY == 0 || pitch * gm.gmBlackBoxY > size) return true;
        out.blank = false;
        out.width = int32_t(gm.gmBlackBoxX);
        out.height = int32_t(gm.gmBlackBoxY);
        out.originX = gm.gmptGlyphOrigin.x;
        out.originY = gm.gmptGlyphOrigin.y;
        out.advance = gm.gmCellIncX;
        try {
            out.levels.resize(size_t(out.width) * size_t(out.height));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Copies row by row to drop the padding, since levels holds exactly width bytes for each
        // row.
        for (int32_t y = 0; y < out.height; ++y)
            std::memcpy(out.levels.data() + size_t(y) * size_t(out.width), buffer_.data() + size_t(y) * pitch,
                        size_t(out.width));
        return true;
    }
    int32_t fontHeight() const override { return tm_.tmHeight; }
    int32_t ascent() const override { return tm_.tmAscent; }
    int32_t spaceWidth() const override { return space_; }

private:
    HDC dc_;
    TEXTMETRICW tm_{};
    int32_t space_ = 0;
    std::vector<uint8_t> buffer_;
};

// Plain text: drawn white on black with word breaks into the image's width.
bool drawPlainText(const std::wstring& text, TextScratch& scratch, TextBlock& block) {
    block = {};
    // Empty text counts as success with an empty block, so clearing the edit box does not raise
    // the out-of-memory message.
    if (text.empty()) return true;
    const int32_t w = scratch.width, h = scratch.height;
    const BITMAPINFO bi = topDownInfo32(w, h);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    // Either step may have failed, so only what was really made is freed.
    if (!dib || !bits) {
        if (dib) DeleteObject(dib);
        if (dc) DeleteDC(dc);
        return false;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    HGDIOBJ oldFont = SelectObject(dc, tw.plainFont ? tw.plainFont : GetStockObject(SYSTEM_FONT));
    // Whatever is not black afterwards counts as text, so the whole bitmap has to start out black.
    PatBlt(dc, 0, 0, w, h, BLACKNESS);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // Measuring and drawing share these flags, so both break the lines at the same places.
    // DT_NOPREFIX keeps an ampersand as a character instead of an underline mark.
    constexpr UINT kFlags = DT_WORDBREAK | DT_NOPREFIX;
    // DT_CALCRECT keeps w as the wrapping width and moves the bottom edge down to fit the lines.
    // It also adjusts the right edge to the text, so the result can be narrower than the image, or
    // wider if a single word does not fit.
    RECT measured{0, 0, w, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &measured, kFlags | DT_CALCRECT);
    RECT area{0, 0, w, h};
    DrawTextW(dc, text.c_str(), int(text.size()), &area, kFlags);
    // GDI may hold drawing calls back in a batch; without the flush the pixels read next through
    // the pointer could be incomplete.
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels have no padding, so index i means the same pixel in both arrays. The
    // mask leaves the unused top byte out of the test.
    for (size_t i = 0; i < scratch.levels.size(); ++i) scratch.levels[i] = (px[i] & 0xFFFFFFu) ? 255 : 0;
    // The old objects go back first, because a bitmap that is still selected into a DC cannot be
    // deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(dib);
    DeleteDC(dc);
    block = plainTextBlock(measured.right - measured.left, measured.bottom - measured.top, w, h);
    return true;
}

// The anti-aliased layout through the glyphs of the text font.
bool drawGlyphText(const std::wstring& text, TextScratch& scratch, TextBlock& block) {
    // The screen's DC serves only to hold the font while glyphs are fetched; nothing is painted on
    // it.
    HDC dc = GetDC(nullptr);
    if (!dc) return false;
    HGDIOBJ old = SelectObject(dc, tw.font ? tw.font : GetStockObject(SYSTEM_FONT));
    GdiGlyphs glyphs(dc);
    const std::vector<uint32_t> codes(text.begin(), text.end());
    const bool ok = layoutGlyphs(codes, glyphs, scratch, block);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return ok;
}

void emptyEditBox() {
    if (!tw.edit) return;
    tw.quiet = true;
    SetWindowTextW(tw.edit, L"");
    tw.quiet = false;
}

// The buffer has one place more than the limit for the terminating zero, which the returned count
// leaves out. Three typed characters give n = 3 and a string of length 3; a failed call gives 0
// and an empty string.
std::wstring typedText() {
    if (!tw.edit) return {};
    std::wstring text(size_t(kTextMaxChars) + 1, L'\0');
    const int n = GetWindowTextW(tw.edit, text.data(), int(text.size()));
    text.resize(size_t(std::clamp(n, 0, kTextMaxChars)));
    return text;
}

// Lays out what the edit box holds and floats it over the image.
void renderText() {
    Shell& s = shell();
    ImageFormat* image = s.workspace.current();
    // Without an image, or while the window is hidden, there is nothing to float the text over, so
    // the call ends silently.
    if (!image || !image->hasImage() || !textEntryActive()) return;
    if (textRefused(image, s.inks, &s.modifiers)) {
        MessageBeep(MB_ICONHAND);
        showMessage(s.frame, kStringTextDodgeBurn, MB_OK | MB_ICONEXCLAMATION);
        // Emptied quietly, so this does not lead back into renderText and show the message again.
        // The empty text passed to floatText then replaces what was floating, and the focus
        // returns from the message box to the edit box.
        emptyEditBox();
        floatText({});
        SetFocus(tw.edit);
        return;
    }
    const std::wstring text = typedText();
    // Made anew on each call from the current image's size, so nothing is left over from the
    // previous keystroke.
    TextScratch scratch;
    if (!scratch.reset(image->width, image->height)) {
        showMessage(s.frame, kStringOutOfMemory, MB_OK | MB_ICONSTOP);
        return;
    }
    const bool antiAliased = s.modifiers.antiAliasInForce() && tw.trueType;
    TextBlock block;
    const bool drawn = antiAliased ? drawGlyphText(text, scratch, block) : drawPlainText(text, scratch, block);
    if (!drawn) {
        showMessage(s.frame, kStringOutOfMemory, MB_OK | MB_ICONSTOP);
        return;
    }
    CellPos origin{0, 0};
    // A new text starts at the top-left corner. Later renders take the position the floating text
    // has now, so a text that was moved stays there while typing goes on; if no position is
    // reported, the corner is used again.
    if (tw.restart || !floatingTextOrigin(origin)) origin = {0, 0};
    // Cleared only after the drawing succeeded, so a text that failed for lack of memory still
    // starts at the corner next time.
    tw.restart = false;
    TextPaint paint;
    paint.image = image;
    paint.inks = &s.inks;
    paint.colorBTransparent = s.settings.colorBTransparent;
    paint.antiAliased = antiAliased;
    paint.modifier = &s.modifiers;
    floatText(composeText(scratch, block, origin, paint));
}

// Apply or OK in the font dialog: a different font becomes the text's.
void takeFont(const LOGFONTA& lf) {
    TextFont& stored = shell().settings.state.textFont;
    const TextFont chosen = textFontOf(lf);
    // Apply followed by OK brings the same font here twice; the comparison spares the second round
    // of font making and drawing.
    if (chosen == stored) return;
    // Stored before selectTextFont runs, because that function reads the font from the settings.
    stored = chosen;
    selectTextFont();
    if (GetWindowTextLengthW(tw.edit) > 0) renderText();
}

UINT_PTR CALLBACK fontDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // No colour and no script: those boxes go, and the dialog closes up.
            int lowest = 0;
            for (int id : {cmb4, stc4, cmb5, stc7}) {
                HWND item = GetDlgItem(dialog, id);
                if (!item) continue;
                RECT r;
                GetWindowRect(item, &r);
                lowest = std::max<int>(lowest, r.bottom);
                ShowWindow(item, SW_HIDE);
            }
            int keep = 0;
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (!IsWindowVisible(child)) continue;
                RECT r;
                GetWindowRect(child, &r);
                keep = std::max<int>(keep, r.bottom);
            }
            RECT d;
            GetWindowRect(dialog, &d);
            if (lowest > 0 && keep > 0 && keep < d.bottom - 8)
                SetWindowPos(dialog, nullptr, 0, 0, d.right - d.left, keep - d.top + 12, SWP_NOMOVE | SWP_NOZORDER);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == psh3) {  // Apply
                LOGFONTA lf{};
                // The dialog is still open, so its present choice has to be asked for; ChooseFont
                // hands its result to fontDialog only when it returns.
                SendMessageA(dialog, WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(&lf));
                takeFont(lf);
                // A nonzero result keeps the dialog's own procedure from handling the button as
                // well.
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

void fontDialog(HWND owner) {
    // The dialog works on a copy, so Cancel changes nothing by itself, though a font already taken
    // through Apply stays.
    LOGFONTA lf = logFontOf(shell().settings.state.textFont);
    CHOOSEFONTA cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_APPLY | CF_FORCEFONTEXIST | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT |
               CF_ENABLEHOOK;
    cf.lpfnHook = fontDialogHook;
    if (ChooseFontA(&cf)) takeFont(lf);
    if (tw.edit) SetFocus(tw.edit);
}

int textWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Label, edit box and button in the window's small font; the window sized around them.
void layOut(HWND window) {
    HFONT small = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, small);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const int fontHeight = tm.tmHeight;
    const std::string labelText = loadText(kStringTextLabel), buttonText = loadText(kStringFontButton);
    const int labelWidth = textWidth(dc, labelText), buttonTextWidth = textWidth(dc, buttonText);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    const int inset = GetSystemMetrics(SM_CXFRAME);
    // With a font height of 13, an inset of 4, a label 24 wide and button text 30 wide, the edit
    // box starts at 32 and is 24 + 45 = 69 wide and 32 high. The button is 45 by 17 at top 40, and
    // the client area becomes 105 by 61.
    const int editLeft = inset + labelWidth + inset;
    const int editWidth = labelWidth + buttonTextWidth * 3 / 2;
    const int editHeight = 2 * fontHeight + 6;
    const int buttonWidth = buttonTextWidth * 3 / 2;
    const int buttonHeight = fontHeight * 5 / 4 + 1;
    const int clientWidth = editLeft + editWidth + inset;
    const int buttonTop = inset + editHeight + inset;
    const int clientHeight = buttonTop + buttonHeight + inset;
    MoveWindow(tw.label, inset, inset + 2, labelWidth, fontHeight, FALSE);
    MoveWindow(tw.edit, editLeft, inset, editWidth, editHeight, FALSE);
    MoveWindow(tw.button, (clientWidth - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight, FALSE);
    for (HWND c : {tw.label, tw.edit, tw.button}) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(small), FALSE);
    RECT r{0, 0, clientWidth, clientHeight};
    // Turns the client size into the outer size with caption and borders. The left and top edges
    // become negative, so the size below is taken as a difference of edges.
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the existing window if there is one, and null when there is no frame to own it or
// creation fails.
HWND createTextWindow() {
    Shell& s = shell();
    if (s.textWindow) return s.textWindow;
    if (!s.frame) return nullptr;
    const StateBlock& st = s.settings.state;
    int x = st.textLeft, y = st.textTop;
    // Zero for both coordinates stands for no remembered place; the window then goes to the
    // frame's right edge, halfway down. A frame from 100 to 700 gives y = 400.
    if (x == 0 && y == 0) {
        RECT f;
        GetWindowRect(s.frame, &f);
        x = f.right;
        y = f.top + (f.bottom - f.top) / 2;
    }
    HWND w = CreateWindowExA(kExStyle, "PXWText", loadText(kStringTextTitle).c_str(), kStyle, x, y, 100, 60, s.frame,
                             nullptr, s.instance, nullptr);
    if (!w) return nullptr;
    // The remembered place is kept on the screen.
    RECT r;
    // WM_CREATE has already run inside CreateWindowExA and layOut has sized the window, so this
    // reads the final size and not the 100 by 60 passed above.
    GetWindowRect(w, &r);
    // The virtual screen spans all monitors, so its left and top can be negative.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN), bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // With a right edge of 1920 and a window 120 wide, a left of 1900 is pulled back to 1800. The
    // outer max wins when the window is wider than the screen, which keeps its left edge in view.
    const int cx = std::max(left, std::min<int>(r.left, right - (r.right - r.left)));
    const int cy = std::max(top, std::min<int>(r.top, bottom - (r.bottom - r.top)));
    if (cx != r.left || cy != r.top) SetWindowPos(w, nullptr, cx, cy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.textWindow = w;
    return w;
}

bool editHasFocus() { return tw.edit && GetFocus() == tw.edit; }

}  // namespace

LRESULT CALLBACK textWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Shell& s = shell();
    switch (message) {
        case WM_CREATE: {
            HINSTANCE instance = s.instance;
            tw.label = CreateWindowExA(0, "STATIC", loadText(kStringTextLabel).c_str(), WS_CHILD | WS_VISIBLE, 0, 0,
                                       10, 10, window, reinterpret_cast<HMENU>(kLabelId), instance, nullptr);
            tw.edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL |
                                          ES_AUTOVSCROLL | ES_WANTRETURN,
                                      0, 0, 10, 10, window, reinterpret_cast<HMENU>(kEditId), instance, nullptr);
            tw.button = CreateWindowExA(0, "BUTTON", loadText(kStringFontButton).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 10, 10, window,
                                        reinterpret_cast<HMENU>(kFontButtonId), instance, nullptr);
            // The same limit that typedText sizes its buffer by, so typed text is not cut off
            // there.
            if (tw.edit) SendMessageA(tw.edit, EM_LIMITTEXT, kTextMaxChars, 0);
            layOut(window);
            return 0;
        }
        case WM_DESTROY:
            if (s.textWindow == window) s.textWindow = nullptr;
            tw.edit = tw.label = tw.button = nullptr;
            releaseFonts();
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
                if (!tw.quiet) renderText();
                return 0;
            }
            if (LOWORD(wParam) == kFontButtonId && HIWORD(wParam) == BN_CLICKED) {
                fontDialog(window);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // The edit box should hold the focus whenever this window does, since textEditCommand
            // and textEditKeepsKey act only for the edit box.
            if (tw.edit) SetFocus(tw.edit);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && tw.edit) SetFocus(tw.edit);
            return 0;
        case WM_MOVE:
            rememberToolWindowPlace(window, s.settings.state.textLeft, s.settings.state.textTop);
            return 0;
        case WM_CLOSE:
            // Closing the text window closes the program, with its questions.
            if (s.frame && !s.closeConfirmed) PostMessageA(s.frame, WM_CLOSE, 0, 0);
            else DestroyWindow(window);
            return 0;
        case WM_NCACTIVATE:
            return toolWindowNcActivate(window, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Does nothing unless the Text tool is current. The fonts are chosen and the box emptied before
// the window is shown, so the first keystroke finds everything ready.
void startTextEntry() {
    Shell& s = shell();
    if (s.tools.currentTool != kToolText) return;
    HWND w = createTextWindow();
    if (!w) return;
    selectTextFont();
    tw.restart = true;
    emptyEditBox();
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    if (tw.edit) SetFocus(tw.edit);
}

// Leaves the typed text and the fonts in place; the next startTextEntry empties the box. The frame
// is activated explicitly, since hiding the active window would otherwise leave the choice to
// Windows.
void endTextEntry() {
    Shell& s = shell();
    if (s.textWindow && IsWindowVisible(s.textWindow)) {
        ShowWindow(s.textWindow, SW_HIDE);
        if (s.frame) SetActiveWindow(s.frame);
    }
}

bool textEntryActive() {
    const Shell& s = shell();
    return s.tools.currentTool == kToolText && s.textWindow && IsWindowVisible(s.textWindow);
}

void textWindowLanguageChanged() {
    HWND w = shell().textWindow;
    if (!w) return;
    SetWindowTextA(w, loadText(kStringTextTitle).c_str());
    if (tw.label) SetWindowTextA(tw.label, loadText(kStringTextLabel).c_str());
    if (tw.button) SetWindowTextA(tw.button, loadText(kStringFontButton).c_str());
    // The label and button widths follow from their texts, so the controls and the window have to
    // be measured again in the new language.
    layOut(w);
}

// The inks are worked into the text when it is composed, so a new colour shows only after a full
// render.
void textColorsChanged() {
    if (textEntryActive() && GetWindowTextLengthW(tw.edit) > 0) renderText();
}

// Applies to both key-down and key-up. A negative GetKeyState means the key is held, so Insert
// alone, or C without Ctrl, returns false and stays with the accelerators.
bool textEditKeepsKey(const MSG& msg) {
    if (!tw.edit || msg.hwnd != tw.edit || (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
        case VK_DELETE: return true;
        case VK_INSERT: return ctrl || shift;
        case 'C': case 'X': case 'V': return ctrl;
        default: return false;
    }
}

bool textEditCommand(int command) {
    // False leaves the command to the caller, so the same commands can act elsewhere when the edit
    // box lacks the focus.
    if (!editHasFocus()) return false;
    switch (command) {
        case 1043: SendMessageA(tw.edit, WM_CUT, 0, 0); return true;
        case 1044: SendMessageA(tw.edit, WM_COPY, 0, 0); return true;
        case 1045: SendMessageA(tw.edit, WM_PASTE, 0, 0); return true;
        case 1047: {
            // Clear takes the selected characters, or the one after the caret.
            DWORD from = 0, to = 0;
            SendMessageA(tw.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            // With the caret at 3 and nothing selected, from and to are both 3, and the range 3 to
            // 4 takes the next character. At the end of the text the selection stays empty and
            // nothing is removed.
            if (from == to) SendMessageA(tw.edit, EM_SETSEL, from, from + 1);
            SendMessageA(tw.edit, WM_CLEAR, 0, 0);
            return true;
        }
        case 1048: SendMessageA(tw.edit, EM_SETSEL, 0, -1); return true;
        default: return false;
    }
}

}  // namespace easelry
