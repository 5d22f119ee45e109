// Reading and writing the settings kept between runs, with their defaults and checks (app/, portable).
#include "app/settings.h"

#include <algorithm>

namespace easelry {

namespace {

constexpr uint32_t kColorRefMask = 0xFFFFFF;

int32_t get32(std::span<const uint8_t> b, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

void put32(uint8_t* b, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool isColorFormat(int32_t code) {
    return code == Monochrome || code == Color16 || code == Color256 || code == TrueColor ||
           code == WindowsXP;
}

bool isFormatSize(int32_t size) { return size >= 1 && size <= 256; }

template <class T>
void keepIn(T& field, T low, T high, T fallback) {
    if (field < low || field > high) field = fallback;
}

void normaliseFlag(uint32_t& field) { field = field != 0 ? 1 : 0; }
void normaliseFlag(uint8_t& field) { field = field != 0 ? 1 : 0; }

// Window coordinates are stored in signed 16 bits; anything else is not a
// position the program wrote.
void keepPosition(int32_t& field) { keepIn<int32_t>(field, -32768, 32767, 0); }

void cleanFont(TextFont& f) {
    // Sizes in logical units, angles in tenths of a degree, weights as the
    // platform defines them (0 default .. 1000 heaviest). Zero is "default".
    keepIn<int32_t>(f.lfHeight, -1024, 1024, 0);
    keepIn<int32_t>(f.lfWidth, 0, 1024, 0);
    keepIn<int32_t>(f.lfEscapement, -3600, 3600, 0);
    keepIn<int32_t>(f.lfOrientation, -3600, 3600, 0);
    keepIn<int32_t>(f.lfWeight, 0, 1000, 0);
    normaliseFlag(f.lfItalic);
    normaliseFlag(f.lfUnderline);
    normaliseFlag(f.lfStrikeOut);
    keepIn<uint8_t>(f.lfOutPrecision, 0, 10, 0);  // default .. PostScript only
    keepIn<uint8_t>(f.lfQuality, 0, 6, 0);        // default .. natural ClearType
    // The face name is a terminated text of at most 31 bytes; nothing follows
    // its terminator.
    f.lfFaceName.back() = 0;
    auto end = std::find(f.lfFaceName.begin(), f.lfFaceName.end(), 0);
    std::fill(end, f.lfFaceName.end(), 0);
}

// Brings every field of a block read from the store into its range. A field
// the program could not have written takes its default.
void cleanState(StateBlock& s) {
    keepPosition(s.frameLeft);
    keepPosition(s.frameTop);
    keepIn<int32_t>(s.frameWidth, 0, 32767, 0);  // 0: the minimum size applies
    keepIn<int32_t>(s.frameHeight, 0, 32767, 0);
    keepPosition(s.paletteLeft);
    keepPosition(s.paletteTop);
    keepPosition(s.previewLeft);
    keepPosition(s.previewTop);
    keepPosition(s.modifiersLeft);
    keepPosition(s.modifiersTop);
    keepPosition(s.textLeft);
    keepPosition(s.textTop);

    // Yes/no fields: nonzero means yes.
    for (uint32_t* flag : {&s.toolbarHidden, &s.statusBarHidden, &s.paletteHidden, &s.previewHidden,
                           &s.modifiersHidden, &s.pixelGrid, &s.frameMaximised, &s.modifiersActive,
                           &s.antiAlias})
        normaliseFlag(*flag);

    // Only five questions can be silenced.
    s.alertFlags &= kAlertMask;
    // Accepted in any content, written as zero.
    s.reserved.fill(0);
    cleanFont(s.textFont);

    // The Open dialog offers three file types, the Save dialog six; 0 means 1.
    keepIn<int32_t>(s.openFileType, 1, 3, 1);
    keepIn<int32_t>(s.saveFileType, 1, 6, 1);
    keepIn<int32_t>(s.brushShape, 0, 7, 0);   // eight brush shapes
    keepIn<int32_t>(s.eraserShape, 0, 3, 0);  // four eraser sizes
    keepIn<int32_t>(s.fillStyle, 0, 2, 0);
    keepIn<int32_t>(s.shapeVariant, 0, 5, 0);

    // Preference bits: two flags and the page of the Preferences dialog (0..3).
    uint32_t page = (s.preferenceBits & kPrefPageMask) >> kPrefPageShift;
    if (page > 3) page = 0;
    s.preferenceBits = (s.preferenceBits & (kPrefUndoPencilSinceSelected | kPrefRgbHex)) |
                       page << kPrefPageShift;

    keepIn<int32_t>(s.modifiersPage, 0, 2, 0);  // Pixels, Effect, Edges
    keepIn<int32_t>(s.pixelPattern, 0, 3, 0);
    if (s.effect != 0 && s.effect != 1 && s.effect != 2 && s.effect != 4 && s.effect != 8)
        s.effect = 0;
    keepIn<int32_t>(s.effectChoice, 0, 3, 0);
    keepIn<uint32_t>(s.anchorsEnabled, 0, 0x1FF, kDefaultAnchorsEnabled);
    keepIn<uint32_t>(s.anchorsColorB, 0, 0x1FF, kDefaultAnchorsColorB);
    if (s.anchorsEnabled == 0 && s.anchorsColorB == 0) {
        s.anchorsEnabled = kDefaultAnchorsEnabled;
        s.anchorsColorB = kDefaultAnchorsColorB;
    }
    keepIn<int32_t>(s.dodgeOrBurn, 0, 1, 0);
    keepIn<int32_t>(s.dodgeBurnPercent, 1, 99, kDefaultDodgeBurnPercent);

    // Colour references are plain red, green and blue.
    s.backgroundColor &= kColorRefMask;
    for (uint32_t& c : s.customColors) c &= kColorRefMask;
    s.gridColor1 &= kColorRefMask;
    s.gridColor2 &= kColorRefMask;
    if (s.customColors[0] == 0 && s.customColors[1] == 0) {
        s.backgroundColor = kDefaultBackground;
        s.customColors[0] = kDefaultBackground;
    }

    // The New Image Format dialog takes custom sizes of 8 to 256.
    if (s.lastCustomHeight == 0) {
        s.lastCustomWidth = kDefaultCustomSize;
        s.lastCustomHeight = kDefaultCustomSize;
    }
    keepIn<int32_t>(s.lastCustomWidth, kMinCustomSize, kMaxCustomSize, kDefaultCustomSize);
    keepIn<int32_t>(s.lastCustomHeight, kMinCustomSize, kMaxCustomSize, kDefaultCustomSize);

    // Texture options: a value without a cell size is from before the
    // texture grid had options; it gets Medium cells and Light colours.
    uint32_t low = s.textureOptions & 0xFF;
    if (low < 4) {
        s.textureOptions = (low == 0 ? 2u : low) | 0x108;
        s.gridColor1 = kDefaultGridColor1;
        s.gridColor2 = kDefaultGridColor2;
    }
    // An unknown colour scheme shows the stored grid colours as the custom one.
    if (((s.textureOptions & kGridSchemeMask) >> kGridSchemeShift) > 3)
        s.textureOptions &= ~kGridSchemeMask;
}

FormatOrder convertFormatPreferences(std::span<const uint8_t> bytes) {
    FormatOrder order{};
    for (int i = 0; i < kFormatPreferencesRecords; ++i) {
        size_t at = static_cast<size_t>(i) * 40;
        if (at + 8 > bytes.size()) break;
        int32_t size = get32(bytes, at);
        order[i] = {size, size, get32(bytes, at + 4)};
    }
    return order;
}

}  // namespace

FormatOrder cleanFormatOrder(const FormatOrder& order) {
    FormatOrder out{};
    size_t n = 0;
    for (const FormatOrderEntry& e : order) {
        if (e.colorFormat == 0) break;
        if (isColorFormat(e.colorFormat) && isFormatSize(e.width) && isFormatSize(e.height))
            out[n++] = e;
    }
    return out;
}

std::array<uint8_t, kFormatOrderBytes> encodeFormatOrder(const FormatOrder& order) {
    std::array<uint8_t, kFormatOrderBytes> b{};
    for (size_t i = 0; i < order.size(); ++i) {
        put32(&b[12 * i], order[i].width);
        put32(&b[12 * i + 4], order[i].height);
        put32(&b[12 * i + 8], order[i].colorFormat);
    }
    return b;
}

FormatOrder decodeFormatOrder(std::span<const uint8_t> bytes) {
    std::array<uint8_t, kFormatOrderBytes> b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
    FormatOrder order{};
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = {get32(b, 12 * i), get32(b, 12 * i + 4), get32(b, 12 * i + 8)};
    return order;
}

AppSettings readSettings(SettingsStore& store) {
    AppSettings s;
    std::string mode = store.readText(kPersistentSection, kColorBModeValue, kColorBModeBytes);
    s.colorBTransparent = !mode.empty() && mode[0] == '1';

    std::vector<uint8_t> bytes;
    if (store.read(kPersistentSection, kStateValue, bytes, kStateBlockBytes))
        s.state = decodeState(bytes);
    cleanState(s.state);
    s.textureGrid = (s.state.textureOptions & kTextureGridBit) != 0;
    s.paletteTexture = (s.state.textureOptions & kPaletteTextureBit) != 0;

    FormatOrder stored{};
    if (store.read(kPersistentSection, kNewFormatOrderValue, bytes, kFormatOrderBytes)) {
        stored = cleanFormatOrder(decodeFormatOrder(bytes));
    } else if (store.read(kPersistentSection, kFormatPreferencesValue, bytes, kFormatPreferencesBytes) &&
               !bytes.empty()) {
        stored = cleanFormatOrder(convertFormatPreferences(bytes));
        // Keep the converted order before the old value goes, so that an end
        // of the process between the two steps loses nothing.
        if (stored[0].colorFormat != 0) {
            auto encoded = encodeFormatOrder(stored);
            store.write(kPersistentSection, kNewFormatOrderValue, encoded.data(), encoded.size());
        }
        store.write(kPersistentSection, kFormatPreferencesValue, nullptr, 0);
    }
    if (stored[0].colorFormat != 0) s.newFormatOrder = stored;
    return s;
}

void writeSettings(SettingsStore& store, AppSettings& settings) {
    StateBlock& live = settings.state;
    live.textureOptions = (live.textureOptions & ~(kTextureGridBit | kPaletteTextureBit)) |
                          (settings.textureGrid ? kTextureGridBit : 0) |
                          (settings.paletteTexture ? kPaletteTextureBit : 0);
    StateBlock written = live;
    written.reserved.fill(0);
    auto state = encodeState(written);
    store.write(kPersistentSection, kStateValue, state.data(), state.size());
    store.writeText(kPersistentSection, kColorBModeValue, settings.colorBTransparent ? "1" : "0");
    auto order = encodeFormatOrder(settings.newFormatOrder);
    store.write(kPersistentSection, kNewFormatOrderValue, order.data(), order.size());
}

}  // namespace easelry
