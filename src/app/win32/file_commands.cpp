#include "app/win32/file_commands.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/win32/ansi_text.h"
#include "app/win32/dde_link.h"
#include "app/win32/frame.h"
#include "app/win32/messages.h"
#include "app/win32/session.h"
#include "app/win32/shell.h"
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
constexpr uint64_t kLargestFileRead = 64ull << 20;

// The file types this build reads and writes: icon and cursor files. The
// GIF, Photoshop and PNG filters join the dialogs with their readers and writers.
constexpr int kFilterPairsOffered = 2;

// A filter text of the string table ("name|pattern|name|pattern") as the
// common dialogs take it: pairs separated by zeros, ending in two zeros.
std::string dialogFilter(int id, int pairs) {
    std::string text = loadText(id), out;
    int separators = 0;
    for (char c : text) {
        if (c == '|') {
            if (++separators == 2 * pairs) break;
            out.push_back('\0');
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
              static_cast<uint64_t>(size.QuadPart) <= kLargestFileRead;
    if (ok) {
        bytes.assign(static_cast<size_t>(size.QuadPart), 0);
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(h);
    return ok;
}

INT_PTR CALLBACK alertDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessageA(dialog, IDC_ALERT_ICON, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(lParam))), 0);
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// One of the file dialogs 912, 922-925: returns the button pressed.
int showAlertDialog(int id, bool error) {
    Shell& s = shell();
    MessageBeep(error ? MB_ICONHAND : MB_ICONEXCLAMATION);
    LPCSTR icon = error ? IDI_HAND : IDI_EXCLAMATION;
    INT_PTR r = DialogBoxParamA(s.resourceModule, MAKEINTRESOURCEA(id), s.frame, alertDialogProc,
                                reinterpret_cast<LPARAM>(icon));
    if (r == -1 && s.resourceModule != s.instance)
        r = DialogBoxParamA(s.instance, MAKEINTRESOURCEA(id), s.frame, alertDialogProc,
                            reinterpret_cast<LPARAM>(icon));
    return static_cast<int>(r);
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
    int index = s.settings.state.saveFileType;
    if (index < 1 || index > kFilterPairsOffered)
        index = s.workspace.resourceType == ResourceType::Cursor ? 2 : 1;
    ofn.nFilterIndex = static_cast<DWORD>(index);
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "ico";
    ofn.lpfnHook = SaveHookProc;
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK;
    if (!GetSaveFileNameA(&ofn)) return false;
    s.settings.state.saveFileType = static_cast<int32_t>(ofn.nFilterIndex);
    target.type = fileTypeFromFilterIndex(static_cast<int32_t>(ofn.nFilterIndex), true);
    target.path = file;
    return true;
}

std::string folderOf(const std::string& path) {
    size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? std::string(".") : path.substr(0, at);
}

// Writes `bytes` to a temporary file beside the target and puts it in the
// target's place in one step, keeping the old file's access list. On any
// failure the old file is untouched and no temporary file is left.
bool replaceFile(const std::string& target, const std::vector<uint8_t>& bytes) {
    Shell& s = shell();
    // The old file's access list, put back on the new file.
    void* securityDescriptor = nullptr;
    void* dacl = nullptr;
    bool exists = GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (exists && s.entry.getNamedSecurityInfo) {
        constexpr int kFileObject = 1;           // SE_FILE_OBJECT
        constexpr DWORD kDaclInformation = 4;    // DACL_SECURITY_INFORMATION
        if (s.entry.getNamedSecurityInfo(target.c_str(), kFileObject, kDaclInformation, nullptr, nullptr, &dacl,
                                         nullptr, &securityDescriptor) != ERROR_SUCCESS) {
            securityDescriptor = nullptr;
            dacl = nullptr;
        }
    }
    char temp[MAX_PATH];
    bool ok = GetTempFileNameA(folderOf(target).c_str(), "PXW", 0, temp) != 0;
    if (ok) {
        HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ok = h != INVALID_HANDLE_VALUE;
        if (ok) {
            DWORD written = 0;
            ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size() && FlushFileBuffers(h);
            ok = CloseHandle(h) && ok;
        }
        if (ok) ok = MoveFileExA(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok) DeleteFileA(temp);
    }
    if (ok && dacl && s.entry.setNamedSecurityInfo) {
        constexpr int kFileObject = 1;
        constexpr DWORD kDaclInformation = 4;
        s.entry.setNamedSecurityInfo(const_cast<char*>(target.c_str()), kFileObject, kDaclInformation, nullptr,
                                     nullptr, dacl, nullptr);
    }
    if (securityDescriptor) LocalFree(securityDescriptor);
    return ok;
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
    Shell& s = shell();
    finishPendingEdits();
    if (!promptSaveChanges()) return false;
    if (!makeNewWorkspace(true)) return false;
    s.workspace.currentWidth = -1;  // an impossible key: the refresh switches to the new format
    refreshFormats(true);
    setWorkspaceUntitled();
    setWorkspaceDirty(false);
    updateTitle();
    InvalidateRect(s.frame, nullptr, TRUE);
    return true;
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
    if (!readWholeFile(path, bytes)) return failed();
    IconReadResult read = readIconFile(bytes.data(), bytes.size(), s.workspace, s.palette);
    for (const Notice& n : read.notices) {
        if (n.stringId == kStringNotIconFile)
            showMessageText(s.frame, fillString(loadText(n.stringId), path), MB_OK | MB_ICONSTOP);
        else
            showNotices(s.frame, Notices{n});
    }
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
    updateTitle();
    InvalidateRect(s.frame, nullptr, TRUE);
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
    Notices notices;
    proceedCursorSave(ws, s.palette, s.inks, notices, target.type);
    showNotices(s.frame, notices);
    ResourceType resource = iconSaveTarget(target.type);
    std::vector<uint8_t> bytes = writeIconFile(ws, resource);
    if (bytes.empty() || !replaceFile(target.path, bytes)) {
        showMessageText(s.frame, fillString(loadText(kMsgSaveFailed), target.path), MB_OK | MB_ICONSTOP);
        return false;
    }
    markIconFileSaved(ws, resource);
    ws.filePath = target.path;
    ws.fileType = target.type;
    if (s.standaloneMode) addRecentFilePath(s.fileMenu, target.path);
    updateTitle();
    return true;
}

// Importing bitmaps, Photoshop and PNG files arrives with those readers.
bool importImageFile(const std::string&) { return true; }

}  // namespace easelry
