// The system clipboard for the selection: setting the three formats of Copy and reading them back
// (selection/win32).
#include "selection/win32/clipboard.h"

#include <cstring>

#include "shell/win32/shell.h"

namespace easelry {

namespace {

// Carries a selection to and from the system clipboard as a plain bitmap and private byte blocks.
// For Copy, all three blocks are built first, and the clipboard is opened only when each exists;
// what it does not take is freed here. For Paste, the private block and the bitmap are copied into
// vectors while the clipboard is open, so the result does not depend on its handles afterwards.
// The format ids must be registered beforehand: with an id of 0, writing fails and reading skips
// the private block.
constexpr uint64_t kMaxClipboardPixels = 64ull * 1024 * 1024;

// Another program may hold the clipboard for a moment.
bool openClipboard(HWND owner) {
    // Ten tries with 20 ms after each failure, so a clipboard that stays busy blocks the caller
    // for about 200 ms. After true the caller must call CloseClipboard.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

HGLOBAL globalCopy(const std::vector<uint8_t>& bytes) {
    // SetClipboardData needs a moveable block. An empty vector still gets one byte, because a
    // moveable block of size 0 has no memory to lock and would look like a failure.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// 0x00BBGGRR and the DIB's 0x00RRGGBB, either way.
constexpr uint32_t swapRedBlue(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// A device bitmap of the display's format holding the colours.
HBITMAP deviceBitmapOf(int32_t width, int32_t height, const std::vector<ColorValue>& colors) {
    // SetDIBits reads width x height values from the buffer, so a colour count that differs is
    // refused here.
    if (width <= 0 || height <= 0 || colors.size() != size_t(width) * size_t(height)) return nullptr;
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (bitmap) {
        std::vector<uint32_t> bits(colors.size());
        // Red and blue change places and the top byte is dropped: 0x00112233 becomes 0x00332211.
        for (size_t i = 0; i < colors.size(); ++i) bits[i] = swapRedBlue(colors[i]);
        BITMAPINFO bi = topDownInfo32(width, height);
        if (SetDIBits(screen, bitmap, 0, UINT(height), bits.data(), &bi, DIB_RGB_COLORS) != height) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The colours of a device bitmap, row by row from the top.
bool colorsOfBitmap(HBITMAP bitmap, int32_t& width, int32_t& height, std::vector<ColorValue>& colors) {
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
    // Multiplied in 64 bits so that large sides cannot wrap round. The limit itself passes: 8192 x
    // 8192 is exactly 64 * 1024 * 1024.
    if (uint64_t(info.bmWidth) * uint64_t(info.bmHeight) > kMaxClipboardPixels) return false;
    width = info.bmWidth;
    height = info.bmHeight;
    std::vector<uint32_t> bits;
    try {
        bits.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    BITMAPINFO bi = topDownInfo32(width, height);
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    const int rows = GetDIBits(screen, bitmap, 0, UINT(height), bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Fewer rows than asked for count as failure. Width and height are already set by then, so the
    // caller has to reset them.
    if (rows != height) return false;
    colors.resize(bits.size());
    for (size_t i = 0; i < bits.size(); ++i) colors[i] = swapRedBlue(bits[i]);
    return true;
}

}  // namespace

void registerClipboardFormats(UINT& ik98, UINT& pxd) {
    // An id already held is kept; one still 0 after a failed registration is tried again at the
    // next call.
    if (!ik98) ik98 = RegisterClipboardFormatA("IK98Clip");
    if (!pxd) pxd = RegisterClipboardFormatA("PXDClip");
}

bool putOnClipboard(HWND owner, UINT ik98Format, UINT pxdFormat, const ClipboardOut& out) {
    HBITMAP bitmap = deviceBitmapOf(out.width, out.height, out.colors);
    HGLOBAL ik98 = ik98Format ? globalCopy(out.ik98) : nullptr;
    HGLOBAL pxd = pxdFormat ? globalCopy(out.pxd) : nullptr;
    // Opening comes last in the chain, so when a block could not be made the clipboard is never
    // touched and keeps its old contents.
    bool ok = bitmap && ik98 && pxd && openClipboard(owner);
    if (ok) {
        EmptyClipboard();
        // Each block the clipboard takes is the clipboard's from then on.
        if (SetClipboardData(CF_BITMAP, bitmap)) bitmap = nullptr; else ok = false;
        // A refused format does not stop the others, so false can also mean that some of the
        // formats are on the clipboard.
        if (SetClipboardData(ik98Format, ik98)) ik98 = nullptr; else ok = false;
        if (SetClipboardData(pxdFormat, pxd)) pxd = nullptr; else ok = false;
        CloseClipboard();
    }
    // Handles the clipboard took are null by now; what remains was refused or never offered and
    // still belongs to this function.
    if (bitmap) DeleteObject(bitmap);
    if (ik98) GlobalFree(ik98);
    if (pxd) GlobalFree(pxd);
    return ok;
}

bool clipboardHasBitmap() {
    // Asks only which formats are on offer, which works without opening the clipboard.
    return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB) ||
           IsClipboardFormatAvailable(CF_DIBV5);
}

ClipboardIn readClipboard(HWND owner, UINT ik98Format) {
    ClipboardIn in;
    if (!openClipboard(owner)) return in;
    in.opened = true;
    if (ik98Format && IsClipboardFormatAvailable(ik98Format)) {
        // Set before the block is read, so a block that is present but unreadable shows as hasIk98
        // with empty bytes.
        in.hasIk98 = true;
        if (HGLOBAL block = GetClipboardData(ik98Format)) {
            // GlobalSize may report more than was asked for at allocation, so the copy can end in
            // extra bytes. The block stays the clipboard's: it is unlocked but not freed.
            const SIZE_T size = GlobalSize(block);
            if (const void* p = size ? GlobalLock(block) : nullptr) {
                try {
                    in.ik98.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
                } catch (const std::bad_alloc&) {
                    in.ik98.clear();
                }
                GlobalUnlock(block);
            }
        }
    }
    // The bitmap too: it stands in when the private block cannot be read.
    if (HBITMAP bitmap = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB)
                             ? static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))
                             : nullptr) {
        if (!colorsOfBitmap(bitmap, in.width, in.height, in.colors)) {
            // Undoes the size a failed read may have left behind, so that 0 x 0 reliably means no
            // bitmap.
            in.width = in.height = 0;
            in.colors.clear();
        }
    }
    CloseClipboard();
    return in;
}

}  // namespace easelry
