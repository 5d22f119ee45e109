// The paint modifiers: their settings, Lighten and Darken, the gradients and
// edge anti-aliasing, driven through the drawing tools' press, moves and
// release on small True Color and Windows XP images, with Undo and Redo of
// every stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ascii_image.h"
#include "base/strings.h"
#include "editor/modifiers.h"
#include "editor/tools.h"
#include "editor/undo.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::colorInk;
using testing_px::defaultLegend;
using testing_px::imageIs;
using testing_px::Legend;
using testing_px::maskInk;

using Art = std::vector<std::string>;
using Path = std::vector<CellPos>;

// Multiplying by 0x010101 copies v into the three low bytes, so grey(100) is 0x646464. It holds
// for 0 to 255; a larger v would carry into the next channel.
constexpr ColorValue grey(uint32_t v) { return v * 0x010101u; }

// The command of a shape tool with a fill kind.
constexpr int32_t shapeTool(int32_t tool, int32_t fill) { return tool + fill; }

// EXPECT rather than ASSERT, because a fatal Google Test assertion can't be used in a function
// that returns a value. A failed read marks the test failed, and the caller's comparison still
// runs.
uint32_t valueAt(const ImageFormat& image, int32_t x, int32_t y) {
    PixelState p;
    EXPECT_TRUE(readPixel(image, x, y, p)) << x << "," << y;
    return p.value;
}

// Sets only the master switch and the effect choice. The other fields keep their defaults, which
// the tests below show to be 25 per cent, anchors 15 and 12, and pattern 0, so a test changes just
// what it is about.
ModifierSettings active(int32_t choice = kChoiceNone) {
    ModifierSettings m;
    m.active = true;
    m.effectChoice = choice;
    return m;
}

// One choice covers both directions: the burn flag decides whether the same percentage darkens or
// lightens, and so whether the effect code is 2 or 1.
ModifierSettings dodge(int32_t percent, bool burn = false) {
    ModifierSettings m = active(kChoiceDodgeBurn);
    m.percent = percent;
    m.burn = burn;
    return m;
}

// Anti-aliasing is a flag beside the effect choice, so it can be combined with a gradient or stand
// alone with kChoiceNone.
ModifierSettings antiAliased(int32_t choice = kChoiceNone) {
    ModifierSettings m = active(choice);
    m.antiAlias = true;
    return m;
}

// One image with its inks, tool settings and the modifiers, stroked through
// the tools' entry points.
struct Session {
    // ctx points at image, inks and mods of this same object. They therefore have to live as long
    // as the session does, and a test may change the inks or options in place between calls.
    ImageFormat image;
    InkState inks;
    ToolContext ctx;
    StrokeState stroke;
    PaintModifiers mods;
    // The pixel bytes around the stroke. drag() fills both; a test that presses and aborts by
    // itself must set them by hand before it calls expectOneUnit().
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;

    // Wires the context to the session's own members and starts with black as Color A and white as
    // Color B. The edit mode goes into the inks, not into the image. Tests that need other inks
    // set them before apply(), which hands the inks to the modifiers.
    Session(ImageFormat img, int32_t tool, int32_t mode = 0) : image(std::move(img)) {
        ctx.image = &image;
        ctx.inks = &inks;
        ctx.options.tool = tool;
        ctx.modifier = &mods;
        inks.xpEditMode = mode;
        inks.colorA = colorInk(0x000000);
        inks.colorB = colorInk(0xFFFFFF);
    }
    // Draws the image with the default characters of the format; the next constructor takes a
    // legend for images that need characters of their own.
    Session(int32_t format, const Art& art, int32_t tool, int32_t mode = 0)
        : Session(artImage(format, art), tool, mode) {}
    Session(int32_t format, const Art& art, const Legend& legend, int32_t tool, int32_t mode = 0)
        : Session(artImage(format, art, legend), tool, mode) {}
    // A copy would carry ctx pointers to the image, inks and modifiers of the session it was
    // copied from, so its strokes would land in the wrong image. Deleting the copy also keeps the
    // compiler from supplying a move.
    Session(const Session&) = delete;

    // The order matters twice: the inks must already be set when applySettings() receives them,
    // and the pattern is read back only afterwards, because the tool decides whether it comes into
    // force. The tools then take the pattern from their own options.
    void apply(const ModifierSettings& m) {
        mods.applySettings(m, ctx.options.tool, &image, inks);
        ctx.options.applyTo = mods.patternInForce();
    }

    // Press at the first point, a move to each of the others, the release.
    ToolUpdate drag(const Path& path, int32_t button = 0) {
        // Taken before the press, since a press can already change the image, as a flood's does.
        // The path needs at least one point; with exactly one, the stroke is a press and a release
        // without moves.
        before = image.dib;
        ToolUpdate u = pressTool(stroke, ctx, button, path[0].x, path[0].y, false);
        for (size_t i = 1; i < path.size(); ++i) moveTool(stroke, ctx, path[i].x, path[i].y, false);
        ToolUpdate r = releaseTool(stroke, ctx);
        after = image.dib;
        // The result is the press's update with the release's notices added, so a refusal raised
        // at either end is seen. What the moves return is dropped; tests that care about it call
        // moveTool() themselves.
        u.notices.insert(u.notices.end(), r.notices.begin(), r.notices.end());
        return u;
    }

    // The stroke is one closed unit named by its tool: one Undo gives the
    // image back exactly as it was before the stroke, one Redo the stroke
    // again.
    void expectOneUnit(const std::string& what) {
        // Without this check the undo and redo comparisons below would pass trivially for a stroke
        // that did nothing.
        EXPECT_NE(before, after) << what << ": the stroke changed nothing";
        EXPECT_FALSE(image.undoUnitOpen) << what;
        // The command number of a shape tool includes its fill kind. toolOfCommand() separates the
        // two, so a solid and a filled rectangle are expected under the same undo name.
        EXPECT_EQ(image.undoAction, undoCodeOfCommand(toolOfCommand(ctx.options.tool).tool)) << what;
        Notices notices;
        ASSERT_TRUE(undo(image, false, nullptr, notices)) << what;
        EXPECT_EQ(image.dib, before) << what;
        // This counts units only because the session's image starts with nothing to undo: if
        // anything is still available after one Undo, the stroke was split. The Redo that follows
        // leaves the image as the stroke left it, so a test can go on reading pixels.
        EXPECT_FALSE(image.undoAvailable) << what << ": more than one unit";
        ASSERT_TRUE(redo(image, nullptr)) << what;
        EXPECT_EQ(image.dib, after) << what;
    }
};

// A = (200, 0, 40), B = (0, 100, 240); M their mixture, and the mixtures of
// each with M, per channel with truncation.
constexpr ColorValue kA = rgb(200, 0, 40), kB = rgb(0, 100, 240);
// Red (200 + 0) / 2 = 100, green (0 + 100) / 2 = 50, blue (40 + 240) / 2 = 140.
constexpr ColorValue kM = rgb(100, 50, 140);
// A with M gives (300 / 2, 50 / 2, 180 / 2); M with B gives (100 / 2, 150 / 2, 380 / 2). All these
// sums are even, so the expected rows don't depend on how a half is rounded.
constexpr ColorValue kAM = rgb(150, 25, 90), kMB = rgb(50, 75, 190);

// Capital letters stand for the two inks and their mixture, small a and b for the quarter steps,
// so an expected image reads as the course of its gradient.
Legend gradientLegend() {
    Legend l = defaultLegend(TrueColor);
    l.set('A', kA).set('B', kB).set('M', kM).set('a', kAM).set('b', kMB);
    return l;
}

// ---------------------------------------------------------------------------

