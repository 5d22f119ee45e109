// Tests of the import workflow (src/formats/import.h): readers by extension,
// the probe of dropped files, the decisions and dialogs, the walk through a
// drop and the placing of bitmap pictures.
#include "formats/import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dropped_files.h"
#include "base/little_endian.h"
#include "base/state_block.h"
#include "editor/pixel_access.h"

namespace easelry {
namespace {

using Bytes = std::vector<uint8_t>;

// An uncompressed bitmap file with a 40-byte header, every pixel of a 24-bit
// one `color` (0x00BBGGRR), other depths all zero with a black table.
Bytes bmpFile(int32_t width, int32_t height, uint16_t bits, ColorValue color = 0) {
    // Rows of a bitmap are padded to a multiple of 4 bytes: 130 pixels of 24 bits are 390 bytes of
    // colour, and (3120 + 31) / 32 * 4 gives a stride of 392.
    const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
    // Four bytes for each of the 2^bits table entries, so 64 bytes at 4 bits and 1024 at 8. Deeper
    // bitmaps get no table.
    const uint32_t table = bits <= 8 ? 4u << bits : 0;
    // 54 is the 14-byte file header plus the 40-byte info header; the colour table lies between
    // them and the pixels.
    const uint32_t offset = 54 + table;
    Bytes f(offset + stride * uint32_t(height), 0);
    f[0] = 'B';
    f[1] = 'M';
    le::put32(&f[2], uint32_t(f.size()));
    le::put32(&f[10], offset);
    le::put32(&f[14], 40);
    le::put32(&f[18], uint32_t(width));
    // A positive height means that the rows are stored bottom-up. With one colour for all pixels
    // the order makes no difference to this helper.
    le::put32(&f[22], uint32_t(height));
    le::put16(&f[26], 1);
    le::put16(&f[28], bits);
    le::put32(&f[34], stride * uint32_t(height));
    if (bits == 24)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* px = &f[offset + size_t(y) * stride + size_t(x) * 3];
                // The file stores blue, green, red, while a ColorValue has red in its low byte.
                // 0x3366CC is therefore written as 33, 66, CC.
                px[0] = uint8_t(color >> 16);
                px[1] = uint8_t(color >> 8);
                px[2] = uint8_t(color);
            }
    return f;
}

// Takes the file by value and cuts the copy. The probe test uses it to stop at 53 bytes, one short
// of the two headers.
Bytes firstBytes(Bytes file, size_t n) {
    file.resize(n);
    return file;
}

// The signature and an IHDR chunk (its CRC left zero: the header read does
// not check it).
Bytes pngHeaderFile(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType) {
    // The 8 bytes of the signature, then the chunk length 13 and the chunk name. PNG numbers are
    // big-endian, unlike those of the bitmap helper, so the sizes below are split with the high
    // byte first.
    Bytes f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const uint8_t data[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                              uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                              depth, colorType, 0, 0, 0};
    f.insert(f.end(), data, data + 13);
    f.insert(f.end(), 4, uint8_t(0));
    return f;
}

// A workspace whose list is `order` (its first entry is the format it starts with).
struct Live {
    Workspace ws;
    PaletteState pal;
    InkState inks;
    Notices notices;
    explicit Live(const std::vector<FormatKey>& order) {
        pal.defaultPaletteLoaded = true;
        // Clears the whole order first, so that entries past those of the test are empty and the
        // next free entry is the one at order.size().
        ws.newFormatOrder = FormatOrder{};
        for (size_t i = 0; i < order.size(); ++i)
            ws.newFormatOrder[i] = {order[i].width, order[i].height, order[i].colorFormat};
        EXPECT_TRUE(newWorkspace(ws, pal, inks, notices, true));
    }
    // Adds a format (current afterwards) and says whether it was painted and saved since.
    ImageFormat& add(FormatKey key, bool blank, bool pending) {
        // switchFormat works on the current key, so the key is set before the call. The order list
        // is left alone, which lets a test hold a format that the list lacks.
        ws.setCurrentKey(key);
        EXPECT_TRUE(switchFormat(ws, pal, inks, notices, false, true));
        ImageFormat& rec = ws.formats[size_t(findFormat(ws, key.width, key.height, key.colorFormat))];
        // The flags are set directly, after the switch, so a test can have a painted or saved
        // format without drawing or saving anything. The reference returned is to the record in
        // the workspace itself.
        rec.isBlank = blank;
        rec.pendingUpdates = pending;
        return rec;
    }
};

// The comparison ignores case but needs the whole extension: "photo.jpg" has a reader and
// "photo.jpeg" has none. A dot in a folder name does not count, nor does one with nothing after
// it.
TEST(ImportKinds, TheReaderIsChosenByTheTextAfterTheLastDot) {
    const struct {
        const char* path;
        ImportKind kind;
    } cases[] = {
        {"C:\\art\\a.bmp", ImportKind::Bitmap}, {"A.BMP", ImportKind::Bitmap},  {"x.PsD", ImportKind::Photoshop},
        {"photo.jpg", ImportKind::Jpeg},        {"p.Png", ImportKind::Png},     {"photo.jpeg", ImportKind::None},
        {"a.bmp.bak", ImportKind::None},        {"noext", ImportKind::None},    {"C:\\my.png\\file", ImportKind::None},
        {"a.", ImportKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(importKindOf(c.path), c.kind) << c.path;
}

TEST(DroppedFilesImport, TheDropPlansImportsGetTheirReadersAndAtMostTwentyAreTaken) {
    // An icon dropped with a bitmap is not opened; only the bitmap is imported.
    const DropPlan plan = planDrop({"C:\\a\\pic.ICO", "C:\\a\\one.bmp", "two.PNG", "three.psd"});
    // The icon is absent from the imports as well as not opened, so the three files left keep the
    // order in which they were dropped.
    EXPECT_FALSE(plan.open);
    EXPECT_EQ(droppedImports(plan.imports),
              (std::vector<DroppedImport>{{ImportKind::Bitmap, "C:\\a\\one.bmp"},
                                          {ImportKind::Png, "two.PNG"},
                                          {ImportKind::Photoshop, "three.psd"}}));

    // 25 bitmaps named f0 to f24; the first twenty are taken, so the last one is f19.
    std::vector<std::string> many;
    for (int i = 0; i < 25; ++i) many.push_back("f" + std::to_string(i) + ".bmp");
    const std::vector<DroppedImport> taken = droppedImports(many);
    ASSERT_EQ(taken.size(), 20u);
    EXPECT_EQ(taken.back().path, "f19.bmp");
    // Paths no drop reader takes are left out.
    EXPECT_EQ(droppedImports({"a.jpg", "b.ico", "c.png"}), (std::vector<DroppedImport>{{ImportKind::Png, "c.png"}}));
}

// The probe derives the colour format from the depth, and for PNG files from the colour type too:
// 8 bits per channel give Windows XP with type 6 (RGBA), True Color with type 2 (RGB) and 256
// colours with type 3 (palette).
TEST(ImportProbe, BitmapAndPngFilesGiveTheirStatusSizeAndColorFormat) {
    const struct {
        const char* name;
        ImportKind kind;
        Bytes file;
        ImportStatus status;
        // Rows with another status leave these at zero; the values are not compared there.
        int32_t width, height, colorFormat;  // checked on Ok
    } cases[] = {
        {"24-bit bitmap", ImportKind::Bitmap, bmpFile(48, 40, 24), ImportStatus::Ok, 48, 40, TrueColor},
        {"8-bit bitmap", ImportKind::Bitmap, bmpFile(16, 16, 8), ImportStatus::Ok, 16, 16, Color256},
        {"4-bit bitmap", ImportKind::Bitmap, bmpFile(8, 128, 4), ImportStatus::Ok, 8, 128, Color16},
        {"32-bit bitmap", ImportKind::Bitmap, bmpFile(32, 32, 32), ImportStatus::Ok, 32, 32, WindowsXP},
        {"1-bit bitmap", ImportKind::Bitmap, bmpFile(16, 16, 1), ImportStatus::Unsupported, 0, 0, 0},
        {"16-bit bitmap", ImportKind::Bitmap, bmpFile(16, 16, 16), ImportStatus::Unsupported, 0, 0, 0},
        {"130 x 130 bitmap", ImportKind::Bitmap, bmpFile(130, 130, 24), ImportStatus::SizeOutOfRange, 0, 0, 0},
        {"bitmap of 53 bytes", ImportKind::Bitmap, firstBytes(bmpFile(8, 8, 24), 53), ImportStatus::Damaged, 0, 0, 0},
        {"RGBA PNG", ImportKind::Png, pngHeaderFile(16, 20, 8, 6), ImportStatus::Ok, 16, 20, WindowsXP},
        {"RGB PNG", ImportKind::Png, pngHeaderFile(128, 8, 8, 2), ImportStatus::Ok, 128, 8, TrueColor},
        {"4-bit palette PNG", ImportKind::Png, pngHeaderFile(16, 16, 4, 3), ImportStatus::Ok, 16, 16, Color16},
        {"8-bit palette PNG", ImportKind::Png, pngHeaderFile(16, 16, 8, 3), ImportStatus::Ok, 16, 16, Color256},
        {"16-bit grey PNG", ImportKind::Png, pngHeaderFile(16, 16, 16, 0), ImportStatus::Ok, 16, 16, Color256},
        {"48-bit PNG", ImportKind::Png, pngHeaderFile(16, 16, 16, 2), ImportStatus::Unsupported, 0, 0, 0},
        {"2-bit grey PNG", ImportKind::Png, pngHeaderFile(16, 16, 2, 0), ImportStatus::Unsupported, 0, 0, 0},
        // The size is checked before the depth.
        {"129 wide 48-bit PNG", ImportKind::Png, pngHeaderFile(129, 16, 16, 2), ImportStatus::SizeOutOfRange, 0, 0, 0},
        {"7 high PNG", ImportKind::Png, pngHeaderFile(16, 7, 8, 6), ImportStatus::SizeOutOfRange, 0, 0, 0},
        {"not a PNG", ImportKind::Png, bmpFile(16, 16, 24), ImportStatus::Damaged, 0, 0, 0},
        {"Photoshop", ImportKind::Photoshop, pngHeaderFile(16, 16, 8, 6), ImportStatus::Damaged, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind passed in chooses the parser, not the content of the file: PNG bytes probed as
        // a Photoshop file are Damaged, and so is a bitmap probed as a PNG.
        const ProbeFacts f = probeImportFile(c.kind, c.file);
        EXPECT_EQ(f.status, c.status);
        if (c.status != ImportStatus::Ok) continue;
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.colorFormat, c.colorFormat);
    }
}

TEST(ImportDecision, EachStatusLeadsToItsDialogOrIsAccepted) {
    // The list: 32 x 32 x 16 (blank), 32 x 32 x 256 (painted), 32 x 32 True
    // Color (painted, pending updates), 8 x 8 and 128 x 128 Windows XP; the
    // workspace also holds a painted 16 x 16 x 16 that the list lacks.
    Live e({{32, 32, Color16}, {32, 32, Color256}, {32, 32, TrueColor}, {8, 8, WindowsXP}, {128, 128, WindowsXP}});
    // Both formats are already in the order list; adding them gives the workspace their images.
    // The third one is the format that exists without being listed.
    e.add({32, 32, Color256}, false, false);
    e.add({32, 32, TrueColor}, false, true);
    e.add({16, 16, Color16}, false, false);
    // Guards the "a blank format" row, which would otherwise turn from Accept into a replace
    // question.
    ASSERT_TRUE(e.ws.formats[size_t(findFormat(e.ws, 32, 32, Color16))].isBlank);

    // The alert flags are "off" bits: zero means that the alert is shown, and setting this bit
    // silences the question about replacing an image.
    constexpr uint32_t off = kAlertReplaceOnImport;
    const struct {
        const char* name;
        ProbeFacts facts;
        uint32_t alertFlags;
        ImportStatus status;
        ImportDecision decision;
        // Tells what an import would overwrite: 0 when the workspace has no such format, otherwise
        // an existing image or one with pending updates. It is set for a blank format too,
        // although that one is accepted without a question.
        int32_t replaceKind;
    } cases[] = {
        {"damaged", {ImportStatus::Damaged, 0, 0, 0}, 0, ImportStatus::Damaged, ImportDecision::ReportProblem, 0},
        {"not RGB", {ImportStatus::NotRgb, 32, 32, 0}, 0, ImportStatus::NotRgb, ImportDecision::ReportProblem, 0},
        {"unsupported", {ImportStatus::Unsupported, 32, 32, 0}, 0, ImportStatus::Unsupported,
         ImportDecision::ReportProblem, 0},
        {"reader's size check", {ImportStatus::SizeOutOfRange, 200, 32, 0}, 0, ImportStatus::SizeOutOfRange,
         ImportDecision::ReportProblem, 0},
        {"7 wide", {ImportStatus::Ok, 7, 8, WindowsXP}, 0, ImportStatus::SizeOutOfRange, ImportDecision::ReportProblem, 0},
        {"7 high", {ImportStatus::Ok, 8, 7, WindowsXP}, 0, ImportStatus::SizeOutOfRange, ImportDecision::ReportProblem, 0},
        {"129 wide", {ImportStatus::Ok, 129, 128, WindowsXP}, 0, ImportStatus::SizeOutOfRange,
         ImportDecision::ReportProblem, 0},
        {"129 high", {ImportStatus::Ok, 128, 129, WindowsXP}, 0, ImportStatus::SizeOutOfRange,
         ImportDecision::ReportProblem, 0},
        {"8 x 8", {ImportStatus::Ok, 8, 8, WindowsXP}, 0, ImportStatus::Ok, ImportDecision::Accept, 0},
        {"128 x 128", {ImportStatus::Ok, 128, 128, WindowsXP}, 0, ImportStatus::Ok, ImportDecision::Accept, 0},
        {"a colour format no import makes", {ImportStatus::Ok, 32, 32, Monochrome}, 0, ImportStatus::Unsupported,
         ImportDecision::ReportProblem, 0},
        {"not in the list", {ImportStatus::Ok, 48, 48, TrueColor}, 0, ImportStatus::NotInFormatList,
         ImportDecision::AskAddFormat, 0},
        {"not in the list and painted", {ImportStatus::Ok, 16, 16, Color16}, off, ImportStatus::NotInFormatList,
         ImportDecision::AskAddFormat, kReplaceExisting},
        {"a blank format", {ImportStatus::Ok, 32, 32, Color16}, 0, ImportStatus::Ok, ImportDecision::Accept,
         kReplaceExisting},
        {"painted, alert on", {ImportStatus::Ok, 32, 32, Color256}, 0, ImportStatus::WouldReplace,
         ImportDecision::AskReplace, kReplaceExisting},
        {"painted, other alerts off", {ImportStatus::Ok, 32, 32, Color256}, kAlertMask & ~off,
         ImportStatus::WouldReplace, ImportDecision::AskReplace, kReplaceExisting},
        {"painted, alert off", {ImportStatus::Ok, 32, 32, Color256}, off, ImportStatus::WouldReplace,
         ImportDecision::Accept, kReplaceExisting},
        {"pending updates, alert on", {ImportStatus::Ok, 32, 32, TrueColor}, 0, ImportStatus::WouldReplace,
         ImportDecision::AskReplace, kReplacePending},
        {"pending updates, alert off", {ImportStatus::Ok, 32, 32, TrueColor}, off, ImportStatus::WouldReplace,
         ImportDecision::AskReplace, kReplacePending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Size and colour format are checked before the list, and the list before the existing
        // image. So the painted 16 x 16 x 16 is reported as not in the list, with its replace kind
        // still filled in.
        const ImportProbe p = classifyImport(e.ws, c.facts, "C:\\in\\file.bmp");
        EXPECT_EQ(p.status, c.status);
        // Only the decision sees the alert flags. A painted format has the status WouldReplace
        // with the alert on or off; with it off the decision becomes Accept, but pending updates
        // still lead to AskReplace.
        EXPECT_EQ(decideImport(p.status, p.candidate, c.alertFlags), c.decision);
        EXPECT_EQ(p.candidate.replaceKind, c.replaceKind);
        EXPECT_EQ(p.candidate.path, "C:\\in\\file.bmp");
        // The candidate carries the key and path for every status, so even a damaged file keeps
        // its 0 x 0 key and its path.
        EXPECT_EQ(p.candidate.key(), (FormatKey{c.facts.width, c.facts.height, c.facts.colorFormat}));
    }
}

TEST(ImportAddFormat, TheKeyTakesTheFirstEmptyEntryUnlessAllTwentyAreUsed) {
    // Entries 0 to 8 are in use, so the added key has to land at index 9 and leave index 10 empty.
    FormatOrder order = defaultFormatOrder();  // 9 entries
    ASSERT_TRUE(addToFormatOrder(order, {48, 48, TrueColor}));
    EXPECT_EQ(order[9], (FormatOrderEntry{48, 48, TrueColor}));
    EXPECT_EQ(order[10], FormatOrderEntry{});
    EXPECT_TRUE(isFormatInOrder(order, 48, 48, TrueColor));

    // Fills entries 10 to 19 with sizes from 18 x 18 to 27 x 27. They all differ from one another,
    // so each takes an entry of its own.
    for (int i = 10; i < kFormatOrderEntries; ++i) ASSERT_TRUE(addToFormatOrder(order, {8 + i, 8 + i, WindowsXP}));
    const FormatOrder full = order;
    EXPECT_FALSE(addToFormatOrder(order, {64, 64, WindowsXP}));
    // A refused key must leave the list as it was, without overwriting the last entry.
    EXPECT_EQ(order, full);
}

TEST(ImportDialogs, TextsOfTheStatusTheFirstLineAndTheFields) {
    const StringLookup lookup = builtinText;
    EXPECT_EQ(importStatusText(ImportStatus::Damaged, lookup), "The file appears to be improperly formatted or damaged.");
    EXPECT_EQ(importStatusText(ImportStatus::NotRgb, lookup), "The color format is not RGB.");
    EXPECT_EQ(importStatusText(ImportStatus::Unsupported, lookup), builtinText(1602));
    EXPECT_EQ(importStatusText(ImportStatus::SizeOutOfRange, lookup),
              "Image width and height must be between 8 and 128 pixels.");
    // These three statuses are not problems to report: a file with one of them is accepted or gets
    // a question with its own wording, so the status text is empty.
    for (ImportStatus s : {ImportStatus::Ok, ImportStatus::NotInFormatList, ImportStatus::WouldReplace})
        EXPECT_EQ(importStatusText(s, lookup), "") << int(s);

    ImportCandidate c{48, 40, TrueColor, kReplaceExisting, "a.bmp"};
    EXPECT_EQ(replaceFirstLineString(c), 1604);
    // The check box can be used only when the image to be replaced has no pending updates. The
    // same candidate with the other replace kind gets a different first line and a disabled box.
    EXPECT_TRUE(alwaysReplaceEnabled(c));
    c.replaceKind = kReplacePending;
    EXPECT_EQ(replaceFirstLineString(c), 1605);
    EXPECT_FALSE(alwaysReplaceEnabled(c));
    const ImportFormatFields f = importFormatFields(c, lookup);
    EXPECT_EQ(f.width, "48");
    EXPECT_EQ(f.height, "40");
    EXPECT_EQ(f.colors, "True Color");
    EXPECT_EQ(importFormatFields({16, 16, Color16, 0, ""}, lookup).colors, "16 colors");
}

// A file of a scripted drop: its facts, and the answers to give, in order,
// while its dialog is up.
struct ScriptedFile {
    const char* path;
    ProbeFacts facts;
    // More than one answer is needed when the dialog stays open after the first, as it does for an
    // answer it does not offer.
    std::vector<ImportAnswer> answers;
    // The state of the check box, passed along with every answer given for this file.
    bool alwaysReplace = false;
};

struct WalkRun {
    std::vector<std::string> probed;
    std::vector<ImportDecision> asked;  // the dialogs shown, in order
    // One entry for each answer, of all files in a row; files that raised no dialog add nothing.
    std::vector<AnswerEffect> effects;
    std::vector<std::string> accepted;
};

// The shell's loop, with the facts and the answers of the script.
WalkRun runWalk(Live& e, const std::vector<ScriptedFile>& script) {
    std::vector<std::string> paths;
    for (const ScriptedFile& f : script) paths.push_back(f.path);
    // The walk gets the filtered list, so a script may contain files that are not probed at all.
    DropImportWalk walk(droppedImports(paths));
    WalkRun run;
    while (const DroppedImport* file = walk.toProbe()) {
        // Finds the script entry by path, because filtered files make the positions differ. The
        // walk's paths come from the script, so the search ends; two entries with the same path
        // would both get the facts of the first.
        size_t i = 0;
        while (script[i].path != file->path) ++i;
        run.probed.push_back(file->path);
        // The flags are read anew for each file. That is how switching the alert off in one dialog
        // affects the files after it.
        walk.probed(e.ws, script[i].facts, e.inks.alertFlags);
        // Recorded once per file, before any answer, so repeated answers to one dialog do not look
        // like several dialogs.
        if (walk.awaitingAnswer()) run.asked.push_back(walk.step().decision);
        // Goes on until the walk stops waiting: the effects NotOffered and Beep leave the dialog
        // up, and Closed ends it.
        for (size_t k = 0; walk.awaitingAnswer(); ++k) {
            // Without this check a dialog that stays open would read past the end of the answers.
            if (k >= script[i].answers.size()) {
                ADD_FAILURE() << "no answer left for " << file->path;
                return run;
            }
            run.effects.push_back(
                walk.answer(script[i].answers[k], e.ws.newFormatOrder, e.inks.alertFlags, script[i].alwaysReplace));
        }
    }
    EXPECT_TRUE(walk.finished());
    // Read only after the walk has finished, since a later Cancel also drops the files accepted
    // before it.
    for (const ImportStep& s : walk.accepted()) run.accepted.push_back(s.candidate.path);
    return run;
}

// These facts get their meaning from the workspace of the test: kPainted and kPending lead to a
// question only where those formats were added as painted or pending.
constexpr ProbeFacts kFits{ImportStatus::Ok, 32, 32, Color16};       // the blank format
constexpr ProbeFacts kNew{ImportStatus::Ok, 48, 48, TrueColor};      // not in the list
constexpr ProbeFacts kPainted{ImportStatus::Ok, 32, 32, Color256};   // replaces a painted format
constexpr ProbeFacts kPending{ImportStatus::Ok, 32, 32, TrueColor};  // ... one with pending updates
constexpr ProbeFacts kBroken{ImportStatus::Damaged, 0, 0, 0};

using A = ImportAnswer;
using D = ImportDecision;
using E = AnswerEffect;

// Skip drops one file and goes on with the next. Cancel stops the probing at once and also gives
// up what was already accepted, so a.bmp is missing from the results of the three cancelled cases,
// even after Replace was answered for it.
TEST(ImportWalk, SkipGoesOnAndCancelEndsTheImportWithNothingToImport) {
    const struct {
        const char* name;
        std::vector<ScriptedFile> script;
        std::vector<std::string> probed;
        std::vector<D> asked;
        std::vector<std::string> accepted;
    } cases[] = {
        {"skipped in every dialog",
         {{"a.bmp", kFits, {}}, {"b.png", kBroken, {A::Skip}}, {"c.psd", kNew, {A::Skip}},
          {"d.bmp", kPainted, {A::Skip}}, {"e.bmp", kFits, {}}},
         {"a.bmp", "b.png", "c.psd", "d.bmp", "e.bmp"},
         {D::ReportProblem, D::AskAddFormat, D::AskReplace},
         {"a.bmp", "e.bmp"}},
        {"cancelled in dialog 931",
         {{"a.bmp", kFits, {}}, {"b.png", kBroken, {A::Cancel}}, {"c.bmp", kFits, {}}},
         {"a.bmp", "b.png"},
         {D::ReportProblem},
         {}},
        {"cancelled in dialog 932",
         {{"a.bmp", kFits, {}}, {"c.psd", kNew, {A::Cancel}}, {"d.bmp", kFits, {}}},
         {"a.bmp", "c.psd"},
         {D::AskAddFormat},
         {}},
        {"cancelled in dialog 933",
         {{"a.bmp", kPending, {A::Replace}}, {"b.bmp", kPainted, {A::Cancel}}, {"c.bmp", kFits, {}}},
         {"a.bmp", "b.bmp"},
         {D::AskReplace, D::AskReplace},
         {}},
        {"a file of another kind is not probed",
         {{"a.jpg", kFits, {}}, {"b.bmp", kFits, {}}},
         {"b.bmp"},
         {},
         {"b.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list uses entries 0 to 2, so entry 3 is where a format would appear if a skipped
        // dialog had added one.
        Live e({{32, 32, Color16}, {32, 32, Color256}, {32, 32, TrueColor}});
        e.add({32, 32, Color256}, false, false);
        e.add({32, 32, TrueColor}, false, true);
        const WalkRun run = runWalk(e, c.script);
        EXPECT_EQ(run.probed, c.probed);
        EXPECT_EQ(run.asked, c.asked);
        EXPECT_EQ(run.accepted, c.accepted);
        EXPECT_EQ(e.ws.newFormatOrder[3], FormatOrderEntry{}) << "skipping adds nothing to the list";
        EXPECT_EQ(e.inks.alertFlags, 0u);
    }
}

TEST(ImportWalk, AddFormatExtendsTheListForTheFollowingFilesAndBeepsWhenItIsFull) {
    Live e({{32, 32, Color16}});
    // Replace is not an answer of the add-format dialog, so the first try leaves it open and
    // AddFormat then closes it. The second file has the same format and needs no answers.
    WalkRun run = runWalk(e, {{"a.bmp", kNew, {A::Replace, A::AddFormat}}, {"b.bmp", kNew, {}}});
    EXPECT_EQ(run.effects, (std::vector<E>{E::NotOffered, E::Closed}));
    EXPECT_EQ(run.asked, (std::vector<D>{D::AskAddFormat})) << "the second file's format is now in the list";
    EXPECT_EQ(run.accepted, (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(e.ws.newFormatOrder[1], (FormatOrderEntry{48, 48, TrueColor}));

    // Fills entries 2 to 19 with distinct sizes from 10 x 10 to 27 x 27, so the list has no room
    // for the 64 x 64 format.
    for (int i = 2; i < kFormatOrderEntries; ++i) e.ws.newFormatOrder[size_t(i)] = {8 + i, 8 + i, Color16};
    // With the list full, AddFormat beeps and keeps the dialog open however often it is given;
    // Skip gets out of it. The next file is accepted because its format is already listed.
    run = runWalk(e, {{"c.bmp", {ImportStatus::Ok, 64, 64, TrueColor}, {A::AddFormat, A::AddFormat, A::Skip}},
                      {"d.bmp", kFits, {}}});
    EXPECT_EQ(run.effects, (std::vector<E>{E::Beep, E::Beep, E::Closed}));
    EXPECT_EQ(run.accepted, (std::vector<std::string>{"d.bmp"}));

    // A dialog that added the key itself before answering: the list keeps one entry of it.
    e.ws.newFormatOrder[kFormatOrderEntries - 1] = {};
    DropImportWalk walk(droppedImports({"e.bmp"}));
    walk.probed(e.ws, {ImportStatus::Ok, 64, 64, TrueColor}, 0);
    ASSERT_TRUE(addToFormatOrder(e.ws.newFormatOrder, walk.step().candidate.key()));
    EXPECT_EQ(walk.answer(A::AddFormat, e.ws.newFormatOrder, e.inks.alertFlags), E::Closed);
    EXPECT_EQ(walk.accepted().size(), 1u);
}

TEST(ImportWalk, TheCheckBoxOfDialog933SwitchesTheAlertOffForTheFollowingFiles) {
    Live e({{32, 32, Color16}, {32, 32, Color256}, {32, 32, TrueColor}});
    e.add({32, 32, Color256}, false, false);
    e.add({32, 32, TrueColor}, false, true);
    // A format with pending updates: the check box is disabled, so it counts
    // for nothing and Cancel Import stays enabled.
    WalkRun run = runWalk(e, {{"a.bmp", kPending, {A::AddFormat, A::Replace}, true}});
    EXPECT_EQ(run.effects, (std::vector<E>{E::NotOffered, E::Closed}));
    EXPECT_EQ(e.inks.alertFlags, 0u);
    run = runWalk(e, {{"a.bmp", kPending, {A::Cancel}, true}});
    EXPECT_EQ(run.effects, (std::vector<E>{E::Closed}));
    EXPECT_TRUE(run.accepted.empty());

    // Checked, Cancel Import is disabled; Replace Image switches the alert
    // off, and the next file replacing an unchanged format is not asked about.
    run = runWalk(e, {{"a.bmp", kPainted, {A::Cancel, A::Replace}, true},
                      {"b.bmp", kPainted, {}},
                      {"c.bmp", kPending, {A::Skip}}});
    EXPECT_EQ(run.effects, (std::vector<E>{E::NotOffered, E::Closed, E::Closed}));
    EXPECT_EQ(run.asked, (std::vector<D>{D::AskReplace, D::AskReplace})) << "pending updates still ask";
    EXPECT_EQ(run.accepted, (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(e.inks.alertFlags, kAlertReplaceOnImport);
}

TEST(ImportWalk, AnswersOutsideADialogAndProbesOutOfTurnChangeNothing) {
    Live e({{32, 32, Color16}});
    DropImportWalk walk(droppedImports({"a.bmp"}));
    uint32_t flags = 0;
    // Nothing has been probed yet, so there is no dialog to cancel and the walk must not end.
    EXPECT_EQ(walk.answer(A::Cancel, e.ws.newFormatOrder, flags), E::NotOffered);
    EXPECT_FALSE(walk.cancelled());
    walk.probed(e.ws, kBroken, 0);
    ASSERT_TRUE(walk.awaitingAnswer());
    // While a dialog is up no file is offered for probing, which is also what ends the wait in a
    // loop that asks for the next file.
    EXPECT_EQ(walk.toProbe(), nullptr);
    walk.probed(e.ws, kFits, 0);  // no file to probe while the dialog is up
    EXPECT_EQ(walk.step().status, ImportStatus::Damaged);
    // A problem report offers neither AddFormat nor Replace. The checked box passed with Replace
    // must not switch the alert off either, as an answer that is not offered has no side effects.
    EXPECT_EQ(walk.answer(A::AddFormat, e.ws.newFormatOrder, flags), E::NotOffered);
    EXPECT_EQ(walk.answer(A::Replace, e.ws.newFormatOrder, flags, true), E::NotOffered);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(walk.answer(A::Skip, e.ws.newFormatOrder, flags), E::Closed);
    EXPECT_TRUE(walk.finished());
    EXPECT_TRUE(walk.accepted().empty());
}

// The whole path of one file: probe, question, format added to the list, blank format made
// current, bitmap read and placed.
TEST(ImportWalk, ADroppedBitmapOfANewFormatBecomesThatFormat) {
    Live e({{32, 32, Color16}});
    const Bytes file = bmpFile(48, 48, 24, 0x3366CC);
    DropImportWalk walk(droppedImports({"C:\\pics\\big.bmp"}));
    ASSERT_NE(walk.toProbe(), nullptr);
    const ImportStep& step = walk.probed(e.ws, probeImportFile(walk.toProbe()->kind, file), e.inks.alertFlags);
    ASSERT_EQ(step.decision, D::AskAddFormat);
    ASSERT_EQ(walk.answer(A::AddFormat, e.ws.newFormatOrder, e.inks.alertFlags), E::Closed);
    ASSERT_EQ(walk.accepted().size(), 1u);

    const ImportStep& accepted = walk.accepted().front();
    e.ws.beginWithCurrentImage = true;  // left over from New Image Format: not for imports
    // Preparing makes the format and selects it but draws nothing, so the image is still blank
    // here. placeBitmap then works on the current format.
    ASSERT_TRUE(prepareImportFormat(e.ws, e.pal, e.inks, e.notices, accepted.candidate));
    EXPECT_EQ(e.ws.currentKey(), (FormatKey{48, 48, TrueColor}));
    ASSERT_NE(e.ws.current(), nullptr);
    EXPECT_TRUE(e.ws.current()->isBlank);
    Picture picture;
    std::vector<ColorValue> table;
    ASSERT_EQ(readBitmap(file, picture, table, kImportMaxSide), BmpStatus::Ok);
    ASSERT_TRUE(placeBitmap(e.ws, e.pal, e.inks, e.notices, picture, table));

    // The 32 x 32 format the workspace started with, and the imported one.
    ASSERT_EQ(e.ws.formats.size(), 2u);
    const ImageFormat& rec = *e.ws.current();
    EXPECT_EQ((FormatKey{rec.width, rec.height, rec.colorFormat}), (FormatKey{48, 48, TrueColor}));
    EXPECT_FALSE(rec.isBlank);
    EXPECT_TRUE(rec.pendingUpdates);
    EXPECT_TRUE(e.ws.isDirty);
    PixelState px;
    // The corner furthest from the origin: a 48 x 48 picture fills the format exactly, so this
    // pixel has to be covered and opaque.
    ASSERT_TRUE(readPixel(rec, 47, 47, px));
    // The top byte is not part of the colour and is masked off before the comparison.
    EXPECT_EQ(px.value & 0xFFFFFFu, 0x3366CCu);
    EXPECT_FALSE(px.mask);
    EXPECT_EQ(e.ws.selector.items.size(), 2u) << "the new format is listed";
}

TEST(ImportWalk, PreparingAFormatTheDisplayCannotShowFails) {
    Live e({{32, 32, Color16}, {32, 32, WindowsXP}});
    // The format is in the list and its size is valid, so the missing alpha blending is the only
    // reason for the first call to fail. The second one fails for its width of 200, with a colour
    // format the display can show.
    e.ws.display.alphaBlendAvailable = false;
    EXPECT_FALSE(prepareImportFormat(e.ws, e.pal, e.inks, e.notices, {32, 32, WindowsXP, 0, "a.png"}));
    EXPECT_NE(e.ws.currentKey(), (FormatKey{32, 32, WindowsXP}));
    EXPECT_FALSE(prepareImportFormat(e.ws, e.pal, e.inks, e.notices, {200, 32, Color16, 0, "a.bmp"}));
}

// A 4 x 2 24-bit picture as readBitmap makes one: top row red, green; bottom
// row (10, 20, 30), red, then a near-red and white.
Picture smallPicture() {
    Picture p;
    EXPECT_TRUE(makePicture(p, 4, 2, 24));
    // The rows are written top first. The values have red in the low byte, so 0x1E140A is red 10,
    // green 20, blue 30, and 0x0000FA is red 250.
    const ColorValue rows[2][4] = {{0x0000FF, 0x00FF00, 0x0000FA, 0xFFFFFF}, {0x1E140A, 0x0000FF, 0x0000FF, 0x00FF00}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            // The picture is stored bottom-up: the top row, y = 0, goes to row 1 in memory and the
            // bottom row to row 0.
            uint8_t* px = &p.bits[size_t(1 - y) * p.stride() + size_t(x) * 3];
            px[0] = uint8_t(rows[y][x] >> 16);
            px[1] = uint8_t(rows[y][x] >> 8);
            px[2] = uint8_t(rows[y][x]);
        }
    return p;
}

TEST(PlaceBitmap, ASmallTrueColorPictureIntoEachKindOfFormat) {
    // All five colours of the picture, in another order than they appear in it. Reduction lists
    // them as they are met from the top row down, with 0x1E140A last, while a kept palette has it
    // at entry 2; the table thus shows which way was taken.
    const std::vector<ColorValue> filePalette = {0x0000FF, 0x00FF00, 0x1E140A, 0xFFFFFF, 0x0000FA};
    const struct {
        const char* name;
        int32_t format;
        std::vector<ColorValue> palette;
        // The colours of the placed pixels, and of table entries 0..5 for 256 colours.
        ColorValue top[4], bottom[4];
        // Left empty for the formats where the table is not compared.
        std::vector<ColorValue> table;
    } cases[] = {
        {"16 colours: the nearest standard colours", Color16, {},
         {0x0000FF, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x000000, 0x0000FF, 0x0000FF, 0x00FF00}, {}},
        {"256 colours, the file's palette kept", Color256, filePalette,
         {0x0000FF, 0x00FF00, 0x0000FA, 0xFFFFFF}, {0x1E140A, 0x0000FF, 0x0000FF, 0x00FF00},
         {0x0000FF, 0x00FF00, 0x1E140A, 0xFFFFFF, 0x0000FA, 0x000000}},
        {"256 colours, reduced", Color256, {},
         {0x0000FF, 0x00FF00, 0x0000FA, 0xFFFFFF}, {0x1E140A, 0x0000FF, 0x0000FF, 0x00FF00},
         {0x0000FF, 0x00FF00, 0x0000FA, 0xFFFFFF, 0x1E140A, 0x000000}},
        {"True Color", TrueColor, {},
         {0x0000FF, 0x00FF00, 0x0000FA, 0xFFFFFF}, {0x1E140A, 0x0000FF, 0x0000FF, 0x00FF00}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Live e({{16, 16, c.format}});
        ASSERT_TRUE(placeBitmap(e.ws, e.pal, e.inks, e.notices, smallPicture(), c.palette));
        const ImageFormat& rec = *e.ws.current();
        // Gives the colour of a pixel in either kind of format: an indexed format stores an entry
        // number to look up, the others store the colour in the low 24 bits. It also checks that
        // the pixel is not transparent.
        auto colorOf = [&](int32_t x, int32_t y) {
            PixelState px;
            EXPECT_TRUE(readPixel(rec, x, y, px));
            EXPECT_FALSE(px.mask) << x << ", " << y;
            return isIndexedFormat(rec.colorFormat) ? rec.tableColor(px.value) : px.value & 0xFFFFFFu;
        };
        // Centred: (16 - 4) / 2 = 6, (16 - 2) / 2 = 7.
        for (int32_t x = 0; x < 4; ++x) {
            // The picture is smaller than the format, so it is not enlarged. It covers columns 6
            // to 9 of rows 7 and 8.
            EXPECT_EQ(colorOf(6 + x, 7), c.top[x]) << x;
            EXPECT_EQ(colorOf(6 + x, 8), c.bottom[x]) << x;
        }
        PixelState outside;
        // The pixel just left of the picture's top row. What the picture does not cover stays
        // transparent.
        ASSERT_TRUE(readPixel(rec, 5, 7, outside));
        EXPECT_TRUE(outside.mask);
        for (size_t i = 0; i < c.table.size(); ++i) {
            EXPECT_EQ(rec.tableColor(uint32_t(i)), c.table[i]) << i;
            // Placing a picture also updates the palette in use, which has to match the table of
            // the format.
            EXPECT_EQ(e.pal.currentPalette[i] & 0xFFFFFFu, c.table[i]) << i;
        }
        if (!c.palette.empty()) {
            EXPECT_EQ(rec.tableColor(255), 0u) << "entries past the file's palette are black";
        }
    }
}

// A 32-bit picture is scaled with ColorOnColor when alpha blending is available, whatever the
// format, and with Halftone otherwise. Keeping the alpha needs a Windows XP format as well. A
// 24-bit picture gets Halftone and keeps no alpha in any case here.
TEST(PlaceBitmap, AlphaBlendingDecidesHowA32BitPictureIsScaledAndWhetherItKeepsItsAlpha) {
    Picture p32, p24;
    ASSERT_TRUE(makePicture(p32, 64, 64, 32));
    ASSERT_TRUE(makePicture(p24, 64, 64, 24));
    const struct {
        const Picture* picture;
        int32_t format;
        bool alphaBlend;
        StretchMode mode;
        bool keepAlpha;
    } cases[] = {
        {&p32, WindowsXP, true, StretchMode::ColorOnColor, true},
        {&p32, WindowsXP, false, StretchMode::Halftone, false},
        {&p32, TrueColor, true, StretchMode::ColorOnColor, false},
        {&p32, Color256, true, StretchMode::ColorOnColor, false},
        {&p24, WindowsXP, true, StretchMode::Halftone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture->bitCount << " " << c.format << " " << c.alphaBlend);
        const PlaceOptions o = bitmapPlaceOptions(*c.picture, c.format, {}, c.alphaBlend);
        EXPECT_EQ(o.scaleMode, c.mode);
        EXPECT_EQ(o.keepAlpha, c.keepAlpha);
        EXPECT_EQ(o.opaqueAlpha, 0);
        EXPECT_FALSE(o.keepPalette);
    }
    // The rows above pass an empty palette. With a palette and a 256-colour format, it is to be
    // kept.
    EXPECT_TRUE(bitmapPlaceOptions(p24, Color256, {0x0000FF}, true).keepPalette);

    // A clear pixel of a 32-bit picture stays clear in a Windows XP format
    // only with alpha blending.
    for (bool alphaBlend : {true, false}) {
        Live e({{16, 16, WindowsXP}});
        // Changed only after the workspace has its format, because a Windows XP format cannot be
        // prepared for import while alpha blending is missing.
        e.ws.display.alphaBlendAvailable = alphaBlend;
        Picture clear;
        ASSERT_TRUE(makePicture(clear, 2, 2, 32));
        // Byte 2 of the first stored pixel, which is the bottom-left one. Its alpha in byte 3 is
        // left at 0.
        clear.bits[2] = 255;  // red, alpha 0
        ASSERT_TRUE(placeBitmap(e.ws, e.pal, e.inks, e.notices, clear, {}));
        PixelState px;
        // Centring gives (16 - 2) / 2 = 7 in both directions, so the picture covers rows 7 and 8
        // and its bottom-left pixel is at 7, 8.
        ASSERT_TRUE(readPixel(*e.ws.current(), 7, 8, px));  // the bottom-left pixel
        EXPECT_EQ(px.mask, alphaBlend);
        // Without alpha blending the alpha of the picture is ignored and the pixel becomes fully
        // opaque.
        EXPECT_EQ(px.value >> 24, alphaBlend ? 0u : 255u);
    }
}

TEST(PlaceBitmap, AWideJpegPictureIsShrunkReducedAndCentredInA256ColorFormat) {
    Live e({{32, 32, Color256}});
    Picture jpeg;  // as the JPEG reader makes one: 32 bits, alpha 255
    ASSERT_TRUE(makePicture(jpeg, 100, 50, 32));
    // Sets green to 128 and alpha to 255 in each 4-byte pixel, which makes the colour 0x008000.
    for (size_t i = 0; i < jpeg.bits.size(); i += 4) {
        jpeg.bits[i + 1] = 128;
        jpeg.bits[i + 3] = 255;
    }
    ASSERT_TRUE(placeBitmap(e.ws, e.pal, e.inks, e.notices, jpeg, {}));
    const ImageFormat& rec = *e.ws.current();
    // 100 x 50 shrinks to 32 x 16 to fit the width, and (32 - 16) / 2 = 8 puts it on rows 8 to 23.
    // The rows tested lie on both sides of each edge and at the ends of the image.
    for (int32_t y : {0, 7, 8, 23, 24, 31}) {
        PixelState px;
        ASSERT_TRUE(readPixel(rec, 16, y, px));
        EXPECT_EQ(px.mask, y < 8 || y >= 24) << y;
        if (!px.mask) {
            EXPECT_EQ(rec.tableColor(px.value), 0x008000u) << y;
        }
    }
    // A scaled picture never keeps the file's palette.
    Live k({{32, 32, Color256}});
    ASSERT_TRUE(placeBitmap(k.ws, k.pal, k.inks, k.notices, jpeg, {0xFFFFFF, 0x0000FF}));
    // Entry 0 would be white if the palette passed in had been kept. The green shows that the
    // table was built from the scaled picture.
    EXPECT_EQ(k.ws.current()->tableColor(0), 0x008000u);
}

}  // namespace
}  // namespace easelry
