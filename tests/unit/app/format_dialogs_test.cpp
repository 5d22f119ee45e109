// Tests of the image-format dialogs' models (src/app/format_dialogs.h).
#include "app/format_dialogs.h"

#include <gtest/gtest.h>

#include "../workspace/workspace_fixture.h"

namespace easelry {
namespace {

using testing_ws::Env;
namespace d = format_dlg;

// Each call that builds a message takes this lookup, so the expected texts below are the built-in
// English ones.
const StringLookup kText = builtinText;

// The field's whole text must be one number: blanks around it and leading zeros are accepted, a
// trailing letter is not. The value 4294967304 is 2^32 + 8, which would pass as 8 if it were cut
// to 32 bits before the range check. On refusal the value is the 32 that fresh fields remember.
TEST(FormatDialogSize, LeavingAFieldAcceptsEightToTwoHundredFiftySix) {
    const struct {
        const char* text;
        bool accepted;
        int32_t value;
    } cases[] = {
        {"7", false, 32},   {"8", true, 8},     {"256", true, 256},     {"257", false, 32},
        {"", false, 32},    {"abc", false, 32}, {" 64 ", true, 64},     {"-8", false, 32},
        {"6x", false, 32},  {"0064", true, 64}, {"99999999999", false, 32}, {"4294967304", false, 32},
    };
    for (const auto& c : cases) {
        SizeFields f;
        // Marks the height as set by the user, so that the copying of a width into an untouched
        // height plays no part in these cases.
        f.heightChanged = true;
        const SizeCheck r = leaveSizeField(f, SizeField::Height, c.text, kText);
        EXPECT_EQ(r.accepted, c.accepted) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
        // A refusal raises messageShowing itself, and the flag stays up until sizeMessageClosed is
        // called. While it is up, sizeCheckWanted returns false.
        EXPECT_EQ(f.messageShowing, !c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(r.notice, (Notice{kStringSizeLimits, NoticeKind::Error, 0}));
            EXPECT_EQ(r.message, "Image width and height must be between 8 and 256 pixels.");
        } else {
            EXPECT_EQ(f.rememberedHeight, c.value);
        }
    }
}

TEST(FormatDialogSize, RefusalRestoresTheLastAcceptedValue) {
    SizeFields f;
    ASSERT_TRUE(leaveSizeField(f, SizeField::Width, "100", kText).accepted);
    sizeMessageClosed(f);
    const SizeCheck r = leaveSizeField(f, SizeField::Width, "7", kText);
    EXPECT_FALSE(r.accepted);
    // The value to put back is the 100 accepted before, not the 32 that fresh fields start with,
    // so each accepted value must be remembered per field.
    EXPECT_EQ(r.value, 100);
}

// The first accepted width is copied to the height, and the height then counts as changed. With 64
// and then 20, the height becomes 64 and stays there, so a second width cannot overwrite it.
TEST(FormatDialogSize, AnAcceptedWidthSetsAnUntouchedHeightOnce) {
    SizeFields f;
    SizeCheck r = leaveSizeField(f, SizeField::Width, "64", kText);
    ASSERT_TRUE(r.newHeight.has_value());
    EXPECT_EQ(*r.newHeight, 64);
    EXPECT_EQ(f.rememberedHeight, 64);
    r = leaveSizeField(f, SizeField::Width, "20", kText);
    EXPECT_FALSE(r.newHeight.has_value());
    EXPECT_EQ(f.rememberedHeight, 64);

    SizeFields edited;
    // An edit of the height before any width is accepted uses up the one copy as well, so the
    // width of 64 leaves the user's height alone.
    heightEdited(edited);
    EXPECT_FALSE(leaveSizeField(edited, SizeField::Width, "64", kText).newHeight.has_value());

    // A refused width changes nothing.
    SizeFields fresh;
    EXPECT_FALSE(leaveSizeField(fresh, SizeField::Width, "7", kText).newHeight.has_value());
    // The flag must stay clear after a refusal, or the next accepted width would no longer fill in
    // the height.
    EXPECT_FALSE(fresh.heightChanged);
}

// Moving to OK still checks the field, but moving to Cancel does not, so a user can leave the
// dialog with a bad value in it. A new focus of 0, a closing dialog and a message already on show
// skip the check too.
TEST(FormatDialogSize, CheckRunsOnlyOnARealFocusChange) {
    const struct {
        int newFocus;
        bool closing;
        bool messageShowing;
        bool wanted;
    } cases[] = {
        {d::kHeightEdit, false, false, true}, {d::kIdOk, false, false, true},
        {d::kIdCancel, false, false, false},  {0, false, false, false},
        {d::kHeightEdit, true, false, false}, {d::kHeightEdit, false, true, false},
    };
    for (const auto& c : cases) {
        SizeFields f;
        f.messageShowing = c.messageShowing;
        EXPECT_EQ(sizeCheckWanted(f, c.newFocus, c.closing), c.wanted) << c.newFocus;
    }
    // The refusal's own message box does not start a second check.
    SizeFields f;
    // The refused 7 sets the flag as a side effect, with no help from the caller. The caller must
    // report the closed message, or later focus changes would go unchecked.
    leaveSizeField(f, SizeField::Width, "7", kText);
    EXPECT_FALSE(sizeCheckWanted(f, d::kHeightEdit, false));
    sizeMessageClosed(f);
    EXPECT_TRUE(sizeCheckWanted(f, d::kHeightEdit, false));
}

// A square of 16, 24, 32 or 48 gets its own button; other sizes, such as 16 x 32, get the custom
// one. The fields do not show the suggested size: with the custom button they show the last custom
// size, here 64 x 40 for a suggested 20 x 20. If that size is out of range, as 0 x 0 or 7 x 257,
// they show 48 x 48. With a preset button they show 32 x 32.
TEST(FormatDialogNew, OpensWithTheSuggestedFormat) {
    const struct {
        FormatOrderEntry first;
        int32_t lastW, lastH;
        int sizeButton;
        int32_t shownW, shownH;
        int depthButton;
    } cases[] = {
        {{48, 48, Color256}, 0, 0, d::kSize48, 32, 32, d::kColor256},
        {{16, 16, Monochrome}, 0, 0, d::kSize16, 32, 32, d::kMonochrome},
        {{24, 24, TrueColor}, 0, 0, d::kSize24, 32, 32, d::kTrueColor},
        {{20, 20, WindowsXP}, 64, 40, d::kCustom, 64, 40, d::kWindowsXP},
        {{16, 32, Color16}, 0, 0, d::kCustom, 48, 48, d::kColor16},
        {{64, 64, Color16}, 7, 257, d::kCustom, 48, 48, d::kColor16},
        {{64, 64, Color16}, 256, 128, d::kCustom, 256, 128, d::kColor16},
    };
    for (const auto& c : cases) {
        Env e;
        // Clearing the whole order first leaves entry 0 as the only suggestion, so no default
        // entry can take its place.
        e.ws.newFormatOrder = FormatOrder{};
        e.ws.newFormatOrder[0] = c.first;
        const NewFormatView v = openNewFormat(e.ws, c.lastW, c.lastH);
        EXPECT_EQ(v.sizeButton, c.sizeButton) << c.first.width;
        EXPECT_EQ(v.widthText, c.shownW) << c.first.width;
        EXPECT_EQ(v.heightText, c.shownH) << c.first.width;
        EXPECT_EQ(v.depthButton, c.depthButton) << c.first.width;
        // Filling the fields with the last custom size counts as a height change.
        EXPECT_EQ(v.fields.heightChanged, c.sizeButton == d::kCustom);
        EXPECT_TRUE(v.sizeGroupEnabled);
    }
}

TEST(FormatDialogNew, NothingLeftToSuggestGives32By32In16Colours) {
    Env e;
    // With every entry cleared and no image in the workspace there is nothing to pick from, and
    // the dialog still has to open with one size and one depth checked.
    e.ws.newFormatOrder = FormatOrder{};
    const NewFormatView v = openNewFormat(e.ws, 0, 0);
    EXPECT_EQ(v.sizeButton, d::kSize32);
    EXPECT_EQ(v.depthButton, d::kColor16);
}

TEST(FormatDialogNew, CursorOffersOnlyTheColourDepth) {
    Env e;
    e.ws.resourceType = ResourceType::Cursor;
    // The last custom size of 64 x 64 is passed in on purpose: for a cursor it must not select the
    // custom button, since the disabled size group would give no way to change it.
    const NewFormatView v = openNewFormat(e.ws, 64, 64);
    EXPECT_FALSE(v.sizeGroupEnabled);
    EXPECT_EQ(v.sizeButton, d::kSize32);
}

// True colour needs a display limit of at least TrueColor, whatever the alpha flag says. Windows
// XP needs that same limit and alpha as well, so {TrueColor, true} offers it and {WindowsXP,
// false} does not. Both dialogs must agree with depthEnabling.
TEST(FormatDialogNew, DepthsFollowTheDisplay) {
    const struct {
        int32_t limit;
        bool alpha;
        bool trueColor, xp;
    } cases[] = {
        {Color16, true, false, false},   {Color256, true, false, false}, {TrueColor, false, true, false},
        {TrueColor, true, true, true},   {WindowsXP, true, true, true},  {WindowsXP, false, true, false},
    };
    for (const auto& c : cases) {
        const DepthEnabling de = depthEnabling({c.limit, c.alpha});
        EXPECT_EQ(de.trueColor, c.trueColor) << c.limit << c.alpha;
        EXPECT_EQ(de.windowsXP, c.xp) << c.limit << c.alpha;
        Env e;
        e.ws.display = {c.limit, c.alpha};
        EXPECT_EQ(openNewFormat(e.ws, 0, 0).depths.windowsXP, c.xp);
        EXPECT_EQ(openAddFormat({c.limit, c.alpha}).depths.trueColor, c.trueColor);
    }
}

// A suggestion the display cannot show falls back to a depth it can: Windows XP on a display
// without alpha becomes true colour. A depth that is enabled is kept, even when the display could
// go deeper, as with 16 colours on a 256-colour display.
TEST(FormatDialogNew, NoDisabledDepthStartsChecked) {
    const struct {
        int32_t code;
        DisplayCaps display;
        int depthButton;
    } cases[] = {
        {WindowsXP, {WindowsXP, true}, d::kWindowsXP},
        {WindowsXP, {TrueColor, false}, d::kTrueColor},
        {TrueColor, {TrueColor, false}, d::kTrueColor},
        {Color16, {Color256, true}, d::kColor16},
    };
    for (const auto& c : cases) {
        Env e;
        e.ws.display = c.display;
        e.ws.newFormatOrder = FormatOrder{};
        e.ws.newFormatOrder[0] = {32, 32, c.code};
        EXPECT_EQ(openNewFormat(e.ws, 0, 0).depthButton, c.depthButton) << c.code;
    }
}

// The box follows the depth of the current image, not that of the suggested format, and the limit
// is 256 colours inclusive.
TEST(FormatDialogNew, BeginWithCurrentIsCheckedForDeepImages) {
    const struct {
        int32_t code;
        bool checked;
    } cases[] = {{Monochrome, false}, {Color16, false}, {Color256, true}, {TrueColor, true}, {WindowsXP, true}};
    for (const auto& c : cases) {
        Env e;
        e.add(32, 32, c.code);
        EXPECT_EQ(openNewFormat(e.ws, 0, 0).beginWithCurrent, c.checked) << c.code;
    }
}

// The size is checked first, then the format is looked up among those held. Matching the current
// image is refused only when the new image would begin with the current one; without that, and for
// other held formats, the user is asked about replacing. A preset button ignores the text fields,
// so "x" does no harm beside the 48 button.
TEST(FormatDialogNew, OkDecisions) {
    const struct {
        int sizeButton;
        const char* w;
        const char* h;
        int depth;
        bool begin;
        FormatOkAction action;
        FormatKey key;
        int stringId;
        bool heightTyped = true;  // the user changed the height field
    } cases[] = {
        // The current image's own size and depth.
        {d::kSize32, "", "", d::kColor256, true, FormatOkAction::Refuse, {32, 32, Color256}, kStringSameImage},
        {d::kSize32, "", "", d::kColor256, false, FormatOkAction::AskReplace, {32, 32, Color256}, 0},
        // Another format already held.
        {d::kCustom, "16", "16", d::kColor16, true, FormatOkAction::AskReplace, {16, 16, Color16}, 0},
        {d::kSize48, "x", "x", d::kTrueColor, true, FormatOkAction::Accept, {48, 48, TrueColor}, 0},
        {d::kCustom, "100", "20", d::kWindowsXP, false, FormatOkAction::Accept, {100, 20, WindowsXP}, 0},
        {d::kCustom, "7", "20", d::kColor16, false, FormatOkAction::RefuseSize, {}, kStringSizeLimits},
        {d::kCustom, "20", "", d::kColor16, false, FormatOkAction::RefuseSize, {}, kStringSizeLimits},
        // A width typed and Enter pressed at once: the untouched height follows it.
        {d::kCustom, "64", "32", d::kColor16, false, FormatOkAction::Accept, {64, 64, Color16}, 0, false},
        {d::kCustom, "64", "", d::kColor16, false, FormatOkAction::Accept, {64, 64, Color16}, 0, false},
    };
    for (const auto& c : cases) {
        Env e;
        e.add(16, 16, Color16);
        // The image added last is the current one, so 32 x 32 in 256 colours is the format that
        // the first two cases match.
        e.add(32, 32, Color256);
        SizeFields f;
        // With the flag clear, OK does the same copy as leaving the width field: a width of 64
        // gives 64 x 64, even over an old "32" or an empty height.
        f.heightChanged = c.heightTyped;
        const FormatOk ok = newFormatOk(e.ws, f, {c.sizeButton, c.w, c.h, c.depth, c.begin}, kText);
        EXPECT_EQ(ok.action, c.action) << c.w;
        if (c.action == FormatOkAction::RefuseSize) {
            // Only the row with width "7" fails on the width; the other refused row has a good
            // width and an empty height.
            EXPECT_EQ(ok.refusedField, c.w[0] == '7' ? SizeField::Width : SizeField::Height);
            // No size has been accepted yet in these fields, so the field goes back to the
            // starting 32.
            EXPECT_EQ(ok.resetValue, 32);
        } else {
            EXPECT_EQ(ok.key, c.key) << c.w;
            EXPECT_EQ(ok.customSize, c.sizeButton == d::kCustom);
        }
        if (c.stringId != 0) {
            EXPECT_EQ(ok.notice.stringId, c.stringId);
            if (c.stringId == kStringSameImage) EXPECT_EQ(ok.message, kText(kStringSameImage));
            else EXPECT_EQ(ok.message, "Image width and height must be between 8 and 256 pixels.");
        }
    }
}

TEST(FormatDialogNew, ReplaceQuestionNamesTheFormat) {
    Env e;
    e.add(32, 32, Color256);
    SizeFields f;
    // The last value, begin with current, must be false here: with true, this same format would be
    // refused as the current image instead of raising the question.
    const FormatOk ok = newFormatOk(e.ws, f, {d::kSize32, "", "", d::kColor256, false}, kText);
    ASSERT_EQ(ok.action, FormatOkAction::AskReplace);
    EXPECT_EQ(ok.message,
              "This icon already contains a 32 x 32, 256 colors image.\n\nDo you want to replace the "
              "existing image with a new one?");
}

// A format is the width, height and depth together, so 32 x 32 in Windows XP depth is accepted
// although the list holds 32 x 32 in 256 colours. Unlike the new-image dialog, a format already
// held is refused outright, with no question about replacing. Both limits of the size range, 8 and
// 256, are themselves accepted.
TEST(FormatDialogAdd, OkRefusesAFormatTheListHolds) {
    const std::vector<FormatOrderEntry> held = {{32, 32, Color256}, {48, 48, TrueColor}};
    const struct {
        const char* w;
        const char* h;
        int depth;
        FormatOkAction action;
        FormatKey key;
    } cases[] = {
        {"32", "32", d::kColor256, FormatOkAction::Refuse, {32, 32, Color256}},
        {"32", "32", d::kWindowsXP, FormatOkAction::Accept, {32, 32, WindowsXP}},
        {"48", "48", d::kTrueColor, FormatOkAction::Refuse, {48, 48, TrueColor}},
        {"32", "32", 0, FormatOkAction::Refuse, {32, 32, Color256}},  // no depth reads as 256
        {"40", "8", d::kMonochrome, FormatOkAction::Accept, {40, 8, Monochrome}},
        {"257", "8", d::kMonochrome, FormatOkAction::RefuseSize, {}},
        {"256", "256", d::kWindowsXP, FormatOkAction::Accept, {256, 256, WindowsXP}},
    };
    for (const auto& c : cases) {
        SizeFields f;
        f.heightChanged = true;  // both fields typed
        const FormatOk ok = addFormatOk(f, {d::kCustom, c.w, c.h, c.depth, false}, held, kText);
        EXPECT_EQ(ok.action, c.action) << c.w << c.depth;
        // For a refused size only the action is checked, as no complete format was read from the
        // fields.
        if (c.action == FormatOkAction::RefuseSize) continue;
        EXPECT_EQ(ok.key, c.key);
        if (c.action == FormatOkAction::Refuse) {
            EXPECT_EQ(ok.notice, (Notice{kStringAlreadyInPreferences, NoticeKind::Information, 0}));
            EXPECT_EQ(ok.message, "This image format is already included in your format preferences.");
        }
    }
    // The remembered 32 x 32 is what a refused first entry falls back to, so it must be set as
    // soon as the dialog opens.
    const AddFormatView v = openAddFormat({});
    EXPECT_EQ(v.depthButton, d::kColor256);
    EXPECT_EQ(v.fields.rememberedWidth, 32);
    EXPECT_EQ(v.fields.rememberedHeight, 32);
}

// The checked button follows the workspace's present type, so it moves from icon to cursor once
// the new cursor is made. Opening with true leaves no way to choose an icon or to cancel.
TEST(FormatDialogResource, OpensByTypeAndMakesTheNewWorkspace) {
    Env e;
    e.add(48, 48, TrueColor);
    EXPECT_EQ(openNewResource(e.ws, false).checked, d::kIcon);
    const NewResourceView hash = openNewResource(e.ws, true);
    EXPECT_FALSE(hash.iconEnabled);
    EXPECT_FALSE(hash.cancelVisible);

    // The last argument, false, asks for a cursor. The new workspace replaces the old one: the 48
    // x 48 image is gone and a single 32-pixel-wide image remains.
    ASSERT_TRUE(newResourceOk(e.ws, e.pal, e.inks, e.notices, false));
    EXPECT_EQ(e.ws.resourceType, ResourceType::Cursor);
    ASSERT_EQ(e.ws.formats.size(), 1u);
    EXPECT_EQ(e.currentKey().width, 32);
    EXPECT_EQ(openNewResource(e.ws, false).checked, d::kCursor);
}

TEST(FormatDialogMenu, TextsAndTarget) {
    Env e;
    e.add(32, 32, Color256);
    e.add(16, 16, Color16);
    // The menu is asked for by row of the selector, so the list has to be filled before
    // formatListMenu can find a target.
    ASSERT_TRUE(refreshFormatList(e.ws, e.pal, e.inks, e.notices, true, false));
    ASSERT_EQ(e.ws.selector.items.size(), 2u);
    const std::optional<FormatMenu> m = formatListMenu(e.ws, 0, false, kText);
    ASSERT_TRUE(m.has_value());
    // Row 0 is the 16 x 16 image although it was added second. The target therefore has to come
    // from selector.items, as a row number is not an index into the formats.
    EXPECT_EQ(m->target, e.ws.selector.items[0]);
    EXPECT_EQ(m->removeText, "Remove 16x16 16 colors");
    EXPECT_EQ(m->createKey, (FormatKey{48, 48, Color256}));
    EXPECT_EQ(m->createText, "Create 48x48 256 colors");
    // The same valid row gives no menu when the third argument is true. With two items, row 2 is
    // the first one past the end, and -1 is refused as well.
    EXPECT_FALSE(formatListMenu(e.ws, 0, true, kText).has_value());
    EXPECT_FALSE(formatListMenu(e.ws, 2, false, kText).has_value());
    EXPECT_FALSE(formatListMenu(e.ws, -1, false, kText).has_value());
}

// The target is not the current image, as 16 x 16 was added last. The new image must still be
// drawn from the 32 x 32 target and then become the current one.
TEST(FormatDialogMenu, CreateBuildsTheSuggestionFromTheTarget) {
    Env e;
    e.add(32, 32, Color256);
    e.add(16, 16, Color16);
    std::vector<FormatKey> drawnFrom;
    // The hook stands in for the drawing and notes its source as a key at the moment of the call,
    // so the check does not depend on where the formats stand afterwards.
    e.ws.hooks.drawFormatFromCurrent = [&](Workspace& ws, int, int source, PaletteState&, Notices&) {
        const ImageFormat& r = ws.formats[size_t(source)];
        drawnFrom.push_back({r.width, r.height, r.colorFormat});
        return true;
    };
    const int target = findFormat(e.ws, 32, 32, Color256);
    ASSERT_TRUE(createFormatFromTarget(e.ws, e.pal, e.inks, e.notices, target));
    EXPECT_EQ(e.currentKey(), (FormatKey{48, 48, Color256}));
    EXPECT_EQ(drawnFrom, (std::vector<FormatKey>{{32, 32, Color256}}));
    EXPECT_EQ(e.ws.formats.size(), 3u);
    // Three formats are held by now, so index 7 is out of range and the call fails instead of
    // reading past them.
    EXPECT_FALSE(createFormatFromTarget(e.ws, e.pal, e.inks, e.notices, 7));
}

// Create from the list while a 256-colour image is current: its palette,
// as the user changed it, becomes the default one, as for deeper images.
TEST(FormatDialogMenu, CreateKeepsTheCurrentPaletteOfA256ColourImage) {
    // The three depths lie below, at and above 256 colours, so a limit that is off by one step
    // shows up here.
    for (int32_t current : {Color16, Color256, TrueColor}) {
        SCOPED_TRACE(current);
        Env e;
        e.add(16, 16, Color16);
        e.add(32, 32, current);
        ASSERT_TRUE(e.select(32, 32, current));
        const PaletteColors before = e.pal.defaultPalette;
        e.pal.currentPalette[77] = rgb(1, 2, 3);
        // The target is the 16 x 16 image and not the current one. The edited palette has to be
        // saved from the current image before the target takes its place, or the change to entry
        // 77 would be lost.
        ASSERT_TRUE(createFormatFromTarget(e.ws, e.pal, e.inks, e.notices, findFormat(e.ws, 16, 16, Color16)));
        if (current == Color16)
            EXPECT_EQ(e.pal.defaultPalette, before);
        else
            EXPECT_EQ(e.pal.defaultPalette[77], rgb(1, 2, 3));
    }
}

// Digits are grouped from the right, and no separator goes before the first group, so 123456
// splits as 123 and 456. The separator is a string and may be empty or several bytes long, as the
// UTF-8 no-break space is. Its literal is split before "000" because those zeros would otherwise
// be read as part of the hex escape.
TEST(FormatDialogProperties, ThousandsSeparator) {
    const struct {
        uint64_t n;
        const char* sep;
        const char* text;
    } cases[] = {
        {0, ",", "0"},          {999, ",", "999"},           {1000, ",", "1,000"},
        {12345, ",", "12,345"}, {1234567, ".", "1.234.567"}, {123456, "", "123456"},
        {100000, "\xC2\xA0", "100\xC2\xA0" "000"},
    };
    for (const auto& c : cases) EXPECT_EQ(groupThousands(c.n, c.sep), c.text) << c.n;
    EXPECT_EQ(byteCountText(12345, ",", kText), "12,345 bytes");
}

TEST(FormatDialogProperties, PageTexts) {
    Env e;
    e.add(16, 16, Color16);
    e.add(32, 32, Color256);
    const IconPropertiesTexts t = iconPropertiesTexts(e.ws, "C:\\a", ",", kText);
    EXPECT_EQ(t.name, "C:\\a");
    EXPECT_EQ(t.width, "32");
    EXPECT_EQ(t.height, "32");
    EXPECT_EQ(t.depth, "8 bit, 256 colors");
    // The list of others leaves out the current image, which the fields above already describe.
    ASSERT_EQ(t.others.size(), 1u);
    EXPECT_EQ(t.others[0], "16x16, 16 color");
    // 40 + 1024 + 1024 + 128 and 40 + 64 + 128 + 64.
    EXPECT_EQ(t.size, "2,216 bytes");
    // The 16 x 16 image takes 296 bytes, and 2,216 + 296 = 2,512: the total adds up the image
    // blocks alone, with no file headers.
    EXPECT_EQ(t.total, "2,512 bytes");
}

// The count is of distinct colours among the unmasked pixels, plus one for Screen and one for
// Inverse if they occur. An unused palette entry does not count.
TEST(FormatDialogProperties, ColoursUsed) {
    Env e;
    // Adding a format may move the stored ones, so this reference is not used after the next add
    // below.
    ImageFormat& pal = e.ws.formats[size_t(e.add(16, 16, Color256))];
    std::fill(pal.xorBits(), pal.xorBits() + pal.xorSize, uint8_t(0));
    std::fill(pal.andBits(), pal.andBits() + pal.andSize, uint8_t(0));
    pal.screenValue = 0;
    pal.inverseValue = 255;
    EXPECT_EQ(colorsUsed(pal), 1);
    // The pixels now hold 0, 5 and 7, and the second 7 adds nothing: 3 colours.
    pal.xorBits()[1] = 5;
    pal.xorBits()[2] = 7;
    pal.xorBits()[3] = 7;
    EXPECT_EQ(colorsUsed(pal), 3);
    // The highest bit of a mask byte is the leftmost pixel. Its value is 0, which equals
    // screenValue, and many unmasked pixels still use 0 as a colour, so the count rises to 4.
    pal.andBits()[0] = 0x80;  // pixel 0 of the bottom row: Screen
    EXPECT_EQ(colorsUsed(pal), 4);
    pal.xorBits()[16] = 255;  // pixel 0 of the next row up, masked: Inverse
    // Mask rows are padded, so the next row starts andStride bytes on, not two bytes on as 16
    // pixels would suggest.
    pal.andBits()[pal.andStride] = 0x80;
    EXPECT_EQ(colorsUsed(pal), 5);

    ImageFormat& tc = e.ws.formats[size_t(e.add(8, 8, TrueColor))];
    std::fill(tc.xorBits(), tc.xorBits() + tc.xorSize, uint8_t(0));
    EXPECT_EQ(colorsUsed(tc), 1);
    // Byte 2 still belongs to the first pixel, so a single step in one component is enough to make
    // a second colour.
    tc.xorBits()[2] = 1;
    EXPECT_EQ(colorsUsed(tc), 2);

    // A record whose sizes disagree with its block reads nothing.
    ImageFormat bad = tc;
    // The size fields still describe the full block while dib holds half of it. The result is 0,
    // not a count of the part that is there.
    bad.dib.resize(bad.dib.size() / 2);
    EXPECT_EQ(colorsUsed(bad), 0);
}

}  // namespace
}  // namespace easelry

