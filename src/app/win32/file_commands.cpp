// Open, Save and Save As of icon and cursor files, with their dialogs and the cursor rules (app/win32, the
// frame).
#include "app/win32/file_commands.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "shell/win32/ansi_text.h"
#include "app/win32/dde_link.h"
#include "shell/win32/file_io.h"
#include "app/win32/format_dialog.h"
#include "app/win32/frame.h"
#include "shell/win32/messages.h"
#include "app/win32/session.h"
#include "shell/win32/shell.h"
#include "formats/icon_io.h"
#include "resources/resource.h"
#include "workspace/image_format.h"

namespace easelry {

namespace {

constexpr int kMsgSaveChanges = 24;    // "%s has been changed.  Save file before closing?"
constexpr int kMsgReadOnly = 28;       // "Cannot complete the file save operation. ... read-only."
constexpr int kMsgGifNeedsColor = 35;  // "Save to GIF file format requires color image."
constexpr int kMsgSaveFailed = 48;     // "The file "%s" could not be saved. ..."
constexpr int kOpenFilter = 2242;
constexpr int kSaveFilter = 2243;

// The file types this build reads and writes: icon and cursor files. The
// GIF, Photoshop and PNG filters join the dialogs with their readers and writers.
constexpr int kFilterPairsOffered = 2;

// One of the file dialogs 912, 922-925: returns the button pressed.
int showAlertDialog(int id, bool error) {
    MessageBeep(error ? MB_ICONHAND : MB_ICONEXCLAMATION);
    return showButtonDialog(id, shell().frame, LoadIconA(nullptr, error ? IDI_HAND : IDI_EXCLAMATION));
}

// The messages of reading `path`, with the file's name and the causes in them.
void showReadNotices(const Notices& notices, const std::string& path) {
    Shell& s = shell();
    for (const Notice& n : notices) {
        if (n.stringId == kStringOutOfMemory || n.kind == NoticeKind::WarnDisplayDepth || n.kind == NoticeKind::Information) {
            showNotices(s.frame, Notices{n});
            continue;
        }
        const UINT icon = n.kind == NoticeKind::Error ? MB_ICONSTOP : MB_ICONEXCLAMATION;
        showMessageText(s.frame, iconReadMessage(n, path, loadText), MB_OK | icon);
    }
}

void applyCursorRulesOfOpenedFile() {
    Shell& s = shell();
    Notices notices;
    switch (cursorRuleAtOpen(s.workspace)) {
        case CursorOpenRule::None: return;
        case CursorOpenRule::AskEditAs:
            if (showAlertDialog(kDialogCursorOpenAsk, false) == IDOK)
                editAsCursor(s.workspace, s.palette, s.inks, notices);
            else
                editAsIcon(s.workspace);
            break;
        case CursorOpenRule::OpenAsIcon:
            showAlertDialog(kDialogCursorOpenAsIcon, true);
            editAsIcon(s.workspace);
            break;
    }
    showNotices(s.frame, notices);
}

// The Open dialog; the chosen path and file type, or false on Cancel.
bool askOpenPath(std::string& path, FileType& type) {
    Shell& s = shell();
    std::string filter = dialogFilter(kOpenFilter, kFilterPairsOffered);
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = s.frame;
    ofn.lpstrFilter = filter.c_str();
    int index = s.settings.state.openFileType;
    ofn.nFilterIndex = static_cast<DWORD>(index >= 1 && index <= kFilterPairsOffered ? index : 1);
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "ico";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn)) return false;
    s.settings.state.openFileType = static_cast<int32_t>(ofn.nFilterIndex);
    type = fileTypeFromFilterIndex(static_cast<int32_t>(ofn.nFilterIndex), false);
    path = file;
    return true;
}

// ---------------------------------------------------------------- saving

struct SaveTarget {
    std::string path;
    FileType type = FileType::Ico;
};

UINT_PTR CALLBACK SaveHookProc(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return 0;
    auto* n = reinterpret_cast<OFNOTIFYA*>(lParam);
    if (n->hdr.code != CDN_FILEOK) return 0;
    FileType type = fileTypeFromFilterIndex(static_cast<int32_t>(n->lpOFN->nFilterIndex), true);
    const ImageFormat* f = shell().workspace.current();
    bool gif = type == FileType::Gif || type == FileType::GifInterlaced;
    if (gif && f && f->colorFormat == Monochrome) {
        showMessage(GetParent(hook), kMsgGifNeedsColor, MB_OK | MB_ICONSTOP);
        SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
        return 1;  // the dialog stays open
    }
    return 0;
}

bool askSavePath(SaveTarget& target) {
    Shell& s = shell();
    std::string filter = dialogFilter(kSaveFilter, kFilterPairsOffered);
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = s.frame;
    ofn.lpstrFilter = filter.c_str();
    const int32_t index = saveDialogFilter(s.settings.state.saveFileType, s.workspace.resourceType, kFilterPairsOffered);
    ofn.nFilterIndex = static_cast<DWORD>(index);
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = index == int32_t(FileType::Cur) ? "cur" : "ico";
    ofn.lpfnHook = SaveHookProc;
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK;
    if (!GetSaveFileNameA(&ofn)) return false;
    s.settings.state.saveFileType = static_cast<int32_t>(ofn.nFilterIndex);
    target.path = file;
    target.type = saveTypeOfName(target.path, fileTypeFromFilterIndex(static_cast<int32_t>(ofn.nFilterIndex), true));
    return true;
}

}  // namespace

