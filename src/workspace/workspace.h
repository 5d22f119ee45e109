#pragma once
// The workspace: the icon, cursor or GIF picture one editor window edits,
// as a sorted list of image formats of which one is current.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/notice.h"
#include "base/strings.h"
#include "base/ink.h"
#include "base/palette.h"
#include "workspace/format_order.h"
#include "workspace/image_format.h"

namespace easelry {

enum class ResourceType : int32_t { Icon = 1, Cursor = 2, GifImage = 3 };

// The index of the file type in the open or save dialog.
enum class FileType : int32_t { Ico = 1, Cur = 2, Gif = 3, GifInterlaced = 4, Psd = 5, Png = 6 };

// Message numbers the workspace hands to the shell.
constexpr int kStringOutOfMemory = 30;
constexpr int kStringNoAlphaBlend = 29;
constexpr int kStringNoUsableFormat = 2139;
constexpr int kStringDefaultPaletteError = 1333;
constexpr int kStringRemoveFormatQuestion = 1337;
constexpr int kStringRemoveOnlyFormat = 1339;

struct FormatKey {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorFormat = 0;
    bool operator==(const FormatKey&) const = default;
};

// What the display can show, measured by the shell at start-up.
struct DisplayCaps {
    int32_t displayColorLimit = WindowsXP;  // deepest colour format shown
    bool alphaBlendAvailable = true;
};

// Deepest format a display of `bitsTimesPlanes` shows: 1 -> Monochrome,
// 4 -> Color16, 8 -> Color256, 32 -> WindowsXP, anything else -> TrueColor.
int32_t displayColorLimitFromDepth(int32_t bitsTimesPlanes);

// The image-format selector's list: the record index of each listed item,
// in list order, and the list position chosen (-1: none).
struct FormatSelector {
    std::vector<int> items;
    int chosen = -1;
};

struct Workspace;

// What changed in a workspace, for the views that show it (bits of the
// mask handed to WorkspaceHooks::changed).
enum WorkspaceChange : uint32_t {
    kChangedDirty = 1u << 0,    // isDirty
    kChangedType = 1u << 1,     // resourceType
    kChangedFormats = 1u << 2,  // records added or removed, the selector's list
    kChangedCurrent = 1u << 3,  // the current format or its Windows XP edit mode
    kChangedPalette = 1u << 4,  // the current image's colours
    kChangedImage = 1u << 5,    // the current image's pixels, hot spot or undo state
    kChangedName = 1u << 6,     // filePath or isUntitled
    kChangedEverything = 0x7Fu,
};

// Work that belongs to other parts of the editor and runs at fixed points of
// a format change. An empty hook does the minimum: nothing at all, except
// resetUndo, which then makes a fresh empty ring (resetUndoRing).
struct WorkspaceHooks {
    // Before the current format changes: commit a floating selection or text.
    std::function<void(Workspace&)> endPendingToolWork;
    // A new format is to be drawn from the previously current one: fill the
    // record `target` (already built blank) from `source`. False on failure
    // (a notice added). Until colour-format conversion is in place the new
    // image stays blank.
    std::function<bool(Workspace&, int target, int source, PaletteState&, Notices&)>
        drawFormatFromCurrent;
    // After a switch: recompute the canvas cell size and lay out and repaint
    // the canvas and the format window.
    std::function<void(Workspace&, bool updateNow, bool noRedraw)> layoutCanvas;
    // Before refreshFormatList switches to the chosen format: recompute the
    // edit view's display mode.
    std::function<void(Workspace&)> recomputeDisplayMode;
    // A record's image was (re)built: give it a new, empty undo ring.
    std::function<bool(ImageFormat&)> resetUndo;
    // The workspace changed (a mask of WorkspaceChange bits): the views
    // that show it follow. Called at the end of each operation, when the
    // workspace is consistent again.
    std::function<void(Workspace&, uint32_t changes)> changed;
};

struct Workspace {
    std::vector<ImageFormat> formats;  // always sorted by width, height, colour format
    int currentIndex = -1;             // index into formats, -1: no current format
    // The current format's key; operations that change formats set these
    // first and then ask for the format with this key.
    int32_t currentWidth = 0;
    int32_t currentHeight = 0;
    int32_t currentColorFormat = 0;
    bool isIndexed = false;
    ResourceType resourceType = ResourceType::Icon;
    FileType fileType = FileType::Ico;
    std::string filePath;
    std::string savedFilePath;  // restores filePath when Save As is cancelled
    bool isUntitled = true;
    bool isDirty = false;
    bool has32x32 = false;
    bool hasOtherSizes = false;
    bool beginWithCurrentImage = false;
    DisplayCaps display;
    FormatOrder newFormatOrder = defaultFormatOrder();
    FormatSelector selector;
    WorkspaceHooks hooks;