namespace easelry {
namespace {

// The centred place is rounded to the nearest multiple of 8 and is never negative: (1024 - 390) /
// 2 = 317 gives 320. In the last case the difference, 2147483652, does not fit in 32 bits; half of
// it, 1073741826, rounds to 1073741824.
TEST(FormatDialogProperties, LeftEdgeIsCentredOnAMultipleOfEight) {
    const struct {
        int32_t screen, dialog, left;
    } cases[] = {
        {1024, 400, 312},  // already a multiple of 8
        {1024, 390, 320},  // 317 rounds up
        {1024, 398, 312},  // 313 rounds down
        {300, 400, 0},     // wider than the screen stays on it
        {0, 0, 0},
        {INT32_MAX, -5, 1073741824},  // absurd metrics do not overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(iconPropertiesLeft(c.screen, c.dialog), c.left) << c.screen << " " << c.dialog;
}

// The divisor has to bring both sides within the box. For 256 pixels in a box 80 wide, a third
// would still be 85, and a quarter is 64. An empty or negative box counts as one pixel, which
// gives 256.
TEST(IconPropertiesImageBox, ALargerImageIsShownAtAWholeFractionThatFits) {
    const struct {
        int32_t w, h, boxW, boxH, divisor;
    } cases[] = {
        {128, 128, 130, 131, 1},  // fits: actual size
        {256, 256, 130, 131, 2},  {256, 64, 130, 131, 2},   {64, 256, 130, 131, 2},
        {256, 256, 80, 200, 4},   // the narrower side decides
        {256, 256, 0, -3, 256},   // no box: one pixel, never a division by zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageBoxDivisor(c.w, c.h, c.boxW, c.boxH), c.divisor) << c.w << "x" << c.h << " in " << c.boxW;
}

}  // namespace
}  // namespace easelry
