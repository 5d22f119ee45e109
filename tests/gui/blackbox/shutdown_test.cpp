// Closing the program: what it leaves in its settings key.
#include <array>

#include "blackbox_test.h"

namespace easelry::gui {
namespace {

// A stored format order: (width, height, colour format) entries, the rest of
// the 20 entries zero.
std::vector<uint8_t> formatOrderBytes(const std::vector<std::array<int32_t, 3>>& entries) {
    // 20 entries of 3 values of 4 bytes make 240. The fill is not bounded by that size, so callers
    // must pass at most 20 entries.
    std::vector<uint8_t> bytes(240, 0);
    size_t at = 0;
    for (const auto& entry : entries) {
        for (int32_t v : entry) {
            const uint32_t u = static_cast<uint32_t>(v);
            // Lowest byte first: 256 is stored as 00 01 00 00. The unsigned copy keeps the shift
            // independent of the sign.
            for (int k = 0; k < 4; ++k) bytes[at++] = static_cast<uint8_t>(u >> (8 * k));
        }
    }
    return bytes;
}

// 48, 32 and 16 pixels in 256 colours, then 16 colours, then True Color.
const std::vector<uint8_t>& defaultFormatOrder() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. Nine entries fill 108 bytes and the other 132 stay zero.
    static const std::vector<uint8_t> bytes = formatOrderBytes({{48, 48, 256}, {32, 32, 256}, {16, 16, 256},
                                                                {48, 48, 16}, {32, 32, 16}, {16, 16, 16},
                                                                {48, 48, 1024}, {32, 32, 1024}, {16, 16, 1024}});
    return bytes;
}

// Shares one full run, from start to exit, among tests that differ in what they store before it
// and what they read after it. Settings are compared only once the run has returned, when the
// process has finished writing.
class Shutdown : public BlackBoxTest {
protected:
    // Starts with no arguments, remembers the frame's rectangle, closes the
    // frame and expects a clean end.
    void runAndClose(RECT* frameRect = nullptr) {
        Process* p = start();
        // A failed ASSERT leaves only this helper, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(p, nullptr);
        HWND frame = waitForFrame(*p);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(p->settle());
        // Taken after settle, when the layout has come to rest, and before closing, while the
        // window still exists.
        if (frameRect) *frameRect = windowRect(frame);
        screenshot();
        // A start value other than 0 keeps an exit code that was not filled in from passing as a
        // clean end.
        DWORD code = 99;
        ASSERT_TRUE(closeFrame(*p, frame, &code));
        EXPECT_EQ(code, 0u);
    }
};

TEST_F(Shutdown, ClosingANewIconWritesTheSettings) {
    RECT frame{};
    ASSERT_NO_FATAL_FAILURE(runAndClose(&frame));

    const auto state = settings().read("Persistent", "State");
    ASSERT_TRUE(state.has_value()) << "no State";
    EXPECT_EQ(state->type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(state->data.size(), 1076u);
    // The frame is stored as position and size, not as two corners: a frame from (60, 80) to (700,
    // 560) gives 60, 80, 640, 480.
    EXPECT_EQ(le32(state->data, 0), frame.left);
    EXPECT_EQ(le32(state->data, 4), frame.top);
    EXPECT_EQ(le32(state->data, 8), frame.right - frame.left);
    EXPECT_EQ(le32(state->data, 12), frame.bottom - frame.top);

    const auto colorB = settings().read("Persistent", "Color B Mode");
    ASSERT_TRUE(colorB.has_value()) << "no Color B Mode";
    EXPECT_EQ(colorB->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(settings().readText("Persistent", "Color B Mode"), std::string("0"));

    const auto order = settings().read("Persistent", "New Format Order");
    ASSERT_TRUE(order.has_value()) << "no New Format Order";
    EXPECT_EQ(order->type, static_cast<DWORD>(REG_BINARY));
    // The whole 240 bytes are compared, so the unused entries have to be zero too.
    EXPECT_EQ(order->data, defaultFormatOrder());

    // An empty recent-file list is written as a count of zero.
    EXPECT_EQ(settings().readText("MRU List", "MRUCount"), std::string("0"));
    EXPECT_EQ(settings().read("MRU List", "MRU1"), std::nullopt);
}

TEST_F(Shutdown, FirstRunSavesTheDefaultLayoutAndOptions) {
    ASSERT_NO_FATAL_FAILURE(runAndClose());
    const auto state = settings().readBytes("Persistent", "State");
    ASSERT_TRUE(state.has_value());
    ASSERT_EQ(state->size(), 1076u);
    // Offsets are byte positions in the State block, each read as a 32-bit value; the text only
    // serves the failure message.
    const struct {
        size_t offset;
        int32_t value;
        const char* what;
    } fields[] = {
        {68, 1, "pixel grid on"},
        {72, 0, "not maximised"},
        {76, 0x10A, "texture options"},
        {992, 0x806040, "background colour"},
        {996, 0x806040, "custom colour 0"},
        {1060, 0xFFFFFF, "grid colour 1"},
        {1064, 0xCCCCCC, "grid colour 2"},
        {1068, 48, "last custom width"},
        {1072, 48, "last custom height"},
    };
    // EXPECT lets the loop go on, so one run reports every field that differs.
    for (const auto& f : fields) EXPECT_EQ(le32(*state, f.offset), f.value) << f.what << " at " << f.offset;
    // Asks only that some position was stored, since the exact place is not fixed by this test.
    EXPECT_NE(le32(*state, 24), 0) << "the preview window's place is not saved";
    // ASSERT ends the test at the first non-zero byte, where EXPECT could print up to 780
    // failures.
    for (size_t at = 84; at < 864; ++at) ASSERT_EQ((*state)[at], 0) << "reserved byte " << at;
}

TEST_F(Shutdown, StoredOptionsSurviveARun) {
    // Differs from the built-in order in its very first entry, so getting it back proves that the
    // stored list was used and not replaced.
    const std::vector<uint8_t> custom = formatOrderBytes({{32, 32, 1024}, {16, 16, 16}, {64, 64, 2048}});
    const struct {
        const char* name;
        const char* colorB;
        std::vector<uint8_t> order;
        const char* expectColorB;
        std::vector<uint8_t> expectOrder;
    } cases[] = {
        {"custom list, transparent Color B", "1", custom, "1", custom},
        // A list whose first entry is empty does not replace the built-in one.
        {"empty list, opaque Color B", "0", formatOrderBytes({{0, 0, 0}, {32, 32, 16}}), "0", defaultFormatOrder()},
        // Only the first character counts.
        {"Color B text starting with 1", "10", custom, "1", custom},
    };
    // The cases share one test and therefore one settings key, which is why each has to prepare it
    // afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's run has written its own settings; without this they would still be
        // there for the next start.
        ASSERT_TRUE(settings().removeTree());
        ASSERT_TRUE(settings().writeText("Persistent", "Color B Mode", c.colorB));
        ASSERT_TRUE(settings().writeBinary("Persistent", "New Format Order", c.order));
        ASSERT_NO_FATAL_FAILURE(runAndClose());
        EXPECT_EQ(settings().readText("Persistent", "Color B Mode"), std::string(c.expectColorB));
        // In the empty-list case the second stored entry, 32 x 32 in 16 colours, is dropped along
        // with the first: the complete default order comes back.
        EXPECT_EQ(settings().readBytes("Persistent", "New Format Order"), c.expectOrder);
    }
}

}  // namespace
}  // namespace easelry::gui
