// The frame's command dispatch: every menu item, accelerator and control to the code that carries it out
// (app/win32, the frame).
#include "app/win32/commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/dropped_files.h"
#include "app/format_dialogs.h"
#include "app/tool_selection.h"
#include "shell/win32/ansi_text.h"
#include "app/win32/canvas_mouse.h"
#include "app/win32/canvas_view.h"
#include "app/win32/companion.h"
#include "app/win32/file_commands.h"
#include "app/win32/flyouts.h"
#include "app/win32/format_dialog.h"
#include "app/win32/controls.h"
#include "app/win32/dde_link.h"
#include "app/win32/frame.h"
#include "shell/win32/messages.h"
#include "palette/win32/palette_commands.h"
#include "app/win32/preferences_dialog.h"
#include "palette/palette_ops.h"
#include "palette/win32/palette_window.h"
#include "app/win32/preview_window.h"
#include "app/win32/selection_view.h"
#include "selection/win32/capture_window.h"
#include "editor/win32/drop_shadow_command.h"
#include "editor/win32/modifiers_window.h"
#include "app/win32/session.h"
#include "editor/pixel_access.h"
#include "editor/undo.h"
#include "app/win32/language.h"
#include "app/win32/text_window.h"
#include "app/win32/views.h"
#include "shell/win32/shell.h"