// ---------------------------------------------------------------- commands

bool promptSaveChanges() {
    Shell& s = shell();
    if (!workspaceDirty()) return true;
    int answer = showMessageText(s.frame, fillString(loadText(kMsgSaveChanges), s.displayName),
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) return saveFileCommand(false);
    return true;
}

bool newWorkspaceCommand() {
    finishPendingEdits();
    if (!promptSaveChanges()) return false;
    return newResourceDialog(false);
}

void updateLinkCommand(bool thenClose) {
    Shell& s = shell();
    if (!sendLinkUpdate()) return;
    setWorkspaceDirty(false);
    if (thenClose) PostMessageA(s.frame, WM_CLOSE, 0, 0);
}

bool readWorkspaceFile(const std::string& path, FileType type, bool chosenInDialog) {
    Shell& s = shell();
    auto failed = [&] {
        if (!chosenInDialog && s.standaloneMode) removeRecentFilePath(s.fileMenu, path);
        return false;
    };
    // GIF files open with their own reader, which this build does not have yet.
    if (openUsesGifReader(path, type)) return failed();
    std::vector<uint8_t> bytes;
    Notices refused;
    if (!readIconFileBytes(path, bytes, refused)) {
        showReadNotices(refused, path);
        return failed();
    }
    IconReadResult read = readIconFile(bytes.data(), bytes.size(), s.workspace, s.palette);
    std::vector<uint8_t>().swap(bytes);  // the workspace holds what it needs
    showReadNotices(read.notices, path);
    if (read.status != IconReadStatus::Read) return failed();
    adoptReadWorkspace(s.workspace, s.palette, s.inks, std::move(read), path);
    return true;
}

bool applyOpenedWorkspace() {
    Shell& s = shell();
    if (!refreshFormats(false)) {
        // Nothing the display can show: a new icon instead.
        makeNewWorkspace(true);
        s.workspace.currentWidth = -1;
        refreshFormats(true);
        setWorkspaceUntitled();
        setWorkspaceDirty(false);
        return false;
    }
    applyCursorRulesOfOpenedFile();
    return true;
}

bool openFileCommand(const std::string& givenPath, FileType givenType) {
    Shell& s = shell();
    finishPendingEdits();
    if (!promptSaveChanges()) return false;
    std::string path = givenPath;
    FileType type = givenType;
    bool chosen = path.empty();
    if (chosen && !askOpenPath(path, type)) return false;
    if (!readWorkspaceFile(path, type, chosen)) return false;
    bool usable = applyOpenedWorkspace();
    if (usable && s.standaloneMode) addRecentFilePath(s.fileMenu, path);
    return usable;
}

bool saveFileCommand(bool saveAs) {
    Shell& s = shell();
    finishPendingEdits();
    Workspace& ws = s.workspace;
    SaveTarget target;
    target.path = ws.filePath;
    target.type = ws.resourceType == ResourceType::Cursor ? FileType::Cur : FileType::Ico;
    if ((ws.isUntitled || saveAs) && !askSavePath(target)) return false;
    if (target.type != FileType::Ico && target.type != FileType::Cur) return false;

    // The cursor rules, when the type changes.
    switch (checkCursorSave(ws, target.type)) {
        case CursorSaveCheck::Refuse:
            showAlertDialog(kDialogCursorSaveRefused, true);
            return false;
        case CursorSaveCheck::Ask:
            if (showAlertDialog(kDialogCursorSaveAsk, false) != IDOK) return false;
            break;
        case CursorSaveCheck::Proceed:
            break;
    }
    DWORD attributes = GetFileAttributesA(target.path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        showMessage(s.frame, kMsgReadOnly, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The file is written first: the formats a cursor leaves out go only
    // once it has taken the target's place, so a failed save loses nothing.
    ResourceType resource = iconSaveTarget(target.type);
    std::vector<uint8_t> bytes = writeIconFile(ws, resource);
    if (bytes.empty() || !replaceFile(target.path, bytes)) {
        showMessageText(s.frame, fillString(loadText(kMsgSaveFailed), target.path), MB_OK | MB_ICONSTOP);
        return false;
    }
    Notices notices;
    proceedCursorSave(ws, s.palette, s.inks, notices, target.type);
    showNotices(s.frame, notices);
    ws.fileType = target.type;
    markIconFileSaved(ws, resource);
    setWorkspaceFilePath(target.path);
    if (s.standaloneMode) addRecentFilePath(s.fileMenu, target.path);
    return true;
}

// Importing bitmaps, Photoshop and PNG files arrives with those readers.
bool importImageFile(const std::string&) { return true; }

}  // namespace easelry
