// The frame's client area: toolbars, status bar, tool and format buttons, the format list, the wells (app/win32,
// the frame).
#include "app/win32/controls.h"
#include "editor/win32/modifiers_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame_geometry.h"
#include "app/frame_layout.h"
#include "app/format_dialogs.h"
#include "app/ink_wells.h"
#include "app/view_state.h"
#include "app/well_tooltip.h"
#include "app/win32/canvas_view.h"
#include "app/win32/commands.h"
#include "app/win32/flyouts.h"
#include "shell/win32/messages.h"
#include "app/win32/preview_window.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "app/win32/thumbnails.h"
#include "app/win32/text_window.h"
#include "palette/win32/palette_window.h"
#include "resources/resource.h"

#ifndef IDB_TOOLBAR
// Only the first name is tested, so the five have to be defined together, either in the resource
// header or here.
#define IDB_TOOLBAR 100
#define IDB_TOOLS 101
#define IDB_WINDOWS 102
#define IDB_TRANSFORMS 103
#define IDB_FORMATS 104
#endif

namespace easelry {

namespace {

// These two numbers go into the list's popup menu and come back to dispatchCommand as cases 1134
// and 1135.
constexpr UINT kCmdRemoveFormatFromList = 1134;
constexpr UINT kCmdCreateFormatFromList = 1135;

// The colour that stands for "transparent" in the controls' bitmaps.
constexpr COLORREF kToolbarKeyColor = RGB(255, 0, 255);

constexpr int kMainToolbarId = 100;
constexpr int kTextureToolbarId = 101;
constexpr int kStatusBarId = 1066;
constexpr int kFormatListId = 1124;
constexpr int kEditModeSelectorId = 1113;
constexpr int kColorFormatLabelId = 1114;

// The tool buttons in strip order; the shape button shows its variant.
constexpr int kToolButtons[] = {1076, 1077, 1078, 1079, 1080, 1081, 1082, 1088, 1089, 1090};
// The numbers in this table and the next two run without gaps in the order of their image strips:
// onDrawItem takes a button's image as its id minus the first id, so 1075 draws image 2.
constexpr int kWindowButtons[] = {1073, 1074, 1075};
constexpr int kTransformButtons[] = {1091, 1092, 1093, 1094, 1095, 1096, 1097};
constexpr int kFormatButtons[] = {1120, 1121};

// The windows, images and last layout of the frame's controls. createControls and destroyControls
// reset it to empty, and the functions below test the handles for null, which lets many of them be
// called before the controls exist.
struct Controls {
    HWND toolbar = nullptr, textureBar = nullptr, status = nullptr, formatList = nullptr;
    HWND editModes = nullptr, formatLabel = nullptr, tooltip = nullptr;
    HIMAGELIST toolbarImages = nullptr;
    HBITMAP toolImages = nullptr, windowImages = nullptr, transformImages = nullptr, formatImages = nullptr;
    // Holds the buttons that were really created; the format buttons are missing while the formats
    // are locked.
    std::vector<HWND> buttons;
    int toolbarHeight = 0;
    int statusHeight = 0;
    // The texts are kept here as well as in the status bar, so they can be set again after its
    // parts are rearranged.
    std::string statusTexts[3];
    // The button under the mouse, or null; drawStripButton gives it a raised edge.
    HWND hotButton = nullptr;
    // This and listRect are the last layout applied. layoutFrame compares a new one with them to
    // see whether anything has to move.
    CanvasGeometry geometry;
    LayoutRect listRect;
};
Controls ui;
PixelSurface wellSurface;  // the inside of a colour well, for blitting

// Shown in its own right (its parent may not be shown yet during start-up).
bool windowShown(HWND w) { return w && (GetWindowLongPtrA(w, GWL_STYLE) & WS_VISIBLE); }

// The width in pixels in the font selected into dc, so callers select the control's font first. It
// is 0 if the measurement fails.
int textWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Gives null for a button that was not made, such as 1120 while the formats are locked, so callers
// test the result.
HWND button(int id) {
    for (HWND b : ui.buttons)
        if (GetDlgCtrlID(b) == id) return b;
    return nullptr;
}

// The tooltip of a control; `relayed`: the control's own subclass hands the
// tooltip its mouse messages (the owner-drawn buttons), else the tooltip
// subclasses the control for them.
void addTool(HWND control, int id, bool relayed = false) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId a window handle instead of a number. onNotify relies on this flag to
    // find the control's id.
    ti.uFlags = TTF_IDISHWND | (relayed ? 0u : UINT(TTF_SUBCLASS));
    ti.hwnd = shell().frame;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    // The tooltip asks for its text each time it is needed, and onNotify answers. The text can
    // therefore follow the tool variant and the inks.
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    (void)id;
    SendMessageA(ui.tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

// Adds tooltips, flyouts and the hot look to the owner-drawn buttons. Each message still goes on
// to the button's own procedure at the end, so clicks work as usual.
LRESULT CALLBACK buttonSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    // Moves, presses and releases (not double clicks) go to the tooltip too.
    if (ui.tooltip && (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN ||
                       m == WM_RBUTTONUP || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP)) {
        // The tooltip expects a whole MSG, which is put together again here from the procedure's
        // arguments.
        MSG relay{w, m, wp, lp, GetMessageTime(), {}};
        const DWORD at = GetMessagePos();
        // The position is in screen coordinates. The macros keep the sign, which matters on a
        // monitor left of or above the main one.
        relay.pt = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        SendMessageA(ui.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
    }
    switch (m) {
        case WM_LBUTTONDOWN: {
            // The Brush, Color Eraser and shape buttons open their options at the press.
            const int id = GetDlgCtrlID(w);
            if (id == 1079 || id == 1081 || id == 1082) openFlyout(id, w);
            break;
        }
        case WM_MOUSEMOVE:
            // Work is done only when the mouse enters another button; later moves over the same
            // one repaint nothing. The old button is repainted too, to lose its raised edge.
            if (ui.hotButton != w) {
                HWND old = ui.hotButton;
                ui.hotButton = w;
                if (old) InvalidateRect(old, nullptr, FALSE);
                InvalidateRect(w, nullptr, FALSE);
                // A request for WM_MOUSELEAVE serves once, so it is made anew at each entry.
                TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, w, 0};
                TrackMouseEvent(&t);
            }
            break;
        case WM_MOUSELEAVE:
            // The next button may already be the hot one when this message arrives. The test keeps
            // its mark from being wiped out.
            if (ui.hotButton == w) ui.hotButton = nullptr;
            InvalidateRect(w, nullptr, FALSE);
            break;
        default:
            break;
    }
    return DefSubclassProc(w, m, wp, lp);
}

// Creates an owner-drawn button as a child of the frame, so its drawing requests reach onDrawItem
// through the frame. A button that could not be created is left out of the list.
HWND makeButton(int id, int x, int y, int w, int h) {
    Shell& s = shell();
    HWND b = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x, y, w, h, s.frame,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), s.instance, nullptr);
    if (!b) return nullptr;
    SetWindowSubclass(b, buttonSubclass, 1, 0);
    ui.buttons.push_back(b);
    // The button passes on its mouse messages itself, so the tooltip must not subclass it as well.
    addTool(b, id, true);
    return b;
}