TEST(ModifierSettings, ReadFromTheStateBlockWithItsDefaultsAndRanges) {
    // The edit is a plain function pointer, which works because the lambdas in the table capture
    // nothing.
    struct Case {
        const char* name;
        void (*edit)(StateBlock&);
        ModifierSettings want;
    };
    // Starts from default settings and applies one change, so each row's expectation says only how
    // it differs from the defaults.
    auto with = [](auto f) {
        ModifierSettings m;
        f(m);
        return m;
    };
    // A value out of range is replaced by its default rather than clamped or masked: per cent 100
    // becomes 25, not 99, and enabled anchors of 0x200 become 15, not 0. Two zero anchor masks
    // together mean nothing was stored and give 15 and 12, but an enabled mask of 0 beside a Color
    // B mask of 4 is kept. The active flag accepts any nonzero value, here 7, while the burn field
    // accepts only 1.
    const Case cases[] = {
        {"an empty block", [](StateBlock&) {}, ModifierSettings{}},
        {"per cent 0", [](StateBlock& s) { s.dodgeBurnPercent = 0; }, ModifierSettings{}},
        {"per cent 100", [](StateBlock& s) { s.dodgeBurnPercent = 100; }, ModifierSettings{}},
        {"per cent 99", [](StateBlock& s) { s.dodgeBurnPercent = 99; },
         with([](ModifierSettings& m) { m.percent = 99; })},
        {"per cent 1", [](StateBlock& s) { s.dodgeBurnPercent = 1; }, with([](ModifierSettings& m) { m.percent = 1; })},
        {"only Color B anchors", [](StateBlock& s) { s.anchorsColorB = 4; },
         with([](ModifierSettings& m) { m.anchorsEnabled = 0, m.anchorsColorB = 4; })},
        {"anchors beyond nine bits", [](StateBlock& s) { s.anchorsEnabled = 0x200, s.anchorsColorB = 0x1FF; },
         with([](ModifierSettings& m) { m.anchorsColorB = 0x1FF; })},
        {"pattern 4", [](StateBlock& s) { s.pixelPattern = 4; }, ModifierSettings{}},
        {"pattern 3", [](StateBlock& s) { s.pixelPattern = 3; }, with([](ModifierSettings& m) { m.pattern = 3; })},
        {"effect item 4", [](StateBlock& s) { s.effectChoice = 4; }, ModifierSettings{}},
        {"page 3", [](StateBlock& s) { s.modifiersPage = 3; }, ModifierSettings{}},
        {"burn", [](StateBlock& s) { s.dodgeOrBurn = 1; }, with([](ModifierSettings& m) { m.burn = true; })},
        {"burn 2", [](StateBlock& s) { s.dodgeOrBurn = 2; }, ModifierSettings{}},
        {"flags",
         [](StateBlock& s) { s.modifiersActive = 7, s.antiAlias = 1, s.effectChoice = 3, s.modifiersPage = 2; },
         with([](ModifierSettings& m) { m.active = m.antiAlias = true, m.effectChoice = 3, m.page = 2; })},
    };
    for (const Case& c : cases) {
        StateBlock s;
        // Each row edits a fresh block, so no value leaks from one case into the next.
        c.edit(s);
        EXPECT_EQ(modifierSettingsOf(s), c.want) << c.name;
    }
}

// Stores settings into a block and reads them back, which checks the written fields one by one and
// then the round trip through modifierSettingsOf().
TEST(ModifierSettings, StoreWritesEveryFieldAndTheEffectCode) {
    struct Case {
        int32_t choice;
        bool burn;
        int32_t effect;
    };
    // The effect code combines the choice with the burn flag, which counts only for Dodge and
    // Burn: with no choice the code stays 0 and with the area gradient it stays 8 although burn is
    // set. The flag itself is still stored in dodgeOrBurn.
    for (const Case& c : {Case{kChoiceNone, true, 0}, Case{kChoiceDodgeBurn, false, 1}, Case{kChoiceDodgeBurn, true, 2},
                          Case{kChoiceGradientImage, false, 4}, Case{kChoiceGradientArea, true, 8}}) {
        ModifierSettings m = active(c.choice);
        m.burn = c.burn;
        m.pattern = kApplyEven;
        m.percent = 60;
        // Anchors 4 to 8 are enabled while anchors 0 and 4 are on Color B. Anchor 0 is thus on
        // Color B without being enabled, and the round trip must keep that, so the masks can't be
        // trimmed against each other.
        m.anchorsEnabled = 0x1F0;
        m.anchorsColorB = 0x011;
        m.antiAlias = true;
        m.page = kPageEdges;
        StateBlock s;
        storeModifierSettings(m, s);
        EXPECT_EQ(s.effect, c.effect) << c.choice;
        EXPECT_EQ(s.modifiersActive, 1u);
        EXPECT_EQ(s.pixelPattern, 2);
        EXPECT_EQ(s.dodgeOrBurn, c.burn ? 1 : 0);
        EXPECT_EQ(s.dodgeBurnPercent, 60);
        EXPECT_EQ(s.antiAlias, 1u);
        EXPECT_EQ(s.modifiersPage, 2);
        // Every field is set to something other than its default above, apart from the choice and
        // burn that the rows vary, so a field lost on the way shows up here.
        EXPECT_EQ(modifierSettingsOf(s), m);
    }
    // Values out of range are stored as their defaults.
    ModifierSettings bad;
    // Storing applies the same limits as reading. Per cent 0 and pattern 9 fall back to 25 and 0,
    // and the two empty anchor masks to the four corners.
    bad.percent = 0;
    bad.pattern = 9;
    bad.anchorsEnabled = bad.anchorsColorB = 0;
    StateBlock s;
    storeModifierSettings(bad, s);
    EXPECT_EQ(s.dodgeBurnPercent, 25);
    EXPECT_EQ(s.pixelPattern, 0);
    EXPECT_EQ(s.anchorsEnabled, 15u);
    EXPECT_EQ(s.anchorsColorB, 12u);
}

// The anchor buttons: a click switches an enabled anchor between Color A
// and Color B, Shift switches an anchor on or off, and a blank one asks
// first (nothing changes until it is enabled). Buttons run in rows from the
// top: anchors 0, 5, 1 / 4, 8, 6 / 3, 7, 2.
TEST(ModifierSettings, AnchorButtonsSwitchColourAndEnablingAndABlankOneAsks) {
    ModifierSettings m;  // the four corners, the lower two on Color B
    // Bit n of either mask belongs to anchor n, not to button n. 15 is anchors 0 to 3, the
    // corners, and 12 is anchors 2 and 3, the lower two.
    ASSERT_EQ(m.anchorsEnabled, 15u);
    ASSERT_EQ(m.anchorsColorB, 12u);
    // Button 2 is anchor 1, so bit 2 is added to the Color B mask: 12 becomes 14.
    EXPECT_TRUE(clickAnchorButton(m, 2, false));  // top-right: A -> B
    EXPECT_EQ(m.anchorsColorB, 12u | 2u);
    // Button 8 is anchor 2, whose bit 4 is taken out again: 14 becomes 10.
    EXPECT_TRUE(clickAnchorButton(m, 8, false));  // bottom-right (anchor 2): B -> A
    EXPECT_EQ(m.anchorsColorB, 8u | 2u);
    const ModifierSettings before = m;
    // False tells the caller to ask the user; true means there is nothing to ask. The click itself
    // must leave the settings alone, so a refused question needs no undoing.
    EXPECT_FALSE(clickAnchorButton(m, 4, false)) << "the blank centre asks";
    EXPECT_EQ(m, before);
    // The second half of the question: the caller enables the anchor after the answer. Button 4 is
    // anchor 8, hence bit 256.
    enableAnchorButton(m, 4);
    EXPECT_EQ(m.anchorsEnabled, 15u | 256u);
    // With Shift a blank anchor is switched on without asking, so the answer is true here although
    // anchor 5 was off.
    EXPECT_TRUE(clickAnchorButton(m, 1, true));  // Shift: top-middle (anchor 5) on
    EXPECT_EQ(m.anchorsEnabled, 15u | 256u | 32u);
    EXPECT_TRUE(clickAnchorButton(m, 1, true));  // and off again
    EXPECT_EQ(m.anchorsEnabled, 15u | 256u);
    EXPECT_TRUE(clickAnchorButton(m, 9, false)) << "no such button: nothing to ask";
    EXPECT_EQ(m.anchorsEnabled, 15u | 256u);
}