namespace easelry {

namespace {

// Starts a program from the program's folder with no arguments.
void startProgramFromOwnFolder(const char* fileName) {
    // The folder is joined with a backslash here, so programDir has to come without one at its
    // end.
    std::string path = shell().programDir + "\\" + fileName;
    // The quotes keep the path one argument when the folder's name contains spaces.
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The path goes in twice: as the program to start, and in the command line as its first
    // argument. The started program's working directory is the program's folder, and a failed
    // start is passed over without a message.
    if (CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       NORMAL_PRIORITY_CLASS, nullptr, shell().programDir.c_str(), &si, &pi)) {
        // Nothing waits for the started program. Closing the two handles gives up this side's
        // references and does not end the process.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

// Brings a running browser forward, found by its window class whatever its title says, and starts
// a new one when there is none.
void showBrowser() {
    HWND browser = FindWindowA("Kelvane", nullptr);
    if (browser) {
        // A minimised window stays minimised when it is brought to the foreground, so it is
        // restored first.
        if (IsIconic(browser)) ShowWindow(browser, SW_RESTORE);
        SetForegroundWindow(browser);
        return;
    }
    startProgramFromOwnFolder("ikbrowse.exe");
}

}  // namespace

// Keep this list in step with the switch in dispatchCommand. refreshPasteButton and
// showToolbarStates combine their own condition with this answer, so a command left out here stays
// grey on the toolbar even when its state would allow it.
bool isCommandAvailable(int command) {
    switch (command) {
        case 1041: case 1042: case 1049: case 1050: case 1051: case 1120: case 1134: case 1135:
        case 1021: case 1022: case 1023: case 1024:
        case 1027: case 1028: case 1029: case 1030: case 1031:
        case 1035: case 1036: case 1037: case 1038:
        case 1063: case 1115: case 1113: case 1140: case 1141:
        case 2000: case 2001: case 2002: case 2003: case 2004:
        case 1062: case 1065: case 1066: case 1067: case 1071: case 1072: case 1075: case 1068: case 1074: case 1099:
        case 1101: case 1102: case 1103: case 1104: case 1105: case 1106:
        case 1121:
        case 1122:
        case 1043: case 1044: case 1045: case 1046: case 1047: case 1048: case 1054:
        case 1091: case 1092: case 1093: case 1094: case 1095: case 1096: case 1097:
        case 1098:
            return true;
        case 1123: return true;
        case 1025: case 1026: case 1060: case 1064: case 1073: return true;
        default:
            // The tool commands are a range, the same one that dispatchCommand hands to
            // chooseToolCommand before its switch.
            return command >= 1076 && command <= 1090;
    }
}

namespace {

// Collects the state that commandApplies decides by. It is built afresh for each command, so a
// partner that has come or gone, or formats that were locked meanwhile, count from the next
// command on.
CommandContext dispatchContext() {
    Shell& s = shell();
    CommandContext c;
    c.standalone = s.standaloneMode;
    c.hasPartner = s.link.hasPartner();
    c.formatsLocked = s.formatsLocked;
    c.iconWorkspace = s.workspace.resourceType == ResourceType::Icon;
    c.recentFileCount = s.recentFiles.count;
    return c;
}

// Makes a tool current and brings the rest along: pending edits, hot spot mode, undo units, the
// saved shape and fill style, the cursor, the tool's name and the text window. The order matters,
// because the later steps read what chooseTool has written into s.tools.
void chooseToolCommand(int command, CommandSource source) {
    Shell& s = shell();
    // Text chosen again keeps the text being typed: nothing is finished.
    if (choosingDoesNothing(s.tools, command)) return;
    // This comes before chooseTool, so pending edits are finished while s.tools still describes
    // the tool they were made with.
    finishPendingEdits();
    ToolChange change = chooseTool(s.tools, command, source);
    // A choice that chooseTool ignores ends here, but the pending edits have been finished by
    // then.
    if (change.ignored) return;
    leaveHotSpotMode();
    // A new tool starts new undo units: an open pencil unit ends here, and
    // the canvas drops the old tool's hover feedback.
    if (change.toolChanged) {
        if (ImageFormat* f = s.workspace.current()) closeOpenUndoUnit(*f);
        resetCanvasInput();
    }
    // The variant and the fill style are copied into the state block, so that the settings follow
    // the tool.
    s.settings.state.shapeVariant = s.tools.shapeVariant;
    s.settings.state.fillStyle = s.tools.fillStyle;
    // The name is set before refreshToolStatus runs, which loads a name itself when it finds an
    // empty one.
    s.toolName = loadText(change.nameString);
    s.toolCursor = change.cursorResource
                       ? LoadCursorA(s.instance, MAKEINTRESOURCEA(change.cursorResource))
                       : s.cursors.arrow;
    applyModifierSettingsNow();
    refreshToolStatus();
    // The text window opens when the change asks for it, even if the tool stayed the same. Text
    // entry ends only when a different tool was chosen that does not ask for it.
    if (change.opensTextWindow) startTextEntry();
    else if (change.toolChanged) endTextEntry();
}

// The flag is written before selectionColorBChanged is called, so that the selection is told when
// the new mode is already in place.
void setColorBMode(bool transparent) {
    shell().settings.colorBTransparent = transparent;
    selectionColorBChanged();
    InvalidateRect(shell().frame, nullptr, FALSE);
}

// Windows XP edit modes: the mode chosen by Ctrl+1..5, the selector or
// "next mode", applied by applyPendingEditMode.
int s_pendingEditMode = 0;

// Applies the mode kept in s_pendingEditMode. The value outlives the command that set it, so
// command 1141 can apply it again without naming a mode; it is 0 until one has been chosen.
void applyPendingEditMode() {
    Shell& s = shell();
    Notices notices;
    // The views follow the new mode through the workspace's notification.
    applyXpEditMode(s.workspace, s.palette, s.inks, notices, s_pendingEditMode);
    showNotices(s.frame, notices);
}

// Texture Grid (menu 1063, toolbar 1115): Windows XP images show their
// transparency over a checkered texture.
void toggleTextureGrid() {
    Shell& s = shell();
    const ImageFormat* f = s.workspace.current();
    // Without an image, or with one in another colour format, the command leaves both the setting
    // and the button as they are.
    if (!f || f->colorFormat != WindowsXP) return;
    s.settings.textureGrid = !s.settings.textureGrid;
    StateBlock& st = s.settings.state;
    // Only the grid's bit is replaced: it is cleared first and then set again if the grid is on,
    // so the other texture options keep their values.
    st.textureOptions = (st.textureOptions & ~kTextureGridBit) | (s.settings.textureGrid ? kTextureGridBit : 0);
    setTextureButtonChecked(s.settings.textureGrid);
    // The checkered texture is part of the rendered picture. Invalidating alone could blit the old
    // buffer again, so the picture is marked for rebuilding first.
    markCanvasDirty();
    invalidateCanvas();
    // The test matters: InvalidateRect with a null window would repaint the windows of the whole
    // desktop.
    if (s.paletteWindow) InvalidateRect(s.paletteWindow, nullptr, FALSE);
}

// The setting is a number used as a switch: any value other than 0 goes to 0, and 0 goes to 1.
void togglePixelGrid() {
    StateBlock& st = shell().settings.state;
    st.pixelGrid = st.pixelGrid ? 0 : 1;
    InvalidateRect(shell().frame, nullptr, FALSE);
}

// Works in two steps: the first call gives notices and perhaps a question, and removeFormat runs
// after the user has answered Yes. Without a question the command ends once the notices are shown.
void removeImageFormat() {
    Shell& s = shell();
    Notices notices;
    RemoveQuery query = removeCurrentFormat(s.workspace, loadText, notices);
    showNotices(s.frame, notices);
    if (!query.ask) return;
    if (showMessageText(s.frame, query.question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The notices so far have been shown. Clearing them keeps them from appearing again with those
    // of the removal.
    notices.clear();
    removeFormat(s.workspace, s.palette, s.inks, notices, s.workspace.currentIndex);
    showNotices(s.frame, notices);
}

// Undo (1041) and Redo (1042) of the current format's last unit.
void undoCommand(bool redoIt) {
    Shell& s = shell();
    ImageFormat* f = s.workspace.current();
    if (!f) return;
    // Edits in progress are finished before the step back or forward, so that it starts from a
    // completed state.
    finishPendingEdits();
    ChangedCells cells;
    Notices notices;
    bool changed = redoIt ? redo(*f, &cells) : undo(*f, false, &cells, notices);
    if (changed && f->undoTableRestored) {
        // The colour table came back with the pixels: the palette follows it.
        followRestoredTable(*f, s.palette, s.inks, notices);
        paletteEntriesChanged();
    }
    showNotices(s.frame, notices);
    // There are three outcomes: nothing to undo or redo updates the views, a restored colour table
    // refreshes the palette, and a change of pixels alone refreshes the image.
    if (!changed) updateViews(0);
    else if (f->undoTableRestored) refreshPalette(true);
    else refreshImage();
}

// The image-format list's selection: that format becomes current.
void chooseFormatFromList() {
    Shell& s = shell();
    int record = formatListSelection();
    // The list holds record numbers. No selection gives -1, and a number beyond the present
    // formats is turned away before it is used as an index.
    if (record < 0 || size_t(record) >= s.workspace.formats.size()) return;
    // When a 256-colour format is left, its palette is kept as the default one. This has to happen
    // before switchFormat, which is given the same palette object to work on.
    if (const ImageFormat* f = s.workspace.current(); f && f->colorFormat == Color256) {
        s.palette.defaultPalette = s.palette.currentPalette;
        s.palette.defaultPaletteLoaded = true;
    }
    const ImageFormat& chosen = s.workspace.formats[size_t(record)];
    // The current format is named by size and colour format, not by its record number;
    // switchFormat then acts on that key.
    s.workspace.setCurrentKey({chosen.width, chosen.height, chosen.colorFormat});
    Notices notices;
    switchFormat(s.workspace, s.palette, s.inks, notices, true, false);
    showNotices(s.frame, notices);
    // The selector stores a position in its list, not a record number. With items 2, 0, 1 and
    // current record 0, chosen becomes 1.
    s.workspace.selector.chosen = static_cast<int>(std::find(s.workspace.selector.items.begin(),
                                                             s.workspace.selector.items.end(), s.workspace.currentIndex) -
                                                   s.workspace.selector.items.begin());
    updateViews(0);
    // The click gave the list box the keyboard focus; handing it back lets the frame receive the
    // keys again.
    SetFocus(s.frame);
}

// The format list's context menu: remove its target (1134) ...
void removeFormatFromList() {
    Shell& s = shell();
    // The target is the item the menu was opened on, which need not be the current format.
    int target = formatMenuTarget();
    Notices notices;
    RemoveQuery query = queryRemoveFormat(s.workspace, target, loadText, notices);
    showNotices(s.frame, notices);
    if (!query.ask) return;
    if (showMessageText(s.frame, query.question, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    notices.clear();
    removeFormat(s.workspace, s.palette, s.inks, notices, target);
    showNotices(s.frame, notices);
}

// ... or make the suggested format from it (1135).
void createFormatFromList() {
    Shell& s = shell();
    Notices notices;
    bool made = createFormatFromTarget(s.workspace, s.palette, s.inks, notices, formatMenuTarget());
    showNotices(s.frame, notices);
    if (!made) return;
    // The workspace counts as changed only if a format was really made.
    setWorkspaceDirty(true);
}

// Positions count from 1: command 1035 arrives as 1 and 1038 as 4.
void openRecentFile(int position) {
    Shell& s = shell();
    const RecentFileSlot& slot = s.recentFiles.at(position);
    // The slot is a reference into the recent list. The copy of the path stays valid if opening
    // the file rearranges that list.
    std::string path = slot.path;
    // Resource type 2 opens as a cursor, any other value as an icon.
    openFileCommand(path, slot.resourceType == 2 ? FileType::Cur : FileType::Ico);
}

}  // namespace

// Filters a command in stages: text editing takes it first, then commandApplies may refuse it,
// then tools are split off by range, and the switch carries out the rest. The answer is 1 on every
// path, so the caller learns nothing about whether the command did anything.
LRESULT dispatchCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    int command = LOWORD(wParam);
    // The high word and lParam tell menu, accelerator and control apart: lParam is the control's
    // window for a notification and 0 otherwise.
    CommandSource source = commandSourceOf(HIWORD(wParam), lParam != 0);
    if (textEditCommand(command)) return 1;  // the edit commands act on the text being typed
    if (!commandApplies(static_cast<uint16_t>(command), dispatchContext())) {
        // A command missing from the table goes on to Windows. One that is known but does not
        // apply now is dropped.
        if (!findCommand(static_cast<uint16_t>(command))) DefWindowProcA(window, WM_COMMAND, wParam, lParam);
        return 1;
    }
    if (command >= 1076 && command <= 1090) {
        chooseToolCommand(command, source);
        return 1;
    }
    switch (command) {
        case 1021: newWorkspaceCommand(); break;
        case 1022: openFileCommand(std::string(), FileType::Ico); break;
        case 1023: saveFileCommand(false); break;
        case 1024: saveFileCommand(true); break;
        case 1027: startProgramFromOwnFolder("easelry.exe"); break;
        case 1028: showBrowser(); break;
        case 1029: updateLinkCommand(false); break;
        case 1030: updateLinkCommand(true); break;
        // The message is posted, so this command has returned before the frame starts to close.
        case 1031: PostMessageA(window, WM_CLOSE, 0, 0); break;
        case 1025: iconPropertiesCommand(); break;
        case 1026: showPreferences(window); break;
        case 1060: chooseBackgroundColorCommand(window); break;
        case 1064: case 1073: togglePaletteWindow(); break;
        case 1035: case 1036: case 1037: case 1038: openRecentFile(command - 1034); break;
        case 1041: undoCommand(false); break;
        case 1042: undoCommand(true); break;
        case 1049: importFromMenu(); break;
        case 1122: screenCaptureCommand(refreshPasteButton); break;
        case 1098: finishPendingEdits(); dropShadowCommand(); break;
        case 1050: openPaletteCommand(); break;
        case 1051: savePaletteCommand(); break;
        case 1062: togglePixelGrid(); break;
        case 1065: toggleToolBar(); break;
        case 1066: toggleStatusBar(); break;
        case 1063: case 1115: toggleTextureGrid(); break;
        case 2000: case 2001: case 2002: case 2003: case 2004:
            // Commands 2000 to 2004 stand for modes 0 to 4.
            s_pendingEditMode = command - 2000;
            applyPendingEditMode();
            break;
        case 1113:
            // A new choice in the selector applies the mode. When its list closes, by choice or by
            // cancelling, the focus returns to the frame so that the keys work there again.
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                int at = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0));
                // CB_GETCURSEL gives -1 when nothing is selected, which must not become a mode.
                if (at >= 0 && at <= 4) {
                    s_pendingEditMode = at;
                    applyPendingEditMode();
                }
            } else if (HIWORD(wParam) == CBN_SELENDOK || HIWORD(wParam) == CBN_SELENDCANCEL) {
                SetFocus(window);
            }
            break;
        case 1140:
            // The next mode is counted from the one in force, not from the pending one, and wraps
            // round: after 4 comes (4 + 1) % 5 = 0.
            s_pendingEditMode = (shell().inks.xpEditMode + 1) % 5;
            applyPendingEditMode();
            break;
        case 1141: applyPendingEditMode(); break;
        case 1067: case 1075: togglePreviewWindow(); break;
        case 1068: case 1074: case 1099: toggleModifiersWindow(); break;
        case 1071: setColorBMode(true); break;
        case 1072: setColorBMode(false); break;
        case 1101: showHelpTopics(); break;
        case 1102: showInternetServices(window); break;
        case 1103: checkLatestVersion(window); break;
        case 1104: showIconsOnline(window); break;
        case 1105: showAbout(window); break;
        case 1106: chooseLanguage(window); break;
        case 1120: newImageFormatCommand(); break;
        case 1134: removeFormatFromList(); break;
        case 1135: createFormatFromList(); break;
        case 1121: removeImageFormat(); break;
        case 1123: setHotSpotCommand(); break;
        case 1124:
            // The list box reports other events under the same command number, such as focus
            // changes. A selection set by the program sends no LBN_SELCHANGE, so updating the list
            // from code does not lead back here.
            if (HIWORD(wParam) == LBN_SELCHANGE) chooseFormatFromList();
            break;
        default:
            selectionCommand(command);  // the selection's and the clipboard's; others are greyed
            break;
    }
    return 1;
}


// Copies the dropped names out, gives the drop handle back and lets planDrop decide between
// opening one file and importing several.
void handleDroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    // At most one name above the limit is read, so planDrop can still see that the limit was
    // passed without a huge drop being copied whole.
    for (UINT i = 0; i < count && i < kMaxDroppedFiles + 1; ++i) {
        char path[MAX_PATH];
        UINT n = DragQueryFileA(drop, i, path, sizeof path);
        // The result is the name's length without its final zero; 0 means that no name was
        // obtained, and the entry is skipped.
        if (n > 0 && n < sizeof path) files.emplace_back(path, n);
    }
    // This frees the memory behind the handle, so it comes after the last name is copied and the
    // handle is not used below.
    DragFinish(drop);
    finishPendingEdits();
    DropPlan plan = planDrop(files, textWalkRule());
    if (plan.open) {
        openFileCommand(plan.openPath, plan.openAsCursor ? FileType::Cur : FileType::Ico);
        return;
    }
    importDroppedFiles(plan.imports);
}

}  // namespace easelry
