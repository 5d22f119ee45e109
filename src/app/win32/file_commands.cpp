// Open, Save and Save As: icon and cursor files with the cursor rules, GIF files, and the current image
// exported as GIF or PNG, with their dialogs (app/win32, the frame).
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
#include "formats/file_types.h"
#include "formats/gif_file.h"
#include "formats/icon_io.h"
#include "formats/bmp_file.h"
#include "formats/import.h"
#include "formats/png_file.h"
#include "formats/psd_file.h"
#include "formats/win32/import_dialogs.h"
#include "formats/win32/jpeg_reader.h"
#include "resources/resource.h"
#include "workspace/image_format.h"
#include "workspace/placement.h"

namespace easelry {

namespace {

constexpr int kMsgSaveChanges = 24;    // "%s has been changed.  Save file before closing?"
constexpr int kMsgReadOnly = 28;       // "Cannot complete the file save operation. ... read-only."
constexpr int kMsgSaveFailed = 48;     // "The file "%s" could not be saved. ..."
constexpr int kDialogGifTooManyColors = 912;  // "Cannot Complete Request": True Color to GIF
constexpr int kMsgDamagedPicture = 1600;      // "The file appears to be improperly formatted or damaged."
constexpr int kMsgNotRgbPicture = 1601;        // "The color format is not RGB."
constexpr int kMsgUnsupportedPicture = 1602;  // "Easelry does not process this variety of graphics format ..."
constexpr int kImportFilter = 2240;
constexpr int kImportTitle = 2120;            // "Open Graphic File"
constexpr int kOpenFilter = 2242;
constexpr int kSaveFilter = 2243;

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
    const std::vector<FileType>& types = openDialogTypes();
    FileDialogRequest request;
    request.filter = dialogFilterOf(loadText(kOpenFilter), types);
    const int32_t position = filterOfType(types, FileType(s.settings.state.openFileType));
    request.filterIndex = static_cast<DWORD>(position != 0 ? position : 1);
    request.defaultExtension = "ico";
    DWORD chosen = 0;
    if (!askFilePath(s.frame, request, path, chosen)) return false;
    type = typeOfFilter(types, static_cast<int32_t>(chosen));
    s.settings.state.openFileType = static_cast<int32_t>(type);
    return true;
}

// Opens a GIF file as a workspace of its own. A file that cannot be read is
// reported and leaves the workspace as it was.
bool readGifWorkspaceFile(const std::string& path) {
    Shell& s = shell();
    std::vector<uint8_t> bytes;
    GifReadResult read;
    if (readWholeFile(path, bytes)) read = readGifFile(bytes.data(), bytes.size(), s.workspace, s.palette);
    else read.notices = {{kStringGifReadError, NoticeKind::Exclamation, 0}};
    std::vector<uint8_t>().swap(bytes);
    for (const Notice& n : read.notices) {
        if (n.stringId == kStringOutOfMemory) {
            showNotices(s.frame, Notices{n});
            continue;
        }
        // The answer to 39's OK and Cancel does not matter: the file is not opened.
        const UINT buttons = n.stringId == kStringGifIncompatible ? MB_OKCANCEL : MB_OK;
        showMessage(s.frame, n.stringId, buttons | (n.kind == NoticeKind::Error ? MB_ICONSTOP : MB_ICONEXCLAMATION));
    }
    if (read.status != GifReadStatus::Read) return false;
    s.workspace = std::move(read.workspace);
    s.palette = std::move(read.palette);
    s.inks.xpEditMode = 0;
    s.workspace.filePath = path;
    announceChange(s.workspace, kChangedEverything);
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
    const FileType chosen = typeOfFilter(saveDialogTypes(), static_cast<int32_t>(n->lpOFN->nFilterIndex));
    const FileType type = saveTypeForName(n->lpOFN->lpstrFile ? n->lpOFN->lpstrFile : "", chosen);
    const ImageFormat* f = shell().workspace.current();
    if (isGifFileType(type) && f && f->colorFormat == Monochrome) {
        showMessage(GetParent(hook), kStringGifNeedsColorImage, MB_OK | MB_ICONSTOP);
        SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
        return 1;  // the dialog stays open
    }
    return 0;
}

bool askSavePath(SaveTarget& target) {
    Shell& s = shell();
    const std::vector<FileType>& types = saveDialogTypes();
    const FileType preselected = saveDialogPreselect(s.settings.state.saveFileType, s.workspace.resourceType, types);
    FileDialogRequest request;
    request.save = true;
    request.filter = dialogFilterOf(loadText(kSaveFilter), types);
    request.filterIndex = static_cast<DWORD>(filterOfType(types, preselected));
    // A name typed without an extension takes the chosen filter's (the
    // dialog's own rule); this one serves where the dialog has none.
    request.defaultExtension = defaultExtension(preselected);
    request.hook = SaveHookProc;
    DWORD position = 0;
    if (!askFilePath(s.frame, request, target.path, position)) return false;
    const FileType chosen = typeOfFilter(types, static_cast<int32_t>(position));
    s.settings.state.saveFileType = static_cast<int32_t>(chosen);
    target.type = saveTypeForName(target.path, chosen);
    return true;
}

// Writes the bytes of an export or a save in the target's place; says so
// when that fails.
bool writeTarget(const SaveTarget& target, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty() && replaceFile(target.path, bytes)) return true;
    showMessageText(shell().frame, fillString(loadText(kMsgSaveFailed), target.path), MB_OK | MB_ICONSTOP);
    return false;
}

