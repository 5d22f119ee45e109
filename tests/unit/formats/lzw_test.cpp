// Tests of the LZW code stream of GIF image data (src/formats/lzw.h).
#include "formats/lzw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace easelry {
namespace {

// The encoder as the algorithm is written down: the pairs added since the
// last clear searched one by one in the order they were added. `clears`
// counts the clear codes written after the first.
std::vector<uint8_t> linearSearchEncode(const std::vector<uint8_t>& px, int m, int* clears = nullptr) {
    std::vector<uint8_t> out;
    uint64_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t code, int width) {
        acc |= uint64_t(code) << bits;
        for (bits += width; bits >= 8; bits -= 8, acc >>= 8) out.push_back(uint8_t(acc));
    };
    const uint32_t clear = 1u << m, first = clear + 2;
    struct Pair {
        uint32_t prefix, k;
    };
    std::vector<Pair> added;
    uint32_t next = first;
    int width = m + 1;
    if (clears) *clears = 0;
    put(clear, width);
    uint32_t current = px.empty() ? 0 : px[0];
    for (size_t i = 1; i < px.size(); ++i) {
        const uint32_t k = px[i];
        size_t j = 0;
        while (j < added.size() && !(added[j].prefix == current && added[j].k == k)) ++j;
        if (j < added.size()) {
            current = first + uint32_t(j);
            continue;
        }
        put(current, width);
        if (next > (1u << width) - 1) ++width;
        added.push_back({current, k});
        ++next;
        current = k;
        if (next == 4096) {
            put(clear, width);
            if (clears) ++*clears;
            added.clear();
            next = first;
            width = m + 1;
        }
    }
    if (!px.empty()) {
        put(current, width);
        if (next > (1u << width) - 1 && width < 12) ++width;
    }
    put(clear + 1, width);
    if (bits > 0) out.push_back(uint8_t(acc));
    return out;
}

// Codes written at the widths a decoder reads them: after each code but the
// first after a clear, an entry is added and the width grows when the next
// free code reaches the next power of two (never past 12 bits, and no entry
// once 4096 are held).
class CodeStream {
public:
    explicit CodeStream(int m) : m_(m) { reset(); }
    CodeStream& code(uint32_t c) {
        acc_ |= uint64_t(c) << bits_;
        for (bits_ += width_; bits_ >= 8; bits_ -= 8, acc_ >>= 8) bytes_.push_back(uint8_t(acc_));
        if (c == (1u << m_)) {
            reset();
            return *this;
        }
        if (!afterClear_ && next_ < 4096 && ++next_ == (1u << width_) && width_ < 12) ++width_;
        afterClear_ = false;
        return *this;
    }
    CodeStream& clear() { return code(1u << m_); }
    CodeStream& end() { return code((1u << m_) + 1); }
    int width() const { return width_; }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b = bytes_;
        if (bits_ > 0) b.push_back(uint8_t(acc_));
        return b;
    }

private:
    void reset() {
        next_ = (1u << m_) + 2;
        width_ = m_ + 1;
        afterClear_ = true;
    }
    int m_;
    uint32_t next_ = 0;
    int width_ = 0;
    bool afterClear_ = true;
    std::vector<uint8_t> bytes_;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

std::vector<uint8_t> encode(const std::vector<uint8_t>& px, int m) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(lzwEncode(px.data(), px.size(), m, out));
    return out;
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& codes, int m, size_t count,
                            LzwStatus want = LzwStatus::Full) {
    std::vector<uint8_t> px(count, 0xEE);
    EXPECT_EQ(lzwDecode(codes, m, px.data(), px.size()), want);
    return px;
}

std::vector<uint8_t> noise(size_t n, uint32_t values, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(n);
    for (uint8_t& v : px) v = uint8_t(rng() % values);
    return px;
}

// The 10 x 10 four-colour sample of the GIF walkthroughs, and the 22 bytes
// its image data is published with.
TEST(LzwEncode, ThePublishedSampleByteForByte) {
    const char* rows[] = {"1111122222", "1111122222", "1111122222", "1110000222", "1110000222",
                          "2220000111", "2220000111", "2222211111", "2222211111", "2222211111"};
    std::vector<uint8_t> px;
    for (const char* r : rows)
        for (int x = 0; x < 10; ++x) px.push_back(uint8_t(r[x] - '0'));
    const std::vector<uint8_t> want = {0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75,
                                       0xEC, 0x95, 0xFA, 0xA8, 0xDE, 0x60, 0x8C, 0x04, 0x91, 0x4C, 0x01};
    EXPECT_EQ(encode(px, 2), want);
    EXPECT_EQ(decode(want, 2, px.size()), px);
}

