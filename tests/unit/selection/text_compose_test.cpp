// The Text tool's pixels: glyph layout through a fake rasteriser, the
// anti-aliasing blend, the composed floating block in each kind of image
// and edit mode, the modifiers' colours, and the block committed through
// the selection as one "Text" unit that never covers the image with Color B.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../editor/ascii_image.h"
#include "editor/undo.h"
#include "selection/selection.h"
#include "selection/text_compose.h"

namespace easelry {
namespace {

using testing_px::artImage;
using testing_px::blankImage;
using testing_px::colorInk;
using testing_px::imageIs;
using testing_px::maskInk;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0x0000FF, kBlue = 0xFF0000;

// A font of 4-pixel lines (ascent 3) whose glyphs are drawn in the test.
class FakeFont : public GlyphSource {
public:
    std::map<uint32_t, Glyph> glyphs;
    bool failOn = false;
    uint32_t failCode = 0;
    bool glyph(uint32_t code, Glyph& out) override {
        if (failOn && code == failCode) return false;
        auto it = glyphs.find(code);
        if (it != glyphs.end()) out = it->second;
        return true;
    }
    int32_t fontHeight() const override { return 4; }
    int32_t ascent() const override { return 3; }
    int32_t spaceWidth() const override { return 2; }
};

// 'A': a 2 x 2 glyph of levels 64, 32 / 16, 64 standing on the baseline,
// advancing 3.
FakeFont fontWithA() {
    FakeFont f;
    Glyph a;
    a.blank = false;
    a.width = a.height = 2;
    a.originX = 0;
    a.originY = 2;
    a.advance = 3;
    a.levels = {64, 32, 16, 64};
    f.glyphs['A'] = a;
    return f;
}

std::vector<uint32_t> codes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::string> scratchArt(const TextScratch& s) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < s.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < s.width; ++x) {
            const uint8_t v = s.at(x, y);
            row += v == 0 ? '.' : v == 64 ? '#' : v == 32 ? '+' : v == 16 ? '-' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(TextLayout, GlyphsLineFeedsBlanksAndControlCodes) {
    FakeFont font = fontWithA();
    TextScratch scratch;
    ASSERT_TRUE(scratch.reset(9, 9));
    TextBlock block;
    // A carriage return is skipped, a space (no glyph) advances by 2.
    ASSERT_TRUE(layoutGlyphs(codes("A\r\nA A"), font, scratch, block));
    EXPECT_EQ(scratchArt(scratch), (std::vector<std::string>{".........",  //
                                                              "#+.......",  //
                                                              "-#.......",  //
                                                              ".........",  //
                                                              ".........",  //
                                                              "#+...#+..",  //
                                                              "-#...-#..",  //
                                                              ".........",  //
                                                              "........."}));
    EXPECT_EQ(block, (TextBlock{8, 8}));

    // Wider and taller than the image: the block stops at the image's edges,
    // and glyph pixels beyond them are skipped.
    ASSERT_TRUE(scratch.reset(4, 5));
    ASSERT_TRUE(layoutGlyphs(codes("AA\nA"), font, scratch, block));
    EXPECT_EQ(block, (TextBlock{4, 5}));
    EXPECT_EQ(scratch.at(3, 1), 64);  // the second A's first column only

    // An empty text, and a glyph the platform could not deliver.
    ASSERT_TRUE(layoutGlyphs({}, font, scratch, block));
    EXPECT_TRUE(block.empty());
    font.failOn = true;
    font.failCode = 'A';
    EXPECT_FALSE(layoutGlyphs(codes("A"), font, scratch, block));
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(scratch.at(0, 1), 0);
}

TEST(TextLayout, PlainTextIsLimitedToTheImage) {
    EXPECT_EQ(plainTextBlock(10, 5, 32, 32), (TextBlock{10, 5}));
    EXPECT_EQ(plainTextBlock(40, 50, 32, 16), (TextBlock{32, 16}));
    EXPECT_TRUE(plainTextBlock(0, 12, 32, 32).empty());
}

TEST(TextBlend, CoverageMixesTextAndBackgroundPerFormatAndMode) {
    struct Case {
        const char* what;
        int32_t format, mode;
        PixelState fg, bg;
        int32_t g;
        PixelState want;
    };
    const Case cases[] = {
        {"black over white at half coverage", TrueColor, 0, {kBlack, false}, {kWhite, false}, 32, {0x7F7F7F, false}},
        {"no coverage is the background", TrueColor, 0, {kBlack, false}, {kWhite, false}, 0, {kWhite, false}},
        {"full coverage is the text", TrueColor, 0, {kRed, false}, {kWhite, false}, 64, {kRed, false}},
        {"over a clear pixel: the text's colour, its alpha scaled", WindowsXP, 0, {0xFF0000FF, false},
         {0x00FFFFFF, true}, 16, {0x3F0000FF, false}},
        {"over an opaque pixel every channel mixes", WindowsXP, 0, {0x800000FF, false}, {0xFFFFFFFF, false}, 32,
         {0xBF7F7FFF, false}},
        {"colour modes keep the text's alpha", WindowsXP, kXpViewBlendedEditColor, {0x400000FF, false},
         {0xFFFFFFFF, false}, 32, {0x407F7FFF, false}},
        {"alpha modes mix the alpha alone", WindowsXP, kXpViewAlphaEditAlpha, {0x00123456, true},
         {0x80000000, false}, 32, {0x40123456, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(blendText(c.fg, c.bg, c.g, c.format, c.mode), c.want) << c.what;
}

// A coverage picture drawn as art: '#' text, '.' background.
TextScratch coverage(const std::vector<std::string>& rows, uint8_t level = 255) {
    TextScratch s;
    s.reset(int32_t(rows[0].size()), int32_t(rows.size()));
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            s.levels[size_t(y * s.width + x)] = rows[size_t(y)][size_t(x)] == '#' ? level : 0;
    return s;
}

struct Desk {
    ImageFormat image;
    InkState inks;
    PaintModifiers modifiers;
    TextPaint paint;
    explicit Desk(ImageFormat img) : image(std::move(img)) {
        inks.colorA = colorInk(kRed);
        inks.colorB = colorInk(kWhite);
        paint.image = &image;
        paint.inks = &inks;
    }
    PixelState at(const FloatingBlock& b, int32_t x, int32_t y) const {
        const FloatingPixel& p = b.pixels[size_t(y * b.width + x)];
        return {p.value, p.mask};
    }
};

TEST(TextCompose, TextInColorAOnColorBAtTheOrigin) {
    Desk d(artImage(TrueColor, {"gggg", "gggg", "gggg"}));
    d.inks.colorB = maskInk(InkKind::Screen, 0);
    const TextScratch s = coverage({"#.##", ".#..", "...."});
    const FloatingBlock b = composeText(s, {3, 2}, {1, 1}, d.paint);
    ASSERT_EQ(b.width, 3);
    ASSERT_EQ(b.height, 2);
    EXPECT_EQ(b.pixels.front().x, 1);
    EXPECT_EQ(b.pixels.front().y, 1);
    EXPECT_EQ(b.pixels.back().x, 3);
    EXPECT_EQ(b.pixels.back().y, 2);
    EXPECT_EQ(d.at(b, 0, 0), (PixelState{kRed, false}));
    EXPECT_EQ(d.at(b, 1, 0), (PixelState{0, true})) << "Color B keeps its ink";
    EXPECT_EQ(d.at(b, 1, 1), (PixelState{kRed, false}));
    EXPECT_TRUE(composeText(s, {0, 2}, {0, 0}, d.paint).empty());
}

TEST(TextCompose, WindowsXpModesWriteWhatTheModeEdits) {
    struct Case {
        int32_t mode;
        uint32_t want;  // the text pixel over a half-clear green pixel
    };
    // Color A: red, alpha 0xC0; its colour's low byte (0xFF) is the alpha of
    // the alpha modes.
    const Case cases[] = {
        {kXpViewBlendedEditAll, 0xC00000FF},
        {kXpViewBlendedEditColor, 0x800000FF},
        {kXpViewColorEditColor, 0x800000FF},
        {kXpViewBlendedEditAlpha, 0xFF00FF00},
        {kXpViewAlphaEditAlpha, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        Desk d(artImage(WindowsXP, {"GG"}));
        d.inks.xpEditMode = c.mode;
        d.inks.colorA = colorInk(kRed, 0xC0);
        const FloatingBlock b = composeText(coverage({"#."}), {2, 1}, {0, 0}, d.paint);
        ASSERT_EQ(b.pixels.size(), 2u);
        EXPECT_EQ(b.pixels[0].value, c.want) << "mode " << c.mode;
        EXPECT_EQ(b.pixels[1].value, 0xFF000000u | kWhite) << "Color B as the selection knows it, mode " << c.mode;
    }
}

TEST(TextCompose, AntiAliasedEdgesBlendWithTheImageOrColorB) {
    Desk d(artImage(TrueColor, {"kk"}));
    d.inks.colorA = colorInk(kWhite);
    d.inks.colorB = colorInk(kBlue);
    d.paint.antiAliased = true;
    const TextScratch s = coverage({"#."}, 32);
    // Color B opaque: the edge mixes with Color B.
    EXPECT_EQ(composeText(s, {2, 1}, {0, 0}, d.paint).pixels[0].value, 0xFF7F7Fu);
    // Color B transparent: with the black pixel beneath.
    d.paint.colorBTransparent = true;
    EXPECT_EQ(composeText(s, {2, 1}, {0, 0}, d.paint).pixels[0].value, 0x7F7F7Fu);
    // Beyond the image's edge nothing is read: the edge mixes with Color B.
    EXPECT_EQ(composeText(coverage({"##"}, 32), {2, 1}, {1, 0}, d.paint).pixels[1].value, 0xFF7F7Fu);
}

TEST(TextCompose, ModifiersGiveTheTextItsColour) {
    // Lighten turns the pixel beneath lighter; Darken darker.
    {
        Desk d(artImage(TrueColor, {"rr"}));
        ModifierSettings m;
        m.active = true;
        m.effectChoice = kChoiceDodgeBurn;
        m.percent = 50;
        d.modifiers.applySettings(m, kToolText, &d.image, d.inks);
        d.paint.modifier = &d.modifiers;
        const FloatingBlock b = composeText(coverage({"#."}), {2, 1}, {0, 0}, d.paint);
        EXPECT_EQ(b.pixels[0].value, lightenDarken(kRed, 50, false));
        EXPECT_EQ(b.pixels[1].value, kWhite);
    }
    // Gradient (Area): from Color A at the top of the text's own pixels to
    // Color B at their bottom, wherever the block stands.
    {
        Desk d(blankImage(4, 6, TrueColor));
        d.inks.colorA = colorInk(kRed);
        d.inks.colorB = colorInk(kBlue);
        ModifierSettings m;
        m.active = true;
        m.effectChoice = kChoiceGradientArea;
        d.modifiers.applySettings(m, kToolText, &d.image, d.inks);
        d.paint.modifier = &d.modifiers;
        const TextScratch s = coverage({"....", ".#..", ".#..", ".#..", "...."});
        for (CellPos origin : {CellPos{0, 0}, CellPos{2, 1}}) {
            const FloatingBlock b = composeText(s, {4, 5}, origin, d.paint);
            EXPECT_EQ(b.pixels[1 * 4 + 1].value, kRed);
            EXPECT_EQ(b.pixels[3 * 4 + 1].value, kBlue);
            EXPECT_FALSE(b.pixels[1 * 4 + 1].mask);
        }
    }
}

// The block floats as the Text tool's selection: the image shows through
// its background, the commit writes the text pixels alone as one "Text"
// unit, and Undo takes them back.
TEST(TextCompose, CommittedTextIsOneUnitAndItsBackgroundNeverCoversTheImage) {
    Desk d(artImage(TrueColor, {"gggg", "gbbg", "gggg"}));
    ASSERT_TRUE(ensureUndoRing(d.image));
    const std::vector<uint8_t> before = d.image.dib;
    Selection sel;
    SelectionEnv env;
    env.image = &d.image;
    env.inks = &d.inks;
    env.textTool = true;
    ChangedCells changed;
    placePasted(sel, env, composeText(coverage({"#..", "..#"}), {3, 2}, {1, 0}, d.paint), kUndoCodeText, changed);
    ASSERT_TRUE(sel.pasted);
    PixelState shown;
    ASSERT_TRUE(shownState(sel, env, 2, 1, shown));
    EXPECT_EQ(shown.value, kBlue) << "the image shows through the text's background";
    ASSERT_TRUE(shownState(sel, env, 1, 0, shown));
    EXPECT_EQ(shown.value, kRed);
    removeSelection(sel, env, true, changed);
    EXPECT_TRUE(imageIs(d.image, {"grgg", "gbbr", "gggg"}));
    Notices notices;
    ASSERT_TRUE(undo(d.image, false, nullptr, notices));
    EXPECT_EQ(d.image.dib, before) << "one Undo takes the whole text back";
}

TEST(TextCompose, DodgeBurnRefusesTypingInViewBlendedEditAll) {
    ImageFormat xp = blankImage(4, 4, WindowsXP), tc = blankImage(4, 4, TrueColor);
    InkState inks;
    PaintModifiers mods;
    ModifierSettings m;
    m.active = true;
    m.effectChoice = kChoiceDodgeBurn;
    mods.applySettings(m, kToolText, &xp, inks);
    EXPECT_TRUE(textRefused(&xp, inks, &mods));
    inks.xpEditMode = kXpViewBlendedEditColor;
    EXPECT_FALSE(textRefused(&xp, inks, &mods));
    inks.xpEditMode = kXpViewBlendedEditAll;
    mods.applySettings(m, kToolText, &tc, inks);
    EXPECT_FALSE(textRefused(&tc, inks, &mods));
    m.effectChoice = kChoiceNone;
    mods.applySettings(m, kToolText, &xp, inks);
    EXPECT_FALSE(textRefused(&xp, inks, &mods));
}

}  // namespace
}  // namespace easelry