// GIF and PNG files hold the current image only: with more formats the user
// is told so and may cancel.
bool onlyTheCurrentFormat() {
    Shell& s = shell();
    if (s.workspace.formats.size() <= 1) return true;
    return showMessage(s.frame, kStringGifOnlyCurrentFormat, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
}

// The current image as a GIF file. With one format the workspace becomes
// that GIF image: clean, and named after the file, so that a plain Save
// writes the same kind of file to the same place.
bool saveAsGif(const SaveTarget& target) {
    Shell& s = shell();
    Workspace& ws = s.workspace;
    const ImageFormat* f = ws.current();
    if (!f) return false;
    if (f->colorFormat == TrueColor || f->colorFormat == WindowsXP) {
        showAlertDialog(kDialogGifTooManyColors, false);
        return false;
    }
    if (f->colorFormat == Monochrome) {
        MessageBeep(MB_ICONHAND);
        showMessage(s.frame, kStringGifNeedsColorImage, MB_OK | MB_ICONSTOP);
        return false;
    }
    if (!onlyTheCurrentFormat()) return false;
    const int32_t colorA = static_cast<int32_t>(s.inks.colorA.pixelValue);
    const int32_t colorB = static_cast<int32_t>(s.inks.colorB.pixelValue);
    const GifSavePlan plan = planGifSave(*f, colorA);
    for (const Notice& question : plan.questions)
        if (showMessage(s.frame, question.stringId, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return false;
    std::vector<uint8_t> bytes;
    if (!writeGifImage(*f, plan, colorA, colorB, target.type == FileType::GifInterlaced, bytes) || !writeTarget(target, bytes))
        return false;
    const bool single = ws.formats.size() == 1;
    markGifSaved(ws);
    if (single) {
        ws.fileType = target.type;
        ws.isUntitled = false;
        setWorkspaceFilePath(target.path);
    }
    return true;
}

// The current image as a PNG file; the workspace is not changed.
bool saveAsPng(const SaveTarget& target) {
    const ImageFormat* f = shell().workspace.current();
    if (!f || !onlyTheCurrentFormat()) return false;
    std::vector<uint8_t> bytes;
    return pngFromFormat(*f, bytes) && writeTarget(target, bytes);
}

// The current image as a Photoshop document, with no word about the other
// formats; the workspace is not changed.
bool saveAsPsd(const SaveTarget& target) {
    const ImageFormat* f = shell().workspace.current();
    if (!f) return false;
    std::vector<uint8_t> bytes;
    return writePsd(*f, bytes) && writeTarget(target, bytes);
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
    // Only a changed icon is sent (the menu items are greyed otherwise). The
    // workspace counts as unchanged, and Update and Exit closes, once the
    // partner has taken the images.
    if (!workspaceDirty()) return;
    sendLinkUpdate(thenClose ? UpdateReason::UpdateAndExit : UpdateReason::Update);
}

bool readWorkspaceFile(const std::string& path, FileType type, bool chosenInDialog) {
    Shell& s = shell();
    auto failed = [&] {
        if (!chosenInDialog && s.standaloneMode) removeRecentFilePath(s.fileMenu, path);
        return false;
    };
    if (openUsesGifReader(path, type)) return readGifWorkspaceFile(path) || failed();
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
    target.type = ownFileType(ws);
    if ((ws.isUntitled || saveAs) && !askSavePath(target)) return false;
    if (!isIconFileType(target.type) && !isGifFileType(target.type) && target.type != FileType::Png &&
        target.type != FileType::Psd)
        return false;

    // The cursor rules, when the type changes.
    if (isIconFileType(target.type)) switch (checkCursorSave(ws, target.type)) {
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
    if (isGifFileType(target.type)) return saveAsGif(target);
    if (target.type == FileType::Png) return saveAsPng(target);
    if (target.type == FileType::Psd) return saveAsPsd(target);
    // The file is written first: the formats a cursor leaves out go only
    // once it has taken the target's place, so a failed save loses nothing.
    ResourceType resource = iconSaveTarget(target.type);
    if (!writeTarget(target, writeIconFile(ws, resource))) return false;
    Notices notices;
    proceedCursorSave(ws, s.palette, s.inks, notices, target.type);
    showNotices(s.frame, notices);
    ws.fileType = target.type;
    markIconFileSaved(ws, resource);
    setWorkspaceFilePath(target.path);
    if (s.standaloneMode) addRecentFilePath(s.fileMenu, target.path);
    return true;
}

namespace {

// What the probe of a dropped file finds (a file that cannot be read is
// damaged).
ProbeFacts probeDroppedFile(const DroppedImport& file) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(file.path, bytes)) return {};
    if (file.kind != ImportKind::Photoshop) return probeImportFile(file.kind, bytes);
    PsdProbe probe;
    ProbeFacts facts;
    facts.status = probePsd(bytes, probe);
    facts.width = probe.width;
    facts.height = probe.height;
    facts.colorFormat = probe.colorFormat;
    return facts;
}

// Shows the dialog a probed file waits on and gives the walk the answer.
void askAboutDroppedFile(DropImportWalk& walk) {
    Shell& s = shell();
    const ImportStep& step = walk.step();
    ImportFileFacts facts;
    facts.path = step.candidate.path;
    facts.width = step.candidate.width;
    facts.height = step.candidate.height;
    facts.colorName = importFormatFields(step.candidate, loadText).colors;
    uint32_t flags = s.inks.alertFlags;
    ImportAnswer answer = ImportAnswer::Cancel;
    bool always = false;
    switch (step.decision) {
        case ImportDecision::AskAddFormat: {
            // "Add Format" is tried on a copy: the dialog beeps and stays when the list is full.
            answer = importNotInListDialog(s.frame, facts, [&] {
                FormatOrder trial = s.workspace.newFormatOrder;
                return addToFormatOrder(trial, step.candidate.key());
            });
            break;
        }
        case ImportDecision::AskReplace:
            answer = importReplaceDialog(s.frame, facts, loadText(replaceFirstLineString(step.candidate)),
                                         !alwaysReplaceEnabled(step.candidate), always);
            break;
        default:
            answer = importProblemDialog(s.frame, step.candidate.path, importStatusText(step.status, loadText));
            break;
    }
    if (walk.answer(answer, s.workspace.newFormatOrder, flags, always) == AnswerEffect::Beep) MessageBeep(MB_OK);
    if (flags != s.inks.alertFlags) {
        s.inks.alertFlags = flags;
        s.settings.state.alertFlags = flags;
    }
}

}  // namespace

void importDroppedFiles(const std::vector<std::string>& paths) {
    Shell& s = shell();
    finishPendingEdits();
    DropImportWalk walk(droppedImports(paths));
    while (!walk.finished()) {
        if (const DroppedImport* file = walk.toProbe()) walk.probed(s.workspace, probeDroppedFile(*file), s.inks.alertFlags);
        if (walk.awaitingAnswer()) askAboutDroppedFile(walk);
    }
    if (walk.accepted().empty()) return;
    // Each accepted file becomes, or replaces, the format of its own size and depth.
    for (const ImportStep& step : walk.accepted()) {
        Notices notices;
        const bool ready = prepareImportFormat(s.workspace, s.palette, s.inks, notices, step.candidate);
        showNotices(s.frame, notices);
        if (!ready) continue;  // the list cannot show that format here
        ImportedPicture picture;
        if (readPictureFile(step.candidate.path, picture)) placeImportedPicture(picture, true);
    }
    announceChange(s.workspace, kChangedFormats | kChangedImage | kChangedPalette | kChangedDirty);
}

bool choosePictureFile(std::string& path) {
    Shell& s = shell();
    FileDialogRequest request;
    request.filter = dialogFilterOfPairs(loadText(kImportFilter), importDialogPairs());
    const std::string title = loadText(kImportTitle);
    request.title = title.c_str();
    request.defaultExtension = "bmp";
    DWORD filterIndex = 0;
    return askFilePath(s.frame, request, path, filterIndex) && isImportablePicture(path);
}

namespace {

// The refusal of a picture file, with the reason.
bool refusePicture(int messageId) {
    showMessage(shell().frame, messageId,
                messageId == kStringOutOfMemory ? MB_OK | MB_ICONSTOP : MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool readPng(const std::vector<uint8_t>& bytes, Picture& picture) {
    bool misnamedChunk = false;
    const PngStatus status = decodePng(bytes, picture, kPngImportMaxSide, nullptr, &misnamedChunk);
    if (misnamedChunk) showMessage(shell().frame, kStringUnknownPngChunk, MB_OK | MB_ICONEXCLAMATION);
    switch (status) {
        case PngStatus::Ok: return true;
        case PngStatus::OutOfMemory: return refusePicture(kStringOutOfMemory);
        case PngStatus::TooLarge: return refusePicture(kMsgUnsupportedPicture);
        default: return refusePicture(kMsgDamagedPicture);
    }
}

bool readBmp(const std::vector<uint8_t>& bytes, ImportedPicture& out) {
    switch (readBitmap(bytes, out.picture, out.table, kBitmapImportMaxSide)) {
        case BmpStatus::Ok: return true;
        case BmpStatus::OutOfMemory: return refusePicture(kStringOutOfMemory);
        case BmpStatus::Unsupported:
        case BmpStatus::TooLarge: return refusePicture(kMsgUnsupportedPicture);
        default: return refusePicture(kMsgDamagedPicture);
    }
}

bool readJpg(const std::vector<uint8_t>& bytes, Picture& picture) {
    switch (readJpeg(bytes, picture, kBitmapImportMaxSide)) {
        case JpegStatus::Ok: return true;
        case JpegStatus::OutOfMemory: return refusePicture(kStringOutOfMemory);
        case JpegStatus::TooLarge:
        case JpegStatus::NoDecoder: return refusePicture(kMsgUnsupportedPicture);
        default: return refusePicture(kMsgDamagedPicture);
    }
}

// A Photoshop document: a fourth channel of unknown meaning is asked about
// (dialog 934) and, when it is not the transparency, the document is read
// again with the colours as it holds them.
bool readPhotoshop(const std::vector<uint8_t>& bytes, Picture& picture) {
    PsdInfo info;
    PsdStatus status = readPsd(bytes, picture, kPsdImportMaxSide, PsdAlpha::Transparency, &info);
    if (status == PsdStatus::Ok && info.alphaUnknown()) {
        PsdAlpha alpha = PsdAlpha::Transparency;
        {
            Picture asStored;
            if (readPsd(bytes, asStored, kPsdImportMaxSide, PsdAlpha::Ignore) == PsdStatus::Ok)
                if (!unknownAlphaDialog(shell().frame, picture, asStored,
                                        shell().settings.state.backgroundColor & 0xFFFFFF))
                    alpha = PsdAlpha::Ignore;
        }
        if (alpha == PsdAlpha::Ignore) status = readPsd(bytes, picture, kPsdImportMaxSide, PsdAlpha::Ignore);
    }
    switch (status) {
        case PsdStatus::Ok: return true;
        case PsdStatus::OutOfMemory: return refusePicture(kStringOutOfMemory);
        case PsdStatus::NotRgb: return refusePicture(kMsgNotRgbPicture);
        case PsdStatus::Unsupported:
        case PsdStatus::TooLarge: return refusePicture(kMsgUnsupportedPicture);
        default: return refusePicture(kMsgDamagedPicture);
    }
}

}  // namespace

bool readPictureFile(const std::string& path, ImportedPicture& out) {
    // Whatever the file holds is shrunk to fit later; a file that cannot be
    // taken in says why.
    out = ImportedPicture{};
    out.kind = importKindOf(path);
    if (out.kind == ImportKind::None) return false;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return refusePicture(kMsgDamagedPicture);
    switch (out.kind) {
        case ImportKind::Bitmap: return readBmp(bytes, out);
        case ImportKind::Jpeg: return readJpg(bytes, out.picture);
        case ImportKind::Photoshop: return readPhotoshop(bytes, out.picture);
        case ImportKind::Png: return readPng(bytes, out.picture);
        default: return false;
    }
}

bool placeImportedPicture(const ImportedPicture& in, bool noRedraw) {
    Shell& s = shell();
    if (!s.workspace.current()) return false;
    Notices notices;
    bool placed = false;
    switch (in.kind) {
        case ImportKind::Bitmap:
        case ImportKind::Jpeg:
            placed = placeBitmap(s.workspace, s.palette, s.inks, notices, in.picture, in.table);
            break;
        case ImportKind::Photoshop:
            placed = placePsd(s.workspace, s.palette, s.inks, notices, in.picture, noRedraw);
            break;
        case ImportKind::Png:
            placed = placePicture(s.workspace, s.palette, s.inks, notices, in.picture,
                                  pngPlaceOptions(in.picture, s.workspace.current()->colorFormat));
            break;
        default: break;
    }
    showNotices(s.frame, notices);
    if (placed) announceChange(s.workspace, kChangedImage | kChangedPalette | kChangedDirty);
    return placed;
}

void importFromMenu() {
    Shell& s = shell();
    finishPendingEdits();
    if (!s.workspace.current()) return;
    std::string path;
    ImportedPicture picture;
    if (!choosePictureFile(path) || !readPictureFile(path, picture)) return;
    placeImportedPicture(picture, false);
}

}  // namespace easelry
