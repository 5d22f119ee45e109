// The preview window: the current image at its real size (app/win32, the frame).
#include "app/win32/preview_window.h"

#include <algorithm>
#include <string>

#include "app/win32/canvas_view.h"
#include "shell/win32/messages.h"
#include "app/win32/selection_view.h"
#include "shell/win32/shell.h"
#include "shell/win32/tool_window.h"

namespace easelry {

namespace {

constexpr DWORD kPreviewStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
constexpr DWORD kPreviewExStyle = WS_EX_TOOLWINDOW;
constexpr int kStringPreviewTitle = 2113;
constexpr int kPreviewButton = 1075;

// The layout says where the picture belongs, picture holds its pixels, and surface is the copy
// that gets drawn. The three change at different moments, so pictureMatchesImage compares their
// sizes before anything is drawn directly.
struct PreviewState {
    PreviewLayout layout;
    PixelBuffer picture;
    PixelSurface surface;
};

PreviewState& preview() {
    static PreviewState state;
    return state;
}

HFONT previewFont() {
    Shell& s = shell();
    return s.interfaceFont ? s.interfaceFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int textHeight() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, previewFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The old font goes back before the screen DC is released; a DC must not be given up with a
    // foreign object selected.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}

PreviewLayout layoutForCurrentImage() {
    const ImageFormat* f = shell().workspace.current();
    // Without a current image the window is laid out as for one of 32 x 32.
    return previewLayout(f ? f->width : 32, f ? f->height : 32, textHeight());
}

// Goes from client size to outer size. It must use the same styles as the window's creation, or
// the client area would miss the size that layoutPreviewWindow checks for.
SIZE windowSizeFor(const PreviewLayout& l) {
    RECT r{0, 0, l.clientWidth, l.clientHeight};
    AdjustWindowRectEx(&r, kPreviewStyle, FALSE, kPreviewExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

bool shown(HWND w) { return w && IsWindowVisible(w); }

void refreshPreviewButton() {
    Shell& s = shell();
    if (!s.frame) return;
    if (HWND b = GetDlgItem(s.frame, kPreviewButton)) InvalidateRect(b, nullptr, FALSE);
}

ColorValue backgroundColor() { return shell().settings.state.backgroundColor & 0xFFFFFFu; }

// Renders the current image into the surface; false when there is none.
bool renderPicture() {
    PreviewState& p = preview();
    const ImageFormat* f = shell().workspace.current();
    if (!f || !renderPreview(*f, backgroundColor(), p.picture)) return false;
    // Floating pixels of a selection show in the picture too.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // The area may reach past the image, so the loops are clipped to it: a span from -3 to 5 on an
    // image 32 wide visits x = 0 to 4. Only points that floatingShownAt confirms replace the
    // image's pixel.
    if (floatingArea(left, top, right, bottom)) {
        PixelState floating;
        for (int32_t y = std::max(top, 0); y < std::min(bottom, f->height); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(right, f->width); ++x)
                if (floatingShownAt(x, y, floating))
                    p.picture.pixels[size_t(y) * size_t(f->width) + size_t(x)] =
                        previewPixel(*f, backgroundColor(), floating);
    }
    if (!p.surface.resize(p.picture.width, p.picture.height)) return false;
    p.surface.upload(p.picture);
    return true;
}

// The picture's place matches the current image, so single pixels may be set.
bool pictureMatchesImage(const ImageFormat& f) {
    const PreviewState& p = preview();
    return p.layout.imageWidth == f.width && p.layout.imageHeight == f.height && p.picture.width == f.width &&
           p.picture.height == f.height && p.surface.width() == f.width && p.surface.height() == f.height;
}

// Everything is composed in a memory bitmap and copied to the window in one step, so no half-drawn
// state is seen. That is also why the window needs no background erase.
void paintPreview(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    if (!memory || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
        // EndPaint is due on this way out too; without it the area stays invalid and WM_PAINT
        // keeps coming.
        EndPaint(window, &ps);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));

    PreviewState& p = preview();
    const ImageFormat* f = shell().workspace.current();
    // The sizes are compared first, so a picture is not rendered for a layout that belongs to
    // another image.
    if (f && f->width == p.layout.imageWidth && f->height == p.layout.imageHeight && renderPicture()) {
        const PreviewLayout& l = p.layout;
        // The edge lies one pixel outside the picture. With originX 10 and a width of 32 it runs
        // from 9 to 43, the right side being exclusive, and the blit does not cover it.
        RECT border{l.originX - 1, l.originY - 1, l.originX + l.imageWidth + 1, l.originY + l.imageHeight + 1};
        DrawEdge(memory, &border, BDR_SUNKENOUTER, BF_RECT);
        p.surface.blit(memory, l.originX, l.originY);

        const std::string text = previewSizeText(f->width, f->height);
        HGDIOBJ oldFont = SelectObject(memory, previewFont());
        SetBkMode(memory, TRANSPARENT);
        // The text is drawn twice for an engraved look: first in the highlight colour one pixel
        // right and down, then in the normal colour on top.
        RECT strip{l.strip.left + 1, l.strip.top + 1, l.strip.right + 1, l.strip.bottom + 1};
        SetTextColor(memory, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(memory, text.c_str(), -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        strip = {l.strip.left, l.strip.top, l.strip.right, l.strip.bottom};
        SetTextColor(memory, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(memory, text.c_str(), -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(memory, oldFont);
    } else if (f) {
        // The window has not followed an image switch yet: it is sized
        // for the image and painted again.
        layoutPreviewWindow();
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one is put back first.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(window, &ps);
}

}  // namespace

LRESULT CALLBACK previewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Shell& s = shell();
    switch (message) {
        case WM_CREATE:
            // Set already here, because messages sent while CreateWindowExA is still running may
            // need the handle.
            s.previewWindow = window;
            return 0;
        case WM_DESTROY:
            if (s.previewWindow == window) s.previewWindow = nullptr;
            // The surface and the pixels go with the window; the next paint of a new window
            // renders them again.
            preview().surface.release();
            preview().picture = PixelBuffer{};
            return 0;
        case WM_MOVE:
            rememberToolWindowPlace(window, s.settings.state.previewLeft, s.settings.state.previewTop);
            return 0;
        case WM_CLOSE:
            if (closeToolWindow(window, s.settings.state.previewHidden)) refreshPreviewButton();
            return 0;
        case WM_NCACTIVATE:
            return toolWindowNcActivate(window, wParam, lParam);
        case WM_ERASEBKGND:
            return 1;  // the paint covers the whole client area
        case WM_PAINT:
            paintPreview(window);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createPreviewWindow() {
    Shell& s = shell();
    if (s.previewWindow) return s.previewWindow;
    if (!s.frame) return nullptr;
    PreviewState& p = preview();
    // The layout comes first, since the window's size follows from it. The saved place is then
    // clamped to the present screen, which may differ from the one it was saved on.
    p.layout = layoutForCurrentImage();
    const SIZE size = windowSizeFor(p.layout);
    const StateBlock& st = s.settings.state;
    const PreviewPlace at = clampPreviewPlace(st.previewLeft, st.previewTop, s.display.fullScreenWidth,
                                              s.display.fullScreenHeight, GetSystemMetrics(SM_CYSMCAPTION));
    HWND w = CreateWindowExA(kPreviewExStyle, "PXWPreview", loadText(kStringPreviewTitle).c_str(), kPreviewStyle,
                             at.x, at.y, size.cx, size.cy, s.frame, nullptr, s.instance, nullptr);
    if (w) s.previewWindow = w;
    return w;
}

void showPreviewWindow() {
    Shell& s = shell();
    // Shows an existing window only and does not create one. It appears without being activated,
    // so the focus stays where it was.
    if (!s.previewWindow || s.settings.state.previewHidden) return;
    ShowWindow(s.previewWindow, SW_SHOWNOACTIVATE);
    refreshPreviewButton();
}

void togglePreviewWindow() {
    Shell& s = shell();
    if (shown(s.previewWindow)) {
        ShowWindow(s.previewWindow, SW_HIDE);
        s.settings.state.previewHidden = 1;
    } else {
        s.settings.state.previewHidden = 0;
        if (createPreviewWindow()) {
            // An existing hidden window is reused, so it is fitted to the current image before it
            // appears.
            layoutPreviewWindow();
            ShowWindow(s.previewWindow, SW_SHOW);
            SetFocus(s.previewWindow);
        }
    }
    refreshPreviewButton();
}

void layoutPreviewWindow() {
    Shell& s = shell();
    if (!s.previewWindow) return;
    PreviewState& p = preview();
    const PreviewLayout l = layoutForCurrentImage();
    RECT client;
    GetClientRect(s.previewWindow, &client);
    // Stored before the resize, so that a paint caused by SetWindowPos already works with the new
    // layout. The invalidate at the end is unconditional, because another image can need the same
    // client size.
    p.layout = l;
    if (client.right != l.clientWidth || client.bottom != l.clientHeight) {
        const SIZE size = windowSizeFor(l);
        SetWindowPos(s.previewWindow, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(s.previewWindow, nullptr, FALSE);
}

void updatePreviewPixel(int32_t x, int32_t y) {
    Shell& s = shell();
    if (!shown(s.previewWindow)) return;
    const ImageFormat* f = s.workspace.current();
    if (!f) return;
    PreviewState& p = preview();
    // A single pixel may be set only when the layout, picture and surface all fit the image.
    // Otherwise a full repaint is asked for, which also corrects the window's size.
    if (!pictureMatchesImage(*f)) {
        InvalidateRect(s.previewWindow, nullptr, FALSE);
        return;
    }
    PixelState floating;
    // A pending state from the modifiers wins over a floating selection pixel; the second is asked
    // only when the first has nothing at this point.
    const bool overlaid = s.modifiers.pendingState(x, y, floating) || floatingShownAt(x, y, floating);
    if (overlaid && x >= 0 && y >= 0 && x < f->width && y < f->height)
        p.picture.pixels[size_t(y) * size_t(f->width) + size_t(x)] = previewPixel(*f, backgroundColor(), floating);
    else if (!paintPreviewPixel(*f, backgroundColor(), x, y, p.picture))
        return;
    // The right and bottom sides are exclusive: pixel (5, 7) gives the rectangle 5, 7, 6, 8. Only
    // this part is uploaded and drawn.
    const BufferRect one{x, y, x + 1, y + 1};
    p.surface.upload(p.picture, one);
    HDC dc = GetDC(s.previewWindow);
    if (!dc) return;
    p.surface.blit(dc, p.layout.originX, p.layout.originY, one);
    ReleaseDC(s.previewWindow, dc);
}

// Draws the picture straight to the window and leaves the edge and size text alone, as they do not
// change with the colours. If sizes differ or rendering fails, it falls back to a normal repaint.
void redrawPreview() {
    Shell& s = shell();
    if (!shown(s.previewWindow)) return;
    const ImageFormat* f = s.workspace.current();
    if (!f || !pictureMatchesImage(*f) || !renderPicture()) {
        InvalidateRect(s.previewWindow, nullptr, FALSE);
        return;
    }
    HDC dc = GetDC(s.previewWindow);
    if (!dc) return;
    preview().surface.blit(dc, preview().layout.originX, preview().layout.originY);
    ReleaseDC(s.previewWindow, dc);
}

void destroyPreviewWindow() {
    Shell& s = shell();
    // DestroyWindow sends WM_DESTROY before it returns, and the window procedure releases the
    // surface and picture there.
    if (s.previewWindow) DestroyWindow(s.previewWindow);
    s.previewWindow = nullptr;
}

PreviewLayout currentPreviewLayout() { return preview().layout; }

}  // namespace easelry
