#pragma once
// The import of pictures from other files: which reader a file goes to, how
// a bitmap or JPEG picture is placed into the current format, and the
// decisions of the import of dropped files (probe, check against the
// workspace and the format list, the "Import Image Format" dialogs and the
// user's answers), so that the shell only reads files, shows the dialogs
// and calls the readers.
//
// The drop is walked in two passes: every file is first probed and decided
// (asking the user where needed), and only when the user did not cancel are
// the accepted files imported, in order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ink.h"
#include "base/notice.h"
#include "base/palette.h"
#include "base/strings.h"
#include "formats/bmp_file.h"
#include "workspace/convert.h"
#include "workspace/placement.h"
#include "workspace/workspace.h"

namespace easelry {

// The readers of Edit > Import and of dropped files.
enum class ImportKind : uint8_t { None, Bitmap, Photoshop, Jpeg, Png };

// Edit > Import: the reader of the text after the last "." of `path`,
// without regard to case: "bmp", "psd", "jpg" or "png"; None for any other
// text, or when there is no ".".
ImportKind importKindOf(std::string_view path);

// ---------------------------------------------------------------------------
// Placing a bitmap or JPEG picture.
// ---------------------------------------------------------------------------

// How a bitmap or JPEG picture goes into a format of `targetColorFormat`.
// `palette` is the colour table the bitmap file brought (readBitmap's; empty
// for deeper bitmaps and every JPEG): a 256-colour format keeps it when the
// picture fits, and has the picture's colours reduced otherwise. A 32-bit
// picture is scaled as the platform's alpha blending stretches
// (ColorOnColor) when `alphaBlendAvailable`, and keeps its alpha in a
// Windows XP format; without alpha blending, and for every other picture,
// scaling averages (Halftone) and every placed pixel is opaque.
PlaceOptions bitmapPlaceOptions(const Picture& picture, int32_t targetColorFormat,
                                const std::vector<ColorValue>& palette, bool alphaBlendAvailable);

// Places a bitmap or JPEG picture into the current format with those
// options (the workspace's display says whether alpha blending is there):
// placePicture's answer.
bool placeBitmap(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                 const Picture& picture, const std::vector<ColorValue>& filePalette);

// ---------------------------------------------------------------------------
// Probing a dropped file.
// ---------------------------------------------------------------------------

// What a reader's probe found out about a file: its own status (Ok,
// Damaged, NotRgb, Unsupported or SizeOutOfRange) and, once its header was
// read, the picture's size and colour format (Color16, Color256, TrueColor
// or WindowsXP). The default is the answer for a file that cannot be
// opened or read.
struct ProbeFacts {
    ImportStatus status = ImportStatus::Damaged;
    int32_t width = 0, height = 0;
    int32_t colorFormat = 0;
};

// The probe of a dropped bitmap or PNG file, on the file's bytes (the
// Photoshop reader has a probe of its own; its facts are handed over as
// they are). Bitmaps: probeBitmap. PNG: the signature and IHDR (otherwise
// Damaged); a side outside kImportMinSide..kImportMaxSide gives
// SizeOutOfRange; then the bits per pixel give the colour format: 4 ->
// Color16, 8 or 16 -> Color256, 24 -> TrueColor, 32 -> WindowsXP, any other
// Unsupported. Other kinds give Damaged.
ProbeFacts probeImportFile(ImportKind kind, std::span<const uint8_t> file);

// How the file would replace an existing format (bit 0: a format with its
// key exists; bit 1: that format has pending updates).
constexpr int32_t kReplaceNone = 0;
constexpr int32_t kReplaceExisting = 1;
constexpr int32_t kReplacePending = 3;

// A probed file as the import dialogs show it and the import takes it.
struct ImportCandidate {
    int32_t width = 0, height = 0;
    int32_t colorFormat = 0;
    int32_t replaceKind = kReplaceNone;  // kReplaceNone, kReplaceExisting or kReplacePending
    std::string path;
    FormatKey key() const { return {width, height, colorFormat}; }
    bool operator==(const ImportCandidate&) const = default;
};

struct ImportProbe {
    ImportStatus status = ImportStatus::Damaged;
    ImportCandidate candidate;
};

// The checks of a probed file against the workspace and the format list.
// A reader's status other than Ok is kept; otherwise a side outside
// kImportMinSide..kImportMaxSide gives SizeOutOfRange (and a colour format
// the import does not make gives Unsupported); a key that is not in
// newFormatOrder NotInFormatList; a key whose format exists and is not
// blank WouldReplace; anything else Ok. The candidate takes the facts'
// size and colour format, the path, and the replace kind of the format
// with its key (when there is one, whether blank or not).
ImportProbe classifyImport(const Workspace& ws, const ProbeFacts& facts, std::string path);

// What a probe status leads to.
enum class ImportDecision : uint8_t {
    Accept,         // import the file without asking
    AskAddFormat,   // dialog 932: Add Format, Skip this file, Cancel Import
    AskReplace,     // dialog 933: Replace Image, Skip this file, Cancel Import
    ReportProblem,  // dialog 931: Skip this file, Cancel Import
};

// Ok is accepted; NotInFormatList asks to add the format; WouldReplace is
// accepted without asking when the alert before replacing on import is
// switched off (kAlertReplaceOnImport set in `alertFlags`) and the format
// has no pending updates, and asks otherwise; every other status is
// reported.
ImportDecision decideImport(ImportStatus status, const ImportCandidate& candidate, uint32_t alertFlags);

// "Add Format": `key` becomes the first empty entry of the list. False,
// with the list unchanged, when all kFormatOrderEntries entries are in use.
bool addToFormatOrder(FormatOrder& order, const FormatKey& key);

// ---------------------------------------------------------------------------
// The dialogs' texts.
// ---------------------------------------------------------------------------

constexpr int kStringImportStatusBase = 1599;      // + status: dialog 931's text
constexpr int kStringImportSizeLimits = 1606;      // "Image width and height must be between %d and %d pixels."
constexpr int kStringImportReplace = 1604;         // dialog 933's first line
constexpr int kStringImportReplacePending = 1605;  // ... when the format has pending updates

// Dialog 931's text for a status: string 1599 + status for Damaged, NotRgb
// and Unsupported; for SizeOutOfRange string 1606 with kImportMinSide and
// kImportMaxSide filled in; "" for the statuses that do not come to it.
std::string importStatusText(ImportStatus status, const StringLookup& lookup);

// Dialog 933's first line: 1605 when the format has pending updates, else 1604.
int replaceFirstLineString(const ImportCandidate& candidate);

// Dialog 933's check box "Always replace images if they have no pending
// updates." can be checked only when the format has none.
bool alwaysReplaceEnabled(const ImportCandidate& candidate);
// While it is checked, "Cancel Import" is disabled.
inline bool cancelImportEnabled(bool alwaysReplaceChecked) { return !alwaysReplaceChecked; }

// The fields of dialogs 932 and 933 (the path is the candidate's).
struct ImportFormatFields {
    std::string width, height;  // decimal
    std::string colors;         // the colour format's name (strings 1255-1259)
};
ImportFormatFields importFormatFields(const ImportCandidate& candidate, const StringLookup& lookup);

// ---------------------------------------------------------------------------
// The walk through a drop.
// ---------------------------------------------------------------------------

// A dropped file to import and its reader.
struct DroppedImport {
    ImportKind kind = ImportKind::None;  // Bitmap, Photoshop or Png
    std::string path;
    bool operator==(const DroppedImport&) const = default;
};

// Files a drop imports at most.
constexpr size_t kMaxImportedFiles = 20;

// The files of a drop to import, with the reader of each (importKindOf),
// from the paths the drop plan chose (planDrop's imports: only ".bmp",
// ".psd" and ".png" files): in order, at most kMaxImportedFiles of them,
// any path another reader would take left out.
std::vector<DroppedImport> droppedImports(const std::vector<std::string>& paths);

// The user's answers in the import dialogs: "Skip this file", "Cancel
// Import", "Add Format" (932), "Replace Image" (933).
enum class ImportAnswer : uint8_t { Skip, Cancel, AddFormat, Replace };

// What an answer does to the dialog.
enum class AnswerEffect : uint8_t {
    Closed,      // the dialog closes; the walk goes on (or has ended)
    Beep,        // Add Format with a full list: beep, the dialog stays
    NotOffered,  // the dialog has no such button, or it is disabled: nothing happens
};

// One file as probed and decided.
struct ImportStep {
    ImportKind kind = ImportKind::None;
    ImportStatus status = ImportStatus::Damaged;
    ImportDecision decision = ImportDecision::ReportProblem;
    ImportCandidate candidate;
};

// The first pass of a drop, driven by the shell:
//
//     const DropPlan plan = planDrop(files);   // plan.open: open that file instead
//     DropImportWalk walk(droppedImports(plan.imports));
//     while (const DroppedImport* file = walk.toProbe()) {
//         const ImportStep& step = walk.probed(ws, factsOf(*file), alertFlags);
//         while (walk.awaitingAnswer())   // show the dialog of step.decision
//             if (walk.answer(answer, ws.newFormatOrder, alertFlags, checkBox) == AnswerEffect::Beep) beep();
//     }
//     for (const ImportStep& file : walk.accepted()) { ...import it... }
class DropImportWalk {
public:
    explicit DropImportWalk(std::vector<DroppedImport> files);

