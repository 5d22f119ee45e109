// Files dropped on the frame from the desktop: a Unix program drags them
// over the frame's X window with the XDND protocol, as a file manager does,
// and Wine hands them to the program. Each file becomes or replaces the
// format of its size; the import dialogs are answered with the real pointer,
// and the saved icon holds what was dropped.
#include <windows.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "blackbox_test.h"
#include "editor/pixel_access.h"
#include "formats/icon_io.h"
#include "workspace/workspace.h"

namespace easelry::gui {
namespace {

// Drags the files named after the target X window and the root point over
// that window and drops them; exit status 0 once the target finished.
constexpr char kXdndSource[] = R"PY(
import sys, time
from Xlib import X, display, protocol, Xatom

target, px, py = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
uris = ''.join('file://' + p + '\r\n' for p in sys.argv[4:]).encode()
d = display.Display()
atom = d.intern_atom
uri_list = atom('text/uri-list')
source = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
source.set_selection_owner(atom('XdndSelection'), X.CurrentTime)
window = d.create_resource_object('window', target)
aware = window.get_full_property(atom('XdndAware'), Xatom.ATOM)
if not aware:
    sys.exit('the target window takes no drops')
version = min(5, aware.value[0])

def send(name, data):
    window.send_event(protocol.event.ClientMessage(window=window, client_type=atom(name), data=(32, data)),
                      X.NoEventMask)
    d.flush()

def serve(until, seconds):
    end = time.time() + seconds
    while time.time() < end:
        while d.pending_events():
            ev = d.next_event()
            if ev.type == X.SelectionRequest:
                prop = ev.property or ev.target
                if ev.target == uri_list:
                    ev.requestor.change_property(prop, uri_list, 8, uris)
                elif ev.target == atom('TARGETS'):
                    ev.requestor.change_property(prop, Xatom.ATOM, 32, [uri_list])
                else:
                    prop = X.NONE
                ev.requestor.send_event(protocol.event.SelectionNotify(
                    time=ev.time, requestor=ev.requestor, selection=ev.selection, target=ev.target,
                    property=prop), X.NoEventMask)
                d.flush()
            elif ev.type == X.ClientMessage and until and d.get_atom_name(ev.client_type) == until:
                return ev
        time.sleep(0.01)
    return None

send('XdndEnter', [source.id, version << 24, uri_list, 0, 0])
serve(None, 1.0)
send('XdndPosition', [source.id, 0, (px << 16) | py, X.CurrentTime, atom('XdndActionCopy')])
status = serve('XdndStatus', 5)
if not status or not status.data[1][1] & 1:
    send('XdndLeave', [source.id, 0, 0, 0, 0])
    sys.exit('the drop was refused')
send('XdndDrop', [source.id, 0, X.CurrentTime, 0, 0])
sys.exit(0 if serve('XdndFinished', 10) else 'the target did not finish the drop')
)PY";

using DroppedFiles = BlackBoxTest;

// Three files dropped at once: a 32 x 32 bitmap fills the blank format of
// its size without a question; a 7 x 7 one is refused with the size limits
// ("Skip this file" clicked); a 64 x 64 PNG made by ImageMagick is not in
// the format list, and "Add Format" makes its format. The list shows two
// formats, and Save writes both with the dropped colours.
TEST_F(DroppedFiles, DraggedFromTheDesktopEachBecomesItsFormat) {
    if (!underWine()) GTEST_SKIP() << "the drag comes from Wine's X side";
    const std::string dir = workFolder();
    const std::string blue = dir + "\\blue32.bmp", tiny = dir + "\\tiny7.bmp", red = dir + "\\red64.png";
    const std::string script = dir + "\\xdnd_drop.py", log = dir + "\\xdnd.log";
    ASSERT_TRUE(writeFile(blue, solidBitmapFile(32, 32, 0x2040C0)));
    ASSERT_TRUE(writeFile(tiny, solidBitmapFile(7, 7, 0xFF0000)));
    ASSERT_TRUE(writeFile(script, std::vector<uint8_t>(kXdndSource, kXdndSource + sizeof kXdndSource - 1)));
    ASSERT_TRUE(runUnixShell("/usr/bin/convert -size 64x64 xc:'#C00000' PNG24:'" + unixPathOf(red) + "'"));
    ASSERT_TRUE(fileExists(red)) << "ImageMagick made no PNG";
    FormatOrder order{};
    order[0] = {32, 32, TrueColor};
    const auto orderBytes = encodeFormatOrder(order);
    ASSERT_TRUE(settings().writeBinary("Persistent", "New Format Order", orderBytes.data(), orderBytes.size()));

    Process* p = start();
    ASSERT_NE(p, nullptr);
    HWND frame = waitForFrame(*p);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(p->settle());
    const std::string title = windowText(frame);
    const auto xWindow = reinterpret_cast<uintptr_t>(GetPropA(frame, "__wine_x11_whole_window"));
    ASSERT_NE(xWindow, 0u) << "the frame has no X window of its own";
    const RECT client = clientRect(frame);
    POINT at{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(frame, &at);

    // The drag runs to its end while the program shows its questions.
    const std::string drag = "/usr/bin/python3 '" + unixPathOf(script) + "' " + std::to_string(xWindow) + " " +
                             std::to_string(at.x) + " " + std::to_string(at.y) + " '" + unixPathOf(blue) + "' '" +
                             unixPathOf(tiny) + "' '" + unixPathOf(red) + "' > '" + unixPathOf(log) + "' 2>&1";
    ASSERT_TRUE(runUnixShell(drag + " || echo failed >> '" + unixPathOf(log) + "'"));
    const auto logBytes = readFile(log).value_or(std::vector<uint8_t>{});
    ASSERT_TRUE(logBytes.empty()) << std::string(logBytes.begin(), logBytes.end());

    HWND problem = waitForDialog(*p, kTimeoutMs, "Import Image Format");
    ASSERT_NE(problem, nullptr) << describeDialogs(p->id());
    ASSERT_NE(GetDlgItem(problem, 871), nullptr) << "the first question is about the 7 x 7 file";
    EXPECT_EQ(windowText(GetDlgItem(problem, 871)), "Image width and height must be between 8 and 128 pixels.");
    EXPECT_NE(windowText(GetDlgItem(problem, 870)).find("tiny7.bmp"), std::string::npos);
    screenshot("refused");
    ASSERT_TRUE(bringToFront(problem));
    ASSERT_TRUE(clickWithPointerUntil(GetDlgItem(problem, 884), [&] { return !IsWindowVisible(problem); }));  // Skip
    ASSERT_TRUE(waitForWindowGone(problem, kTimeoutMs));

    HWND add = waitForDialog(*p, kTimeoutMs, "Import Image Format");
    ASSERT_NE(add, nullptr) << describeDialogs(p->id());
    ASSERT_NE(GetDlgItem(add, 883), nullptr) << "the second question offers Add Format";
    EXPECT_EQ(windowText(GetDlgItem(add, 873)), "64");
    EXPECT_EQ(windowText(GetDlgItem(add, 874)), "64");
    EXPECT_NE(windowText(GetDlgItem(add, 870)).find("red64.png"), std::string::npos);
    screenshot("add-format");
    ASSERT_TRUE(bringToFront(add));
    ASSERT_TRUE(clickWithPointerUntil(GetDlgItem(add, 883), [&] { return !IsWindowVisible(add); }));  // Add Format
    ASSERT_TRUE(waitForWindowGone(add, kTimeoutMs));
    ASSERT_TRUE(p->settle());

    // What the user sees: the list holds both formats, the title says the
    // icon has changed, and the canvas shows the last picture.
    HWND list = nullptr;
    for (HWND child : childWindows(frame))
        if (windowClass(child) == "ListBox") list = child;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    screenshot("dropped");

    // Save as a user would; the file holds both pictures.
    const std::string path = dir + "\\dropped.ico";
    ASSERT_TRUE(postCommand(frame, 1023, 1));
    HWND dialog = waitForDialog(*p, kTimeoutMs);
    ASSERT_NE(dialog, nullptr) << describeDialogs(p->id());
    ASSERT_TRUE(enterFileName(dialog, path));
    ASSERT_TRUE(waitForWindowGone(dialog, kTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return fileExists(path) && windowText(frame) != title; }, kTimeoutMs));
    auto bytes = readFile(path);
    ASSERT_TRUE(bytes.has_value());
    Workspace live;
    PaletteState palette;
    IconReadResult r = readIconFile(bytes->data(), bytes->size(), live, palette);
    ASSERT_EQ(r.status, IconReadStatus::Read);
    ASSERT_EQ(r.workspace.formats.size(), 2u);
    int found = 0;
    for (const ImageFormat& f : r.workspace.formats) {
        PixelState px;
        ASSERT_TRUE(readPixel(f, f.width / 2, f.height / 2, px));
        if (f.width == 32) {
            EXPECT_EQ(px.value & 0xFFFFFF, 0xC04020u) << "the blue bitmap (stored as 0xBBGGRR)";
            ++found;
        } else if (f.width == 64) {
            EXPECT_EQ(px.value & 0xFFFFFF, 0x0000C0u) << "the red PNG";
            ++found;
        }
        EXPECT_FALSE(px.mask);
    }
    EXPECT_EQ(found, 2);
    ASSERT_TRUE(closeFrame(*p, frame));
}

}  // namespace
}  // namespace easelry::gui
