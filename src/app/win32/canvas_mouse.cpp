// The mouse over the edit canvas on the Win32 side: capture, blinks, hot-spot mode, leave tracking (app/win32,
// the frame).
#include "app/win32/canvas_mouse.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "app/frame_layout.h"
#include "base/state_block.h"
#include "app/win32/canvas_view.h"
#include "app/win32/controls.h"
#include "shell/win32/frame_link.h"
#include "app/win32/flyouts.h"
#include "shell/win32/messages.h"
#include "app/win32/selection_view.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "editor/undo.h"
#include "palette/palette_ops.h"
#include "palette/win32/palette_window.h"

namespace easelry {

namespace {

// Reads the key as it is now, not as it was when the current message was queued; the high bit
// means held down.
bool shiftDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

// The one interaction state. Each mouse handler passes it with a fresh CanvasEnv to the state
// machine, which updates it and answers with a CanvasReply for apply to carry out.
CanvasInput input;
// Non-null only while the fallback mouse hook is installed; whoever unhooks it must clear it too.
HHOOK leaveHook = nullptr;
bool releasing = false;  // our own ReleaseCapture is running

constexpr int kLocatorPhases = 10;   // a Color Locator click
constexpr int kInkWellPhases = 6;    // an ink-well click

// Takes a snapshot of shell, settings and selection for one call of the state machine. Handlers
// build it anew for each message, because the reply they apply can change the image, the inks or
// the selection.
CanvasEnv currentEnv() {
    Shell& s = shell();
    CanvasEnv env;
    env.image = s.workspace.current();
    env.inks = &s.inks;
    const StateBlock& st = s.settings.state;
    env.options.tool = s.tools.currentTool == kToolRectangle ? kToolRectangle + s.tools.shapeVariant : s.tools.currentTool;
    env.options.fillKind = s.tools.fillStyle;
    // A stored shape outside 0 to 7 falls back to 0, so a bad setting never reaches the state
    // machine.
    env.options.brushShape = st.brushShape >= 0 && st.brushShape <= 7 ? st.brushShape : 0;
    // The stored value counts from zero and the size from one: 0 gives 1 and 255 gives 256. Values
    // outside that range give 1.
    env.options.eraserSize = st.eraserShape >= 0 && st.eraserShape < 256 ? st.eraserShape + 1 : 1;
    env.options.pencilUnitSinceToolSelected = (st.preferenceBits & kPrefUndoPencilSinceSelected) != 0;
    env.geometry = currentCanvasGeometry();
    env.rgbHex = (st.preferenceBits & kPrefRgbHex) != 0;
    env.modifier = &s.modifiers;
    env.options.applyTo = s.modifiers.patternInForce();
    MSG waiting;
    // PM_NOREMOVE leaves the message in the queue; this only tells whether a later move is already
    // waiting.
    env.moveQueued = PeekMessageA(&waiting, s.frame, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE) != 0;
    env.hasSelection = s.selection.exists();
    if (env.hasSelection) env.selection = s.selection.rect;
    return env;
}

std::vector<BlinkCell> blinkCellsOf(const std::vector<CellPos>& cells) {
    std::vector<BlinkCell> out;
    out.reserve(cells.size());
    for (const CellPos& c : cells) out.push_back({c.x, c.y});
    return out;
}

// Ends whichever blink is running and puts its cells back. The palette flash is ended before the
// early return, so it stops even when no canvas cells are blinking.
void stopRunningBlink(HWND frame) {
    Shell& s = shell();
    endPaletteFlash();
    if (!s.blink.running()) return;
    KillTimer(frame, kLocatorBlinkTimer);
    KillTimer(frame, kHotSpotBlinkTimer);
    // stopBlink hands back the cells of the ended blink, and they are repainted because a blink
    // may have left them in its fill colour.
    repaintCanvasViewCells(stopBlink(s.blink));
}

// The old blink has to be stopped first: startBlink takes over s.blink, and the old cells would
// then no longer be known for repainting.
void beginBlink(HWND frame, const std::vector<CellPos>& cells, int timer, int phases, UINT periodMs) {
    Shell& s = shell();
    stopRunningBlink(frame);
    startBlink(s.blink, blinkCellsOf(cells), timer, phases);
    // With no callback the ticks reach the frame as WM_TIMER, with the timer number as the id.
    SetTimer(frame, static_cast<UINT_PTR>(timer), periodMs, nullptr);
}

void installLeaveTracking(HWND frame) {
    Shell& s = shell();
    // The entry point may be null. Then, or when the call fails, the thread's mouse hook takes
    // over the job.
    if (s.entry.trackMouseEvent) {
        TRACKMOUSEEVENT t{};
        t.cbSize = sizeof t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = frame;
        if (s.entry.trackMouseEvent(&t)) return;
    }
    // The check keeps a second call from overwriting the handle of a hook that is still installed,
    // which could then never be removed.
    if (!leaveHook) leaveHook = SetWindowsHookExA(WH_MOUSE, TrackProc, nullptr, GetCurrentThreadId());
}

// Undoes both ways of tracking, since installLeaveTracking may have used either one.
void removeLeaveTracking(HWND frame) {
    Shell& s = shell();
    if (leaveHook) {
        UnhookWindowsHookEx(leaveHook);
        leaveHook = nullptr;
    }
    if (s.entry.trackMouseEvent) {
        TRACKMOUSEEVENT t{};
        t.cbSize = sizeof t;
        t.dwFlags = TME_LEAVE | TME_CANCEL;
        t.hwndTrack = frame;
        s.entry.trackMouseEvent(&t);
    }
}

void showSelectionMenu(HWND frame, CanvasMenu kind) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuA(menu, MF_STRING, kCommandCopy, loadText(kStringCopy).c_str());
    if (kind == CanvasMenu::CopyPasteRemove) {
        AppendMenuA(menu, MF_STRING, kCommandPasteSpecial, loadText(kStringPasteSpecial).c_str());
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, kCommandRemoveSelection, loadText(kStringRemoveSelection).c_str());
    }
    // TrackPopupMenu wants screen coordinates, which GetCursorPos delivers. Without TPM_RETURNCMD
    // the chosen item reaches the frame as WM_COMMAND, so nothing is read from the return value.
    POINT p;
    GetCursorPos(&p);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, frame, nullptr);
    DestroyMenu(menu);
}

