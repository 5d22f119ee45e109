// The one live instance of the shell's process-wide state, and the small
// services every window reaches through it (shell/win32: below the frame).
#include "shell/win32/shell.h"

#include "shell/win32/ansi_text.h"

namespace easelry {

Shell& shell() {
    static Shell instance;
    return instance;
}

void transparentCopy(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, COLORREF key) {
    if (shell().entry.transparentBlt)
        shell().entry.transparentBlt(dst, x, y, w, h, src, sx, sy, w, h, key);
    else
        BitBlt(dst, x, y, w, h, src, sx, sy, SRCCOPY);
}

LeadBytePredicate textWalkRule() { return shell().multiByteText ? &isLeadByteOfAnsiCodePage : nullptr; }

}  // namespace easelry
