#include "app/win32/canvas_view.h"

#include "app/win32/shell.h"
#include "app/win32/thumbnails.h"

namespace easelry {

namespace {

bool dirty = true;

}  // namespace

void createCanvasView() { dirty = true; }
void destroyCanvasView() {}
void layoutCanvasView(const CanvasGeometry&) { dirty = true; }
void markCanvasDirty() { dirty = true; }

// A plain picture of the image over the background colour until the
// canvas renderer of the editing view takes over.
void paintCanvasView(HWND, HDC dc, const CanvasGeometry& g) {
    Shell& s = shell();
    const ImageFormat* f = s.workspace.current();
    if (!f || g.canvasWidth <= 0) return;
    RECT frameRect{g.canvas.left - 2, g.canvas.top - 2, g.canvas.right + 2, g.canvas.bottom + 2};
    DrawEdge(dc, &frameRect, EDGE_SUNKEN, BF_RECT);
    RECT area{g.canvas.left, g.canvas.top, g.canvas.left + g.canvasWidth, g.canvas.top + g.canvasHeight};
    HBRUSH background = CreateSolidBrush(s.settings.state.backgroundColor & 0xFFFFFF);
    FillRect(dc, &area, background);
    DeleteObject(background);
    drawImageInto(dc, area, *f);
    dirty = false;
}

void fillCanvasViewCells(const std::vector<BlinkCell>& cells, COLORREF color) {
    Shell& s = shell();
    (void)s;
    (void)cells;
    (void)color;
}

}  // namespace easelry