void applyPick(const ColorPick& pick) {
    Shell& s = shell();
    ImageFormat* image = s.workspace.current();
    if (!image) return;
    InkChoice choice;
    switch (pick.kind) {
        case PickKind::Entry: choice.kind = InkChoiceKind::Entry; break;
        case PickKind::Screen: choice.kind = InkChoiceKind::Screen; break;
        case PickKind::Inverse: choice.kind = InkChoiceKind::Inverse; break;
        case PickKind::Alpha: choice.kind = InkChoiceKind::Alpha; break;
        case PickKind::Color: choice.kind = InkChoiceKind::Color; break;
    }
    choice.value = pick.value;
    choice.alpha = pick.alpha;
    Notices notices;
    // Button 1, the right one, sets Color B; the other sets Color A. setInk may fill the notices,
    // which are shown before the palette window and the frame are invalidated.
    setInk(*image, s.palette, s.inks, pick.button == 1 ? InkWhich::B : InkWhich::A, choice, notices);
    showNotices(s.frame, notices);
    if (s.paletteWindow) InvalidateRect(s.paletteWindow, nullptr, FALSE);
    InvalidateRect(s.frame, nullptr, FALSE);
}

// Carries out what the state machine answered.
void apply(HWND frame, const CanvasReply& r) {
    // The steps run in a fixed order: capture and confinement first, then an old blink is stopped,
    // then cells are painted, then texts and tracking, and last what can start a new blink, move
    // the selection or open a menu.
    Shell& s = shell();
    if (r.releaseCapture) {
        // The confinement is lifted even if another window has the capture by now; ReleaseCapture
        // itself is called only while the frame holds it.
        ClipCursor(nullptr);
        if (GetCapture() == frame) {
            // ReleaseCapture sends WM_CAPTURECHANGED before it returns. The flag makes
            // canvasCaptureChanged ignore that message, which would otherwise be taken for a
            // capture lost in the middle of a stroke.
            releasing = true;
            ReleaseCapture();
            releasing = false;
        }
    }
    if (r.capture) SetCapture(frame);
    if (r.confine) {
        // The rectangle comes in client coordinates and ClipCursor expects screen coordinates, so
        // both corners are converted.
        POINT a{r.confineRect.left, r.confineRect.top}, b{r.confineRect.right, r.confineRect.bottom};
        ClientToScreen(frame, &a);
        ClientToScreen(frame, &b);
        RECT clip{a.x, a.y, b.x, b.y};
        ClipCursor(&clip);
    }
    if (r.stopBlink) stopRunningBlink(frame);
    // Written cells go through showChangedCells, which updates the preview as well; the cells in
    // r.repaint are only redrawn on the canvas.
    if (!r.written.empty()) showChangedCells(r.written);
    if (!r.repaint.empty()) repaintCanvasViewCells(blinkCellsOf(r.repaint));
    // Comes after the repaints, so a cell in both lists ends up with the look given here.
    for (const CellPaint& c : r.show) {
        if (c.solid)
            fillCanvasViewCells({BlinkCell{c.cell.x, c.cell.y}}, static_cast<COLORREF>(c.color));
        else
            paintCanvasViewCellState(c.cell.x, c.cell.y, c.state);
    }
    if (r.refreshImage) refreshImage();
    if (r.setPosition) setStatusText(1, r.position);
    // A non-zero string id takes precedence over the ready-made text.
    if (r.setColor) setStatusText(2, r.colorString ? loadText(r.colorString) : r.colorText);
    if (r.trackLeave) installLeaveTracking(frame);
    if (r.stopTracking) removeLeaveTracking(frame);
    if (!r.notices.empty()) showNotices(frame, r.notices);
    if (r.beep) MessageBeep(MB_OK);
    if (r.picked) applyPick(r.pick);
    if (r.locate && !r.blinkCells.empty()) {
        // The blink has to start before the flash: beginBlink calls stopRunningBlink, which ends a
        // palette flash, so the other order would end the new flash at once.
        beginBlink(frame, r.blinkCells, kLocatorBlinkTimer, kLocatorPhases, kLocatorBlinkPeriodMs);
        startPaletteFlash(r.locatedState);
    }
    if (r.hotSpotModeEnded && s.toolbar) SendMessageA(s.toolbar, TB_PRESSBUTTON, kCommandSetHotSpot, MAKELPARAM(FALSE, 0));
    if (r.hotSpotSet) {
        if (ImageFormat* f = s.workspace.current()) f->pendingUpdates = true;
        setWorkspaceDirty(true);
        beginBlink(frame, r.blinkCells, kHotSpotBlinkTimer, kHotSpotBlinkTicks, kHotSpotBlinkPeriodMs);
    }
    if (r.selectionPress) selectionMousePress(r.selectionPixel.x, r.selectionPixel.y);
    if (r.selectionMove) selectionMouseDrag(r.selectionPixel.x, r.selectionPixel.y, shiftDown());
    if (r.selectionRelease) selectionMouseRelease(r.selectionPixel.x, r.selectionPixel.y);
    // Last, because TrackPopupMenu returns only when the menu closes and dispatches messages
    // meanwhile; everything else in the reply is done by then.
    if (r.menu != CanvasMenu::None) showSelectionMenu(frame, r.menu);
}

}  // namespace

