// The line walks of the drawing tools (editor/, above the model).
#include "editor/line_walk.h"

#include <cstdlib>

namespace easelry {

// Turns a pair of end points into the cells between them, in two ways. lineDDA steps with an
// integer error term and reports each cell to a callback, leaving out the end point; freehandPath
// collects that walk in a list. appendStraightLine steps with a floating-point slope and includes
// both ends.
void lineDDA(int32_t x0, int32_t y0, int32_t x1, int32_t y1, LineDDAProc proc, void* data) {
    x0 = clampPoint(x0);
    y0 = clampPoint(y0);
    x1 = clampPoint(x1);
    y1 = clampPoint(y1);
    // 64-bit arithmetic: the extents of two 32-bit coordinates overflow 32 bits.
    int64_t dx = int64_t(x1) - x0;
    int64_t dy = int64_t(y1) - y0;
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    int32_t x = x0, y = y0;
    if (dx > dy) {
        // For dx 4 and dy 2, err runs 0, 4, 0, 4 and y steps after the second and fourth cells:
        // (0,0), (1,0), (2,1), (3,1).
        int64_t err = 2 * dy - dx;
        for (int64_t i = 0; i < dx; ++i) {
            proc(x, y, data);
            if (err > 0) {
                y += sy;
                err += 2 * (dy - dx);
            } else {
                err += 2 * dy;
            }
            x += sx;
        }
    } else {
        // Equal extents come here and step diagonally each time. Two equal points give no cell at
        // all.
        int64_t err = 2 * dx - dy;
        for (int64_t i = 0; i < dy; ++i) {
            proc(x, y, data);
            if (err > 0) {
                x += sx;
                err += 2 * (dx - dy);
            } else {
                err += 2 * dx;
            }
            y += sy;
        }
    }
}

void PencilDDAProc(int32_t x, int32_t y, void* data) {
    static_cast<PointList*>(data)->push_back({x, y});
}

void DDAProc(int32_t x, int32_t y, void* data) {
    static_cast<PointList*>(data)->push_back({x, y});
}

// Walks backwards, so the path starts at current and leaves out previous; it is empty when both
// are the same cell.
PointList freehandPath(CellPos previous, CellPos current) {
    PointList path;
    lineDDA(current.x, current.y, previous.x, previous.y, PencilDDAProc, &path);
    return path;
}

void appendStraightLine(PointList& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    x0 = clampPoint(x0);
    y0 = clampPoint(y0);
    x1 = clampPoint(x1);
    y1 = clampPoint(y1);
    // Signed cell counts with both ends included: 0 to 3 gives 4, 3 to 0 gives -4. They are never
    // 0, so the slope divisions are defined.
    const int64_t nx = x1 >= x0 ? int64_t(x1) - x0 + 1 : int64_t(x1) - x0 - 1;
    const int64_t ny = y1 >= y0 ? int64_t(y1) - y0 + 1 : int64_t(y1) - y0 - 1;
    const int64_t ax = nx < 0 ? -nx : nx;
    const int64_t ay = ny < 0 ? -ny : ny;
    double acc = 0.0;
    if (ax > ay) {
        const int32_t sx = x0 < x1 ? 1 : -1;
        const double slope = double(ny) / double(nx);
        double off = slope * 0.5;
        if (sx == -1) off = -off;
        int32_t x = x0;
        for (int64_t i = 0; i < ax; ++i) {
            // The cast truncates the offset, not the final coordinate, so lines mirror around
            // their start. From (0,0) to (3,1) the offsets 0.25, 0.75, 1.25, 1.75 give rows 0, 0,
            // 1, 1.
            out.push_back({x, int32_t(int64_t(y0) + int64_t(double(sx) * acc + off))});
            acc += slope;
            x += sx;
        }
    } else {
        const int32_t sy = y0 < y1 ? 1 : -1;
        const double slope = double(nx) / double(ny);
        double off = slope * 0.5;
        if (sy == -1) off = -off;
        int32_t y = y0;
        for (int64_t i = 0; i < ay; ++i) {
            out.push_back({int32_t(int64_t(x0) + int64_t(double(sy) * acc + off)), y});
            acc += slope;
            y += sy;
        }
    }
}

}  // namespace easelry
