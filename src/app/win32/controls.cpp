#include "app/win32/controls.h"

#include <algorithm>
#include <string>

#include "app/frame_geometry.h"
#include "app/win32/messages.h"
#include "app/win32/session.h"
#include "app/win32/shell.h"

namespace easelry {

namespace {

// Heights of the bars; zero while the frame has no toolbar or status bar yet.
int toolbarHeight = 0;
int statusBarHeight = 0;

int textWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

// The toolbars, status bar and tool buttons arrive with the editing view;
// until then the frame's client area is the bare work area.
void createControls() {}
void destroyControls() {}
void layoutFrame(WPARAM, bool) {}
void refreshPasteButton() {}
void showFormatLabel() {}
void subclassFormatList() {}
void refreshToolStatus() {}
void rebuildSystemColours() {}

void measureInterfaceTexts() {
    Shell& s = shell();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, s.interfaceFont ? static_cast<HGDIOBJ>(s.interfaceFont)
                                                   : GetStockObject(DEFAULT_GUI_FONT));
    int widest = std::max(textWidth(dc, loadText(1258)), textWidth(dc, loadText(1259)));
    int zero = textWidth(dc, "0");
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    s.formatListWidth = formatListWidth(widest, GetSystemMetrics(SM_CXVSCROLL), zero);
}

void computeMinimumFrameSize() {
    Shell& s = shell();
    FrameMetrics m;
    m.formatListWidth = s.formatListWidth;
    m.frameBorderWidth = GetSystemMetrics(SM_CXFRAME);
    m.frameBorderHeight = GetSystemMetrics(SM_CYFRAME);
    m.captionHeight = GetSystemMetrics(SM_CYCAPTION);
    m.menuHeight = GetSystemMetrics(SM_CYMENU);
    m.statusBarHeight = statusBarHeight;
    m.toolbarHeight = toolbarHeight;
    FrameSize size = minimumFrameSize(m);
    s.minFrameWidth = size.width;
    s.minFrameHeight = size.height;
}

void enforceMinimumFrameSize() {
    Shell& s = shell();
    if (!s.frame || IsZoomed(s.frame) || IsIconic(s.frame)) return;
    RECT r;
    GetWindowRect(s.frame, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w >= s.minFrameWidth && h >= s.minFrameHeight) return;
    SetWindowPos(s.frame, nullptr, 0, 0, std::max(w, s.minFrameWidth), std::max(h, s.minFrameHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The palette, preview, Paint Modifiers and text windows are built by their
// own parts of the editor; the frame keeps their places in "State" meanwhile,
// so that a layout placed once is the saved layout of the next run.
void createToolWindowsAtSavedPositions() {}

void createToolWindowsBesideFrame() {
    Shell& s = shell();
    RECT r;
    GetWindowRect(s.frame, &r);
    const ImageFormat* f = s.workspace.current();
    ToolWindowPlaces p = defaultToolWindowPlaces({r.left, r.top, r.right, r.bottom},
                                                 GetSystemMetrics(SM_CXFRAME),
                                                 GetSystemMetrics(SM_CXBORDER), f ? f->width : 32);
    StateBlock& st = s.settings.state;
    st.paletteLeft = p.palette.x;
    st.paletteTop = p.palette.y;
    st.previewLeft = p.preview.x;
    st.previewTop = p.preview.y;
    st.textLeft = p.text.x;
    st.textTop = p.text.y;
}
void createPaintModifiersWindow() {}
void showToolWindows() {}
void destroyToolWindows() {}

// The magnified canvas draws its cells once it exists.
void fillCanvasCells(const std::vector<BlinkCell>&, COLORREF) {}
void repaintCanvasCells(const std::vector<BlinkCell>&) {}

void paintFrame(HWND, HDC dc, const RECT& dirty) {
    FillRect(dc, &dirty, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace easelry