// As a DIB section the bitmap keeps its own colours instead of being converted to the display's
// format, so the key colour can be matched exactly.
HBITMAP loadStrip(int id) {
    return static_cast<HBITMAP>(LoadImageA(shell().instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                           LR_CREATEDIBSECTION));
}

// Builds the main toolbar, then places the edit-mode selector, the format label and the texture
// button from the right edge of its last entry. The positions depend on the interface font,
// because the selector is as wide as its longest text needs.
void createToolbar() {
    Shell& s = shell();
    ui.toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                                 WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                     CCS_NORESIZE | CCS_NOPARENTALIGN,
                                 0, 4, 400, 26, s.frame, reinterpret_cast<HMENU>(kMainToolbarId), s.instance, nullptr);
    if (!ui.toolbar) return;
    // The control has to know the size of TBBUTTON before buttons are added.
    SendMessageA(ui.toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ui.toolbarImages = ImageList_Create(18, 17, ILC_COLOR24 | ILC_MASK, 13, 0);
    if (HBITMAP strip = loadStrip(IDB_TOOLBAR)) {
        // The image list takes a copy and makes the key colour transparent, so the strip can be
        // deleted straight away.
        ImageList_AddMasked(ui.toolbarImages, strip, kToolbarKeyColor);
        DeleteObject(strip);
    }
    SendMessageA(ui.toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(ui.toolbarImages));
    bool linked = !s.standaloneMode;
    // Each entry starts with its image and its command. State 0 means disabled until
    // showToolbarStates or refreshPasteButton enables it; New and Open also start that way when
    // the program is linked to a partner. Image numbers follow the strip, not the order on the
    // bar.
    const TBBUTTON buttons[] = {
        {0, 1021, BYTE(linked ? 0 : TBSTATE_ENABLED), BTNS_BUTTON, {}, 0, 0},
        {1, 1022, BYTE(linked ? 0 : TBSTATE_ENABLED), BTNS_BUTTON, {}, 0, 0},
        {2, 1023, 0, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {5, 1043, 0, BTNS_BUTTON, {}, 0, 0},
        {6, 1044, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {7, 1045, 0, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {3, 1041, 0, BTNS_BUTTON, {}, 0, 0},
        {4, 1042, 0, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {8, 1122, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {9, 1123, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
    };
    SendMessageA(ui.toolbar, TB_ADDBUTTONSA, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
    SendMessageA(ui.toolbar, TB_AUTOSIZE, 0, 0);
    RECT r{};
    // The last entry is a separator, and its right edge is where the selector begins.
    SendMessageA(ui.toolbar, TB_GETITEMRECT, std::size(buttons) - 1, reinterpret_cast<LPARAM>(&r));
    ui.toolbarHeight = 26;

    // The edit-mode selector and the colour-format label, right of the buttons.
    ui.editModes = CreateWindowExA(0, "COMBOBOX", nullptr, WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, r.right + 4, 2,
                                   200, 200, ui.toolbar, reinterpret_cast<HMENU>(kEditModeSelectorId), s.instance,
                                   nullptr);
    HFONT font = s.interfaceFont ? s.interfaceFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageA(ui.editModes, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (ui.editModes) addTool(ui.editModes, kEditModeSelectorId);
    // A window's DC does not come with the font set by WM_SETFONT, so the font is selected by hand
    // for measuring.
    HDC dc = GetDC(ui.editModes);
    HGDIOBJ old = SelectObject(dc, font);
    int widest = 0;
    // The five names are added in the order of the modes. The list does not sort them, so a
    // position in it is the mode number that dispatchCommand reads and showFormatLabel sets.
    for (int i = 0; i < 5; ++i) {
        std::string item = loadText(2143 + i);
        widest = std::max(widest, textWidth(dc, item));
        int at = static_cast<int>(SendMessageA(ui.editModes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
        SendMessageA(ui.editModes, CB_SETITEMDATA, at, i + 1);
    }
    SelectObject(dc, old);
    ReleaseDC(ui.editModes, dc);
    // For a drop-down list the height includes the opened list, so 200 is not the height of the
    // closed box.
    SetWindowPos(ui.editModes, nullptr, 0, 0, widest + 30, 200, SWP_NOMOVE | SWP_NOZORDER);
    // The toolbar holds the selector whole.
    SetWindowPos(ui.toolbar, nullptr, 0, 0, r.right + 4 + widest + 30 + 4, 26, SWP_NOMOVE | SWP_NOZORDER);
    // The label takes almost the same place as the selector; showFormatLabel shows one and hides
    // the other.
    ui.formatLabel = CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_CENTERIMAGE, r.right + 8, 2, 160, 22, ui.toolbar,
                                     reinterpret_cast<HMENU>(kColorFormatLabelId), s.instance, nullptr);
    SendMessageA(ui.formatLabel, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

    // Starts hidden. With the last entry ending at 250 and the longest name 100 wide, the selector
    // runs from 254 to 384, the toolbar ends at 388 and this bar begins at 390.
    ui.textureBar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                                    WS_CHILD | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE |
                                        CCS_NOPARENTALIGN,
                                    r.right + widest + 40, 4, 30, 26, s.frame,
                                    reinterpret_cast<HMENU>(kTextureToolbarId), s.instance, nullptr);
    if (ui.textureBar) {
        SendMessageA(ui.textureBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // Both toolbars use the same image list. A toolbar does not own its list, so
        // destroyControls frees it once.
        SendMessageA(ui.textureBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(ui.toolbarImages));
        // A check button stays down or up after a click; setTextureButtonChecked brings it in line
        // with the setting.
        TBBUTTON texture{12, 1115, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0};
        SendMessageA(ui.textureBar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&texture));
    }
    s.toolbar = ui.toolbar;
}

void createStatusBar() {
    Shell& s = shell();
    // The size can be zero, because a status bar places itself along the bottom of its parent.
    ui.status = CreateWindowExA(0, STATUSCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                s.frame, reinterpret_cast<HMENU>(kStatusBarId), s.instance, nullptr);
    if (!ui.status) return;
    RECT r;
    GetWindowRect(ui.status, &r);
    // The control chooses its own height from its font, so it is read back after creation.
    ui.statusHeight = r.bottom - r.top;
    s.statusBar = ui.status;
}

// Divides the status bar according to the client width and the widest texts expected in its parts.
// It has to run again after each change of the frame's width.
void layoutStatusParts() {
    if (!ui.status) return;
    RECT client;
    GetClientRect(shell().frame, &client);
    // The sample texts are measured in the status bar's own font.
    HDC dc = GetDC(ui.status);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(ui.status, WM_GETFONT, 0, 0)));
    StatusParts p = statusParts(client.right, GetSystemMetrics(SM_CXSIZE), textWidth(dc, "  255,255,255:255X"),
                                textWidth(dc, "  99,99XX"));
    SelectObject(dc, old);
    ReleaseDC(ui.status, dc);
    // The right edge -1 stretches the fourth part to the end of the bar.
    int parts[4] = {p.part0Right, p.part1Right, p.part2Right, -1};
    SendMessageA(ui.status, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    // The kept texts are set again once the parts have their new edges. The fourth part has no
    // text of its own here.
    for (int i = 0; i < 3; ++i) SendMessageA(ui.status, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(ui.statusTexts[i].c_str()));
}

// The wells are painted by the frame: their tooltips are areas of it.
RECT wellRect(int index) {
    // The wells are 14 pixels wide and 20 high, side by side: the first covers x from 2 to 16, the
    // second from 16 to 30. paintWells uses the same numbers, so a change has to be made in both
    // places.
    int top = topBandHeight(windowShown(ui.toolbar)) - 4;
    return RECT{2 + 14 * index, top, 16 + 14 * index, top + 20};
}

void addWellTools() {
    for (int i = 0; i < 2; ++i) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        // There is no TTF_IDISHWND here: uId is the plain number 1111 or 1112, which tooltipText
        // recognises as Color A and Color B.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = shell().frame;
        ti.uId = static_cast<UINT_PTR>(1111 + i);
        ti.rect = wellRect(i);
        ti.lpszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(ui.tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// The wells move when the toolbar is shown or hidden, and their tooltip areas have to follow. The
// frame handle together with uId picks the tool, so both must match the values used in
// addWellTools.
void moveWellTools() {
    for (int i = 0; i < 2; ++i) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = shell().frame;
        ti.uId = static_cast<UINT_PTR>(1111 + i);
        ti.rect = wellRect(i);
        SendMessageA(ui.tooltip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// Creates the buttons in provisional places that assume a visible toolbar; layoutFrame moves them
// to their real ones. The format buttons even share one spot until then.
void createButtons() {
    // The tool strip: one button every 30 pixels from 30 below the work area's top.
    int top = topBandHeight(true) - 4;  // below the toolbar
    for (size_t i = 0; i < std::size(kToolButtons); ++i) makeButton(kToolButtons[i], 2, top + 30 + 30 * int(i), 28, 28);
    for (size_t i = 0; i < std::size(kWindowButtons); ++i) makeButton(kWindowButtons[i], 44 + 20 * int(i), top, 20, 20);
    for (size_t i = 0; i < std::size(kTransformButtons); ++i)
        makeButton(kTransformButtons[i], 189 + 20 * int(i), top, 20, 20);
    // Locked formats mean no buttons for adding and removing them. Code that looks them up gets
    // null.
    if (!shell().formatsLocked)
        for (size_t i = 0; i < std::size(kFormatButtons); ++i) makeButton(kFormatButtons[i], 0, top, 22, 20);
    // The four strips stay loaded for as long as the controls exist and are deleted in
    // destroyControls.
    ui.toolImages = loadStrip(IDB_TOOLS);
    ui.windowImages = loadStrip(IDB_WINDOWS);
    ui.transformImages = loadStrip(IDB_TRANSFORMS);
    ui.formatImages = loadStrip(IDB_FORMATS);
}

void createFormatList() {
    Shell& s = shell();
    // An owner-drawn list box without LBS_HASSTRINGS stores the value given to LB_ADDSTRING as the
    // item's data, which is how rebuildFormatList keeps record numbers in it. LBS_NOTIFY brings
    // the selection changes to the frame.
    ui.formatList = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
                                        LBS_NOINTEGRALHEIGHT,
                                    0, 0, s.formatListWidth, 100, s.frame, reinterpret_cast<HMENU>(kFormatListId),
                                    s.instance, nullptr);
    addTool(ui.formatList, kFormatListId);
}

// Draws an owner-drawn button from its strip of imageWidth x imageHeight
// images: normal, hot or pressed.
void drawStripButton(const DRAWITEMSTRUCT& d, HBITMAP strip, int index, int imageWidth, int imageHeight,
                     bool pressed) {
    RECT r = d.rcItem;
    const bool disabled = (d.itemState & ODS_DISABLED) != 0;
    // A disabled button gets no raised edge, even with the mouse over it.
    bool hot = ui.hotButton == d.hwndItem && !disabled;
    // A button looks down while the mouse presses it, and also when the caller says so: for the
    // chosen tool or a window that is open.
    bool down = pressed || (d.itemState & ODS_SELECTED);
    FillRect(d.hDC, &r, GetSysColorBrush(down ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    if (down) {
        DrawEdge(d.hDC, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot) {
        DrawEdge(d.hDC, &r, BDR_RAISEDINNER, BF_RECT);
    }
    // Without a strip the face and the edge have still been drawn; the image and the focus frame
    // are left out.
    if (!strip) return;
    HDC mem = CreateCompatibleDC(d.hDC);
    HGDIOBJ old = SelectObject(mem, strip);
    // The image is centred and moves one pixel right and down when pressed. A 24-pixel image in a
    // 28-pixel button starts at 2, or at 3 while down.
    int x = r.left + (r.right - r.left - imageWidth) / 2 + (down ? 1 : 0);
    int y = r.top + (r.bottom - r.top - imageHeight) / 2 + (down ? 1 : 0);
    // The images lie side by side in the strip, so image 3 of a strip of 24-pixel images starts at
    // x = 72. Pixels in the key colour are left out.
    transparentCopy(d.hDC, x, y, imageWidth, imageHeight, mem, index * imageWidth, 0, kToolbarKeyColor);
    // The strip is taken out here, because the fading below uses the same memory DC for another
    // bitmap.
    SelectObject(mem, old);
    // The blend function is looked up at run time and may be null; a disabled button then shows
    // its image unfaded.
    if (disabled && shell().entry.alphaBlend) {
        // A button that does nothing now shows its image faded into the face.
        HBITMAP face = CreateCompatibleBitmap(d.hDC, 1, 1);
        HGDIOBJ before = SelectObject(mem, face);
        SetPixel(mem, 0, 0, GetSysColor(COLOR_BTNFACE));
        // The weight 170 of 255 gives two thirds button face and one third image. One pixel of the
        // face colour is stretched over the whole image.
        BLENDFUNCTION fade{AC_SRC_OVER, 0, 170, 0};
        shell().entry.alphaBlend(d.hDC, x, y, imageWidth, imageHeight, mem, 0, 0, 1, 1, fade);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(mem, before);
        DeleteObject(face);
    }
    DeleteDC(mem);
    if (d.itemState & ODS_FOCUS) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(d.hDC, &f);
    }
}

// The strip holds the first six tools at 0 to 5, the shape variants from 6 on and the last three
// tools at 12 to 14. Shape variant 3 therefore draws image 9, which leaves room for six variants.
int toolImageIndex(int id) {
    const ToolChoice& t = shell().tools;
    switch (id) {
        case 1082: return 6 + t.shapeVariant;
        case 1088: return 12;
        case 1089: return 13;
        case 1090: return 14;
        default: return id - 1076;
    }
}


}  // namespace

// The tooltip is created first, because the functions that follow register their controls with it.
// The bars are made before they are hidden as the saved settings ask, so their sizes are known in
// either case.
void createControls() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    Shell& s = shell();
    ui = Controls{};
    ui.tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, s.frame, nullptr, s.instance, nullptr);
    createToolbar();
    createStatusBar();
    createButtons();
    createFormatList();
    addWellTools();
    createCanvasView();
    if (s.settings.state.toolbarHidden) {
        ShowWindow(ui.toolbar, SW_HIDE);
        ShowWindow(ui.textureBar, SW_HIDE);
    }
    if (s.settings.state.statusBarHidden) ShowWindow(ui.status, SW_HIDE);
}

// Frees what the controls share: the tooltip, the image list, the strips, the canvas view and the
// well's bitmap.
void destroyControls() {
    if (ui.tooltip) DestroyWindow(ui.tooltip);
    if (ui.toolbarImages) ImageList_Destroy(ui.toolbarImages);
    for (HBITMAP b : {ui.toolImages, ui.windowImages, ui.transformImages, ui.formatImages})
        if (b) DeleteObject(b);
    destroyCanvasView();
    wellSurface.release();
    // With the handles back to null, later calls to the functions that test them do nothing.
    ui = Controls{};
    shell().toolbar = shell().statusBar = nullptr;
}

namespace {

// The frame after a bar came or went: its minimum size and layout.
void relayoutAfterBars() {
    Shell& s = shell();
    // The order counts: the new minimum is worked out from the bars now visible, then the frame is
    // grown to it, and only then is the inside laid out. The layout is forced so that it runs even
    // if the canvas geometry comes out the same.
    computeMinimumFrameSize();
    enforceMinimumFrameSize();
    layoutFrame(IsZoomed(s.frame) ? SIZE_MAXIMIZED : SIZE_RESTORED, true);
    for (HWND b : ui.buttons) InvalidateRect(b, nullptr, FALSE);
}

}  // namespace

void toggleToolBar() {
    Shell& s = shell();
    if (!ui.toolbar) return;
    // The window's own visible style is the state that is toggled; the setting is written from it.
    const bool show = !windowShown(ui.toolbar);
    s.settings.state.toolbarHidden = show ? 0 : 1;
    ShowWindow(ui.toolbar, show ? SW_SHOWNA : SW_HIDE);
    const ImageFormat* f = s.workspace.current();
    // The texture bar is a child of the frame, not of the toolbar, so it has to be shown and
    // hidden separately. It appears only for Windows XP images.
    if (ui.textureBar) ShowWindow(ui.textureBar, show && f && f->colorFormat == WindowsXP ? SW_SHOWNA : SW_HIDE);
    relayoutAfterBars();
}

void toggleStatusBar() {
    Shell& s = shell();
    if (!ui.status) return;
    const bool show = !windowShown(ui.status);
    s.settings.state.statusBarHidden = show ? 0 : 1;
    ShowWindow(ui.status, show ? SW_SHOWNA : SW_HIDE);
    relayoutAfterBars();
}

// A hidden bar counts as 0, so the minimum frame size shrinks with it.
int toolbarHeight() { return windowShown(ui.toolbar) ? ui.toolbarHeight : 0; }
int statusBarHeight() { return windowShown(ui.status) ? ui.statusHeight : 0; }

// Gives a reference to the last layout applied, so its contents change with the next effective
// layoutFrame.
const CanvasGeometry& currentCanvasGeometry() { return ui.geometry; }

// Works out where everything in the client area goes, returns early if nothing has changed, and
// otherwise moves the controls in one batch. The size argument is not used: the client rectangle
// is read afresh.
void layoutFrame(WPARAM, bool force) {
    Shell& s = shell();
    if (!s.frame) return;
    RECT client;
    GetClientRect(s.frame, &client);
    if (ui.status) {
        // The status bar fits itself to its parent on WM_SIZE and ignores the values sent with it.
        // Its parts are divided after that.
        SendMessageA(ui.status, WM_SIZE, 0, 0);
        layoutStatusParts();
    }
    const ImageFormat* f = s.workspace.current();
    FrameClient fc{client.right, client.bottom, s.formatListWidth, statusBarHeight(), windowShown(ui.toolbar)};
    // Without an image the layout is made as for one of 32 x 32.
    CanvasGeometry g = canvasGeometry(fc, f ? f->width : 32, f ? f->height : 32);
    int count = static_cast<int>(s.workspace.selector.items.size());
    LayoutRect list = formatListRect(g, s.formatListWidth, count);
    // This compares with the old geometry, so it must come before ui.geometry is overwritten.
    bool moved = g.canvas.right != ui.geometry.canvas.right || g.canvas.top != ui.geometry.canvas.top;
    // An unchanged layout stops here, which spares the frame a full repaint. The status bar has
    // been brought up to date by then.
    if (!force && g == ui.geometry && list == ui.listRect) return;
    ui.geometry = g;
    ui.listRect = list;
    int band = topBandHeight(windowShown(ui.toolbar));
    int workTop = band - 4;
    // Room for 24 windows covers the 23 that can move: the list, ten tool buttons, three window
    // buttons, seven transform buttons and two format buttons.
    HDWP defer = BeginDeferWindowPos(24);
    // The call may return another handle than it was given, so each result has to be carried on to
    // the next call.
    defer = DeferWindowPos(defer, ui.formatList, nullptr, list.left, list.top, list.width(), list.height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < std::size(kToolButtons); ++i)
        if (HWND b = button(kToolButtons[i]))
            defer = DeferWindowPos(defer, b, nullptr, 2, workTop + 30 + 30 * int(i), 28, 28, SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < std::size(kWindowButtons); ++i)
        if (HWND b = button(kWindowButtons[i]))
            defer = DeferWindowPos(defer, b, nullptr, 44 + 20 * int(i), workTop, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    if (moved || force) {
        int tx = transformButtonsLeft(g);
        for (size_t i = 0; i < std::size(kTransformButtons); ++i)
            if (HWND b = button(kTransformButtons[i]))
                defer = DeferWindowPos(defer, b, nullptr, tx + 20 * int(i), workTop, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
        // The two buttons, together 44 pixels wide, are centred on the format list. For a list
        // from 400 to 500 they start at 428 and 450.
        int fx = list.left + (list.width() - 44) / 2;
        for (size_t i = 0; i < std::size(kFormatButtons); ++i)
            if (HWND b = button(kFormatButtons[i]))
                defer = DeferWindowPos(defer, b, nullptr, fx + 22 * int(i), workTop, 22, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The moves collected above take effect together here, so the controls do not travel one after
    // another.
    EndDeferWindowPos(defer);
    moveWellTools();
    layoutCanvasView(g);
    // The paint covers the whole work area: nothing is erased first.
    InvalidateRect(s.frame, nullptr, FALSE);
}

void refreshPasteButton() {
    if (!ui.toolbar) return;
    // Either kind of bitmap on the clipboard enables the button.
    bool bitmap = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB);
    SendMessageA(ui.toolbar, TB_ENABLEBUTTON, 1045, MAKELPARAM(bitmap && isCommandAvailable(1045), 0));
}

void showToolbarStates(const ToolbarStates& t) {
    if (ui.toolbar) {
        // A button is enabled only if its state allows it and isCommandAvailable knows the
        // command.
        auto enable = [](int command, bool on) {
            SendMessageA(ui.toolbar, TB_ENABLEBUTTON, command, MAKELPARAM(on && isCommandAvailable(command), 0));
        };
        enable(1021, t.newFile);
        enable(1022, t.openFile);
        enable(1023, t.save);
        enable(1041, t.undo);
        enable(1043, t.cut);
        enable(1042, t.redo);
        enable(1123, t.hotSpot);
    }
    // This button belongs to the frame, not to the toolbar, and may not exist.
    if (HWND b = button(1120)) EnableWindow(b, t.newFormat);
}

// The list is created after the bars and the buttons, so its handle shows that those steps are
// over.
bool controlsCreated() { return ui.formatList != nullptr; }

void setTextureButtonChecked(bool on) {
    if (ui.textureBar) SendMessageA(ui.textureBar, TB_CHECKBUTTON, 1115, MAKELPARAM(on, 0));
}

// Fits the right end of the toolbar to the current format: Windows XP images get the edit-mode
// selector and the texture button, the others a label with the name of their colour format.
void showFormatLabel() {
    Shell& s = shell();
    const ImageFormat* f = s.workspace.current();
    bool xp = f && f->colorFormat == WindowsXP;
    if (ui.editModes) {
        ShowWindow(ui.editModes, xp ? SW_SHOW : SW_HIDE);
        // Modes are list positions from 0 to 4; a value outside that range is brought to the
        // nearer end.
        if (xp) SendMessageA(ui.editModes, CB_SETCURSEL, std::clamp(f->xpEditMode, 0, 4), 0);
    }
    if (ui.textureBar) {
        // The selector disappears with the toolbar it sits in, but the texture bar needs the extra
        // test.
        ShowWindow(ui.textureBar, xp && windowShown(ui.toolbar) ? SW_SHOW : SW_HIDE);
        setTextureButtonChecked(s.settings.textureGrid);
    }
    if (ui.formatLabel) {
        // Text 0 stands for no image and empties the label. A colour format not named here gets
        // text 2130.
        int text = !f ? 0 : f->colorFormat == Monochrome ? 2127 : f->colorFormat == Color16 ? 2128
                   : f->colorFormat == Color256 ? 2129 : 2130;
        SetWindowTextA(ui.formatLabel, text ? loadText(text).c_str() : "");
        ShowWindow(ui.formatLabel, xp ? SW_HIDE : SW_SHOW);
    }
}

void rebuildFormatList() {
    Shell& s = shell();
    if (!ui.formatList) return;
    // Emptying the list loses its scroll position, so the first visible item is noted and put back
    // at the end.
    const LRESULT top = SendMessageA(ui.formatList, LB_GETTOPINDEX, 0, 0);
    // Drawing is switched off while the list is refilled, so the steps in between do not flicker.
    SendMessageA(ui.formatList, WM_SETREDRAW, FALSE, 0);
    SendMessageA(ui.formatList, LB_RESETCONTENT, 0, 0);
    // The value stored is the format's record number, not a text. formatListSelection and
    // onDrawItem read it back.
    for (int record : s.workspace.selector.items)
        SendMessageA(ui.formatList, LB_ADDSTRING, 0, static_cast<LPARAM>(record));
    // The selection is set before the scroll position, since selecting an item can itself scroll
    // the list.
    SendMessageA(ui.formatList, LB_SETCURSEL, static_cast<WPARAM>(s.workspace.selector.chosen), 0);
    if (top != LB_ERR) SendMessageA(ui.formatList, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessageA(ui.formatList, WM_SETREDRAW, TRUE, 0);
    // Switching drawing on again does not repaint what was missed, so the list is invalidated as
    // well.
    InvalidateRect(ui.formatList, nullptr, TRUE);
}

void selectFormatListItem(int position) {
    if (!ui.formatList) return;
    // Setting the same selection again would only repaint it, so it is skipped.
    if (SendMessageA(ui.formatList, LB_GETCURSEL, 0, 0) != position)
        SendMessageA(ui.formatList, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

// Invalidates the selected item alone, so the other formats' items are not drawn again. Without a
// selection nothing happens.
void repaintCurrentFormatItem() {
    if (!ui.formatList) return;
    const LRESULT at = SendMessageA(ui.formatList, LB_GETCURSEL, 0, 0);
    RECT r;
    if (at == LB_ERR || SendMessageA(ui.formatList, LB_GETITEMRECT, static_cast<WPARAM>(at),
                                     reinterpret_cast<LPARAM>(&r)) == LB_ERR)
        return;
    InvalidateRect(ui.formatList, &r, FALSE);
}

void invalidateCanvas() {
    Shell& s = shell();
    if (!s.frame) return;
    const LayoutRect& c = ui.geometry.canvas;
    // Two more pixels on each side take in what lies along the canvas edge, such as its border.
    RECT r{c.left - 2, c.top - 2, c.right + 2, c.bottom + 2};
    InvalidateRect(s.frame, &r, FALSE);
}

void invalidateWells() {
    Shell& s = shell();
    if (!s.frame) return;
    for (int i = 0; i < 2; ++i) {
        RECT r = wellRect(i);
        InvalidateRect(s.frame, &r, FALSE);
    }
    // The text being typed uses the same colours, so it is told along with the wells.
    textColorsChanged();
}

// Returns the record number stored in the selected item, not its position in the list, or -1 if
// there is no list or no selection.
int formatListSelection() {
    if (!ui.formatList) return -1;
    int at = static_cast<int>(SendMessageA(ui.formatList, LB_GETCURSEL, 0, 0));
    if (at == LB_ERR) return -1;
    return static_cast<int>(SendMessageA(ui.formatList, LB_GETITEMDATA, at, 0));
}

namespace {

// The target is kept after the menu has closed, because the chosen command arrives as a message
// later and asks for it through formatMenuTarget.
int menuTarget = -1;
bool formatMenuOpen = false;

// The right button over an item of the image-format list opens its menu.
LRESULT CALLBACK formatListSubclass(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (m == WM_RBUTTONUP) {
        Shell& s = shell();
        LRESULT hit = SendMessageA(w, LB_ITEMFROMPOINT, 0, lp);
        // The high word is set when the point lies outside the list's client area; the low word
        // would still name the nearest item, so -1 is used instead.
        int position = HIWORD(hit) ? -1 : LOWORD(hit);
        // formatListMenu decides whether there is a menu at all, and is told if one is open
        // already.
        if (std::optional<FormatMenu> menu = formatListMenu(s.workspace, position, formatMenuOpen, loadText)) {
            HMENU popup = CreatePopupMenu();
            AppendMenuA(popup, MF_STRING, kCmdRemoveFormatFromList, menu->removeText.c_str());
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(popup, MF_STRING, kCmdCreateFormatFromList, menu->createText.c_str());
            // Locked formats leave both entries visible but grey.
            if (s.formatsLocked) {
                EnableMenuItem(popup, kCmdRemoveFormatFromList, MF_BYCOMMAND | MF_GRAYED);
                EnableMenuItem(popup, kCmdCreateFormatFromList, MF_BYCOMMAND | MF_GRAYED);
            }
            // The target is stored before the menu opens, so it is ready when the command comes.
            menuTarget = menu->target;
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // The message gives client coordinates of the list, while TrackPopupMenu wants screen
            // coordinates.
            ClientToScreen(w, &p);
            formatMenuOpen = true;
            TrackPopupMenu(popup, TPM_RIGHTBUTTON, p.x, p.y, 0, s.frame, nullptr);
            formatMenuOpen = false;
            DestroyMenu(popup);
        }
        // The click is used up here whether or not a menu was shown; the list box does not see it.
        return 0;
    }
    return DefSubclassProc(w, m, wp, lp);
}

}  // namespace

int formatMenuTarget() { return menuTarget; }

void subclassFormatList() {
    if (ui.formatList) SetWindowSubclass(ui.formatList, formatListSubclass, 2, 0);
}

void refreshToolStatus() {
    // The tool's name is filled in only if none is set yet. String numbers are command numbers
    // less 224: tool 1079 takes string 855, and the shape tool with variant 2 takes 1084 - 224 =
    // 860.
    Shell& s = shell();
    if (s.toolName.empty()) s.toolName = loadText(s.tools.currentTool == 1082 ? 1082 + s.tools.shapeVariant - 224
                                                                               : s.tools.currentTool - 224);
    for (HWND b : ui.buttons) InvalidateRect(b, nullptr, FALSE);
}

void rebuildSystemColours() {
    // The system colours are read at each drawing, so a repaint is enough to pick up new ones.
    for (HWND b : ui.buttons) InvalidateRect(b, nullptr, FALSE);
}

void setStatusText(int part, const std::string& text) {
    // Other part numbers are ignored, which keeps the index within statusTexts.
    if (part < 0 || part > 2) return;
    // The text is kept even if there is no status bar to show it.
    ui.statusTexts[part] = text;
    if (ui.status) SendMessageA(ui.status, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text.c_str()));
}

// Shows a help line for the menu item under the pointer in the first part of the status bar, and
// clears it when the menu closes.
void menuHelp(UINT item, UINT flags, HMENU menu) {
    Shell& s = shell();
    if (flags == 0xFFFF && !menu) {  // the menu closed
        setStatusText(0, "");
        setStatusText(1, ui.statusTexts[1]);
        return;
    }
    if (flags & MF_SEPARATOR) return;
    int id = 0;
    if (flags & MF_SYSMENU) {
        // An item of the window's system menu uses its own command number as its string number;
        // the system menu itself has string 1346.
        id = (flags & MF_POPUP) ? 1346 : static_cast<int>(item);
    } else if (flags & MF_POPUP) {
        // For a submenu, item is its position and not a command number. Only the submenus of the
        // frame's menu bar have a help text; others clear the line.
        if (menu == GetMenu(s.frame)) id = popupHelpString(static_cast<int>(item));
    } else {
        id = menuHelpString(static_cast<int>(item), s.tools.shapeVariant);
    }
    setStatusText(0, id ? loadText(id) : std::string());
}

std::string tooltipText(int id) {
    Shell& s = shell();
    // The shape button's tip names the variant chosen now: variant 2 turns 1082 into 1084, whose
    // text is string 860.
    if (id == 1082) id = 1082 + s.tools.shapeVariant;
    std::string text = loadText(id - 224);
    // When the program works with a partner, the tips of New, Open and Save get string 26 added.
    if (!s.standaloneMode && (id == 1021 || id == 1022 || id == 1023)) text += loadText(26);
    // The well tips also describe the ink itself. This needs a current image, because the
    // description depends on its colour format.
    if ((id == 1111 || id == 1112) && s.workspace.current()) {
        const Ink& ink = id == 1111 ? s.inks.colorA : s.inks.colorB;
        bool hex = (s.settings.state.preferenceBits & kPrefRgbHex) != 0;
        text += wellColorText(ink, s.workspace.current()->colorFormat, s.inks.xpEditMode, hex, loadText);
    }
    return text;
}

// Draws the owner-drawn controls by id range and returns false for an id that is not one of them.
bool onDrawItem(const DRAWITEMSTRUCT& d) {
    Shell& s = shell();
    int id = static_cast<int>(d.CtlID);
    if (id == kFormatListId) {
        // Item -1 stands for an empty list asking for its focus to be drawn; there is no record
        // behind it.
        if (d.itemID == static_cast<UINT>(-1)) return true;
        drawFormatItem(d, s.workspace, static_cast<int>(d.itemData));
        return true;
    }
    if (id >= 1076 && id <= 1090) {
        drawStripButton(d, ui.toolImages, toolImageIndex(id), 24, 24, s.tools.pressedButton == id);
        return true;
    }
    if (id >= 1073 && id <= 1075) {
        // A window button looks pressed while its window is visible. The window may not exist yet,
        // which windowShown takes as hidden.
        HWND w = id == 1073 ? s.paletteWindow : id == 1074 ? s.paintModifiers : s.previewWindow;
        drawStripButton(d, ui.windowImages, id - 1073, 16, 16, windowShown(w));
        return true;
    }
    if (id >= 1091 && id <= 1097) {
        drawStripButton(d, ui.transformImages, id - 1091, 16, 16, false);
        return true;
    }
    if (id == 1120 || id == 1121) {
        drawStripButton(d, ui.formatImages, id - 1120, 18, 16, false);
        return true;
    }
    return false;
}

bool onNotify(NMHDR* n, LRESULT& result) {
    if (n->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(n);
        // Controls were registered by window handle and the wells by number, so the id is found in
        // two ways.
        int id = (info->uFlags & TTF_IDISHWND) ? GetDlgCtrlID(reinterpret_cast<HWND>(n->idFrom))
                                               : static_cast<int>(n->idFrom);
        // The tooltip reads the text through a pointer after this function has returned. A local
        // string would be gone by then, so it is static and lives until the next request.
        static std::string text;
        text = tooltipText(id);
        info->lpszText = text.data();
        // The edit-mode selector's several lines are kept to 300 pixels;
        // every other tip is one line.
        SendMessageA(n->hwndFrom, TTM_SETMAXTIPWIDTH, 0, id == kEditModeSelectorId ? 300 : -1);
        result = 0;
        return true;
    }
    return false;
}

// The palette, preview, Paint Modifiers and text windows are built by their
// own parts of the editor; the frame keeps their places in "State" meanwhile,
// so that a layout placed once is the saved layout of the next run.
void placeToolWindowsBesideFrame() {
    Shell& s = shell();
    RECT r;
    GetWindowRect(s.frame, &r);
    const ImageFormat* f = s.workspace.current();
    ToolWindowPlaces p = defaultToolWindowPlaces({r.left, r.top, r.right, r.bottom}, GetSystemMetrics(SM_CXFRAME),
                                                 GetSystemMetrics(SM_CXBORDER), f ? f->width : 32);
    StateBlock& st = s.settings.state;
    st.paletteLeft = p.palette.x;
    st.paletteTop = p.palette.y;
    st.previewLeft = p.preview.x;
    st.previewTop = p.preview.y;
    st.textLeft = p.text.x;
    st.textTop = p.text.y;
}

void showToolWindowsAfterFirstPaint() {
    Shell& s = shell();
    if (!s.frame || !s.uiReady) return;
    // The windows are first created, then filled and laid out, and shown last, so that they do not
    // appear half arranged.
    createPaletteWindow();
    createPreviewWindow();
    createModifiersWindow();
    // The views were brought up to date before these windows existed.
    layoutPaletteWindow();
    layoutPreviewWindow();
    redrawModifiersPreview();
    showPaletteWindow();
    showPreviewWindow();
    showModifiersWindow();
    // The program was activated before these windows were made.
    matchFloatingCaptions();
}

void matchFloatingCaptions() {
    Shell& s = shell();
    // WM_NCACTIVATE redraws a caption as active or inactive without moving the activation, so the
    // floating windows look the same as the program's own state.
    for (HWND w : {s.paletteWindow, s.previewWindow, s.paintModifiers, s.textWindow})
        if (w) SendMessageA(w, WM_NCACTIVATE, s.appActive, 0);
}

void destroyToolWindows() {
    destroyPaletteWindow();
    destroyPreviewWindow();
    destroyModifiersWindow();
    if (shell().textWindow) DestroyWindow(shell().textWindow);
}

void measureInterfaceTexts() {
    Shell& s = shell();
    // The screen's DC is used, so the measurement does not depend on a window of the program.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, s.interfaceFont ? static_cast<HGDIOBJ>(s.interfaceFont)
                                                   : GetStockObject(DEFAULT_GUI_FONT));
    int widest = std::max(textWidth(dc, loadText(1258)), textWidth(dc, loadText(1259)));
    int zero = textWidth(dc, "0");
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // createFormatList and layoutFrame read this width, so it has to be measured before they run.
    s.formatListWidth = formatListWidth(widest, GetSystemMetrics(SM_CXVSCROLL), zero);
}

// Combines the system's border, caption and menu sizes with the bars now visible. The result is
// stored in the shell, where enforceMinimumFrameSize finds it.
void computeMinimumFrameSize() {
    Shell& s = shell();
    FrameMetrics m;
    m.formatListWidth = s.formatListWidth;
    m.frameBorderWidth = GetSystemMetrics(SM_CXFRAME);
    m.frameBorderHeight = GetSystemMetrics(SM_CYFRAME);
    m.captionHeight = GetSystemMetrics(SM_CYCAPTION);
    m.menuHeight = GetSystemMetrics(SM_CYMENU);
    m.statusBarHeight = statusBarHeight();
    m.toolbarHeight = toolbarHeight();
    // The last tool button's bottom, a few pixels above the status bar.
    int workTop = topBandHeight(windowShown(ui.toolbar)) - 4;
    // The ten tool buttons start 30 below the work area's top and take 30 pixels each, so with the
    // 4 extra the strip ends at workTop + 334.
    m.toolStripBottom = workTop + 30 + 30 * static_cast<int>(std::size(kToolButtons)) + 4;
    FrameSize size = minimumFrameSize(m);
    s.minFrameWidth = size.width;
    s.minFrameHeight = size.height;
}

void enforceMinimumFrameSize() {
    Shell& s = shell();
    // A maximised or minimised frame is left alone: its rectangle is not the size it will have
    // when restored.
    if (!s.frame || IsZoomed(s.frame) || IsIconic(s.frame)) return;
    RECT r;
    GetWindowRect(s.frame, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w >= s.minFrameWidth && h >= s.minFrameHeight) return;
    // Each side is only ever enlarged: a frame of 500 x 300 with a minimum of 520 x 280 becomes
    // 520 x 300.
    SetWindowPos(s.frame, nullptr, 0, 0, std::max(w, s.minFrameWidth), std::max(h, s.minFrameHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void fillCanvasCells(const std::vector<BlinkCell>& cells, COLORREF color) { fillCanvasViewCells(cells, color); }
void repaintCanvasCells(const std::vector<BlinkCell>& cells) { repaintCanvasViewCells(cells); }

// The Color A and Color B wells at the top of the tool strip.
void paintWells(HDC dc) {
    Shell& s = shell();
    int top = topBandHeight(windowShown(ui.toolbar)) - 4;
    const Ink* inks[2] = {&s.inks.colorA, &s.inks.colorB};
    const ImageFormat* f = s.workspace.current();
    const bool xp = f && f->colorFormat == WindowsXP;
    // The wells take their two grid colours from the canvas view, so transparent ink looks the
    // same in both places.
    const CanvasView view = currentCanvasViewFor(ui.geometry);
    // One surface serves both wells and is kept between paints, so its bitmap is not made anew
    // while the size stays the same.
    PixelSurface& surface = wellSurface;
    PixelBuffer picture;
    for (int i = 0; i < 2; ++i) {
        RECT r{2 + 14 * i, top, 16 + 14 * i, top + 20};
        // BF_ADJUST shrinks r to the inside of the sunken edge, and the picture is rendered for
        // that smaller size.
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        if (!renderWell(*inks[i], xp, s.inks.xpEditMode, view.gridColor1, view.gridColor2, r.right - r.left,
                        r.bottom - r.top, picture) ||
            !surface.resize(picture.width, picture.height)) {
            // If the picture cannot be made, the well is filled with the plain ink colour. The
            // mask drops the top byte and keeps the three colour bytes.
            HBRUSH b = CreateSolidBrush(inks[i]->inkColor & 0xFFFFFF);
            FillRect(dc, &r, b);
            DeleteObject(b);
            continue;
        }
        surface.upload(picture);
        surface.blit(dc, r.left, r.top);
    }
}

void paintFrame(HWND frame, HDC dc, const RECT& dirty) {
    // The canvas covers its own rectangle: the background goes around it,
    // so a repaint of the canvas never flashes.
    RECT covered;
    const int saved = SaveDC(dc);
    // An area that is out of date is brought up to date by this call, so the rectangle left out
    // matches what is blitted below.
    if (canvasViewArea(ui.geometry, covered)) ExcludeClipRect(dc, covered.left, covered.top, covered.right, covered.bottom);
    FillRect(dc, &dirty, GetSysColorBrush(COLOR_BTNFACE));
    // The clipping has to be undone before the canvas is painted, or its own rectangle would stay
    // shut out.
    RestoreDC(dc, saved);
    paintWells(dc);
    paintCanvasView(frame, dc, ui.geometry);
    // The flyout is painted last, so that it lies over the canvas and the wells.
    paintFlyout(dc);
}

}  // namespace easelry
