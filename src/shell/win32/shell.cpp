// The one live instance of the shell's process-wide state, and the small
// services every window reaches through it (shell/win32: below the frame).
#include "shell/win32/shell.h"

#include "shell/win32/ansi_text.h"

namespace easelry {

// Builds the shared shell state on the first call and hands out the same object by reference
// afterwards. The text rule and the keyed copy consult it on each call; the pixel drawing depends
// only on its arguments.
Shell& shell() {
    static Shell instance;
    return instance;
}

BITMAPINFO topDownInfo32(int32_t width, int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height tells GDI that the first row in memory is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void drawPixels(HDC dc, int x, int y, int32_t width, int32_t height, const uint32_t* pixels) {
    // Negative sizes must stop here: cast to DWORD, -1 would become 4294967295.
    if (width <= 0 || height <= 0 || !pixels) return;
    const BITMAPINFO info = topDownInfo32(width, height);
    SetDIBitsToDevice(dc, x, y, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), pixels, &info, DIB_RGB_COLORS);
}

void transparentCopy(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, COLORREF key) {
    if (shell().entry.transparentBlt)
        shell().entry.transparentBlt(dst, x, y, w, h, src, sx, sy, w, h, key);
    else
        BitBlt(dst, x, y, w, h, src, sx, sy, SRCCOPY);
}

LeadBytePredicate textWalkRule() { return shell().multiByteText ? &isLeadByteOfAnsiCodePage : nullptr; }

}  // namespace easelry