// applySettings() reduces what the user chose to what the tool and the image format permit. The
// table checks the outcome through the modifiers' queries, without any stroke.
TEST(ModifierSettings, ApplyPutsInForceWhatTheToolAndTheImageAllow) {
    struct Case {
        const char* name;
        ModifierSettings settings;
        int32_t tool;
        int32_t format;
        int32_t effect;
        int32_t pattern;
        bool antiAlias;
        bool diverting;
        const char* description;
    };
    // An effect and a pattern are set although the master switch is off, which shows that the
    // switch silences both.
    ModifierSettings inactive = dodge(30);
    inactive.active = false;
    inactive.pattern = kApplyOdd;
    ModifierSettings evenDodge = dodge(30);
    evenDodge.pattern = kApplyEven;
    ModifierSettings allOn = antiAliased(kChoiceGradientArea);
    allOn.pattern = kApplyEveryOther;
    // The pattern survives on an indexed image where effect and anti-aliasing drop out, while the
    // selector, locator and frame tools lose all three. Don't read diverting() as "the stroke is
    // collected": it is false for a pencil with the area gradient, yet
    // ADragReportsOnlyTheStrokesCells finds that stroke's cells in the pending store.
    const Case cases[] = {
        {"inactive", inactive, kToolBrush, TrueColor, 0, 0, false, false, "Standard"},
        {"dodge", evenDodge, kToolBrush, TrueColor, 1, 2, false, true, "Lighten 30%"},
        {"burn", dodge(40, true), kToolPencil, WindowsXP, 2, 0, false, true, "Darken 40%"},
        {"gradient (image)", active(kChoiceGradientImage), kToolFlood, TrueColor, 4, 0, false, false,
         "Gradient (Image)"},
        {"gradient (area), brush", allOn, kToolBrush, TrueColor, 8, 1, true, true,
         "Gradient (Area), Anti-alias"},
        {"gradient (area), line", active(kChoiceGradientArea), kToolStraightLine, WindowsXP, 8, 0, false, true,
         "Gradient (Area)"},
        {"gradient (area), pencil", active(kChoiceGradientArea), kToolPencil, TrueColor, 8, 0, false, false,
         "Gradient (Area)"},
        {"anti-alias only", antiAliased(), shapeTool(kToolEllipse, kFillSolid), TrueColor, 0, 0, true, false,
         "Standard, Anti-alias"},
        {"indexed image", allOn, kToolBrush, Color256, 0, 1, false, false, "Standard"},
        {"color selector", allOn, kToolColorSelector, TrueColor, 0, 0, false, false, "Standard"},
        {"color locator", evenDodge, kToolColorLocator, TrueColor, 0, 0, false, false, "Standard"},
        {"selection frame", evenDodge, kToolSelectionFrame, TrueColor, 0, 0, false, false, "Standard"},
    };
    for (const Case& c : cases) {
        ImageFormat image = blankImage(4, 4, c.format);
        PaintModifiers mods;
        mods.applySettings(c.settings, c.tool, &image, InkState{});
        EXPECT_EQ(mods.effectCode(), c.effect) << c.name;
        EXPECT_EQ(mods.patternInForce(), c.pattern) << c.name;
        EXPECT_EQ(mods.antiAliasInForce(), c.antiAlias) << c.name;
        EXPECT_EQ(mods.diverting(), c.diverting) << c.name;
        // The description names the effect and anti-aliasing but not the pattern: the even-pixel
        // dodge is plain "Lighten 30%". A null text lookup has to give the same words as the
        // built-in one.
        EXPECT_EQ(mods.description(builtinText), c.description) << c.name;
        EXPECT_EQ(mods.description(nullptr), c.description) << c.name;
    }
    // No image: only the pattern.
    PaintModifiers mods;
    // A null image is allowed. The effect is dropped, whereas the pattern, which depends on the
    // tool alone here, stays in force.
    mods.applySettings(evenDodge, kToolBrush, nullptr, InkState{});
    EXPECT_EQ(mods.effectCode(), 0);
    EXPECT_EQ(mods.patternInForce(), 2);
}

// ---------------------------------------------------------------------------