// The entry for callers outside this file, with the cells already as BlinkCell. Like beginBlink it
// replaces a running blink; without a frame it does nothing.
void startCanvasBlink(std::vector<BlinkCell> cells, int timer, int phases, UINT periodMs) {
    Shell& s = shell();
    if (!s.frame) return;
    stopRunningBlink(s.frame);
    startBlink(s.blink, std::move(cells), timer, phases);
    SetTimer(s.frame, static_cast<UINT_PTR>(timer), periodMs, nullptr);
}

void stopCanvasBlink() {
    if (shell().frame) stopRunningBlink(shell().frame);
}

// Button 0 is the left button and button 1 the right.
bool rightButtonStrokeOnCanvas() { return input.buttonDown && input.button == 1; }

namespace {

// A left click on the Color A or Color B well: the ink's pixels blink.
bool inkWellClick(HWND frame, int x, int y) {
    Shell& s = shell();
    const int top = topBandHeight(s.toolbar && IsWindowVisible(s.toolbar)) - 4;
    for (int i = 0; i < 2; ++i) {
        // The wells stand side by side, each 14 pixels wide and 20 high: Color A takes x from 2 to
        // 15, Color B from 16 to 29. The right and bottom limits are exclusive, so no point
        // belongs to both.
        if (x < 2 + 14 * i || x >= 16 + 14 * i || y < top || y >= top + 20) continue;
        ImageFormat* image = s.workspace.current();
        // Without an image the click still counts as handled, so it does not go on to the canvas.
        if (!image || !image->hasImage()) return true;
        // Stopped here and not just in beginBlink, so that an ink without pixels, which only
        // beeps, also ends the old blink.
        stopRunningBlink(frame);
        const std::vector<CellPos> cells = pixelsOfInk(*image, s.inks.xpEditMode, i ? s.inks.colorB : s.inks.colorA);
        if (cells.empty())
            MessageBeep(MB_OK);
        else
            beginBlink(frame, cells, kLocatorBlinkTimer, kInkWellPhases, kLocatorBlinkPeriodMs);
        return true;
    }
    return false;
}

}  // namespace