    ImageFormat* current() {
        return currentIndex >= 0 && size_t(currentIndex) < formats.size() ? &formats[size_t(currentIndex)]
                                                                            : nullptr;
    }
    const ImageFormat* current() const {
        return currentIndex >= 0 && size_t(currentIndex) < formats.size() ? &formats[size_t(currentIndex)]
                                                                            : nullptr;
    }
    FormatKey currentKey() const { return {currentWidth, currentHeight, currentColorFormat}; }
    void setCurrentKey(const FormatKey& k) {
        currentWidth = k.width;
        currentHeight = k.height;
        currentColorFormat = k.colorFormat;
    }
};

// Tells the views of `changes` (nothing when no one listens).
void announceChange(Workspace& ws, uint32_t changes);
// Sets the changed flag; the views hear of it when it flips.
void setDirty(Workspace& ws, bool dirty);
// Sets the resource type; the views hear of it when it changes.
void setResourceType(Workspace& ws, ResourceType type);

// Index of the record with that key, or -1.
int findFormat(const Workspace& ws, int32_t width, int32_t height, int32_t colorFormat);
// Whether the key stands in the list (the scan stops at the first empty entry).
bool isFormatInOrder(const FormatOrder& order, int32_t width, int32_t height, int32_t colorFormat);
// True when the display shows more than 256 colours or the code is below its limit.
bool isFormatUsable(const DisplayCaps& display, int32_t colorFormat);
// The first entry of newFormatOrder that is usable, 32 x 32 for a cursor and
// not yet in the workspace; 32 x 32 Color16 when there is none.
FormatKey suggestFormat(const Workspace& ws);
// Stable sort by width, then height, then colour format; the current index
// follows its record.
void sortFormats(Workspace& ws);

// makeFormatFromDib's answer.
enum class DibResult : uint8_t {
    Made,            // a record was built from the block and is current
    AlreadyPresent,  // a built record with the key exists; it is current, the block is ignored
    Refused,         // the block is not a usable packed image; nothing changed
    OutOfMemory,     // notice 30 added; nothing changed
};

// Finds or creates the record with the current key, builds a blank image for
// it when it has none (drawn from the previously current image when
// beginWithCurrentImage is set) and makes it current. A record that already
// has an image is only made current: its image, undo ring and display
// bitmaps are kept. False when memory runs out (notice 30; the workspace is
// left as it was).
bool makeFormat(Workspace& ws, PaletteState& palette, Notices& notices);

// The same for a packed image from outside (40-byte header with the height
// not doubled, colour table, XOR bits, AND mask): the key comes from the
// header. The block is checked against the sizes its header implies before
// anything is copied; a 32-bit image gets its mask from its alpha.
// With `keyIsNew` the caller knows that no record has the block's key (a
// reader that keeps track of the keys it made), and none is looked for.
DibResult makeFormatFromDib(Workspace& ws, PaletteState& palette, Notices& notices,
                            const uint8_t* data, size_t size, bool keyIsNew = false);

// Stores the editor state of the current record, makes the record with the
// current key current (creating it when needed) and activates its palette.
// False when the format could not be made (notices added).
bool switchFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                  bool updateNow, bool noRedraw);

// Sorts, optionally drops the last record, lists the usable formats in the
// selector and makes the chosen one current. False when there is no record
// or no listed format has an image (notice 2139, no current format).
bool refreshFormatList(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                       bool selectLikeCurrent, bool dropLast);

// Releases every record; no current format.
void freeWorkspace(Workspace& ws);

// An empty Icon or Cursor workspace with one blank format of the suggested
// key (current, its palette not yet activated). The default palette is
// marked as not loaded; palette.defaultPalettePath is kept as the shell set it.
bool newWorkspace(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, bool isIcon);

// The path of "default.pal" in the program's folder.
std::string defaultPalettePathFor(const std::string& programDir);

// The question to ask before a format is removed.
struct RemoveQuery {
    bool ask = false;         // ask `question` with Yes/No; on Yes call removeFormat
    std::string question;     // string 1337 filled with the format's short description
};

// Remove Image Format (removeCurrentFormat) and removing a format chosen in
// the list: with two or more formats, the question to ask; with one, notice
// 1339 and nothing to ask.
RemoveQuery queryRemoveFormat(const Workspace& ws, int index, const StringLookup& lookup,
                              Notices& notices);
RemoveQuery removeCurrentFormat(const Workspace& ws, const StringLookup& lookup, Notices& notices);

// Removes the record at `index` after the user agreed: the current format
// becomes the one most like the current key, the workspace is marked dirty.
bool removeFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, int index);

// Removes every format that is not 32 x 32, one at a time.
void discardNon32Formats(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices);

// Before a new format is started while the current format has 256 colours
// or more: the palette in use becomes the default palette.
void keepPaletteAsDefault(const Workspace& ws, PaletteState& palette);

// New Image Format once the dialog is confirmed: an existing record with the
// key (whose replacement the user accepted) has its image released
// so that it is rebuilt in place; the palette in use becomes the default
// palette when the current format has 256 colours or more; the key becomes
// current with beginWithCurrentImage from the check box; then the format is
// switched to and the list refreshed.
bool addImageFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                    const FormatKey& key, bool beginWithCurrent);

// Records whose display bitmaps must be (re)made by the shell.
std::vector<int> formatsNeedingDisplay(const Workspace& ws);

// Windows XP images: makes edit mode `mode` (0..4) current. The inks of the
// old mode are kept in the image and those of the new mode restored. False
// (nothing changed) for other images, a mode out of range or the current one.
bool applyXpEditMode(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, int32_t mode);

}  // namespace easelry