TEST(ModifierLightenDarken, FollowsTheSinglePrecisionHslSteps) {
    // Expected colours come from scaling the HSL lightness by 1 plus or minus the percentage and
    // cutting each channel down to a whole number.
    struct Case {
        ColorValue in;
        int32_t percent;
        bool burn;
        ColorValue out;
    };
    // Red at 25%: lightness 0.5 becomes 0.625, and at full saturation the lowest channel is then
    // 0.25, so 63.75 is cut to 63. Burnt by 50% the lightness is 0.25 and the highest channel 0.5,
    // so 127.5 is cut to 127. Grey 255 burnt by 99% leaves 2.55, cut to 2.
    const Case cases[] = {
        {grey(100), 25, false, grey(125)},            // L 0.392 to 0.490
        {grey(255), 99, true, grey(2)},               // L 1 to 0.01
        {grey(255), 99, false, grey(255)},            // clamped at 1
        {grey(0), 99, false, grey(0)},                // no lightness to scale
        {rgb(255, 0, 0), 25, false, rgb(255, 63, 63)},  // the hue and saturation stay
        {rgb(255, 0, 0), 50, true, rgb(127, 0, 0)},
        {rgb(0, 0, 255), 50, true, rgb(0, 0, 127)},
        {rgb(0, 255, 0), 50, true, rgb(0, 127, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lightenDarken(c.in, c.percent, c.burn), c.out)
            << std::hex << c.in << " " << std::dec << c.percent << (c.burn ? " burn" : " dodge");
    }
}

// Crosses the top row twice. Scaling a pixel again on the way back would give 125 x 1.25 = 156
// instead of 125, so the result must come from the colour each pixel had before the stroke.
TEST(ModifierLightenDarken, ADodgeStrokeLightensEachPixelOnceAndLeavesTheInksAlone) {
    Legend l = defaultLegend(TrueColor);
    l.set('1', grey(100)).set('2', grey(125));
    Session s(TrueColor, {"11.~11", "111111"}, l, kToolPencil);
    s.apply(dodge(25));
    // Along the top row, back over it, and down.
    s.drag({{0, 0}, {5, 0}, {0, 0}, {0, 1}});
    EXPECT_TRUE(imageIs(s.image, {"22.~22", "211111"}, l));
    s.expectOneUnit("dodge pencil");
}

// The same two effects with tools that choose their pixels differently: by brush, by connected
// region, along a line, by shape and by matching colour.
TEST(ModifierLightenDarken, BurnAndDodgeThroughEveryTool) {
    Legend l = defaultLegend(TrueColor);
    l.set('1', grey(100)).set('2', grey(125)).set('z', grey(2));
    struct Case {
        const char* name;
        int32_t tool;
        ModifierSettings settings;
        Path path;
        Art before, after;
    };
    // The brush is three pixels square, so centres at x 1 and 2 cover columns 0 to 3 and leave the
    // last one white. Black pixels come out black under Lighten, having no lightness to scale.
    // With the filled rectangle the interior is lightened like the frame, from its own colour and
    // not from an ink.
    const Case cases[] = {
        {"burn brush", kToolBrush, dodge(99, true), {{1, 1}, {2, 1}}, {"wwwww", "wwwww", "wwwww"},
         {"zzzzw", "zzzzw", "zzzzw"}},
        {"dodge flood", kToolFlood, dodge(25), {{0, 0}}, {"11k", "1kk"}, {"22k", "2kk"}},
        {"dodge line", kToolStraightLine, dodge(25), {{0, 0}, {3, 1}}, {"1111", "1111"}, {"2211", "1122"}},
        {"dodge filled rectangle", shapeTool(kToolRectangle, kFillFilled), dodge(25), {{0, 0}, {2, 2}},
         {"1111", "1111", "1111"}, {"2221", "2221", "2221"}},
        {"dodge eraser", kToolColorEraser, dodge(25), {{0, 0}, {2, 0}}, {"1k11", "k1kk", "1111"},
         {"2k22", "k2kk", "1111"}},
    };
    for (const Case& c : cases) {
        Session s(TrueColor, c.before, l, c.tool);
        // For the eraser, which replaces only pixels of Color A: grey 100 makes the pixels drawn
        // as 1 its target.
        s.inks.colorA = colorInk(grey(100));
        s.apply(c.settings);
        s.drag(c.path);
        EXPECT_TRUE(imageIs(s.image, c.after, l)) << c.name;
        s.expectOneUnit(c.name);
    }
}

// The edit mode decides which bytes are scaled. 100 x 1.25 = 125, so 0x64 turns into 0x7D, either
// in the three colour bytes with the alpha kept or in the alpha with the colour kept.
TEST(ModifierLightenDarken, WindowsXpImagesLightenWhatTheEditModeEdits) {
    const uint32_t pixel = 0x64646464u;  // grey 100 at alpha 100
    struct Case {
        int32_t mode;
        uint32_t want;
    };
    for (const Case& c : {Case{kXpViewBlendedEditColor, 0x647D7D7Du}, Case{kXpViewColorEditColor, 0x647D7D7Du},
                          Case{kXpViewBlendedEditAlpha, 0x7D646464u}, Case{kXpViewAlphaEditAlpha, 0x7D646464u}}) {
        Legend l = defaultLegend(WindowsXP);
        // The wanted value differs per mode, so the legend is rebuilt for each and the expected
        // art can stay the same.
        l.set('1', pixel).set('2', c.want);
        Session s(WindowsXP, {"111", "111"}, l, kToolPencil, c.mode);
        s.apply(dodge(25));
        s.drag({{0, 0}, {2, 0}});
        EXPECT_TRUE(imageIs(s.image, {"222", "111"}, l)) << "mode " << c.mode;
        s.expectOneUnit("xp dodge mode " + std::to_string(c.mode));
    }
    // "View Blended/Edit All" refuses Dodge and Burn at the press.
    Session s(WindowsXP, {"ww"}, kToolPencil, kXpViewBlendedEditAll);
    s.apply(dodge(25));
    ToolUpdate u = s.drag({{0, 0}});
    // The refusal is one error notice from the whole stroke, not one from the press and another
    // from the release, and the image bytes stay as they were.
    EXPECT_EQ(u.notices, (Notices{{kStringNoDodgeBurnEditAll, NoticeKind::Error, 0}}));
    EXPECT_EQ(s.image.dib, s.before);
}

// Between press and release the stroke lives only in the modifiers' pending store. The canvas has
// to ask pendingState() before the image, or the user would see nothing until the release.
TEST(ModifierLightenDarken, TheCanvasSeesTheCollectedStrokeBeforeItIsWritten) {
    Legend l = defaultLegend(TrueColor);
    l.set('1', grey(100));
    Session s(TrueColor, {"1111"}, l, kToolPencil);
    s.apply(dodge(25));
    pressTool(s.stroke, s.ctx, 0, 0, 0, false);
    ToolUpdate u = moveTool(s.stroke, s.ctx, 2, 0, false);
    PixelState p;
    // Gives the value the pixel will have, and answers false for pixels the stroke has not
    // reached, such as x 3, where the caller falls back on the image.
    ASSERT_TRUE(s.mods.pendingState(1, 0, p));
    EXPECT_EQ(p, (PixelState{grey(125), false}));
    EXPECT_FALSE(s.mods.pendingState(3, 0, p));
    EXPECT_EQ(valueAt(s.image, 1, 0), grey(100));  // not in the image yet
    // Pixels 1 and 2. Pixel 0 was collected by the press and isn't reported again.
    EXPECT_EQ(u.cells.cells.size(), 2u);  // what this move collected
    releaseTool(s.stroke, s.ctx);
    // Once written, the entry must be gone; a leftover would hide the image's own value from the
    // canvas.
    EXPECT_FALSE(s.mods.pendingState(1, 0, p));
    EXPECT_EQ(valueAt(s.image, 1, 0), grey(125));
}

// While further moves are waiting, the tool may put off its work, so the move reports no cells.
// The release has to catch up with the whole path before it writes.
TEST(ModifierLightenDarken, QueuedMovesPostponeTheWorkButNotTheResult) {
    Legend l = defaultLegend(TrueColor);
    l.set('1', grey(100)).set('2', grey(125));
    Session s(TrueColor, {"1111", "1111"}, l, kToolBrush);
    s.ctx.options.brushShape = 1;  // plus
    s.apply(dodge(25));
    // Set before the press and never cleared, so no move in this stroke finds the queue empty and
    // the release alone must finish the work.
    s.ctx.moveQueued = true;
    pressTool(s.stroke, s.ctx, 0, 1, 0, false);
    ToolUpdate u = moveTool(s.stroke, s.ctx, 2, 0, false);
    EXPECT_TRUE(u.cells.empty());
    releaseTool(s.stroke, s.ctx);
    // The plus shape at x 1 and 2 reaches columns 0 to 3 in its own row but only columns 1 and 2
    // in the row below.
    EXPECT_TRUE(imageIs(s.image, {"2222", "1221"}, l));
}

// Aborting keeps the collected pixels: they are written and closed as an undo unit, not thrown
// away. The pending store has to be empty afterwards, or its entries would run into the next
// stroke.
TEST(ModifierLightenDarken, AnAbortedStrokeIsWrittenAsOneUnit) {
    Legend l = defaultLegend(TrueColor);
    l.set('1', grey(100)).set('2', grey(125));
    for (int32_t tool : {kToolPencil, kToolBrush, kToolColorEraser}) {
        Session s(TrueColor, {"111", "111", "111"}, l, tool);
        s.inks.colorA = colorInk(grey(100));
        s.ctx.options.brushShape = 1;
        s.apply(dodge(25));
        // Done by hand, since this stroke ends in abortStroke() and can't go through drag().
        s.before = s.image.dib;
        pressTool(s.stroke, s.ctx, 0, 1, 1, false);
        ToolUpdate u = abortStroke(s.stroke, s.ctx);
        s.after = s.image.dib;
        EXPECT_TRUE(u.imageChanged) << tool;
        EXPECT_EQ(valueAt(s.image, 1, 1), grey(125)) << tool;
        EXPECT_FALSE(s.mods.hasPending()) << tool;
        s.expectOneUnit("aborted " + std::to_string(tool));
    }
}

// ---------------------------------------------------------------------------

TEST(ModifierGradient, AnchorsDeriveTheCentreCornersAndMidpoints) {
    // Red channel only: A = 0, B = 255.
    struct Case {
        // Each row lists the nine results in anchor order: corners 0 to 3 clockwise from the top
        // left, the midpoints 4 left, 5 top, 6 right and 7 bottom, then the centre as 8.
        const char* name;
        uint32_t enabled, colorB;
        std::array<uint32_t, 9> want;
    };
    // In the second row the centre is 255 x 586 / 1000 = 149. Once corners 2 and 3 are derived as
    // 176 and 133, the midpoints follow from them: 4 is 133 / 2 = 66, 6 is (255 + 176) / 2 = 215
    // and 7 is (176 + 133) / 2 = 154. With no anchor enabled everything is Color A. Enabled
    // anchors keep their own colour and aren't derived.
    const Case cases[] = {
        // Centre (0 + 255) / 2; midpoints between their corners.
        {"default corners", 15, 12, {0, 0, 255, 255, 127, 0, 127, 255, 127}},
        // Centre 255 x 586 / 1000; corner 2 from anchor 1 on its second side,
        // corner 3 from the derived corner 2 and anchor 0.
        {"the two top corners", 3, 2, {0, 255, 176, 133, 66, 127, 215, 154, 149}},
        {"only the centre", 256, 256, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"none", 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"all nine", 0x1FF, 0x0F0, {0, 0, 0, 0, 255, 255, 255, 255, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(gradientAnchorColors(c.enabled, c.colorB, 0, 255), c.want) << c.name;
    // Channels are averaged one by one, alpha included.
    const std::array<uint32_t, 9> c = gradientAnchorColors(15, 12, 0xFF0000C8u, 0x01F06400u);
    // Byte by byte from the top: (0xFF + 0x01) / 2 = 0x80, 0xF0 / 2 = 0x78, 0x64 / 2 = 0x32 and
    // 0xC8 / 2 = 0x64. Averaging the packed values as one number would let a remainder slip into
    // the byte below.
    EXPECT_EQ(c[kAnchorCentre], 0x80783264u);
}

TEST(ModifierGradient, DefaultAnchorsRunFromColorAAtTheTopToColorBAtTheBottom) {
    struct Case {
        int32_t width, height;
        std::vector<ColorValue> rows;
    };
    // Each half of the height is a gradient of its own, A to M above and M to B below. With four
    // rows both halves have two, so M appears twice; with an odd height the halves share the
    // middle row and M appears once. A single row belongs to the upper half, hence the mixture of
    // A and M and not M itself.
    const Case cases[] = {
        {4, 4, {kA, kM, kM, kB}},
        {3, 3, {kA, kM, kB}},
        {5, 5, {kA, kAM, kM, kMB, kB}},
        {2, 2, {kAM, kMB}},  // one row per quadrant: each the mixture of its two
        {6, 1, {kAM}},  // no height: the mixture of the top and bottom colours
        {1, 1, {kAM}},
    };
    for (const Case& c : cases) {
        Gradient g;
        // The arguments run top, height, left, width, while colorAt() takes x before y. The origin
        // away from zero, with different values for x and y, would reveal a mix-up of the two.
        EXPECT_TRUE(g.prepare(10, c.height, 20, c.width, 15, 12, kA, kB));
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                EXPECT_EQ(g.colorAt(20 + x, 10 + y), c.rows[size_t(y)]) << c.width << "x" << c.height << " at " << x
                                                                         << "," << y;
        // Points outside take the colour of the nearest edge.
        EXPECT_EQ(g.colorAt(0, 0), c.rows.front());
        // Coordinates beyond the area are clamped, so a caller may ask for a colour outside it.
        EXPECT_EQ(g.colorAt(99, 99), c.rows.back());
    }
}

// Checks the columns the way the test above checks the rows. Mask 6 is anchors 1 and 2, the two
// right corners.
TEST(ModifierGradient, OddWidthsShareTheMiddleColumn) {
    Gradient g;
    // Color B on the two right corners: a horizontal gradient.
    EXPECT_TRUE(g.prepare(0, 2, 0, 5, 15, 6, kA, kB));
    // Columns 0 to 2 are the left half, running A to M. The right half counts from column 2 as
    // well, so column 3 is halfway to B and column 4 is B.
    const ColorValue want[5] = {kA, kAM, kM, kMB, kB};
    for (int32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(g.colorAt(x, 0), want[x]) << x;
        EXPECT_EQ(g.colorAt(x, 1), want[x]) << x;
    }
    // One colour only: the same everywhere, and not both colours in use.
    EXPECT_FALSE(g.prepare(0, 3, 0, 3, 15, 0, kA, kB));
    // Color B is on no anchor, so every derived colour is A as well. prepare() returns false for
    // this but the gradient is still usable.
    EXPECT_EQ(g.colorAt(2, 2), kA);
}

// The gradient colour as the quadrant rules put it, pixel by pixel, over
// the anchor colours: the reference for the gradient's own row tables.
uint32_t referenceGradient(const std::array<uint32_t, 9>& a, int32_t left, int32_t top, int32_t width,
                           int32_t height, int32_t x, int32_t y) {
    // The halves are rounded up, so with an odd size the middle column and row belong to the left
    // and upper quadrants.
    const int32_t midX = left + (width + 1) / 2, midY = top + (height + 1) / 2;
    struct Q {
        int32_t l, t, r, b;
        uint32_t tl, tr, br, bl;
    };
    // Quadrants run clockwise from the top left, and each lists its corner colours clockwise too.
    // Right and bottom bounds are exclusive. All four touch the centre, anchor 8, each at a
    // different corner.
    const Q qs[4] = {{left, top, midX, midY, a[0], a[5], a[8], a[4]},
                     {midX, top, left + width, midY, a[5], a[1], a[6], a[8]},
                     {midX, midY, left + width, top + height, a[8], a[6], a[2], a[7]},
                     {left, midY, midX, top + height, a[4], a[8], a[7], a[3]}};
    // The last quadrant is the fallback for a point the first three don't contain. The caller asks
    // only for points inside the area, so a point left over does belong to it.
    int qi = 3;
    for (int i = 0; i < 3; ++i)
        if (x >= qs[i].l && x < qs[i].r && y >= qs[i].t && y < qs[i].b) {
            qi = i;
            break;
        }
    const Q& q = qs[qi];
    // n and m are the steps from the first row or column to the last, one less than their count,
    // so that the last one reaches the far colour exactly.
    int32_t l = q.l, t = q.t, n = q.b - q.t - 1, m = q.r - q.l - 1;
    // Lets the right quadrants start from the middle column, which they don't own. With width 5
    // the right half holds columns 3 and 4; l moves back to 2 and m grows from 1 to 2, so column 3
    // gets weights 1 and 1 and column 4 gets pure right colour.
    if ((qi == 1 || qi == 2) && width % 2 == 1) m = q.r - q.l, l -= 1;
    // The same for the lower quadrants and the middle row of an odd height.
    if ((qi == 2 || qi == 3) && height % 2 == 1) t -= 1, n += 1;
    // These equal weights stand when a quadrant is one row or column thick. The divisor then
    // becomes 2, which gives the plain mean and avoids dividing by 0.
    int32_t wt = 1, wb = 1, wl = 1, wr = 1;
    if (n != 0) wb = y - t, wt = n - wb;
    else n = 2;
    if (m != 0) wr = x - l, wl = m - wr;
    else m = 2;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        auto ch = [&](uint32_t v) { return int32_t((v >> (8 * c)) & 0xFF); };
        // First down both sides, then across, cutting off the fraction each time. The order is
        // part of the rule: blending across first, or dividing once at the end, can differ by one
        // in a channel.
        const int32_t lc = (ch(q.tl) * wt + ch(q.bl) * wb) / n, rc = (ch(q.tr) * wt + ch(q.br) * wb) / n;
        // The weights are not negative and add up to m, so the result stays within 0 to 255 and
        // can be shifted into place without a mask.
        out |= uint32_t((rc * wr + lc * wl) / m) << (8 * c);
    }
    return out;
}

TEST(ModifierGradient, EverySizeAndAnchorSetFollowsTheQuadrantRules) {
    // A small generator with a fixed start keeps the masks and colours the same on every run, so a
    // failure can be repeated. The unsigned multiplication wraps round by definition.
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    // Width, then height. The sizes mix single rows and columns, odd and even halves and very long
    // sides, where the special cases for shared and one-pixel-thick quadrants meet.
    const int32_t sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 3}, {5, 4}, {16, 9}, {255, 256}, {768, 3}, {4096, 2}};
    for (const auto& size : sizes) {
        for (int round = 0; round < 6; ++round) {
            // Shifting right by 23 leaves nine bits, one for each anchor, so any combination can
            // come up, including anchors on Color B that aren't enabled.
            const uint32_t enabled = next() >> 23, useB = next() >> 23;
            const uint32_t a = next(), b = next();
            Gradient g;
            // The negative top makes sure that coordinates are taken relative to the area and not
            // assumed to start at zero.
            g.prepare(-3, size[1], 5, size[0], enabled, useB, a, b);
            const std::array<uint32_t, 9> anchors = gradientAnchorColors(enabled, useB, a, b);
            EXPECT_EQ(g.anchors(), anchors);
            for (int32_t y = 0; y < size[1]; ++y) {
                // Wide areas are sampled at every seventh column to keep the test quick; rows are
                // still all visited.
                const int32_t step = size[0] > 64 ? 7 : 1;
                for (int32_t x = 0; x < size[0]; x += step) {
                    ASSERT_EQ(g.colorAt(5 + x, y - 3),
                              referenceGradient(anchors, 5, -3, size[0], size[1], 5 + x, y - 3))
                        << size[0] << "x" << size[1] << " masks " << enabled << "/" << useB << " at " << x << "," << y;
                }
            }
        }
    }
}

// Two choices with one difference: the area gradient spans the rows and columns the stroke
// covered, the image gradient spans the whole image whatever the stroke covers.
TEST(ModifierGradient, StrokesThroughTheToolsGetTheirArea) {
    const Legend l = gradientLegend();
    struct Case {
        const char* name;
        int32_t tool;
        int32_t choice;
        Path path;
        Art before, after;
    };
    // One covered row gives the mixture a, and two rows give a and b, as for any area that thin.
    // In the image flood the fill is two rows of a three-row image, so it shows A and M and never
    // reaches B. In the eraser case the top row looks untouched because the gradient's first
    // colour is A itself.
    const Case cases[] = {
        // The brush's area is the three rows it covered.
        {"area brush", kToolBrush, kChoiceGradientArea, {{1, 2}, {4, 2}},
         {"wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww"},
         {"wwwwww", "AAAAAA", "MMMMMM", "BBBBBB", "wwwwww"}},
        // The whole image's gradient over the same rows.
        {"image brush", kToolBrush, kChoiceGradientImage, {{1, 2}, {4, 2}},
         {"wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww"},
         {"wwwwww", "aaaaaa", "MMMMMM", "bbbbbb", "wwwwww"}},
        {"one-row pencil", kToolPencil, kChoiceGradientArea, {{0, 1}, {5, 1}}, {"wwwwww", "wwwwww", "wwwwww"},
         {"wwwwww", "aaaaaa", "wwwwww"}},
        {"one-row line", kToolStraightLine, kChoiceGradientArea, {{5, 0}, {2, 0}}, {"wwwwww", "wwwwww"},
         {"wwaaaa", "wwwwww"}},
        {"solid rectangle", shapeTool(kToolRectangle, kFillSolid), kChoiceGradientArea, {{1, 1}, {3, 3}},
         {"wwwww", "wwwww", "wwwww", "wwwww"}, {"wwwww", "wAAAw", "wMMMw", "wBBBw"}},
        // A filled rectangle's interior keeps the other paint colour.
        {"filled rectangle", shapeTool(kToolRectangle, kFillFilled), kChoiceGradientArea, {{3, 3}, {1, 1}},
         {"wwwww", "wwwww", "wwwww", "wwwww"}, {"wwwww", "wAAAw", "wMBMw", "wBBBw"}},
        {"area flood", kToolFlood, kChoiceGradientArea, {{0, 0}}, {"wwwk", "wwkk", "kkkk"},
         {"aaak", "bbkk", "kkkk"}},
        {"image flood", kToolFlood, kChoiceGradientImage, {{0, 0}}, {"wwwk", "wwkk", "kkkk"},
         {"AAAk", "MMkk", "kkkk"}},
        // The eraser takes Color A away: the gradient spans what it replaced.
        {"area eraser", kToolColorEraser, kChoiceGradientArea, {{1, 1}}, {"AAwA", "wAAw", "AAww"},
         {"AAwA", "wMMw", "BBww"}},
    };
    for (const Case& c : cases) {
        Session s(TrueColor, c.before, l, c.tool);
        // Color A matters twice here: it starts the gradient, and it is the colour the eraser
        // looks for.
        s.inks.colorA = colorInk(kA);
        s.inks.colorB = colorInk(kB);
        s.apply(active(c.choice));
        s.drag(c.path);
        EXPECT_TRUE(imageIs(s.image, c.after, l)) << c.name;
        s.expectOneUnit(c.name);
    }
}

TEST(ModifierGradient, WindowsXpImagesTakeWhatTheEditModeWrites) {
    // A 1 x 3 image flooded with the whole image's gradient: rows A, M, B.
    const uint32_t pixel = 0x40102030u;
    struct Case {
        int32_t mode;
        uint32_t rows[3];
    };
    // Edit All takes the gradient's alpha too, mixed like a channel: (0xFF + 0x01) / 2 = 0x80 in
    // the middle row. The colour modes keep the pixel's alpha of 0x40. The alpha modes keep its
    // colour and use the red values 200, 100 and 0, which are 0xC8, 0x64 and 0x00.
    const Case cases[] = {
        {kXpViewBlendedEditAll, {0xFF000000u | kA, 0x80000000u | kM, 0x01000000u | kB}},
        {kXpViewBlendedEditColor, {0x40000000u | kA, 0x40000000u | kM, 0x40000000u | kB}},
        {kXpViewColorEditColor, {0x40000000u | kA, 0x40000000u | kM, 0x40000000u | kB}},
        // The gradient's red channel is the alpha.
        {kXpViewBlendedEditAlpha, {0xC8102030u, 0x64102030u, 0x00102030u}},
        {kXpViewAlphaEditAlpha, {0xC8102030u, 0x64102030u, 0x00102030u}},
    };
    for (const Case& c : cases) {
        Legend l = defaultLegend(WindowsXP);
        l.set('p', pixel);
        Session s(WindowsXP, {"p", "p", "p"}, l, kToolFlood, c.mode);
        s.inks.colorA = colorInk(kA, 0xFF);
        s.inks.colorB = colorInk(kB, 0x01);
        s.apply(active(kChoiceGradientImage));
        // The press is in the middle row, but all three pixels are alike and get filled, each with
        // the colour of its own row.
        s.drag({{0, 1}});
        for (int32_t y = 0; y < 3; ++y)
            EXPECT_EQ(valueAt(s.image, 0, y), c.rows[y]) << "mode " << c.mode << " row " << y;
        s.expectOneUnit("xp gradient mode " + std::to_string(c.mode));
    }
    // The gradient (area) brush collects the stroke and writes it the same way.
    for (int32_t mode : {kXpViewBlendedEditAll, kXpViewAlphaEditAlpha}) {
        Legend l = defaultLegend(WindowsXP);
        l.set('p', pixel);
        Session s(WindowsXP, {"ppp", "ppp", "ppp"}, l, kToolBrush, mode);
        s.inks.colorA = colorInk(kA, 0xFF);
        s.inks.colorB = colorInk(kB, 0x01);
        s.apply(active(kChoiceGradientArea));
        s.drag({{1, 1}});
        // One press of the brush at the centre covers all three rows, so the middle row takes M,
        // in Edit All with the mixed alpha and in Edit Alpha as 100.
        const uint32_t want = mode == kXpViewBlendedEditAll ? 0x80000000u | kM : 0x64102030u;
        EXPECT_EQ(valueAt(s.image, 2, 1), want) << mode;
        s.expectOneUnit("xp area brush mode " + std::to_string(mode));
    }
}

TEST(ModifierGradient, TheScreenAndInverseInksAreRefused) {
    Session s(TrueColor, {"ww"}, kToolBrush);
    // One such ink is enough for the refusal, here Color B. There is no colour to mix, so the
    // stroke must end in a single notice and leave the image alone.
    s.inks.colorB = maskInk(InkKind::Inverse, 0xFFFFFF);
    s.apply(active(kChoiceGradientArea));
    ToolUpdate u = s.drag({{0, 0}});
    EXPECT_EQ(u.notices, (Notices{{kStringGradientWithInk, NoticeKind::Error, 0}}));
    EXPECT_EQ(s.image.dib, s.before);
}

// Each move stretches the area and so can recolour cells collected earlier. The test ties the
// reported cells to the stroke's pending entries, so that a move on a large image doesn't cost a
// pass over all of it.
TEST(ModifierGradient, ADragReportsOnlyTheStrokesCells) {
    Session s(blankImage(256, 256, TrueColor), kToolPencil);
    s.inks.colorB = colorInk(0x0000FF);
    s.apply(active(kChoiceGradientArea));
    pressTool(s.stroke, s.ctx, 0, 10, 10, false);
    size_t reported = 0;
    for (int32_t i = 1; i <= 40; ++i) {
        ToolUpdate u = moveTool(s.stroke, s.ctx, 10 + i, 10 + i / 2, false);
        // The area grows with every move: the collected cells whose colour
        // changed are reported, and nothing else is looked at.
        EXPECT_LE(u.cells.cells.size(), s.mods.pending().listed.size()) << i;
        for (const CellPos& c : u.cells.cells) {
            // Entries are looked up by position; null would mean that the update named a cell the
            // stroke never collected. This has to be a fatal check because the next line follows
            // the pointer.
            const PendingEntry* e = s.mods.pending().entry(c.x, c.y);
            ASSERT_NE(e, nullptr);
            EXPECT_TRUE(e->flags & kPendingTouched);
        }
        reported += u.cells.cells.size();
    }
    // The checks in the loop hold trivially if no cell is ever reported, so the total proves that
    // some were.
    EXPECT_GT(reported, 0u);
    releaseTool(s.stroke, s.ctx);
    EXPECT_EQ(valueAt(s.image, 10, 10), 0u);          // Color A at the top
    // The last move ends at x 50, y 30, so the finished area runs from row 10 to row 30 and these
    // two pixels are its first and last rows.
    EXPECT_EQ(valueAt(s.image, 50, 30), 0x0000FFu);   // Color B at the bottom
}

// Asks the modifiers for colours directly, without a stroke. With three rows, the first and last
// carry the pure inks.
TEST(ModifierGradient, TheTextToolUsesTheWholeImage) {
    ImageFormat image = blankImage(3, 3, TrueColor);
    InkState inks;
    inks.colorA = colorInk(kA);
    inks.colorB = colorInk(kB);
    PaintModifiers mods;
    mods.applySettings(active(kChoiceGradientImage), kToolText, &image, inks);
    ASSERT_TRUE(mods.changesColor());
    EXPECT_EQ(mods.colorAt(1, 0, {}), (PixelState{kA, false}));
    EXPECT_EQ(mods.colorAt(1, 2, {}), (PixelState{kB, false}));
}

// The preview fills a square of the asked size, row by row from the top, with the same gradient
// the strokes use: four rows give A, M, M and B.
TEST(ModifierGradient, ThePreviewSquare) {
    InkState inks;
    inks.colorA = colorInk(kA, 0xFF);
    inks.colorB = colorInk(kB, 0x01);
    std::vector<uint32_t> out;
    const ImageFormat trueColor = blankImage(2, 2, TrueColor);
    ASSERT_TRUE(renderGradientPreview(active(kChoiceGradientArea), inks, trueColor, 4, out));
    ASSERT_EQ(out.size(), 16u);
    const ColorValue rows[4] = {kA, kM, kM, kB};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(out[size_t(y * 4 + x)], rows[y]) << x << "," << y;
    // Windows XP images in "View Blended/Edit All" mix the alpha too.
    const ImageFormat xp = blankImage(2, 2, WindowsXP);
    ASSERT_TRUE(renderGradientPreview(active(kChoiceGradientArea), inks, xp, 4, out));
    EXPECT_EQ(out[0], 0xFF000000u | kA);
    // Index 4 is the first pixel of the second row, where both colour and alpha are halfway.
    EXPECT_EQ(out[4], 0x80000000u | kM);
    EXPECT_EQ(out[15], 0x01000000u | kB);
    // Outside Edit All the ink's alpha plays no part, so the same square comes back with the top
    // byte at zero.
    inks.xpEditMode = kXpViewBlendedEditColor;
    ASSERT_TRUE(renderGradientPreview(active(kChoiceGradientArea), inks, xp, 4, out));
    EXPECT_EQ(out[0], kA);
    EXPECT_EQ(out[15], kB);
    // A size of zero, or an image with indexed colours, has no preview. The caller has to look at
    // the return value before it uses the buffer.
    EXPECT_FALSE(renderGradientPreview(active(kChoiceGradientArea), inks, xp, 0, out));
    EXPECT_FALSE(renderGradientPreview(active(kChoiceGradientArea), inks, blankImage(2, 2, Color16), 4, out));
}

// ---------------------------------------------------------------------------

TEST(ModifierPattern, EvenOddAndEveryOtherPixelAlongTheTopRow) {
    // The patterns admit a pixel by its place on a chequerboard, not by counting the steps of the
    // stroke.
    struct Case {
        const char* name;
        int32_t pattern;
        int32_t format;
        CellPos start;
        Art after;
    };
    // Pixels are counted from one, so "even" paints where x + y is odd: 1, 3, 5 and 7 in the top
    // row. "Every other" uses the same board but lets the start decide its phase, so a stroke from
    // x 1 matches the even pattern and one from x 0 the odd one.
    const Case cases[] = {
        {"even pixels", kApplyEven, TrueColor, {0, 0}, {"wkwkwkwk", "kwkwkwkw"}},
        {"odd pixels", kApplyOdd, TrueColor, {0, 0}, {"kwkwkwkw", "wkwkwkwk"}},
        {"every other, from x 1", kApplyEveryOther, TrueColor, {1, 0}, {"wkwkwkwk", "kwkwkwkw"}},
        {"every other, from x 0", kApplyEveryOther, TrueColor, {0, 0}, {"kwkwkwkw", "wkwkwkwk"}},
        {"all", kApplyAllPixels, TrueColor, {0, 0}, {"kkkkkkkk", "kkkkkkkk"}},
        {"even pixels, 16 colours", kApplyEven, Color16, {0, 0}, {"f0f0f0f0", "0f0f0f0f"}},
    };
    for (const Case& c : cases) {
        // The indexed image is drawn with the hexadecimal digits of its colours, so its blank rows
        // need other characters than the True Color ones.
        const Art white = isIndexedFormat(c.format) ? Art{"ffffffff", "ffffffff"} : Art{"wwwwwwww", "wwwwwwww"};
        Session s(c.format, white, kToolPencil);
        s.inks.colorA = colorInk(0);
        ModifierSettings m = active();
        m.pattern = c.pattern;
        s.apply(m);
        // Across the top row from the start, then back along the second.
        const int32_t y1 = 1;
        // The path ends on its first pixel again. A second visit must not paint a pixel that was
        // turned down before, nor shift the phase of the pattern.
        s.drag({c.start, {7, 0}, {7, y1}, {0, y1}, {0, 0}});
        EXPECT_TRUE(imageIs(s.image, c.after)) << c.name;
    }
}

// The flood still finds the whole region; the pattern then keeps out half of its pixels, which
// stay at grey 100.
TEST(ModifierPattern, DodgeOnlyTouchesThePixelsThePatternAdmits) {
    Legend l = defaultLegend(TrueColor);
    l.set('1', grey(100)).set('2', grey(125));
    Session s(TrueColor, {"111111", "111111"}, l, kToolFlood);
    ModifierSettings m = dodge(25);
    m.pattern = kApplyEven;
    s.apply(m);
    s.drag({{0, 0}});
    EXPECT_TRUE(imageIs(s.image, {"121212", "212121"}, l));
    s.expectOneUnit("patterned dodge flood");
}

// ---------------------------------------------------------------------------

TEST(ModifierAntiAlias, CoverageTable) {
    struct Case {
        double d;
        int32_t w;
    };
    // The weight falls from 100 on the line to 0 at a distance of 1.5, and the sign of the
    // distance doesn't matter. 0.7072 is about the distance from a diagonal line to its nearest
    // side pixel, so the 58 here returns in the diagonal strokes below.
    for (const Case& c : {Case{0.0, 100}, Case{0.05, 99}, Case{-0.05, 99}, Case{0.75, 54}, Case{0.7072, 58},
                          Case{1.45, 4}, Case{1.5, 0}, Case{1.51, 0}, Case{-3.0, 0}})
        EXPECT_EQ(blendCoverage(c.d), c.w) << c.d;
}

// The distance to the curve is positive on both sides: (0, -0.25) lies inside and gives 0.75. With
// both radii 0 the ellipse is a point. With one radius 0 it is a segment, whose nearest end to (1,
// 3) is (0, 2).
TEST(ModifierAntiAlias, EllipseDistance) {
    EXPECT_NEAR(ellipseDistance(3, 0, 2, 1), 1.0, 1e-9);
    EXPECT_NEAR(ellipseDistance(0, -0.25, 2, 1), 0.75, 1e-9);
    EXPECT_NEAR(ellipseDistance(3, 4, 2.5, 2.5), 2.5, 1e-9);  // a circle
    EXPECT_NEAR(ellipseDistance(1, 1, 0, 0), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(ellipseDistance(1, 3, 0, 2), std::sqrt(2.0), 1e-9);
    // A point on the curve.
    const double t = 0.6;
    // Any angle gives a point on the curve. The tolerance is wider here than for the cases above,
    // where the answer can be written down exactly.
    EXPECT_NEAR(ellipseDistance(4 * std::cos(t), 1.5 * std::sin(t), 4, 1.5), 0.0, 1e-6);
}

// Greys by level for the anti-aliasing goldens.
Legend greyLegend() {
    // Black blended over white leaves 255 x (100 - weight) / 100, cut down. At weight 58 that is
    // 255 x 42 / 100 = 107, the level drawn as 2.
    Legend l = defaultLegend(TrueColor);
    l.set('0', grey(0)).set('1', grey(58)).set('2', grey(107)).set('3', grey(147)).set('4', grey(229));
    return l;
}

TEST(ModifierAntiAlias, LinesBlendTheirNeighboursExceptWhenStraight) {
    const Legend l = greyLegend();
    struct Case {
        const char* name;
        int32_t tool;
        Path path;
        Art before, after;
        // Defaults to all pixels, so only the row about patterns has to name one.
        int32_t pattern = kApplyAllPixels;
    };
    // In the first line only the three pixels lying exactly on it are full black; pixels half a
    // step off on either side share the level 1. The patterned line shows the same levels in the
    // places it admits, so the distance is still measured to the full line and the pattern only
    // leaves pixels out.
    const Case cases[] = {
        // Gupta-Sproull along (0,0)-(4,2).
        {"line", kToolStraightLine, {{0, 0}, {4, 2}}, {"wwwww", "wwwww", "wwwww"}, {"013ww", "31013", "w4310"}},
        // Blending keeps to the pixels the pattern admits.
        {"even pixels line", kToolStraightLine, {{0, 0}, {4, 2}}, {"wwwww", "wwwww", "wwwww"},
         {"w1www", "3w0w3", "w4w1w"}, kApplyEven},
        {"horizontal line", kToolStraightLine, {{0, 1}, {5, 1}}, {"wwwwww", "wwwwww", "wwwwww"},
         {"wwwwww", "000000", "wwwwww"}},
        {"vertical line", kToolStraightLine, {{1, 0}, {1, 2}}, {"www", "www", "www"}, {"w0w", "w0w", "w0w"}},
        // A thin diagonal stroke: both sides get their fringe.
        {"diagonal pencil", kToolPencil, {{0, 3}, {3, 0}}, {"wwww", "wwww", "wwww", "wwww"},
         {"ww20", "w202", "202w", "02ww"}},
        // Horizontal and vertical edges stay unblended.
        {"brush", kToolBrush, {{2, 2}, {5, 2}}, {"wwwwwwwww", "wwwwwwwww", "wwwwwwwww", "wwwwwwwww", "wwwwwwwww"},
         {"wwwwwwwww", "w000000ww", "w000000ww", "w000000ww", "wwwwwwwww"}},
        {"flood", kToolFlood, {{2, 1}}, {"ggggg", "gwwwg", "gwwwg", "ggggg"}, {"ggggg", "g000g", "g000g", "ggggg"}},
        {"rectangle", kToolRectangle, {{1, 1}, {3, 2}}, {"wwwww", "wwwww", "wwwww", "wwwww"},
         {"wwwww", "w000w", "w000w", "wwwww"}},
    };
    for (const Case& c : cases) {
        Session s(TrueColor, c.before, l, c.tool);
        ModifierSettings m = antiAliased();
        m.pattern = c.pattern;
        s.apply(m);
        s.drag(c.path);
        EXPECT_TRUE(imageIs(s.image, c.after, l)) << c.name;
        s.expectOneUnit(c.name);
    }
}

TEST(ModifierAntiAlias, TransparentPixelsFadeOnlyOnWindowsXpImagesInEditAll) {
    // True Color: the Screen ink around the stroke is left as it is.
    {
        // A screen pixel holds no colour to mix with, so a True Color image can't show a partly
        // covered one and only the stroke itself appears.
        Session s(TrueColor, {"....", "....", "....", "...."}, kToolPencil);
        s.apply(antiAliased());
        s.drag({{0, 3}, {3, 0}});
        EXPECT_TRUE(imageIs(s.image, {"...k", "..k.", ".k..", "k..."}));
    }
    // Windows XP, "View Blended/Edit All": the fringe keeps the colour and
    // takes part of its alpha.
    {
        Legend l = defaultLegend(WindowsXP);
        // The fringe has the ink's red at 58% of its alpha: 255 x 58 / 100 is 147, or 0x93.
        l.set('f', 0x930000FFu);
        Session s(WindowsXP, {"....", "....", "....", "...."}, l, kToolPencil, kXpViewBlendedEditAll);
        s.inks.colorA = colorInk(0x0000FF, 0xFF);
        s.apply(antiAliased());
        s.drag({{0, 3}, {3, 0}});
        EXPECT_TRUE(imageIs(s.image, {"..fr", ".frf", "frf.", "rf.."}, l));
        s.expectOneUnit("xp fade");
    }
}

TEST(ModifierAntiAlias, HeldStrokesWriteWhatEachWindowsXpEditModeWrites) {
    // A straight stroke has no slanted edge: held for the anti-aliasing, it
    // must reach the image exactly as the plain stroke does.
    Legend l = defaultLegend(WindowsXP);
    l.set('p', 0x40102030u);
    // Counting through the modes relies on their numbers being consecutive from the first constant
    // to the last.
    for (int32_t mode = kXpViewBlendedEditAll; mode <= kXpViewAlphaEditAlpha; ++mode) {
        Session held(WindowsXP, {"ppp", "ppp"}, l, kToolPencil, mode);
        Session plain(WindowsXP, {"ppp", "ppp"}, l, kToolPencil, mode);
        for (Session* t : {&held, &plain}) t->inks.colorA = colorInk(0x0000C0, 0x90);
        // Both sessions are active and have the same inks; anti-aliasing is the only difference.
        // It makes the first one hold its pixels back until they are written together.
        held.apply(antiAliased());
        plain.apply(active());
        held.drag({{0, 0}, {2, 0}});
        plain.drag({{0, 0}, {2, 0}});
        // Two strokes that wrote nothing would compare equal, so the plain one has to have changed
        // the image first.
        EXPECT_NE(plain.image.dib, plain.before) << mode;
        EXPECT_EQ(held.image.dib, plain.image.dib) << "mode " << mode;
        held.expectOneUnit("held xp stroke, mode " + std::to_string(mode));
    }
    // A slanted one in "View Alpha/Edit Alpha": only the alpha of the fringe
    // moves, part of the way.
    Session s(WindowsXP, {"pppp", "pppp", "pppp", "pppp"}, l, kToolPencil, kXpViewAlphaEditAlpha);
    s.inks.colorA = colorInk(0x0000C0);  // alpha 0xC0 as a grey
    s.apply(antiAliased());
    s.drag({{0, 3}, {3, 0}});
    EXPECT_EQ(valueAt(s.image, 1, 2), 0xC0102030u);
    // 0x40 x 42% + 0xC0 x 58% = 138.
    EXPECT_EQ(valueAt(s.image, 1, 1), 0x8A102030u);
    // The corner is more than 1.5 away from the diagonal, about 2.1, so its weight is 0 and it
    // keeps its alpha.
    EXPECT_EQ(valueAt(s.image, 0, 0), 0x40102030u);
    s.expectOneUnit("xp alpha fringe");
}

TEST(ModifierAntiAlias, FloodsSmoothTheirSteppedEdgesOnly) {
    const Art art = {"kkkkkkkk", "kwwwwwwk", "kwwwwwkk", "kwwwwkkk", "kkkkkkkk"};
    Session s(TrueColor, art, kToolFlood);
    s.inks.colorA = colorInk(0x0000FF);
    s.apply(antiAliased());
    s.drag({{1, 1}});
    // Looks at the art from before the flood, so the fill is told apart by where it had to go and
    // not by the colours that came out.
    auto filled = [&](int32_t x, int32_t y) { return art[size_t(y)][size_t(x)] == 'w'; };
    int blended = 0;
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t v = valueAt(s.image, x, y);
            if (filled(x, y)) {
                EXPECT_EQ(v, 0x0000FFu) << x << "," << y;  // the fill itself is never blended
                continue;
            }
            // Zero is untouched black. Whatever else is found outside the fill has to be a blend.
            if (v == 0) continue;
            // A black pixel beside the fill turned partly red.
            ++blended;
            // Red over black can raise only the red byte; anything in green or blue would mean a
            // colour mixed in from elsewhere.
            EXPECT_EQ(v & 0xFFFF00u, 0u) << x << "," << y;
            bool beside = false;
            // The eight neighbours, kept inside the art. Blending may reach one pixel beyond the
            // fill and no further.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < 8 && y + dy >= 0 && y + dy < 5) beside |= filled(x + dx, y + dy);
            EXPECT_TRUE(beside) << x << "," << y;
        }
    }
    // The exact blends aren't fixed here, so this makes sure that the slanted right side was
    // smoothed at all.
    EXPECT_GT(blended, 2);
    // The top and left edges run straight from end to end: never blended.
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(valueAt(s.image, x, 0), 0u) << x;
    for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(valueAt(s.image, 0, y), 0u) << y;
    s.expectOneUnit("anti-aliased flood");
}