CanvasInput& canvasInputState() { return input; }

void canvasMouseButtonDown(HWND frame, int button, WPARAM, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The wells are tested only while no button is down, so a press during a stroke goes to the
    // state machine.
    if (button == 0 && !input.buttonDown && inkWellClick(frame, x, y)) return;
    CanvasEnv env = currentEnv();
    apply(frame, canvasButtonDown(input, env, button, x, y, shiftDown()));
}

void canvasMouseButtonUp(HWND frame, int button, WPARAM, LPARAM) {
    CanvasEnv env = currentEnv();
    apply(frame, canvasButtonUp(input, env, button));
}

void canvasMouseMove(HWND frame, WPARAM, LPARAM lParam) {
    // An open flyout lies over the canvas's edge: no hover paints over it.
    if (flyoutOpen() && !input.buttonDown) return;
    CanvasEnv env = currentEnv();
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    apply(frame, canvasMouseMove(input, env, x, y, shiftDown()));
    // The selection is told of the pointer only when no button is held. Whether there is one, and
    // the geometry, come from the snapshot taken before apply.
    if (!input.buttonDown && env.hasSelection) {
        const CellPos p = canvasPixelOf(env.geometry, x, y);
        selectionMouseHover(p.x, p.y);
    }
}

// Replays a move at the pointer's present place. Coordinates left of or above the client area
// survive the packing: -5 becomes 0xFFFB in MAKELPARAM, and GET_X_LPARAM reads it back as -5.
void refreshCanvasPointer() {
    HWND frame = shell().frame;
    POINT p;
    if (!frame || !GetCursorPos(&p) || !ScreenToClient(frame, &p)) return;
    canvasMouseMove(frame, 0, MAKELPARAM(p.x, p.y));
}

void canvasMouseLeave(HWND frame) {
    CanvasEnv env = currentEnv();
    // The hook has done its work once the pointer is outside; the next reply with trackLeave
    // installs tracking again.
    if (leaveHook) {
        UnhookWindowsHookEx(leaveHook);
        leaveHook = nullptr;
    }
    apply(frame, canvasMouseLeave(input, env));
}

bool canvasSetCursor(HWND frame, WPARAM wParam, LPARAM lParam) {
    Shell& s = shell();
    // Only the frame's own client area is handled; child windows, borders and the caption keep
    // their usual cursors.
    if (reinterpret_cast<HWND>(wParam) != frame || LOWORD(lParam) != HTCLIENT) return false;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(frame, &p);
    CanvasEnv env = currentEnv();
    CanvasCursor cursor = canvasCursor(input, env, p.x, p.y);
    // Over the canvas the status bar names the tool (with what the paint
    // modifiers do to its strokes on images of more than 256 colours);
    // elsewhere it is empty.
    std::string text;
    if (cursor != CanvasCursor::Arrow) {
        text = s.toolName;
        const ImageFormat* f = s.workspace.current();
        const int tool = s.tools.currentTool;
        const bool drawing = tool != kToolSelectionFrame && tool != kToolColorSelector && tool != kToolColorLocator;
        // loadText is passed as the lookup, so the modifiers' description is built from the string
        // resources.
        if (drawing && f && (f->colorFormat == TrueColor || f->colorFormat == WindowsXP))
            text = " " + s.toolName + ": " + s.modifiers.description(loadText);
    }
    setStatusText(0, text);
    switch (cursor) {
        case CanvasCursor::Arrow: return false;
        case CanvasCursor::HotSpot: SetCursor(s.cursors.hotSpot ? s.cursors.hotSpot : s.cursors.arrow); return true;
        case CanvasCursor::Move: SetCursor(s.cursors.move ? s.cursors.move : LoadCursorA(nullptr, IDC_SIZEALL)); return true;
        case CanvasCursor::Tool: {
            // The cursor is loaded on first use and kept in s.toolCursor. While that is non-null
            // the current tool is not consulted; a tool without a cursor resource, id 0, gets the
            // arrow.
            HCURSOR c = s.toolCursor;
            if (!c) {
                const int id = toolCursorResource(s.tools.currentTool);
                c = id ? LoadCursorA(s.instance, MAKEINTRESOURCEA(id)) : s.cursors.arrow;
                s.toolCursor = c;
            }
            SetCursor(c ? c : LoadCursorA(nullptr, IDC_ARROW));
            return true;
        }
    }
    return false;
}

