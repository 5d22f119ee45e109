// The live selection on the frame: marching frame, floating pixels, the Selection Frame tool's mouse, the
// selection and transform commands and the clipboard commands (app/win32, the frame).
#include "app/win32/selection_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/win32/canvas_mouse.h"
#include "app/win32/canvas_view.h"
#include "app/win32/commands.h"
#include "app/win32/controls.h"
#include "app/win32/file_commands.h"
#include "app/win32/flyouts.h"
#include "app/win32/frame.h"
#include "app/win32/preview_window.h"
#include "app/win32/session.h"
#include "app/win32/views.h"
#include "base/state_block.h"
#include "editor/shapes.h"
#include "editor/undo.h"
#include "selection/clipboard_data.h"
#include "selection/selection.h"
#include "selection/text_compose.h"
#include "selection/win32/clipboard.h"
#include "selection/win32/selection_dialogs.h"
#include "shell/win32/alerts.h"
#include "shell/win32/frame_link.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "shell/win32/workspace_link.h"

namespace easelry {

namespace {

constexpr UINT_PTR kFrameTimer = 5;
constexpr UINT kFramePeriodMs = 125;

Selection& live() { return shell().selection; }

SelectionEnv envNow() {
    Shell& s = shell();
    SelectionEnv env;
    env.image = s.workspace.current();
    env.inks = &s.inks;
    env.colorBTransparent = s.settings.colorBTransparent;
    env.textTool = s.tools.currentTool == kToolText;
    return env;
}

// The frame as it stands on the screen (client coordinates), so that it
// can be taken away again.
struct ShownFrame {
    bool visible = false;
    LayoutRect rect;
};
ShownFrame shownFrame;
bool timerRunning = false;
HWND timerWindow = nullptr;  // the frame the timer runs on (a new frame has none)
CellPos drawStart{0, 0};  // the pixel a new frame was started at
CellPos drawLast{0, 0};   // where a new frame reaches to (Shift snapped)
bool drawMoved = false;
// The Color B the floating pixels were last shown with: when it changes
// (a pick in the palette window, say) they are shown again.
Ink shownColorB;
// The Rotate dialog starts with the choices of its previous use.
int32_t rotateAngle = 0;
bool rotateRight = true;

bool frameShownNow() { return live().exists() && live().state != kSelectionDragging; }

// The rectangle the frame is drawn around: the selection's, or the one a
// new frame spans while it is drawn.
bool frameCells(CellBox& cells) {
    const Selection& sel = live();
    if (sel.drawing && drawMoved) {
        cells = spannedRect(drawStart, drawLast);
        return true;
    }
    if (!frameShownNow()) return false;
    cells = sel.rect;
    return cells.right > cells.left && cells.bottom > cells.top;
}

void drawFrameLines(HDC dc, const LayoutRect& r, int32_t phase) {
    const COLORREF line = GetSysColor(COLOR_HIGHLIGHT), dash = GetSysColor(COLOR_HIGHLIGHTTEXT);
    auto pixelOf = [&](int32_t i) -> uint32_t {
        const COLORREF c = framePatternDash(i, phase) ? dash : line;
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    };
    const int32_t w = r.width(), h = r.height();
    if (w <= 0 || h <= 0) return;
    std::vector<uint32_t> row(size_t(std::max(w, h)));
    // Top and bottom edges from the horizontal pattern.
    for (int32_t i = 0; i < w; ++i) row[size_t(i)] = pixelOf(i);
    drawPixels(dc, r.left, r.top, w, 1, row.data());
    drawPixels(dc, r.left, r.bottom - 1, w, 1, row.data());
    // Left and right edges from the vertical pattern.
    for (int32_t i = 0; i < h; ++i) row[size_t(i)] = pixelOf(i);
    drawPixels(dc, r.left, r.top, 1, h, row.data());
    drawPixels(dc, r.right - 1, r.top, 1, h, row.data());
}

// Takes the frame off the screen (the canvas picture goes back under it).
void eraseFrame() {
    if (!shownFrame.visible) return;
    shownFrame.visible = false;
    const LayoutRect& r = shownFrame.rect;
    restoreCanvasScreen(r.left, r.top, r.right, r.top + 1);
    restoreCanvasScreen(r.left, r.bottom - 1, r.right, r.bottom);
    restoreCanvasScreen(r.left, r.top, r.left + 1, r.bottom);
    restoreCanvasScreen(r.right - 1, r.top, r.right, r.bottom);
}

void redrawFrame() {
    HWND frame = shell().frame;
    if (!frame) return;
    eraseFrame();
    HDC dc = GetDC(frame);
    if (!dc) return;
    drawSelectionFrame(dc);
    ReleaseDC(frame, dc);
}

void startTimer() {
    if (timerRunning && timerWindow == shell().frame) return;
    if (!shell().frame) return;
    timerWindow = shell().frame;
    timerRunning = SetTimer(timerWindow, kFrameTimer, kFramePeriodMs, nullptr) != 0;
}

void stopTimer() {
    if (!timerRunning) return;
    if (timerWindow == shell().frame) KillTimer(timerWindow, kFrameTimer);
    timerRunning = false;
}

// The frame follows the selection's state: shown and marching, or gone.
void syncFrame() {
    if (frameShownNow()) {
        redrawFrame();
        startTimer();
    } else {
        stopTimer();
        if (live().drawing)
            redrawFrame();
        else
            eraseFrame();
    }
}

// Views that show whether a selection exists (Cut, the menus' states).
void selectionStateChanged() { updateViews(0); }

// Repaints cells as they are shown now, and the frame over them.
void showCells(const ChangedCells& changed) {
    if (changed.empty()) return;
    showChangedCells(changed);
}

// The image's pixels were written: the workspace is changed and the views
// (the format list's picture, the preview, Undo) follow.
void imageWritten() { refreshImage(); }

// Runs one core operation and shows what it changed. `writes` tells whether
// the operation may write the image (then the image is refreshed when any
// cell changed).
template <class Op>
void run(Op op, bool writes) {
    SelectionEnv env = envNow();
    if (!env.image) return;
    const bool existed = live().exists();
    ChangedCells changed;
    op(live(), env, changed);
    shownColorB = env.inks->colorB;
    showCells(changed);
    syncFrame();
    if (writes && !changed.empty()) imageWritten();
    if (existed != live().exists()) selectionStateChanged();
}

void beepExclamation() { MessageBeep(MB_ICONEXCLAMATION); }

// The pointer rests where it is: its readout and cursor follow the new
// selection.
void refreshPointer() {
    HWND frame = shell().frame;
    POINT p;
    if (!frame || !GetCursorPos(&p) || WindowFromPoint(p) != frame) return;
    ScreenToClient(frame, &p);
    SendMessageA(frame, WM_SETCURSOR, reinterpret_cast<WPARAM>(frame), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    refreshCanvasPointer();
}

// --- the clipboard ---------------------------------------------------------

void ensureFormats() {
    Shell& s = shell();
    registerClipboardFormats(s.cfIK98Clip, s.cfPXDClip);
}

// Copies a block of the image to the clipboard. True when the clipboard
// took it.
bool copyBlock(const FloatingBlock& block, const ImageFormat& image) {
    Shell& s = shell();
    ensureFormats();
    ClipboardOut out;
    out.width = block.width;
    out.height = block.height;
    out.colors = plainBitmapColors(block, image, s.inks.colorB);
    out.ik98 = encodeIk98Clip(block, image);
    out.pxd = encodePxdClip(block, image);
    const bool ok = putOnClipboard(s.frame, s.cfIK98Clip, s.cfPXDClip, out);
    refreshPasteButton();
    return ok;
}

bool copyCommand() {
    SelectionEnv env = envNow();
    if (!env.image || !env.image->hasImage()) return false;
    bool ok = false;
    if (live().exists()) {
        if (live().floating.empty()) return false;  // nothing could be lifted
        ok = copyBlock(live().floating, *env.image);
    } else {
        // The whole image, with no frame shown.
        Selection whole;
        whole.anchor = {0, 0};
        whole.corner = {env.image->width - 1, env.image->height - 1};
        establishSelection(whole);
        if (!liftSelection(whole, *env.image)) {
            showMessage(shell().frame, kStringOutOfMemory, MB_OK | MB_ICONSTOP);
            return false;
        }
        ok = copyBlock(whole.floating, *env.image);
    }
    if (!ok) MessageBeep(MB_ICONHAND);
    return ok;
}

void clearSelectionCommand() {
    if (!live().exists()) return;
    run([](Selection& sel, SelectionEnv& env, ChangedCells& c) { clearCommand(sel, env, c); }, true);
    refreshPasteButton();
}

// Asks whether content too large for the image is shrunk; true to go on.
bool askShrink() {
    return showAlert(shell().frame, loadText(kStringBitmapTooLarge), kAlertShrinkPaste, true, MB_ICONQUESTION) ==
           IDOK;
}

// The Selection Frame becomes the tool, and what was pending is ended.
void takeSelectionTool() {
    Shell& s = shell();
    if (s.tools.currentTool != kToolSelectionFrame)
        dispatchCommand(s.frame, MAKEWPARAM(kToolSelectionFrame, 0), 0);
    finishPendingEdits();
}

// A pasted block floats: as a new selection at its positions, or in place
// of the pixels of the current selection.
void floatPasted(FloatingBlock block, bool intoSelection) {
    run([&block, intoSelection](Selection& sel, SelectionEnv& env, ChangedCells& c) {
        if (intoSelection)
            replaceFloating(sel, env, std::move(block), c);
        else
            placePasted(sel, env, std::move(block), 0, c);
    }, false);
    setWorkspaceDirty(true);
    updateViews(0);
    if (!intoSelection) refreshPointer();
}

// Paste as a new selection begins with the Selection Frame as the tool and
// no selection.
void beginPaste(bool intoSelection) {
    if (intoSelection) return;
    takeSelectionTool();
    if (live().exists()) endSelection(true);
}

// The block a clipboard's "IK98Clip" content becomes, fitted to the image
// (asking first when it must shrink) or, with `into`, resized to the
// selection. False when the paste ends.
bool blockOfContent(ClipContent content, const ImageFormat& image, const CellBox* into, FloatingBlock& block) {
    int32_t dx = 0, dy = 0;
    if (into) {
        content = resizeClip(content, into->right - into->left, into->bottom - into->top);
        dx = into->left;
        dy = into->top;
    } else if (clipNeedsShrinking(content.block.width, content.block.height, image.width, image.height)) {
        if (!askShrink()) return false;
        const ClipSize size =
            fitClipSize(content.block.width, content.block.height, image.width, image.height, true);
        content = resizeClip(content, size.width, size.height);
    }
    block = pasteBlockOf(content, image, dx, dy);
    return !block.empty();
}

// The same for the colours of a plain bitmap (or a picture file).
bool blockOfColors(std::vector<ColorValue> colors, int32_t width, int32_t height, const ImageFormat& image,
                   const CellBox* into, FloatingBlock& block) {
    int32_t dx = 0, dy = 0, w = width, h = height;
    if (into) {
        w = into->right - into->left;
        h = into->bottom - into->top;
        dx = into->left;
        dy = into->top;
    } else if (clipNeedsShrinking(width, height, image.width, image.height)) {
        if (!askShrink()) return false;
        const ClipSize size = fitClipSize(width, height, image.width, image.height, false);
        w = size.width;
        h = size.height;
    }
    if (w != width || h != height) colors = resizeColors(colors, width, height, w, h);
    block = pasteBlockOfColors(colors, w, h, image, dx, dy);
    return !block.empty();
}

// Paste (1045), or Paste Special from the clipboard into the selection.
void pasteFromClipboard(bool intoSelection) {
    Shell& s = shell();
    if (!clipboardHasBitmap()) {
        beepExclamation();
        return;
    }
    beginPaste(intoSelection);
    ImageFormat* image = s.workspace.current();
    if (!image || !image->hasImage()) return;
    ensureFormats();
    ClipboardIn in = readClipboard(s.frame, s.cfIK98Clip);
    if (!in.opened) return;
    const CellBox target = live().rect;
    const CellBox* into = intoSelection && live().exists() ? &target : nullptr;
    FloatingBlock block;
    ClipContent content;
    bool made = false;
    if (in.hasIk98 && decodeIk98Clip(in.ik98.data(), in.ik98.size(), content)) {
        made = blockOfContent(std::move(content), *image, into, block);
    } else if (in.width > 0 && in.height > 0) {
        // No readable private block: the bitmap stands in.
        made = blockOfColors(std::move(in.colors), in.width, in.height, *image, into, block);
    } else {
        return;
    }
    if (made) floatPasted(std::move(block), into != nullptr);
}

// Paste Special from a picture file.
void pasteFromFile(bool intoSelection) {
    Shell& s = shell();
    std::string path;
    ImportedPicture read;
    if (!choosePictureFile(path) || !readPictureFile(path, read)) return;
    Picture& picture = read.picture;
    ImageFormat* image = s.workspace.current();
    if (!image || !image->hasImage() || !picture.isValid()) return;
    std::vector<ColorValue> colors(size_t(picture.width) * size_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            colors[size_t(y) * size_t(picture.width) + size_t(x)] = picture.colorAt(x, y) & 0xFFFFFFu;
    Picture().bits.swap(picture.bits);
    beginPaste(intoSelection);
    const CellBox target = live().rect;
    const CellBox* into = intoSelection && live().exists() ? &target : nullptr;
    FloatingBlock block;
    if (blockOfColors(std::move(colors), picture.width, picture.height, *image, into, block))
        floatPasted(std::move(block), into != nullptr);
}

void pasteSpecialCommand() {
    Shell& s = shell();
    if (!s.workspace.current()) return;
    PasteChoice choice;
    choice.clipboardAvailable = clipboardHasBitmap();
    choice.selectionExists = live().exists();
    if (!pasteSpecialDialog(s.frame, choice)) return;
    if (choice.fromClipboard)
        pasteFromClipboard(choice.intoSelection);
    else
        pasteFromFile(choice.intoSelection);
}

// --- transforms ------------------------------------------------------------

// Nudge, Flip and Rotate start new undo units: an open pencil unit ends.
void closePencilUnit() {
    Shell& s = shell();
    if (s.tools.currentTool != kToolPencil) return;
    if (ImageFormat* f = s.workspace.current()) closeOpenUndoUnit(*f);
}

void rotateCommand() {
    Shell& s = shell();
    if (!s.workspace.current()) return;
    if (!rotateDialog(s.frame, rotateAngle, rotateRight)) return;
    const int32_t q = quarterTurnsOf(rotateAngle, rotateRight);
    closePencilUnit();
    Notices notices;
    run([q, &notices](Selection& sel, SelectionEnv& env, ChangedCells& c) { rotate(sel, env, q, c, notices); },
        true);
    showNotices(s.frame, notices);
    updateViews(0);
}

void selectAllCommand() {
    Shell& s = shell();
    ImageFormat* f = s.workspace.current();
    if (!f || !f->hasImage()) return;
    takeSelectionTool();
    run([](Selection& sel, SelectionEnv& env, ChangedCells& c) { selectAll(sel, env, c); }, false);
    refreshPointer();
}

}  // namespace

bool selectionExists() { return live().exists(); }

bool selectionPendingEdit() { return live().exists() && live().lifted; }

bool floatingShownAt(int32_t x, int32_t y, PixelState& out) {
    const Selection& sel = live();
    if (!sel.exists() || sel.floating.empty()) return false;
    SelectionEnv env = envNow();
    if (!env.image) return false;
    const CellBox& r = sel.rect;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    return shownState(sel, env, x, y, out);
}

bool floatingArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    const Selection& sel = live();
    if (!sel.exists() || sel.floating.empty()) return false;
    left = sel.rect.left;
    top = sel.rect.top;
    right = sel.rect.right;
    bottom = sel.rect.bottom;
    return right > left && bottom > top;
}

void drawSelectionFrame(HDC dc) {
    if (live().exists() && !live().floating.empty() && !(shell().inks.colorB == shownColorB))
        selectionColorBChanged();
    CellBox cells;
    if (!frameCells(cells)) return;
    const LayoutRect r = frameRect(cells, currentCanvasGeometry());
    if (r.width() <= 0 || r.height() <= 0) return;
    const int saved = SaveDC(dc);
    RECT flyout;
    if (flyoutArea(flyout)) ExcludeClipRect(dc, flyout.left, flyout.top, flyout.right, flyout.bottom);
    drawFrameLines(dc, r, live().drawing ? 0 : live().framePhase);
    RestoreDC(dc, saved);
    shownFrame.visible = true;
    shownFrame.rect = r;
}

void selectionLayoutChanged() {
    // The whole canvas is painted again, frame and all.
    shownFrame.visible = false;
}

void selectionFrameTick() {
    if (!frameShownNow()) {
        stopTimer();
        return;
    }
    live().framePhase = nextFramePhase(live().framePhase);
    HWND frame = shell().frame;
    HDC dc = frame ? GetDC(frame) : nullptr;
    if (!dc) return;
    drawSelectionFrame(dc);
    ReleaseDC(frame, dc);
}

void selectionMousePress(int32_t x, int32_t y) {
    drawStart = drawLast = {x, y};
    drawMoved = false;
    stopTimer();
    eraseFrame();
    // A press outside a lifted selection writes it into the image first.
    const CellBox& r = live().rect;
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    const bool writes = live().exists() && live().lifted && !inside;
    run([x, y](Selection& sel, SelectionEnv& env, ChangedCells& c) { selectionPress(sel, env, {x, y}, c); }, writes);
}

void selectionMouseDrag(int32_t x, int32_t y, bool shift) {
    Selection& sel = live();
    if (sel.drawing) {
        CellPos p{x, y};
        if (shift) p = snapSquare(drawStart.x, drawStart.y, x, y);
        if (p == drawLast && drawMoved) return;
        drawLast = p;
        drawMoved = p != drawStart || drawMoved;
        SelectionEnv env = envNow();
        ChangedCells changed;
        selectionDragTo(sel, env, p, changed);
        redrawFrame();
        return;
    }
    const bool wasLifted = sel.lifted;
    SelectionEnv env = envNow();
    if (!env.image) return;
    ChangedCells changed;
    selectionDragTo(sel, env, {x, y}, changed);
    showCells(changed);
    if (!wasLifted && sel.lifted) imageWritten();  // the first step filled the first place
}

void selectionMouseRelease(int32_t x, int32_t y) {
    Selection& sel = live();
    CellPos p{x, y};
    if (sel.drawing) p = drawMoved ? drawLast : drawStart;
    eraseFrame();
    drawMoved = false;
    run([p](Selection& s, SelectionEnv& env, ChangedCells& c) { selectionRelease(s, env, p, c); }, true);
    selectionStateChanged();
    refreshPointer();
}

void selectionMouseHover(int32_t x, int32_t y) {
    if (!live().exists()) return;
    selectionHover(live(), {x, y});
}

void endSelection(bool commit) {
    if (!live().exists() && !live().drawing) return;
    stopTimer();
    eraseFrame();
    const bool writes = commit && live().lifted;  // only lifted pixels are written
    run([commit](Selection& sel, SelectionEnv& env, ChangedCells& c) { removeSelection(sel, env, commit, c); },
        writes);
    selectionStateChanged();
}

void floatText(FloatingBlock block) {
    const bool shows = !block.empty();
    run([&block](Selection& sel, SelectionEnv& env, ChangedCells& c) {
        placePasted(sel, env, std::move(block), kUndoCodeText, c);
    }, false);
    if (shows) setWorkspaceDirty(true);
    updateViews(0);
    redrawPreview();
}

bool floatingTextOrigin(CellPos& at) {
    const Selection& sel = live();
    if (!sel.exists() || !sel.pasted || sel.pasteUndoCode != kUndoCodeText || sel.floating.empty()) return false;
    at = {sel.floating.pixels.front().x, sel.floating.pixels.front().y};
    return true;
}

void selectionColorBChanged() {
    if (!live().exists()) return;
    run([](Selection& sel, SelectionEnv& env, ChangedCells& c) { colorBModeChanged(sel, env, c); }, false);
    redrawPreview();
}

bool selectionCommand(int command) {
    switch (command) {
        case 1043:  // Cut: Copy, then Clear; nothing is cleared that the clipboard did not take
            if (live().exists() && copyCommand()) clearSelectionCommand();
            return true;
        case 1044: copyCommand(); return true;
        case 1045: pasteFromClipboard(false); return true;
        case 1046: pasteSpecialCommand(); return true;
        case kCommandClear: clearSelectionCommand(); return true;
        case kCommandSelectAll: selectAllCommand(); return true;
        case kCommandRemoveSelectionFrame:
            if (live().exists()) {
                endSelection(true);
                refreshPointer();
            }
            return true;
        case kCommandNudgeLeft:
        case kCommandNudgeRight:
        case kCommandNudgeUp:
        case kCommandNudgeDown:
            closePencilUnit();
            run([command](Selection& sel, SelectionEnv& env, ChangedCells& c) { nudge(sel, env, command, c); }, true);
            updateViews(0);
            return true;
        case kCommandFlipHorizontal:
        case kCommandFlipVertical:
            closePencilUnit();
            run([command](Selection& sel, SelectionEnv& env, ChangedCells& c) {
                flip(sel, env, command == kCommandFlipHorizontal, c);
            }, true);
            updateViews(0);
            return true;
        case kCommandRotate: rotateCommand(); return true;
        default: return false;
    }
}

}  // namespace easelry
