// The shell's side of the core records: settings, the workspace at start, recent files and the title (app/win32,
// the frame).
#include "app/win32/session.h"

#include <algorithm>

#include "app/dropped_files.h"
#include "app/title.h"
#include "shell/win32/alerts.h"
#include "shell/win32/ansi_text.h"
#include "app/win32/frame.h"
#include "editor/undo.h"
#include "workspace/convert.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/canvas_view.h"
#include "app/win32/controls.h"
#include "app/win32/file_commands.h"
#include "app/win32/format_dialog.h"
#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "app/win32/companion.h"
#include "app/win32/views.h"

namespace easelry {

namespace {


// Moves state between the shared Shell record and the places where it is kept or shown: the
// settings store, the File menu, the workspace and the title. The settings and recent-file readers
// and writers go through s.store, so it must be set before they run. Loaded settings are spread
// over the workspace, inks and tools, and part of them is gathered back before saving. A
// recent-file edit changes the list first and is then replayed on the menu as a RecentMenuChange.
// Core workspace calls collect notices, which are shown on the frame after the call returns.
int16_t low16(int v) { return static_cast<int16_t>(v & 0xFFFF); }

// Replays a change already made to the list, deleting before inserting so that the separator
// search sees the menu without the removed item. A null menu is ignored, which leaves the list
// change standing.
void applyRecentMenuChange(HMENU file, const RecentMenuChange& change) {
    if (!file) return;
    constexpr UINT kFinalSeparator = 1039;
    if (change.removeCommand) DeleteMenu(file, static_cast<UINT>(change.removeCommand), MF_BYCOMMAND);
    if (change.removeSeparator) {
        // The separator in front of the recent files is the item just before
        // the first recent file, or (with none left) before the final separator.
        int n = GetMenuItemCount(file);
        for (int i = 0; i < n; ++i) {
            // The removed command is already gone, so with no recent file left the item just
            // before 1039 is the separator to delete: with 1039 at position 9, position 8 is
            // examined. The test i > 0 keeps i - 1 from becoming -1.
            if (GetMenuItemID(file, static_cast<UINT>(i)) == kFinalSeparator && i > 0) {
                MENUITEMINFOA info{};
                info.cbSize = sizeof info;
                info.fMask = MIIM_FTYPE | MIIM_ID;
                // Only a separator with another ID is deleted, so an ordinary command standing at
                // that position stays.
                if (GetMenuItemInfoA(file, static_cast<UINT>(i - 1), TRUE, &info) &&
                    (info.fType & MFT_SEPARATOR) && info.wID != kFinalSeparator)
                    DeleteMenu(file, static_cast<UINT>(i - 1), MF_BYPOSITION);
                // Stopping here also matters because a deletion shifts the positions and makes n
                // too large.
                break;
            }
        }
    }
    // Both inserts go directly before 1039, so adding the separator first gives the order
    // separator, file, final separator.
    if (change.insertSeparator)
        InsertMenuA(file, kFinalSeparator, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    // The text is empty for now; labelRecentFileItems finds the item by its command and fills it
    // in.
    if (change.insertCommand)
        InsertMenuA(file, kFinalSeparator, MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT_PTR>(change.insertCommand), "");
}

}  // namespace

void setProgramFolders(const std::string& programDir) {
    Shell& s = shell();
    s.palette.defaultPalettePath = defaultPalettePathFor(programDir);
    // The path may have changed, so a default palette loaded earlier no longer counts as loaded.
    s.palette.defaultPaletteLoaded = false;
    s.dialogFolder = programDir;
}

// ---------------------------------------------------------------- settings

void readAllSettings() {
    Shell& s = shell();
    s.settings = readSettings(*s.store);
    s.workspace.newFormatOrder = s.settings.newFormatOrder;
    s.inks.alertFlags = s.settings.state.alertFlags;
    s.inks.screenDisplayColor = s.settings.state.backgroundColor;
    // The shape button comes back with the variant chosen last.
    s.tools.shapeVariant = s.settings.state.shapeVariant;
    // Variants that lie three apart share a fill style: variant 5 gives 2, and so does variant 2.
    s.tools.fillStyle = s.tools.shapeVariant % 3;
}

// Only the format order and the alert flags are copied back here; the frame setters below write
// straight into s.settings.state.
void writeAllSettings() {
    Shell& s = shell();
    s.settings.newFormatOrder = s.workspace.newFormatOrder;
    s.settings.state.alertFlags = s.inks.alertFlags;
    writeSettings(*s.store, s.settings);
}

bool hasSavedFrameLayout() { return hasSavedLayout(shell().settings.state); }

RECT savedFrameRect() {
    const StateBlock& st = shell().settings.state;
    // Position and size are stored, while a RECT needs edges: left 100 with width 640 gives right
    // 740.
    RECT r{st.frameLeft, st.frameTop, st.frameLeft + st.frameWidth, st.frameTop + st.frameHeight};
    return r;
}

bool savedFrameMaximised() { return shell().settings.state.frameMaximised != 0; }

void storeFrameOrigin(int left, int top) {
    StateBlock& st = shell().settings.state;
    // The origin keeps only its low 16 bits, read as signed: -8 stays -8, but 40000 becomes
    // -25536. The size is stored uncut.
    st.frameLeft = low16(left);
    st.frameTop = low16(top);
}

void storeFrameSize(int width, int height) {
    StateBlock& st = shell().settings.state;
    st.frameWidth = width;
    st.frameHeight = height;
}

void storeFrameMaximised(bool maximised) { shell().settings.state.frameMaximised = maximised ? 1 : 0; }

void setPixelGrid(bool on) { shell().settings.state.pixelGrid = on ? 1 : 0; }

// --------------------------------------------------------------- workspace


namespace {

DisplayCaps displayCaps() {
    Shell& s = shell();
    return DisplayCaps{s.display.colorLimit, s.alphaBlendAvailable};
}

}  // namespace

void installWorkspaceHooks() {
    WorkspaceHooks& hooks = shell().workspace.hooks;
    // Set before addUndoClosing runs, because a later assignment would overwrite whatever that
    // call put into this hook.
    hooks.endPendingToolWork = [](Workspace&) { finishPendingEdits(); };
    hooks.drawFormatFromCurrent = buildFromFormat;
    // After the tool's own work, any open undo unit of the current format is closed.
    addUndoClosing(hooks);
    installViewUpdates();
}

bool makeNewWorkspace(bool isIcon) {
    Shell& s = shell();
    Notices notices;
    // The display limits are copied in afresh before each core call, so the workspace works with
    // the Shell's current values.
    s.workspace.display = displayCaps();
    bool ok = newWorkspace(s.workspace, s.palette, s.inks, notices, isIcon);
    // Notices are shown whether or not the call succeeded, so a failure can still be explained to
    // the user.
    showNotices(s.frame, notices);
    return ok;
}

bool refreshFormats(bool selectLikeCurrent) {
    Shell& s = shell();
    Notices notices;
    s.workspace.display = displayCaps();
    bool ok = refreshFormatList(s.workspace, s.palette, s.inks, notices, selectLikeCurrent, false);
    showNotices(s.frame, notices);
    return ok;
}

bool workspaceDirty() { return shell().workspace.isDirty; }
void setWorkspaceDirty(bool dirty) { setDirty(shell().workspace, dirty); }

void setWorkspaceUntitled() {
    Workspace& ws = shell().workspace;
    ws.isUntitled = true;
    ws.filePath.clear();
    announceChange(ws, kChangedName);
}

// Changes the path only; isUntitled stays as it was, and currentTitle reads both.
void setWorkspaceFilePath(const std::string& path) {
    Workspace& ws = shell().workspace;
    ws.filePath = path;
    announceChange(ws, kChangedName);
}

bool workspaceIsCursor() { return shell().workspace.resourceType == ResourceType::Cursor; }

void releaseWorkspace() { freeWorkspace(shell().workspace); }

// Returns a reference into the live workspace, so the text changes with the path; copy it if it
// must outlast such a change.
const std::string& workspaceFilePath() { return shell().workspace.filePath; }

bool openWorkspaceFile(const std::string& path) {
    // Any name without the .cur extension, including one with no extension, is read as an icon
    // file.
    FileType type = hasExtension(path, ".cur", textWalkRule()) ? FileType::Cur : FileType::Ico;
    return readWorkspaceFile(path, type, false);
}


void startNewCursor() {
    // "#": New Resource with Cursor forced; Escape keeps the icon made at start.
    Workspace& ws = shell().workspace;
    const ResourceType before = ws.resourceType;
    ws.resourceType = ResourceType::Cursor;  // the dialog offers the cursor (it is not shown as one yet)
    if (!newResourceDialog(true)) ws.resourceType = before;
    updateViews(0);
}

// ------------------------------------------------------------ recent files

void readRecentFileList(HMENU fileMenu) {
    Shell& s = shell();
    s.recentFiles = readRecentFiles(*s.store, textWalkRule());
    // The list is already loaded at this point, so it is usable even without a menu to show it.
    if (!fileMenu) return;
    RecentMenuBuild build = recentMenuItems(s.recentFiles);
    constexpr UINT kFinalSeparator = 1039;
    if (build.separator) InsertMenuA(fileMenu, kFinalSeparator, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    // Each item goes in just before 1039, which keeps the list order: inserting A and then B gives
    // A, B, 1039.
    for (const RecentMenuItem& item : build.items)
        InsertMenuA(fileMenu, kFinalSeparator, MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT_PTR>(item.command), item.label.c_str());
}

void writeRecentFileList() {
    Shell& s = shell();
    writeRecentFiles(*s.store, s.recentFiles);
}

void addRecentFilePath(HMENU fileMenu, const std::string& path) {
    Shell& s = shell();
    RecentMenuChange change =
        addRecentFile(s.recentFiles, path, static_cast<int32_t>(s.workspace.resourceType));
    applyRecentMenuChange(fileMenu, change);
}

void removeRecentFilePath(HMENU fileMenu, const std::string& path) {
    Shell& s = shell();
    applyRecentMenuChange(fileMenu, removeRecentFile(s.recentFiles, path));
}

void labelRecentFileItems(HMENU fileMenu) {
    Shell& s = shell();
    char folder[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small;
    // both cases give an empty folder here.
    std::string current(folder, n < sizeof folder ? n : 0);
    for (const RecentMenuItem& item : labelRecentFiles(s.recentFiles, current, textWalkRule()))
        ModifyMenuA(fileMenu, static_cast<UINT>(item.command), MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT_PTR>(item.command), item.label.c_str());
}

// ------------------------------------------------------------------ title

std::string currentTitle() {
    Shell& s = shell();
    // In linked mode an icon not saved anywhere shows the name its partner gave it.
    const bool linkedName = !s.standaloneMode && s.workspace.isUntitled && !s.linkName.empty();
    TitleText t = titleText(s.standaloneMode, s.workspace.isUntitled, linkedName ? s.linkName : s.workspace.filePath,
                            kProductName, s.strings.untitled, textWalkRule());
    // Asking for the title also refreshes the display name, so this call is not a pure query.
    s.displayName = t.displayName;
    return t.title;
}

void updateTitle() { updateViews(kChangedName); }

}  // namespace easelry
