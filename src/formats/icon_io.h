#pragma once
// A whole workspace read from, and written to, an icon (.ico) or cursor
// (.cur) file, and the decisions the Open and Save commands take around
// them: which reader a path goes to, which file type a dialog's filter
// means, and the rules that keep cursors at 32 x 32 pixels.
//
// Opening, as the shell does it:
//   1. read the file's bytes (the core never touches the disk here);
//   2. IconReadResult r = readIconFile(bytes, size, liveWorkspace, livePalette);
//   3. show r.notices (42 takes the path for its "%s"); when r.status is not
//      Read, stop: the live workspace and palette were never touched;
//   4. adoptReadWorkspace(liveWorkspace, livePalette, inks, std::move(r), path);
//   5. refreshFormatList(liveWorkspace, ..., false, false) - when it fails the
//      editor starts a new icon instead;
//   6. cursorRuleAtOpen(liveWorkspace) and, after the dialog it names,
//      editAsCursor or editAsIcon.
// Saving as .ico or .cur: checkCursorSave, then (unless refused or
// cancelled) proceedCursorSave, then writeIconFile into a temporary file,
// and after the file has replaced the target, markIconFileSaved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/notice.h"
#include "formats/icon_file.h"
#include "base/ink.h"
#include "base/palette.h"
#include "workspace/workspace.h"