    // The file to probe next; nullptr while a dialog waits for its answer,
    // and once every file is decided or the import was cancelled.
    const DroppedImport* toProbe() const;

    // The facts of toProbe()'s file: classifies and decides it with the
    // workspace, the format list and the alert flags as they are now (an
    // earlier file's Add Format or check box counts). An accepted file is
    // taken and the walk moves on; otherwise the step's dialog waits for
    // answer(). Called at another time, it changes nothing.
    const ImportStep& probed(const Workspace& ws, const ProbeFacts& facts, uint32_t alertFlags);

    // The user's answer to the waiting dialog. Skip moves on; Cancel ends
    // the walk with nothing to import; AddFormat (dialog 932) appends the
    // file's key to `order` and takes the file, or beeps when the list is
    // full (a key the dialog has already put in the list, by
    // addToFormatOrder, is not added twice); Replace (dialog 933) takes the
    // file, and with the check box checked (it can be only when the format
    // has no pending updates) switches the alert off (sets
    // kAlertReplaceOnImport in `alertFlags`). Cancel is not offered while
    // the check box is checked; the check box counts only in dialog 933.
    AnswerEffect answer(ImportAnswer answer, FormatOrder& order, uint32_t& alertFlags,
                        bool alwaysReplaceChecked = false);

    // A dialog waits for its answer; step() is the file it shows.
    bool awaitingAnswer() const { return waiting_; }
    // Every file is decided, or the import was cancelled.
    bool finished() const { return cancelled_ || (!waiting_ && next_ >= files_.size()); }
    bool cancelled() const { return cancelled_; }
    // The last file probed.
    const ImportStep& step() const { return step_; }
    // The files to import, in drop order; none once cancelled.
    const std::vector<ImportStep>& accepted() const { return accepted_; }

private:
    void take();

    std::vector<DroppedImport> files_;
    size_t next_ = 0;
    bool waiting_ = false;
    bool cancelled_ = false;
    ImportStep step_;
    std::vector<ImportStep> accepted_;
};

// The second pass, for each accepted file before it is read and placed:
// its key becomes current, a format is made for it (blank) when there is
// none, switched to without redrawing and the list refreshed. False when
// the format could not be made (notices added).
bool prepareImportFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                         const ImportCandidate& candidate);

}  // namespace easelry
