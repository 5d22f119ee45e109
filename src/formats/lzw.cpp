// The LZW code stream of GIF image data, encoded and decoded (formats/, above the model).
#include "formats/lzw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace easelry {

namespace {

// Codes packed least significant bit first.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t code, int width) {
        acc_ |= uint64_t(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            out_.push_back(uint8_t(acc_));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    void finish() {
        if (bits_ > 0) out_.push_back(uint8_t(acc_));
        acc_ = 0;
        bits_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

// The entries added since the last clear, by (string code, pixel). Open
// addressing over twice as many slots as the table has entries; each slot
// holds the pair's key (20 bits) above its code (12 bits). No real entry is
// all ones: an entry's code is always above its string's code.
class PairTable {
public:
    static constexpr uint32_t kSlotBits = 13;
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    void clear() { slots_.fill(kEmpty); }
    // The code of the pair, or -1.
    int32_t find(uint32_t key) const {
        for (uint32_t s = slotOf(key);; s = (s + 1) & (kSlots - 1)) {
            const uint32_t v = slots_[s];
            if (v == kEmpty) return -1;
            if ((v >> 12) == key) return int32_t(v & 0xFFF);
        }
    }
    void insert(uint32_t key, uint32_t code) {
        uint32_t s = slotOf(key);
        while (slots_[s] != kEmpty) s = (s + 1) & (kSlots - 1);
        slots_[s] = (key << 12) | code;
    }

private:
    static uint32_t slotOf(uint32_t key) { return (key * 2654435761u) >> (32 - kSlotBits); }
    std::array<uint32_t, kSlots> slots_;
};

// Codes read least significant bit first.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool get(int width, uint32_t& code) {
        while (bits_ < width) {
            if (at_ >= bytes_.size()) return false;
            acc_ |= uint32_t(bytes_[at_++]) << bits_;
            bits_ += 8;
        }
        code = acc_ & ((1u << width) - 1);
        acc_ >>= width;
        bits_ -= width;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    uint32_t acc_ = 0;
    int bits_ = 0;
};

class BufferSink final : public LzwSink {
public:
    BufferSink(uint8_t* pixels, size_t count) : pixels_(pixels), count_(count) {}
    uint64_t nextKept(uint64_t pos) const override { return pos; }
    void put(uint64_t pos, const uint8_t* values, size_t n) override {
        if (pos >= count_) return;
        std::memcpy(pixels_ + pos, values, size_t(std::min<uint64_t>(n, count_ - pos)));
    }

private:
    uint8_t* pixels_;
    size_t count_;
};

// The decoder's table: each entry a string, as its last pixel after the
// string of `prefix`.
struct CodeTable {
    std::array<uint16_t, kLzwTableSize> prefix;
    std::array<uint16_t, kLzwTableSize> length;
    std::array<uint8_t, kLzwTableSize> suffix;
    std::array<uint8_t, kLzwTableSize> first;
    std::array<uint8_t, kLzwTableSize> spelt;  // one string, spelt out
};

}  // namespace

bool lzwEncode(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out) {
    if (minCodeSize < kLzwMinCodeSizeLow || minCodeSize > kLzwMinCodeSizeHigh || (count && !pixels)) return false;
    const uint32_t clearCode = 1u << minCodeSize;
    const uint32_t endCode = clearCode + 1;
    const uint32_t firstFree = clearCode + 2;
    for (size_t i = 0; i < count; ++i)
        if (pixels[i] >= clearCode) return false;

    const size_t start = out.size();
    try {
        auto table = std::make_unique<PairTable>();
        table->clear();
        // Codes are at least 3 bits for at most 8 bits of pixel: the stream
        // is rarely longer than the pixels themselves.
        out.reserve(start + count + count / 2 + 8);
        BitWriter bits(out);
        int width = minCodeSize + 1;
        uint32_t next = firstFree;
        bits.put(clearCode, width);
        if (count > 0) {
            uint32_t current = pixels[0];
            for (size_t i = 1; i < count; ++i) {
                const uint32_t k = pixels[i];
                const uint32_t key = (current << 8) | k;
                const int32_t found = table->find(key);
                if (found >= 0) {
                    current = uint32_t(found);
                    continue;
                }
                bits.put(current, width);
                if (next > (1u << width) - 1) ++width;
                table->insert(key, next++);
                current = k;
                if (next == kLzwTableSize) {
                    bits.put(clearCode, width);
                    table->clear();
                    next = firstFree;
                    width = minCodeSize + 1;
                }
            }
            bits.put(current, width);
            // The decoder adds an entry for this code too, and reads the end
            // code at the width that entry gives.
            if (next > (1u << width) - 1 && width < kLzwMaxCodeWidth) ++width;
        }
        bits.put(endCode, width);
        bits.finish();
    } catch (const std::bad_alloc&) {
        out.resize(start);
        return false;
    }
    return true;
}

LzwStatus lzwDecode(std::span<const uint8_t> codes, int minCodeSize, uint64_t pixelCount, LzwSink& sink,
                    uint64_t* produced) {
    if (produced) *produced = 0;
    if (minCodeSize < kLzwMinCodeSizeLow || minCodeSize > kLzwMinCodeSizeHigh) return LzwStatus::BadCodeSize;
    const uint32_t clearCode = 1u << minCodeSize;
    const uint32_t endCode = clearCode + 1;
    const uint32_t firstFree = clearCode + 2;

    std::unique_ptr<CodeTable> owned;
    try {
        owned = std::make_unique<CodeTable>();
    } catch (const std::bad_alloc&) {
        return LzwStatus::OutOfMemory;
    }
    CodeTable& t = *owned;
    for (uint32_t c = 0; c < clearCode; ++c) {
        t.prefix[c] = 0;
        t.length[c] = 1;
        t.suffix[c] = uint8_t(c);
        t.first[c] = uint8_t(c);
    }

    BitReader reader(codes);
    int width = minCodeSize + 1;
    uint32_t next = firstFree;
    int32_t previous = -1;  // the code before, -1 right after a clear
    uint64_t pos = 0;
    LzwStatus status = LzwStatus::Full;
    while (pos < pixelCount) {
        uint32_t code = 0;
        if (!reader.get(width, code)) {
            status = LzwStatus::OutOfData;
            break;
        }
        if (code == clearCode) {
            width = minCodeSize + 1;
            next = firstFree;
            previous = -1;
            continue;
        }
        if (code == endCode) {
            status = LzwStatus::EndCode;
            break;
        }
        // A code of the table, or the one about to be added to it, which
        // needs a string before it (right after a clear only a pixel value
        // may come).
        if (code > next || (code == next && previous < 0)) {
            status = LzwStatus::BadCode;
            break;
        }
        if (previous >= 0 && next < kLzwTableSize) {
            const uint32_t p = uint32_t(previous);
            t.prefix[next] = uint16_t(p);
            t.suffix[next] = code == next ? t.first[p] : t.first[code];
            t.first[next] = t.first[p];
            t.length[next] = uint16_t(t.length[p] + 1);
            ++next;
            if (next == (1u << width) && width < kLzwMaxCodeWidth) ++width;
        }
        const uint32_t len = t.length[code];
        const uint64_t n = std::min<uint64_t>(len, pixelCount - pos);
        if (sink.nextKept(pos) < pos + n) {
            uint32_t c = code;
            for (uint32_t j = len; j-- > 0;) {
                t.spelt[j] = t.suffix[c];
                c = t.prefix[c];
            }
            sink.put(pos, t.spelt.data(), size_t(n));
        }
        pos += n;
        previous = int32_t(code);
    }
    if (produced) *produced = pos;
    return status;
}

LzwStatus lzwDecode(std::span<const uint8_t> codes, int minCodeSize, uint8_t* pixels, size_t count,
                    uint64_t* produced) {
    BufferSink sink(pixels, pixels ? count : 0);
    return lzwDecode(codes, minCodeSize, pixels ? count : 0, sink, produced);
}

}  // namespace easelry