TEST(ModifierAntiAlias, EllipsesBlendAroundTheCurveAndKeepTheirInterior) {
    for (int32_t fill : {kFillOutline, kFillFilled}) {
        const Art white(9, std::string(12, 'w'));
        // The second session draws the same ellipse without anti-aliasing. It serves as the
        // reference for which pixels the blending touched.
        Session s(TrueColor, white, shapeTool(kToolEllipse, fill));
        Session plain(TrueColor, white, shapeTool(kToolEllipse, fill));
        // Green is used for nothing but the interior, so a green pixel in the plain image marks
        // it.
        for (Session* t : {&s, &plain}) t->inks.colorB = colorInk(0x00FF00);
        s.apply(antiAliased());
        plain.apply(active());
        s.drag({{1, 1}, {10, 7}});
        plain.drag({{1, 1}, {10, 7}});
        // The corners (1, 1) and (10, 7) give the centre (11 / 2, 8 / 2) and the half axes 9 / 2
        // and 6 / 2, measured between pixel centres.
        const double cx = 5.5, cy = 4.0, a = 4.5, b = 3.0;
        int blended = 0;
        for (int32_t y = 0; y < 9; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                const uint32_t v = valueAt(s.image, x, y), p = valueAt(plain.image, x, y);
                if (v == p) continue;
                ++blended;
                EXPECT_LE(ellipseDistance(x - cx, y - cy, a, b), kMaxBlendDistance) << x << "," << y;
                EXPECT_NE(p, 0x00FF00u) << "the interior changed at " << x << "," << y;
            }
        }
        EXPECT_GT(blended, 4) << fill;
        // The ends of the axes lie on the curve: full colour.
        EXPECT_EQ(valueAt(s.image, 1, 4), 0u);
        // At (10, 4) the offset is (4.5, 0), exactly one half axis, so the distance is 0 and the
        // weight 100.
        EXPECT_EQ(valueAt(s.image, 10, 4), 0u);
        s.expectOneUnit("ellipse");
    }
}