TEST(LzwEncode, NothingToEncodeIsAClearAndAnEnd) {
    EXPECT_EQ(encode({}, 2), (std::vector<uint8_t>{0x2C}));              // 100, 101 at 3 bits
    EXPECT_EQ(encode({}, 8), (std::vector<uint8_t>{0x00, 0x03, 0x02}));  // 256, 257 at 9 bits
}

// The hash finds what the search in order of addition finds, so the codes
// are the same; long noisy inputs fill the table and clear it.
TEST(LzwEncode, HashLookupGivesTheCodesOfALinearSearch) {
    struct Case {
        const char* name;
        int m;
        std::vector<uint8_t> px;
        bool fillsTable;
    };
    std::vector<uint8_t> stripes(3000);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = uint8_t((i / 5) % 16);
    const Case cases[] = {
        {"one pixel", 8, {7}, false},
        {"flat 64 x 64", 8, std::vector<uint8_t>(4096, 200), false},
        {"stripes", 4, stripes, false},
        {"noise 64 x 64 of 256 colours", 8, noise(4096, 256, 1), true},
        {"noise of 4 colours", 2, noise(60000, 4, 2), true},
        {"noise of 16 colours", 4, noise(20000, 16, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int clears = 0;
        const std::vector<uint8_t> want = linearSearchEncode(c.px, c.m, &clears);
        EXPECT_EQ(clears > 0, c.fillsTable);
        const std::vector<uint8_t> got = encode(c.px, c.m);
        EXPECT_EQ(got, want);
        EXPECT_EQ(decode(got, c.m, c.px.size()), c.px);
    }
}

// Whatever the length, the end code is written at the width the decoder
// reads it at: a decoder that reads on past the last pixel meets the end
// code, and every byte is used.
TEST(LzwEncode, TheEndCodeComesAtTheDecodersWidth) {
    for (int m : {2, 8}) {
        for (size_t n = 1; n < 700; ++n) {
            SCOPED_TRACE(::testing::Message() << "m " << m << ", " << n << " pixels");
            const std::vector<uint8_t> px = noise(n, 1u << m, uint32_t(n));
            const std::vector<uint8_t> codes = encode(px, m);
            // One pixel more than was written: the decoder must meet the end
            // code instead of running out of bytes.
            uint64_t produced = 0;
            std::vector<uint8_t> back(n + 1);
            ASSERT_EQ(lzwDecode(codes, m, back.data(), back.size(), &produced), LzwStatus::EndCode);
            EXPECT_EQ(produced, n);
            back.pop_back();
            EXPECT_EQ(back, px);
        }
    }
}

TEST(LzwEncode, RefusesWhatTheCodeSizeCannotHold) {
    std::vector<uint8_t> out = {1, 2, 3};
    const std::vector<uint8_t> px = {0, 1, 4};
    EXPECT_FALSE(lzwEncode(px.data(), px.size(), 2, out));  // 4 needs 3 bits
    EXPECT_FALSE(lzwEncode(px.data(), px.size(), 1, out));
    EXPECT_FALSE(lzwEncode(px.data(), px.size(), 9, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(lzwEncode(px.data(), px.size(), 3, out));
}

// A code equal to the next free code is the previous string and its own
// first pixel.
TEST(LzwDecode, TheCodeAboutToBeAddedRepeatsThePreviousString) {
    CodeStream s(2);
    s.clear().code(0).code(6).code(7).code(1).code(9).end();
    // 0 | 00 | 000 | 1 | 1 + 1
    EXPECT_EQ(decode(s.bytes(), 2, 9), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 1, 1}));
}

TEST(LzwDecode, BrokenStreamsAreRefused) {
    struct Case {
        const char* name;
        int m;
        std::vector<uint8_t> bytes;
        LzwStatus status;
        uint64_t produced;
    };
    const Case cases[] = {
        {"a code above the next free one", 2, CodeStream(2).clear().code(1).code(7).end().bytes(),
         LzwStatus::BadCode, 1},
        {"the next free code right after a clear", 2, CodeStream(2).clear().code(6).end().bytes(),
         LzwStatus::BadCode, 0},
        {"the next free code at the start", 2, CodeStream(2).code(6).end().bytes(), LzwStatus::BadCode, 0},
        {"the bytes end first", 4, CodeStream(4).clear().code(3).code(3).bytes(), LzwStatus::OutOfData, 2},
        {"nothing at all", 8, {}, LzwStatus::OutOfData, 0},
        {"an early end code", 8, CodeStream(8).clear().code(9).end().code(9).bytes(), LzwStatus::EndCode, 1},
        {"a minimum code size of 1", 1, CodeStream(2).clear().code(1).end().bytes(), LzwStatus::BadCodeSize, 0},
        {"a minimum code size of 9", 9, CodeStream(8).clear().code(1).end().bytes(), LzwStatus::BadCodeSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px(5);
        uint64_t produced = 99;
        EXPECT_EQ(lzwDecode(c.bytes, c.m, px.data(), px.size(), &produced), c.status);
        EXPECT_EQ(produced, c.produced);
    }
}

// Once 4096 entries are held, codes go on at 12 bits and add nothing until a
// clear comes; then 3 bits again.
TEST(LzwDecode, AFullTableKeepsReadingTwelveBitCodes) {
    CodeStream s(2);
    s.clear();
    std::vector<uint8_t> want;
    // Pixel codes only: each after the first adds the pair of it and the
    // one before, up to entry 4095.
    for (uint32_t i = 0; i < 4091; ++i) {
        s.code(i % 4);
        want.push_back(uint8_t(i % 4));
    }
    ASSERT_EQ(s.width(), 12);
    // Entry 4095 is the pixel pair 4089, 4090; entry 6 the pair 0, 1.
    s.code(4095).code(3).code(6);
    for (uint8_t v : {1, 2, 3, 0, 1}) want.push_back(v);
    ASSERT_EQ(s.width(), 12);
    s.clear().code(2).code(6);
    ASSERT_EQ(s.width(), 3);
    s.end();
    for (uint8_t v : {2, 2, 2}) want.push_back(v);
    EXPECT_EQ(decode(s.bytes(), 2, want.size()), want);
}

// Decoding stops when the pixels are there: the codes after them are not
// read and nothing is written past the buffer.
TEST(LzwDecode, StopsWhenTheBufferIsFull) {
    const std::vector<uint8_t> px = noise(3000, 256, 9);
    const std::vector<uint8_t> codes = encode(px, 8);
    std::vector<uint8_t> back(1001, 0xEE);
    uint64_t produced = 0;
    EXPECT_EQ(lzwDecode(codes, 8, back.data(), 1000, &produced), LzwStatus::Full);
    EXPECT_EQ(produced, 1000u);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 1000, px.begin()));
    EXPECT_EQ(back[1000], 0xEE);
}

// A sink that keeps only some pixels is handed only the strings that touch
// them.
TEST(LzwDecode, StringsTheSinkDoesNotKeepAreSkipped) {
    struct Window final : LzwSink {
        uint64_t from, to;  // the pixels kept
        std::vector<uint8_t> kept;
        uint64_t handed = 0;
        Window(uint64_t a, uint64_t b) : from(a), to(b) {}
        uint64_t nextKept(uint64_t pos) const override { return pos < from ? from : pos < to ? pos : UINT64_MAX; }
        void put(uint64_t pos, const uint8_t* v, size_t n) override {
            handed += n;
            for (size_t i = 0; i < n; ++i)
                if (pos + i >= from && pos + i < to) kept.push_back(v[i]);
        }
    };
    const std::vector<uint8_t> px(4096, 3);  // long strings
    const std::vector<uint8_t> codes = encode(px, 2);
    Window w(2000, 2010);
    EXPECT_EQ(lzwDecode(codes, 2, px.size(), w), LzwStatus::Full);
    EXPECT_EQ(w.kept, std::vector<uint8_t>(10, 3));
    EXPECT_LT(w.handed, 300u);
}

}  // namespace
}  // namespace easelry
