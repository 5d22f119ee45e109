// Drawing an image format as the image-format list shows it (app/win32, the frame).
#include "app/win32/thumbnails.h"

#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "workspace/image_format.h"

namespace easelry {

namespace {

// A BITMAPINFO with room for a 256-entry colour table.
struct Info {
    BITMAPINFOHEADER header;
    // Sits directly behind the header, as in a BITMAPINFO, so the struct can be cast to one. Its
    // 256 entries are the most an 8-bit image can have.
    RGBQUAD colors[256];
};

}  // namespace

void drawImageInto(HDC dc, const RECT& box, const ImageFormat& image) {
    if (!image.hasImage()) return;
    int w = box.right - box.left, h = box.bottom - box.top;
    // COLORONCOLOR drops surplus rows and columns when shrinking. The mixing modes would combine
    // neighbouring pixels and spoil the mask and colours drawn below.
    int old = SetStretchBltMode(dc, COLORONCOLOR);
    if (image.colorFormat == WindowsXP) {
        // Premultiplied pixels blended over the background.
        std::vector<uint32_t> bits = image.premultipliedBits;
        if (bits.size() != size_t(image.width) * size_t(image.height)) return;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = image.width;
        // A positive height means that the bottom row comes first, so the premultiplied pixels
        // have to be in that order.
        bi.bmiHeader.biHeight = image.height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* mem = nullptr;
        HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &mem, nullptr, 0);
        if (section && mem) {
            memcpy(mem, bits.data(), bits.size() * 4);
            HDC src = CreateCompatibleDC(dc);
            HGDIOBJ prev = SelectObject(src, section);
            // The constant alpha of 255 adds no fading of its own, so only each pixel's alpha
            // counts.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            // The blend function is reached through a pointer that may be null; then the image is
            // left undrawn.
            if (shell().entry.alphaBlend)
                shell().entry.alphaBlend(dc, box.left, box.top, w, h, src, 0, 0, image.width, image.height, blend);
            SelectObject(src, prev);
            DeleteDC(src);
        }
        if (section) DeleteObject(section);
        SetStretchBltMode(dc, old);
        return;
    }
    // The mask combined with AND, then the colours with exclusive-or.
    Info mask{};
    // The 8 bytes after the header are the mask's two colour entries of four bytes each.
    memcpy(&mask, image.maskHeader.data(), sizeof(BITMAPINFOHEADER) + 8);
    // Where the mask is black, AND clears the target to 0 and the later exclusive-or puts in the
    // plain colour. Where it is white, the background survives, and a black colour pixel leaves it
    // unchanged.
    StretchDIBits(dc, box.left, box.top, w, h, 0, 0, image.width, image.height, image.andBits(),
                  reinterpret_cast<BITMAPINFO*>(&mask), DIB_RGB_COLORS, SRCAND);
    Info color{};
    // A 16-colour image copies 4 * 16 = 64 bytes of table; more than 256 entries would overrun
    // Info.
    size_t tableBytes = 4 * size_t(image.colorTableEntries());
    memcpy(&color, image.header(), sizeof(BITMAPINFOHEADER) + tableBytes);
    StretchDIBits(dc, box.left, box.top, w, h, 0, 0, image.width, image.height, image.xorBits(),
                  reinterpret_cast<BITMAPINFO*>(&color), DIB_RGB_COLORS, SRCINVERT);
    SetStretchBltMode(dc, old);
}

void drawFormatItem(const DRAWITEMSTRUCT& d, const Workspace& ws, int record) {
    RECT r = d.rcItem;
    bool selected = (d.itemState & ODS_SELECTED) != 0;
    // Painted before the record is checked, so an item without a valid record shows as blank
    // instead of keeping old pixels.
    FillRect(d.hDC, &r, GetSysColorBrush(COLOR_WINDOW));
    if (record < 0 || size_t(record) >= ws.formats.size()) return;
    const ImageFormat& f = ws.formats[size_t(record)];
    RECT box{r.left + 4, r.top + 4, r.left + 52, r.top + 52};
    Thumbnail t = fitThumbnail(f.width, f.height);
    // The thumbnail's offsets are relative to the 48 by 48 box, which sits 4 pixels inside the
    // item.
    RECT pic{box.left + t.x, box.top + t.y, box.left + t.x + t.width, box.top + t.y + t.height};
    drawImageInto(d.hDC, pic, f);
    // Only the part right of the thumbnail is highlighted, so the picture stays on the window
    // colour.
    RECT band{box.right + 2, r.top + 2, r.right, r.bottom - 2};
    if (selected) FillRect(d.hDC, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ oldFont = SelectObject(d.hDC, shell().interfaceFont ? static_cast<HGDIOBJ>(shell().interfaceFont)
                                                                : GetStockObject(DEFAULT_GUI_FONT));
    std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
    std::string name = formatDescription(f.colorFormat, loadText);
    TEXTMETRICA tm{};
    GetTextMetricsA(d.hDC, &tm);
    int lineHeight = tm.tmHeight;
    // The two lines meet at the item's middle: with a height of 56 and lines of 13, they span 15
    // to 28 and 28 to 41.
    RECT line1{band.left, r.top + (r.bottom - r.top) / 2 - lineHeight, band.right, r.top + (r.bottom - r.top) / 2};
    RECT line2{band.left, line1.bottom, band.right, line1.bottom + lineHeight};
    DrawTextA(d.hDC, size.c_str(), -1, &line1, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    DrawTextA(d.hDC, name.c_str(), -1, &line2, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(d.hDC, oldFont);
    if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &band);
}

}  // namespace easelry
