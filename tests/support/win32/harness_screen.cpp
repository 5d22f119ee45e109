// Screenshots: what the screen shows, read back through GDI.
#include "gui_harness.h"

namespace easelry::gui {

// Copies screen pixels into an RgbImage. The capture calls all end in captureRect, which clips the
// wanted rectangle to the one found here and reads it through a memory bitmap;
// captureScreenSettled repeats full captures until two in a row match. Coordinates are those of
// the virtual screen, whose origin is negative when a monitor lies left of or above the primary
// one. Without usable virtual metrics the primary screen is taken.
RECT screenRect() {
    RECT r;
    r.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    r.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    r.right = r.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    r.bottom = r.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (r.right <= r.left || r.bottom <= r.top) {
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return r;
}

bool captureRect(const RECT& wanted, RgbImage& out) {
    // The result is emptied first, so a failed capture leaves no old picture behind.
    out = RgbImage{};
    // Only the part that lies on the screen can be read.
    RECT r;
    const RECT screen = screenRect();
    // The image can be smaller than asked for: with the screen starting at 0, a rectangle from -10
    // to 90 yields 90 columns, and column 0 is then screen x 0.
    if (!IntersectRect(&r, &wanted, &screen)) return false;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;

    HDC screenDc = GetDC(nullptr);
    if (!screenDc) return false;
    HDC memory = CreateCompatibleDC(screenDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (memory && bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // CAPTUREBLT brings layered windows into the copy as well.
        ok = BitBlt(memory, 0, 0, width, height, screenDc, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
        // GDI may batch drawing calls, so the batch is flushed before the bitmap's memory is read
        // directly.
        GdiFlush();
        // The bitmap must leave the device context before it can be deleted.
        SelectObject(memory, old);
        if (ok) {
            out.width = width;
            out.height = height;
            out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
            const uint8_t* src = static_cast<const uint8_t*>(bits);
            uint8_t* dst = out.rgb.data();
            const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
            // Pixels at 32 bits leave no padding between rows, so one run covers the image. The
            // source order is blue, green, red, unused, hence the swapped indexes.
            for (size_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screenDc);
    return ok;
}

bool captureScreen(RgbImage& out) { return captureRect(screenRect(), out); }

bool captureWindow(HWND window, RgbImage& out) {
    if (!IsWindow(window)) {
        out = RgbImage{};
        return false;
    }
    return captureRect(windowRect(window), out);
}

bool captureScreenSettled(RgbImage& out, DWORD timeoutMs) {
    RgbImage previous;
    if (!captureScreen(previous)) return false;
    bool settled = waitUntil(
        [&] {
            RgbImage now;
            if (!captureScreen(now)) return false;
            const bool same = now == previous;
            // The newer shot becomes the next one to compare with, so on a timeout the caller
            // still gets the latest picture, with false as the result.
            previous = std::move(now);
            return same;
        },
        timeoutMs, 100);
    out = std::move(previous);
    return settled;
}

bool savePng(const std::string& path, const RgbImage& image) {
    std::vector<uint8_t> png;
    return encodePng(image, png) && writeFile(path, png);
}

}  // namespace easelry::gui