void canvasCaptureChanged(HWND frame, LPARAM lParam) {
    // Three cases are no loss: our own release, the frame getting the capture itself, and a change
    // with no stroke in progress.
    if (releasing || reinterpret_cast<HWND>(lParam) == frame || !input.buttonDown) return;
    CanvasEnv env = currentEnv();
    // Cleared before the state machine is asked, because the capture is already gone by the time
    // this message arrives.
    input.captured = false;
    apply(frame, canvasCaptureLost(input, env));
}

void canvasShiftKey(HWND frame, WPARAM key, bool down) {
    // Shift matters only to a drag in progress, which is evaluated again at the pointer's present
    // place without waiting for a move.
    if (key != VK_SHIFT || !input.buttonDown) return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(frame, &p);
    CanvasEnv env = currentEnv();
    apply(frame, canvasShiftKey(input, env, down, p.x, p.y));
}

void setHotSpotCommand() {
    Shell& s = shell();
    if (!setHotSpotAvailable()) return;
    toggleHotSpotMode(input);
    // The toolbar button follows the mode, so it also comes up when the command is chosen a second
    // time.
    if (s.toolbar) SendMessageA(s.toolbar, TB_PRESSBUTTON, kCommandSetHotSpot, MAKELPARAM(input.hotSpotMode, 0));
    if (!input.hotSpotMode) return;
    // Entering the mode shows where the hot spot is now.
    const ImageFormat* f = s.workspace.current();
    // f needs no null check, as setHotSpotAvailable has just confirmed a current image. A stored
    // hot spot outside the image is shown at its edge: x = 40 in a 32-pixel-wide image blinks at
    // 31.
    const int32_t x = std::clamp<int32_t>(f->hotSpotX, 0, f->width - 1);
    const int32_t y = std::clamp<int32_t>(f->hotSpotY, 0, f->height - 1);
    beginBlink(s.frame, {CellPos{x, y}}, kHotSpotBlinkTimer, kHotSpotBlinkTicks, kHotSpotBlinkPeriodMs);
}

// May be called at any time: outside the mode it does nothing.
void leaveHotSpotMode() {
    Shell& s = shell();
    if (!input.hotSpotMode) return;
    input.hotSpotMode = false;
    if (s.toolbar) SendMessageA(s.toolbar, TB_PRESSBUTTON, kCommandSetHotSpot, MAKELPARAM(FALSE, 0));
}

bool hotSpotModeOn() { return input.hotSpotMode; }

bool setHotSpotAvailable() {
    const ImageFormat* f = shell().workspace.current();
    return workspaceIsCursor() && f && f->hasImage();
}

void resetCanvasInput() {
    Shell& s = shell();
    CanvasEnv env = currentEnv();
    // A stroke is ended before the hover is cleared. It goes the same way as a lost capture, so a
    // tool or image change needs no path of its own.
    if (input.buttonDown) apply(s.frame, canvasCaptureLost(input, env));
    apply(s.frame, clearCanvasHover(input, env));
}

LRESULT CALLBACK TrackProc(int code, WPARAM wParam, LPARAM lParam) {
    // For codes below zero a hook must only pass the call on; the test for HC_ACTION sends those
    // to the last line.
    if (code == HC_ACTION && wParam == WM_MOUSEMOVE && lParam) {
        const auto* m = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        HWND frame = shell().frame;
        POINT p = m->pt;
        // The hook reports screen coordinates, so they are converted before the test against the
        // canvas's hit area.
        if (frame && ScreenToClient(frame, &p) && !currentCanvasGeometry().hit.contains(p.x, p.y)) {
            // The handle moves to a local before apply runs. Otherwise a reply with stopTracking
            // would unhook it while it is still needed for CallNextHookEx, and a hook newly
            // installed by the reply would be mixed up with this one.
            HHOOK hook = leaveHook;
            leaveHook = nullptr;
            CanvasEnv env = currentEnv();
            apply(frame, canvasMouseLeave(input, env));
            LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
            // Unhooked only after the call has been passed on, since CallNextHookEx is given this
            // handle.
            if (hook) UnhookWindowsHookEx(hook);
            return result;
        }
    }
    return CallNextHookEx(leaveHook, code, wParam, lParam);
}

}  // namespace easelry
