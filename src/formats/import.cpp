// The import of pictures: readers by extension, bitmap placing, the decisions of dropped-file imports (formats/, above the model).
#include "formats/import.h"

#include <cctype>
#include <utility>

#include "base/state_block.h"
#include "formats/png_file.h"

namespace easelry {
namespace {

// Takes a dropped file from its path and bytes to a decision, then readies the workspace to
// receive it. DropImportWalk passes each file's probe facts through classifyImport and
// decideImport, and either takes the step at once or holds it until answer() settles it.
// Workspace, format order and alert flags come from the caller on every call, so the answer for
// one file can change how the next is decided. The walk leaves the workspace's formats alone;
// prepareImportFormat changes them afterwards, and placeBitmap then works on whichever format is
// current.
bool sideInRange(int32_t side) { return side >= kImportMinSide && side <= kImportMaxSide; }

bool isImportColorFormat(int32_t colorFormat) {
    return colorFormat == Color16 || colorFormat == Color256 || colorFormat == TrueColor ||
           colorFormat == WindowsXP;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values other than EOF, and plain char may be signed, so
    // bytes of non-ASCII names must go through unsigned char first.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

ProbeFacts probePng(std::span<const uint8_t> file) {
    ProbeFacts facts;
    PngHeader h;
    if (readPngHeader(file, h) != PngStatus::Ok) return facts;  // Damaged
    // The header's sides are 1..2^31 - 1.
    facts.width = int32_t(h.width);
    facts.height = int32_t(h.height);
    // The sides are already stored, so a rejected picture still reports its size; its colour
    // format stays 0.
    if (!sideInRange(facts.width) || !sideInRange(facts.height)) {
        facts.status = ImportStatus::SizeOutOfRange;
        return facts;
    }
    // Depths such as 1, 2, 48 or 64 bits end in the default case, with the size kept.
    switch (pngBitsPerPixel(h)) {
        case 4: facts.colorFormat = Color16; break;
        case 8:
        case 16: facts.colorFormat = Color256; break;
        case 24: facts.colorFormat = TrueColor; break;
        case 32: facts.colorFormat = WindowsXP; break;
        default: facts.status = ImportStatus::Unsupported; return facts;
    }
    facts.status = ImportStatus::Ok;
    return facts;
}

}  // namespace

ImportKind importKindOf(std::string_view path) {
    // The last dot of the whole path counts, not of the file name alone: "dir.png/photo" yields
    // "png/photo" and so None. "photo." yields an empty extension, also None.
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return ImportKind::None;
    const std::string_view ext = path.substr(dot + 1);
    if (equalsIgnoringCase(ext, "bmp")) return ImportKind::Bitmap;
    if (equalsIgnoringCase(ext, "psd")) return ImportKind::Photoshop;
    if (equalsIgnoringCase(ext, "jpg")) return ImportKind::Jpeg;
    if (equalsIgnoringCase(ext, "png")) return ImportKind::Png;
    return ImportKind::None;
}

PlaceOptions bitmapPlaceOptions(const Picture& picture, int32_t targetColorFormat,
                                const std::vector<ColorValue>& palette, bool alphaBlendAvailable) {
    PlaceOptions o;
    o.keepPalette = !palette.empty();
    o.palette = palette;
    // Alpha blending stretches without averaging; everything else is
    // halftoned.
    const bool blended = picture.bitCount == 32 && alphaBlendAvailable;
    o.scaleMode = blended ? StretchMode::ColorOnColor : StretchMode::Halftone;
    o.keepAlpha = blended && targetColorFormat == WindowsXP;
    return o;
}

bool placeBitmap(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                 const Picture& picture, const std::vector<ColorValue>& filePalette) {
    const ImageFormat* cur = ws.current();
    // Without a current format there is no colour format to choose options for; this returns
    // before placePicture, so no notice is added here.
    if (!cur) return false;
    const PlaceOptions o =
        bitmapPlaceOptions(picture, cur->colorFormat, filePalette, ws.display.alphaBlendAvailable);
    return placePicture(ws, palette, inks, notices, picture, o);
}

ProbeFacts probeImportFile(ImportKind kind, std::span<const uint8_t> file) {
    switch (kind) {
        case ImportKind::Bitmap: {
            BitmapProbe probe;
            ProbeFacts facts;
            // Size and colour format are copied whatever the status, so callers must look at the
            // status before relying on them.
            facts.status = probeBitmap(file, probe);
            facts.width = probe.width;
            facts.height = probe.height;
            facts.colorFormat = probe.colorFormat;
            return facts;
        }
        case ImportKind::Png: return probePng(file);
        default: return ProbeFacts{};
    }
}

ImportProbe classifyImport(const Workspace& ws, const ProbeFacts& facts, std::string path) {
    ImportProbe r;
    // Filled before any check, so that a step which only reports a problem still carries its path
    // and size.
    r.candidate.width = facts.width;
    r.candidate.height = facts.height;
    r.candidate.colorFormat = facts.colorFormat;
    r.candidate.path = std::move(path);
    if (facts.status != ImportStatus::Ok) {
        r.status = facts.status;
        return r;
    }
    // Repeated although probePng checks the same range, because facts may also come from a reader
    // whose probe is not in this file.
    if (!sideInRange(facts.width) || !sideInRange(facts.height)) {
        r.status = ImportStatus::SizeOutOfRange;
        return r;
    }
    if (!isImportColorFormat(facts.colorFormat)) {
        r.status = ImportStatus::Unsupported;
        return r;
    }
    const int index = findFormat(ws, facts.width, facts.height, facts.colorFormat);
    const ImageFormat* existing = index >= 0 ? &ws.formats[size_t(index)] : nullptr;
    // Set whether or not the format is blank or listed: a blank one without pending updates gives
    // kReplaceExisting together with status Ok, so the replace kind alone does not mean that the
    // user must be asked.
    if (existing) r.candidate.replaceKind = existing->pendingUpdates ? kReplacePending : kReplaceExisting;
    if (!isFormatInOrder(ws.newFormatOrder, facts.width, facts.height, facts.colorFormat))
        r.status = ImportStatus::NotInFormatList;
    else if (existing && !existing->isBlank)
        r.status = ImportStatus::WouldReplace;
    else
        r.status = ImportStatus::Ok;
    return r;
}

ImportDecision decideImport(ImportStatus status, const ImportCandidate& candidate, uint32_t alertFlags) {
    switch (status) {
        case ImportStatus::Ok: return ImportDecision::Accept;
        case ImportStatus::NotInFormatList: return ImportDecision::AskAddFormat;
        case ImportStatus::WouldReplace:
            // A set flag means the alert is off. It covers kReplaceExisting only: with the flag
            // set and kReplacePending, the user is still asked.
            return (alertFlags & kAlertReplaceOnImport) != 0 && candidate.replaceKind == kReplaceExisting
                       ? ImportDecision::Accept
                       : ImportDecision::AskReplace;
        default: return ImportDecision::ReportProblem;
    }
}

bool addToFormatOrder(FormatOrder& order, const FormatKey& key) {
    // A colour format of 0 marks an entry as empty, and the first such entry is filled even if
    // used ones follow it. Duplicates are not looked for; answer() checks for them before calling.
    for (FormatOrderEntry& e : order)
        if (e.colorFormat == 0) {
            e = {key.width, key.height, key.colorFormat};
            return true;
        }
    return false;
}

std::string importStatusText(ImportStatus status, const StringLookup& lookup) {
    if (!lookup) return {};
    switch (status) {
        case ImportStatus::Damaged:
        case ImportStatus::NotRgb:
        // The string number follows the numeric value of the status, so renumbering ImportStatus
        // would select other texts.
        case ImportStatus::Unsupported: return lookup(kStringImportStatusBase + int(status));
        case ImportStatus::SizeOutOfRange:
            return fillNumbers(lookup(kStringImportSizeLimits), {kImportMinSide, kImportMaxSide});
        default: return {};
    }
}

int replaceFirstLineString(const ImportCandidate& candidate) {
    return candidate.replaceKind == kReplacePending ? kStringImportReplacePending : kStringImportReplace;
}

// Has to agree with decideImport, which asks about pending updates even when the alert is off.
bool alwaysReplaceEnabled(const ImportCandidate& candidate) { return candidate.replaceKind != kReplacePending; }

ImportFormatFields importFormatFields(const ImportCandidate& candidate, const StringLookup& lookup) {
    return {std::to_string(candidate.width), std::to_string(candidate.height),
            formatDescription(candidate.colorFormat, lookup)};
}

std::vector<DroppedImport> droppedImports(const std::vector<std::string>& paths) {
    std::vector<DroppedImport> out;
    for (const std::string& path : paths) {
        // The limit counts files kept, not paths seen: with 30 paths of which the first 5 are
        // .jpg, paths 6 to 25 are returned.
        if (out.size() >= kMaxImportedFiles) break;
        const ImportKind kind = importKindOf(path);
        if (kind == ImportKind::Bitmap || kind == ImportKind::Photoshop || kind == ImportKind::Png)
            out.push_back({kind, path});
    }
    return out;
}

DropImportWalk::DropImportWalk(std::vector<DroppedImport> files) : files_(std::move(files)) {}

const DroppedImport* DropImportWalk::toProbe() const {
    if (cancelled_ || waiting_ || next_ >= files_.size()) return nullptr;
    // Points into files_, which no method changes after construction, so the pointer outlasts
    // later calls on the same walk.
    return &files_[next_];
}

const ImportStep& DropImportWalk::probed(const Workspace& ws, const ProbeFacts& facts, uint32_t alertFlags) {
    const DroppedImport* file = toProbe();
    // Out of turn, the previous step is returned untouched, so a waiting dialog keeps its
    // candidate.
    if (!file) return step_;
    ImportProbe probe = classifyImport(ws, facts, file->path);
    step_.kind = file->kind;
    step_.status = probe.status;
    // Must come before the next line, which moves the candidate out of the probe.
    step_.decision = decideImport(probe.status, probe.candidate, alertFlags);
    step_.candidate = std::move(probe.candidate);
    if (step_.decision == ImportDecision::Accept) take();
    else waiting_ = true;
    return step_;
}

void DropImportWalk::take() {
    // Stores a copy, so step() still shows this file afterwards. step_ has to be complete by now,
    // decision and candidate included.
    accepted_.push_back(step_);
    waiting_ = false;
    ++next_;
}

AnswerEffect DropImportWalk::answer(ImportAnswer answer, FormatOrder& order, uint32_t& alertFlags,
                                    bool alwaysReplaceChecked) {
    // Lets each question be settled once; a second answer would otherwise advance next_ past a
    // file that was never probed.
    if (!waiting_) return AnswerEffect::NotOffered;
    const bool asksReplace = step_.decision == ImportDecision::AskReplace;
    // The check box is disabled for a format with pending updates.
    const bool alwaysReplace = asksReplace && alwaysReplaceChecked && alwaysReplaceEnabled(step_.candidate);
    switch (answer) {
        case ImportAnswer::Skip:
            waiting_ = false;
            ++next_;
            return AnswerEffect::Closed;
        case ImportAnswer::Cancel:
            // Tests the narrowed value, not the raw argument, so a check box left set cannot block
            // Cancel in a dialog other than the replace one.
            if (!cancelImportEnabled(alwaysReplace)) return AnswerEffect::NotOffered;
            waiting_ = false;
            cancelled_ = true;
            // Drops the files accepted earlier too. Order entries and the alert flag changed by
            // earlier answers stay as they are.
            accepted_.clear();
            return AnswerEffect::Closed;
        case ImportAnswer::AddFormat:
            if (step_.decision != ImportDecision::AskAddFormat) return AnswerEffect::NotOffered;
            // An order that already holds the key skips the add, so a full list beeps only for a
            // new key. waiting_ stays true on Beep, and the same question can be answered again.
            if (!isFormatInOrder(order, step_.candidate.width, step_.candidate.height, step_.candidate.colorFormat) &&
                !addToFormatOrder(order, step_.candidate.key()))
                return AnswerEffect::Beep;
            take();
            return AnswerEffect::Closed;
        case ImportAnswer::Replace:
            if (!asksReplace) return AnswerEffect::NotOffered;
            // Takes effect from the next probed() call that is given these flags; files already
            // decided are not revisited.
            if (alwaysReplace) alertFlags |= kAlertReplaceOnImport;
            take();
            return AnswerEffect::Closed;
    }
    return AnswerEffect::NotOffered;
}

bool prepareImportFormat(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                         const ImportCandidate& candidate) {
    // Checked before the workspace is touched, so a bad candidate leaves the current key and
    // formats unchanged.
    if (!sideInRange(candidate.width) || !sideInRange(candidate.height) ||
        !isImportColorFormat(candidate.colorFormat))
        return false;
    // switchFormat is passed no key, so the candidate's must be current before it runs.
    ws.setCurrentKey(candidate.key());
    ws.beginWithCurrentImage = false;  // made blank, not drawn from the current image
    const bool made = switchFormat(ws, palette, inks, notices, false, true);
    // Kept apart from the final test so that the list is refreshed even when switchFormat fails;
    // joining the calls with && would skip it.
    const bool listed = refreshFormatList(ws, palette, inks, notices, true, false);
    // The list leaves out formats the display cannot show; then another
    // format would be current, and nothing may be placed into it.
    const ImageFormat* cur = ws.current();
    // The current format is fetched after the refresh, which may have changed it, and compared by
    // all three parts of the key.
    return made && listed && cur && cur->hasImage() && cur->width == candidate.width &&
           cur->height == candidate.height && cur->colorFormat == candidate.colorFormat;
}

}  // namespace easelry
