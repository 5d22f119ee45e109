// Painting on the live frame with mouse messages: each tool's strokes, sent
// as button and move messages at the client positions of canvas cells,
// leave the image the core's tools make of the same strokes; the saved file
// holds it, and Undo takes each stroke back.
#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_layout.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/controls.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "editor/tools.h"
#include "formats/icon_io.h"
#include "inproc_fixture.h"

namespace easelry::inproc {
namespace {

struct Stroke {
    int command;                 // the tool command chosen first
    int button;                  // 0 left, 1 right
    std::vector<CellPos> path;   // press at the first, moves, release at the last
};

LPARAM clientOf(CellPos p) {
    const LayoutRect r = cellOf(currentCanvasGeometry(), p.x, p.y);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Sends the stroke to the frame as the mouse would.
void sendStroke(HWND frame, const Stroke& s) {
    const UINT down = s.button ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, up = s.button ? WM_RBUTTONUP : WM_LBUTTONUP;
    const WPARAM held = s.button ? MK_RBUTTON : MK_LBUTTON;
    SendMessageA(frame, WM_MOUSEMOVE, 0, clientOf(s.path.front()));
    SendMessageA(frame, down, held, clientOf(s.path.front()));
    for (size_t i = 1; i < s.path.size(); ++i) SendMessageA(frame, WM_MOUSEMOVE, held, clientOf(s.path[i]));
    SendMessageA(frame, up, 0, clientOf(s.path.back()));
}

// The same stroke through the tools directly, on a copy.
void applyStroke(ImageFormat& image, InkState& inks, const Stroke& s) {
    const Shell& sh = shell();
    ToolContext ctx;
    ctx.image = &image;
    ctx.inks = &inks;
    const ToolAndFill tf = toolOfCommand(s.command);
    ctx.options.tool = s.command;
    ctx.options.fillKind = tf.fillKind;
    ctx.options.brushShape = sh.settings.state.brushShape;
    ctx.options.eraserSize = sh.settings.state.eraserShape + 1;
    StrokeState stroke;
    pressTool(stroke, ctx, s.button, s.path.front().x, s.path.front().y, false);
    for (size_t i = 1; i < s.path.size(); ++i) moveTool(stroke, ctx, s.path[i].x, s.path[i].y, false);
    releaseTool(stroke, ctx);
}

class PaintInproc : public InProcessTest {
protected:
    void TearDown() override {
        if (shell().frame) setWorkspaceDirty(false);
        {
            ModalAnswerer dontSave(IDNO);
            InProcessTest::TearDown();
        }
    }
};

TEST_F(PaintInproc, EveryToolPaintsWhatTheCorePaintsAndUndoTakesItBack) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    ImageFormat* f = s.workspace.current();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->hasImage());
    const int32_t w = f->width, h = f->height;
    ASSERT_GE(w, 16);
    ASSERT_GE(h, 16);
    // Two paint colours that differ from each other and from the blank image.
    s.inks.colorA.kind = InkKind::Color;
    s.inks.colorA.pixelValue = f->colorFormat == TrueColor || f->colorFormat == WindowsXP ? 0x0000FFu : 1u;
    s.inks.colorA.inkAlpha = 255;
    s.inks.colorB.kind = InkKind::Color;
    s.inks.colorB.pixelValue = f->colorFormat == TrueColor || f->colorFormat == WindowsXP ? 0xFF0000u : 2u;
    s.inks.colorB.inkAlpha = 255;
    s.inks.drawingInk = s.inks.colorA;