TEST(ModifierAntiAlias, AnEraserStrokeSmoothsItsEdges) {
    Session s(TrueColor, {"kkkkk", "kwwkk", "kwwwk", "kkkkk"}, kToolColorEraser);
    // White is the colour to take away and red is what replaces it. The black surroundings aren't
    // a target themselves and can change only through blending.
    s.inks.colorA = colorInk(0xFFFFFF);
    s.inks.colorB = colorInk(0x0000FF);
    s.apply(antiAliased());
    s.drag({{2, 1}, {2, 2}});
    // Every white pixel became red; a black pixel at the step of the edge
    // took some red.
    for (CellPos p : {CellPos{1, 1}, CellPos{2, 1}, CellPos{1, 2}, CellPos{2, 2}, CellPos{3, 2}})
        EXPECT_EQ(valueAt(s.image, p.x, p.y), 0x0000FFu) << p.x << "," << p.y;
    // This pixel sits in the step, with erased pixels to its left and below it. Only the fact that
    // it was blended is checked, not the amount.
    EXPECT_NE(valueAt(s.image, 3, 1), 0u);
    EXPECT_EQ(valueAt(s.image, 0, 0), 0u);
    s.expectOneUnit("eraser");
}

TEST(ModifierAntiAlias, WithAGradientTheFringeTakesTheGradient) {
    const Legend l = gradientLegend();
    Session s(TrueColor, {"wwww", "wwww", "wwww"}, l, kToolStraightLine);
    s.inks.colorA = colorInk(kA);
    s.inks.colorB = colorInk(kB);
    s.apply(antiAliased(kChoiceGradientArea));
    // The covered area is three rows high, so the first row takes A, the last one B, and both ends
    // of the line lie on it exactly, at full weight.
    s.drag({{0, 0}, {3, 2}});
    // The line's ends are the gradient's ends; its neighbours were blended.
    EXPECT_EQ(valueAt(s.image, 0, 0), kA);
    EXPECT_EQ(valueAt(s.image, 3, 2), kB);
    // The pixel below the start lies about 0.83 from the line, which is within reach, so it can't
    // have stayed white.
    EXPECT_NE(valueAt(s.image, 0, 1), 0xFFFFFFu);
    s.expectOneUnit("anti-aliased gradient line");
}

}  // namespace
}  // namespace easelry
