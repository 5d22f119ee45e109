// Open Palette and Save Palette with their file dialogs (palette/win32, on the shell's services).
#include "palette/win32/palette_commands.h"

#include <windows.h>

#include <commdlg.h>

#include <vector>

#include "shell/win32/file_io.h"
#include "shell/win32/messages.h"
#include "shell/win32/workspace_link.h"
#include "shell/win32/shell.h"
#include "workspace/palette_file.h"
#include "palette/palette_ops.h"
#include "palette/win32/palette_window.h"
#include "workspace/image_format.h"

namespace easelry {

namespace {

// Runs the two palette file commands from path to result. Each takes the given path or asks for
// one, works on the shell's palette, and reports failures in message boxes that name the file.
// Opening also brings the palette window and everything showing the palette up to date. Both
// return false when the user cancels or the work fails.
constexpr int kPaletteFilter = 2241;

bool askPalettePath(bool save, std::string& path) {
    FileDialogRequest request;
    request.save = save;
    request.filter = dialogFilter(kPaletteFilter, 1);
    request.defaultExtension = "pal";
    DWORD filterIndex = 0;
    return askFilePath(shell().frame, request, path, filterIndex);
}

// Notices that carry the file's name in their text.
void showPaletteNotices(const Notices& notices, const std::string& path) {
    Shell& s = shell();
    // Notices are shown one at a time, so those with the file's name and those without keep their
    // order.
    for (const Notice& n : notices) {
        if (n.stringId == kStringNotAPaletteFile || n.stringId == kStringPaletteSaveFailed)
            showMessageText(s.frame, fillString(loadText(n.stringId), path), MB_OK | MB_ICONEXCLAMATION);
        else
            showNotices(s.frame, Notices{n});
    }
}

}  // namespace

bool openPaletteCommand(const std::string& givenPath) {
    Shell& s = shell();
    ImageFormat* current = s.workspace.current();
    if (!canOpenPalette(current)) {
        MessageBeep(MB_ICONASTERISK);
        return false;
    }
    std::string path = givenPath;
    if (path.empty() && !askPalettePath(false, path)) return false;
    std::vector<uint8_t> bytes;
    Notices notices;
    if (!readPaletteFileBytes(path, bytes)) {
        // Too large to be a palette; a file that cannot be opened ends quietly.
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            showPaletteNotices({{kStringNotAPaletteFile, NoticeKind::Exclamation, 0}}, path);
        return false;
    }
    PaletteUpdate update = readPaletteFile(bytes.data(), bytes.size(), current, s.palette, s.inks, notices);
    showPaletteNotices(notices, path);
    // A file that alters nothing returns false as well, after its notices have been shown and
    // without a refresh.
    if (!update.changed) return false;
    if (update.displayOrderReset) layoutPaletteWindow();
    refreshPalette(update.imageChanged);
    return true;
}

bool savePaletteCommand(const std::string& givenPath) {
    Shell& s = shell();
    std::string path = givenPath;
    if (path.empty() && !askPalettePath(true, path)) return false;
    // The first bytes of an existing file decide its form: a RIFF palette stays one.
    std::vector<uint8_t> head;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        head.resize(24);
        DWORD got = 0;
        if (!ReadFile(h, head.data(), static_cast<DWORD>(head.size()), &got, nullptr)) got = 0;
        // Cut to what was read: a 10-byte file leaves 10 bytes, a failed read none, which is then
        // treated like a new file.
        head.resize(got);
        // The handle has to be closed before replaceFile, because it shares the file for reading
        // only.
        CloseHandle(h);
    }
    PaletteSaveData data = writePaletteFile(s.palette, head.empty() ? nullptr : head.data(), head.size());
    // Empty output stops here, before replaceFile can put it in place of the existing file.
    if (data.bytes.empty() || !replaceFile(path, data.bytes)) {
        showPaletteNotices({{kStringPaletteSaveFailed, NoticeKind::Exclamation, 0}}, path);
        return false;
    }
    return true;
}

}  // namespace easelry