    const std::vector<Stroke> strokes = {
        {1077, 0, {{1, 1}, {6, 1}, {6, 5}}},             // pencil
        {1077, 1, {{2, 3}, {4, 3}}},                     // pencil, Color B
        {1078, 0, {{0, 8}, {5, 10}, {9, 14}}},           // straight line
        {1079, 1, {{10, 2}, {12, 4}}},                   // brush, Color B
        {1082, 0, {{8, 6}, {12, 9}, {14, 11}}},          // rectangle
        {1084, 1, {{1, 12}, {4, 15}}},                   // solid rectangle, Color B
        {1086, 0, {{6, 12}, {11, 15}}},                  // filled ellipse
        {1081, 0, {{3, 1}, {5, 1}}},                     // colour eraser: Color A pixels become Color B
        {1080, 0, {{15, 0}}},                            // flood
    };
    ImageFormat expected = *f;
    InkState expectedInks = s.inks;
    std::vector<std::vector<uint8_t>> history = {f->dib};
    for (const Stroke& st : strokes) {
        SendMessageA(s.frame, WM_COMMAND, static_cast<WPARAM>(st.command), 0);
        sendStroke(s.frame, st);
        applyStroke(expected, expectedInks, st);
        pumpPending();
        EXPECT_EQ(f->dib, expected.dib) << "tool " << st.command << " button " << st.button;
        EXPECT_NE(f->dib, history.back()) << "tool " << st.command << " painted nothing";
        EXPECT_FALSE(canvasInputState().buttonDown);
        EXPECT_EQ(s.inks.drawingInk, s.inks.colorA) << "the right button's ink ends with its stroke";
        history.push_back(f->dib);
    }
    EXPECT_TRUE(workspaceDirty());

    // The file written from the workspace holds the painted image.
    const std::vector<uint8_t> bytes = writeIconFile(s.workspace, ResourceType::Icon);
    ASSERT_FALSE(bytes.empty());
    Workspace reference = s.workspace;
    reference.formats[size_t(reference.currentIndex)].dib = expected.dib;
    EXPECT_EQ(bytes, writeIconFile(reference, ResourceType::Icon));

    // Undo walks the strokes back one by one.
    for (size_t i = strokes.size(); i-- > 0;) {
        SendMessageA(s.frame, WM_COMMAND, 1041, 0);
        pumpPending();
        EXPECT_EQ(f->dib, history[i]) << "undo of stroke " << i;
    }
}

TEST_F(PaintInproc, StrokesSurviveTheButtonsAndThePointerGoingAstray) {
    ASSERT_TRUE(start());
    Shell& s = shell();
    ImageFormat* f = s.workspace.current();
    ASSERT_NE(f, nullptr);
    SendMessageA(s.frame, WM_COMMAND, 1077, 0);
    s.inks.colorA.pixelValue = f->colorFormat == TrueColor || f->colorFormat == WindowsXP ? 0x0000FFu : 1u;
    s.inks.colorB.pixelValue = f->colorFormat == TrueColor || f->colorFormat == WindowsXP ? 0xFF0000u : 2u;
    ImageFormat expected = *f;
    InkState expectedInks = s.inks;

    // Down at (1, 1), a right button on the way (ignored), off the frame far
    // away, back in at (1, 4): a row segment and a column, nothing more.
    SendMessageA(s.frame, WM_LBUTTONDOWN, MK_LBUTTON, clientOf({1, 1}));
    SendMessageA(s.frame, WM_MOUSEMOVE, MK_LBUTTON, clientOf({3, 1}));
    SendMessageA(s.frame, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, clientOf({9, 9}));
    SendMessageA(s.frame, WM_RBUTTONUP, MK_LBUTTON, clientOf({9, 9}));
    SendMessageA(s.frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-300 & 0xFFFF, 5000 & 0xFFFF));
    SendMessageA(s.frame, WM_MOUSEMOVE, MK_LBUTTON, clientOf({3, 4}));
    SendMessageA(s.frame, WM_LBUTTONUP, 0, clientOf({3, 4}));
    applyStroke(expected, expectedInks, {1077, 0, {{1, 1}, {3, 1}, {3, 4}}});
    EXPECT_EQ(f->dib, expected.dib);

    // A capture taken away mid-drag ends the rectangle without painting it.
    SendMessageA(s.frame, WM_COMMAND, 1082, 0);
    const std::vector<uint8_t> before = f->dib;
    SendMessageA(s.frame, WM_LBUTTONDOWN, MK_LBUTTON, clientOf({5, 5}));
    SendMessageA(s.frame, WM_MOUSEMOVE, MK_LBUTTON, clientOf({9, 9}));
    SendMessageA(s.frame, WM_CAPTURECHANGED, 0, 0);
    EXPECT_FALSE(canvasInputState().buttonDown);
    SendMessageA(s.frame, WM_LBUTTONUP, 0, clientOf({9, 9}));
    EXPECT_EQ(f->dib, before);
}

}  // namespace
}  // namespace easelry::inproc