namespace easelry {

// Messages of this file's operations.
constexpr int kStringNotIconFile = 42;     // "The file "%s" is not a valid ICO file!"
constexpr int kStringImagesLeftOut = 49;   // some images use formats the editor cannot hold (%s: the causes)
constexpr int kStringFileDamaged = 50;     // "%s" ends before the images it lists
constexpr int kStringFileTooLarge = 51;    // "%s" is larger than an icon file can be
constexpr int kStringNothingEditable = 52; // "%s" holds no image the editor can edit (%s: the causes)
// The causes 49 and 52 name, by the bits of their notice's `arg`.
constexpr int kStringCauseTooLarge = 54, kStringCauseKind = 55, kStringCauseDamaged = 56;
constexpr int32_t kLeftOutTooLarge = 2, kLeftOutKind = 4, kLeftOutDamaged = 8;

// The largest file Open reads.
constexpr uint64_t kLargestIconFileRead = 64ull << 20;
// The most bytes the PNG-compressed images of one file together unpack to
// (a PNG can hold a thousand times its size); entries past it are left out.
constexpr uint64_t kLargestPngImagesRead = 64ull << 20;

// Dialog templates of the cursor rules.
constexpr int kDialogCursorSaveAsk = 922;      // READ BEFORE PROCEEDING: Proceed / Cancel
constexpr int kDialogCursorSaveRefused = 923;  // Cannot save as a cursor resource: OK
constexpr int kDialogCursorOpenAsk = 924;      // Edit as Cursor / Edit as Icon
constexpr int kDialogCursorOpenAsIcon = 925;   // Cannot open file as a cursor resource: OK

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

enum class IconReadStatus : uint8_t {
    Read,           // the workspace holds at least one image
    TooShort,       // fewer than 22 bytes; notice 42 (error)
    NotIconFile,    // reserved word not 0 or type not 1/2; notice 42
    NoEntries,      // a count of 0; notice 42
    Truncated,      // the directory or an entry's image lies past the end; notice 50 (error)
    NothingUsable,  // every entry was left out; notice 52 (error) with the causes in its arg
    OutOfMemory,    // notice 30
};

struct IconReadResult {
    IconReadStatus status = IconReadStatus::TooShort;
    // On Read: a new workspace with the images of the file (one record per
    // distinct width, height and colour format, the first entry winning), in
    // file order, none of them blank; resourceType and fileType from the
    // file's type word (Cursor/Cur or Icon/Ico), isDirty and isUntitled
    // clear, has32x32 and hasOtherSizes set. Display capabilities, the new-
    // format order and the hooks are those of the workspace read beside.
    // Its current format is not chosen yet: that is refreshFormatList's work.
    Workspace workspace;
    // The palette state as reading left it (the default palette may have
    // been loaded for True Color and Windows XP images); goes live with the
    // workspace.
    PaletteState palette;
    // Entries that were skipped (images larger than 256 x 256, depths,
    // compression or header kinds the editor does not hold, damaged blocks
    // and PNG images that do not decode), and why, as the kLeftOut bits.
    // When some were and others were read, notices holds 49 once, its arg
    // the causes.
    uint32_t entriesLeftOut = 0;
    int32_t leftOutCauses = 0;
    Notices notices;
};

// Reads an icon or cursor file held in memory. The live workspace and
// palette are only read (for their settings), never changed: a failed read
// leaves the editor as it was. Every directory entry is read, however many
// the header declares. A 32-bit image takes its mask from its alpha; one
// whose alpha is 0 in every pixel takes its alpha from its mask instead
// (255 where the mask is clear), and one stored without its mask counts as
// having a clear one. A PNG-compressed image (of any colour type and depth,
// up to 256 x 256, its size taken from the PNG and not from the directory)
// becomes a Windows XP format, its mask from its alpha, marked storedAsPng.
// The images read from one file together never take more bytes from it than
// it holds: entries that share their bytes past that are left out; and the
// PNG images together unpack to at most kLargestPngImagesRead bytes.
IconReadResult readIconFile(const uint8_t* data, size_t size, const Workspace& live,
                            const PaletteState& livePalette);

// The status a file's first bytes decide, and the notice it gives (none for
// Ok): what Open says before reading more of a file.
Notices iconFileStartNotices(IconDirectoryStatus status);

// The text of a notice that reading `path` gave: the file's name in 42, 50,
// 51 and 52, the causes of 49 and 52 named; any other notice its string.
std::string iconReadMessage(const Notice& notice, const std::string& path, const StringLookup& lookup);

// Puts a successful read in place of the live state: the workspace and the
// palette are replaced by the read ones, the XP edit mode becomes 0, and the
// workspace takes `path` as its file path. Does nothing unless read.status
// is Read.
void adoptReadWorkspace(Workspace& live, PaletteState& livePalette, InkState& inks, IconReadResult&& read,
                        const std::string& path);

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// The record indices a file of `target` (Icon or Cursor) holds, in file
// order: first every record below Windows XP, then every Windows XP record,
// each pass in width, height, colour-format order. Records with an image and
// not blank; for a cursor only 32 x 32 ones. When no record qualifies so,
// the blank records with an image qualify instead (for a cursor the 32 x 32
// ones), so that a workspace of untouched images still saves a file that
// opens again. Empty for any other target.
std::vector<int> iconFileRecords(const Workspace& ws, ResourceType target);

// The bytes of the icon or cursor file of the workspace: header, directory
// (width and height bytes, colour count 2, 16 or 0, planes and bit count or
// for a cursor the hot spot, size, offset) and the images, each written from a
// copy whose header says the doubled height and XOR + AND bytes; the records
// are not touched. A Windows XP record 256 pixels wide or high, or one read
// from a PNG-compressed image (storedAsPng), is stored PNG-compressed, as
// Windows expects of its large images; every other record as a bitmap (a
// PNG always reads back as Windows XP, so only those records may use it).
// Empty when there is nothing to write or memory runs out.
std::vector<uint8_t> writeIconFile(const Workspace& ws, ResourceType target);

// After the written file has replaced the target: the workspace is of the
// target type, clean and named (isDirty and isUntitled clear, no record has
// pendingUpdates).
void markIconFileSaved(Workspace& ws, ResourceType target);

// ---------------------------------------------------------------------------
// File types and extensions
// ---------------------------------------------------------------------------

// The extension of the path's file name: from its last "." to the end,
// the "." included ("" when there is none). A "." in a folder name is no
// extension, and an extension of 12 characters or more counts as none.
std::string fileExtension(const std::string& path);
// The extension is ".gif" in any case.
bool fileExtensionIsGif(const std::string& path);
// Open: the GIF reader takes a ".gif" path and any file type of 3 (GIF) or more.
bool openUsesGifReader(const std::string& path, FileType fileType);
// The resource an icon or cursor save writes: Cursor for Cur, otherwise Icon.
ResourceType iconSaveTarget(FileType fileType);

// ---------------------------------------------------------------------------
// The cursor rules
// ---------------------------------------------------------------------------

enum class CursorSaveCheck : uint8_t {
    Proceed,  // save; call proceedCursorSave first
    Refuse,   // dialog 923 (error icon), then the save is abandoned
    Ask,      // dialog 922 (exclamation): Proceed calls proceedCursorSave, Cancel abandons
};

// Before an icon or cursor save to `fileType` (1 or 2). Only a change of
// type is checked: saving as a cursor a workspace that is not a cursor and
// has images other than 32 x 32 is refused without any 32 x 32 image, and
// asked about with one.
CursorSaveCheck checkCursorSave(const Workspace& ws, FileType fileType);
// Save goes ahead: for a cursor every image other than 32 x 32 is removed
// (Proceed in dialog 922); the workspace takes the target type.
void proceedCursorSave(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                       FileType fileType);

enum class CursorOpenRule : uint8_t {
    None,        // nothing to ask
    AskEditAs,   // dialog 924 (exclamation): Edit as Cursor -> editAsCursor, Edit as Icon -> editAsIcon
    OpenAsIcon,  // dialog 925 (error icon), OK -> editAsIcon
};

// After a cursor file was opened and its formats listed: a cursor with
// images other than 32 x 32 asks 924 when it also has a 32 x 32 image, else
// tells 925.
CursorOpenRule cursorRuleAtOpen(const Workspace& ws);
// "Edit as Cursor": every image other than 32 x 32 is removed; the
// workspace is marked dirty.
void editAsCursor(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices);
// "Edit as Icon" and 925's OK: the workspace becomes an icon (resource type
// Icon, file type Ico) and is marked dirty.
void editAsIcon(Workspace& ws);

}  // namespace easelry
