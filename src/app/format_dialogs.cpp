// The models of New Image Format, Add Image Format, New Resource and Icon Properties, and the format list's menu
// (app/, portable).
#include "app/format_dialogs.h"

#include <algorithm>

#include "app/settings.h"

namespace easelry {

namespace {

// Works out what the size and colour-depth dialogs, New Resource, Icon Properties and the format
// list's menu show, and what a press of OK leads to. The opening functions turn the workspace or
// the display's limits into a view. While a size dialog is open, its SizeFields carry the
// remembered sizes and two flags from call to call, and the OK functions turn the raw input into a
// FormatOk that the caller acts on. Functions that take a Workspace by non-const reference change
// it; the others only compute values. Message texts come through a StringLookup, and an empty one
// gives empty strings.
std::string text(const StringLookup& lookup, int id) { return lookup ? lookup(id) : std::string(); }

// Shared by leaveSizeField and takeFields. It sets messageShowing, so that the focus change caused
// by the message box itself is not checked and refused again. The remembered sizes stay as they
// are, and the one for this field becomes the value to show again.
SizeCheck refuseSize(SizeFields& fields, SizeField which, const StringLookup& lookup) {
    SizeCheck c;
    c.accepted = false;
    c.value = which == SizeField::Width ? fields.rememberedWidth : fields.rememberedHeight;
    c.notice = {kStringSizeLimits, NoticeKind::Error, 0};
    c.message = fillNumbers(text(lookup, kStringSizeLimits), {kMinCustomSize, kMaxCustomSize});
    fields.messageShowing = true;
    return c;
}

// Each side is checked on its own: a saved 200 x 64 opens as 48 x 64.
int32_t validCustom(int32_t v) {
    return v >= kMinCustomSize && v <= kMaxCustomSize ? v : kDefaultCustomSize;
}

// Both fields as OK takes them; a refusal names the first bad field. A
// height the user has not touched takes the width, as leaving the width
// field would have done (Enter in the width field leaves no field first).
bool takeFields(SizeFields& fields, const FormatDialogInput& input, const StringLookup& lookup,
                FormatOk& ok) {
    const SizeField order[2] = {SizeField::Width, SizeField::Height};
    int32_t values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // The text of an untouched height field is not even parsed. With "48" typed as the width
        // and the height still showing 32, the key becomes 48 x 48.
        if (i == 1 && !fields.heightChanged) {
            values[1] = values[0];
            break;
        }
        const std::optional<int32_t> v = parseSizeText(i == 0 ? input.widthText : input.heightText);
        if (!v) {
            const SizeCheck c = refuseSize(fields, order[i], lookup);
            ok.action = FormatOkAction::RefuseSize;
            ok.notice = c.notice;
            ok.message = c.message;
            ok.refusedField = order[i];
            ok.resetValue = c.value;
            return false;
        }
        values[i] = *v;
    }
    // The key gets its size only after both fields have passed, so a refusal never leaves half a
    // size in it.
    ok.key.width = values[0];
    ok.key.height = values[1];
    return true;
}

}  // namespace

bool sizeCheckWanted(const SizeFields& fields, int newFocusId, bool dialogClosing) {
    // refuseSize sets messageShowing and sizeMessageClosed clears it. The caller has to report the
    // closing of the message, or no later focus change is checked.
    if (fields.messageShowing || dialogClosing) return false;
    return newFocusId != 0 && newFocusId != format_dlg::kIdCancel;
}

// Only digits may remain after trimming, so a sign, a decimal point or a space inside the number
// is refused. Leading zeros are accepted: "032" gives 32.
std::optional<int32_t> parseSizeText(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    // Nine digits at most keep the sum below far from overflowing. Leading zeros count towards the
    // limit, so ten characters are refused whatever their value.
    if (b == e || e - b > 9) return std::nullopt;
    int64_t v = 0;
    for (size_t i = b; i < e; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    if (v < kMinCustomSize || v > kMaxCustomSize) return std::nullopt;
    return int32_t(v);
}

SizeCheck leaveSizeField(SizeFields& fields, SizeField which, const std::string& s,
                         const StringLookup& lookup) {
    const std::optional<int32_t> v = parseSizeText(s);
    if (!v) return refuseSize(fields, which, lookup);
    SizeCheck c;
    c.accepted = true;
    c.value = *v;
    // An accepted width of 48 also returns 48 as newHeight while the height is untouched. From
    // then on the two fields are independent, and a later width of 64 leaves the height at 48.
    if (which == SizeField::Width) {
        fields.rememberedWidth = *v;
        if (!fields.heightChanged) {
            // Setting the height field is itself a change, so this happens once.
            c.newHeight = *v;
            fields.rememberedHeight = *v;
            fields.heightChanged = true;
        }
    } else {
        // heightChanged is left alone here, because heightEdited sets it. Passing through the
        // height field without typing keeps it tied to the width.
        fields.rememberedHeight = *v;
    }
    return c;
}

void sizeMessageClosed(SizeFields& fields) { fields.messageShowing = false; }

// Counterpart of colorFormatOfButton. A new depth needs a case in both switches, or it comes back
// from the dialog as the fallback depth.
int depthButtonOf(int32_t colorFormat) {
    switch (colorFormat) {
        case Monochrome: return format_dlg::kMonochrome;
        case Color256: return format_dlg::kColor256;
        case TrueColor: return format_dlg::kTrueColor;
        case WindowsXP: return format_dlg::kWindowsXP;
        default: return format_dlg::kColor16;
    }
}

int32_t colorFormatOfButton(int buttonId, bool addDialog) {
    switch (buttonId) {
        case format_dlg::kMonochrome: return Monochrome;
        case format_dlg::kColor16: return Color16;
        case format_dlg::kColor256: return Color256;
        case format_dlg::kTrueColor: return TrueColor;
        case format_dlg::kWindowsXP: return WindowsXP;
        default: return addDialog ? Color256 : Color16;
    }
}

// Only square sizes have a button, so 32 x 16 gives 0, which openNewFormat takes as Custom.
int presetButtonOf(int32_t width, int32_t height) {
    if (width != height) return 0;
    switch (width) {
        case 16: return format_dlg::kSize16;
        case 24: return format_dlg::kSize24;
        case 32: return format_dlg::kSize32;
        case 48: return format_dlg::kSize48;
        default: return 0;
    }
}

// newFormatOk takes 0 as the sign to read the size from the text fields, so no preset may have a
// side of 0.
int32_t presetSide(int buttonId) {
    switch (buttonId) {
        case format_dlg::kSize16: return 16;
        case format_dlg::kSize24: return 24;
        case format_dlg::kSize32: return 32;
        case format_dlg::kSize48: return 48;
        default: return 0;
    }
}

DepthEnabling depthEnabling(const DisplayCaps& display) {
    DepthEnabling d;
    // Compares colour-format codes by order, which requires deeper formats to have larger codes.
    // The Windows XP depth builds on this result and is never offered without True Color.
    d.trueColor = display.displayColorLimit >= TrueColor;
    d.windowsXP = d.trueColor && display.alphaBlendAvailable;
    return d;
}

NewFormatView openNewFormat(const Workspace& ws, int32_t lastCustomWidth, int32_t lastCustomHeight) {
    NewFormatView v;
    const FormatKey s = suggestFormat(ws);
    const int preset = presetButtonOf(s.width, s.height);
    // The custom fields are filled only when no preset matches the suggestion; otherwise they keep
    // the defaults of the view.
    if (preset != 0) {
        v.sizeButton = preset;
    } else {
        v.sizeButton = format_dlg::kCustom;
        v.widthText = validCustom(lastCustomWidth);
        v.heightText = validCustom(lastCustomHeight);
        // Both fields already hold a custom size here. Counting the height as changed stops an
        // accepted width from overwriting it.
        v.fields.heightChanged = true;
    }
    v.depthButton = depthButtonOf(s.colorFormat);
    v.depths = depthEnabling(ws.display);
    // A suggestion the display cannot take starts on the deepest depth the
    // dialog offers, so that no disabled button is the checked one.
    if (v.depthButton == format_dlg::kWindowsXP && !v.depths.windowsXP)
        v.depthButton = v.depths.trueColor ? format_dlg::kTrueColor : format_dlg::kColor256;
    // The step above picks True Color only where it is enabled, so this one acts on a suggestion
    // of True Color itself.
    if (v.depthButton == format_dlg::kTrueColor && !v.depths.trueColor) v.depthButton = format_dlg::kColor256;
    v.beginWithCurrent = ws.current() != nullptr && ws.currentColorFormat >= Color256;
    v.sizeGroupEnabled = ws.resourceType != ResourceType::Cursor;
    return v;
}

FormatOk newFormatOk(const Workspace& ws, SizeFields& fields, const FormatDialogInput& input,
                     const StringLookup& lookup) {
    FormatOk ok;
    ok.key.colorFormat = colorFormatOfButton(input.depthButton, false);
    const int32_t side = presetSide(input.sizeButton);
    // A preset fixes both sides and leaves the text fields unread, so bad text in them cannot
    // block OK.
    if (side != 0) {
        ok.key.width = ok.key.height = side;
    } else {
        // takeFields has already put the refusal, the field and its reset value into ok.
        if (!takeFields(fields, input, lookup, ok)) return ok;
        ok.customSize = true;
    }
    // Has to come before the search below. Starting from the current image in its own format would
    // otherwise be offered as a replacement of itself. Without beginWithCurrent the same key goes
    // on to the search.
    if (input.beginWithCurrent && ws.current() != nullptr && ok.key == ws.currentKey()) {
        ok.action = FormatOkAction::Refuse;
        ok.notice = {kStringSameImage, NoticeKind::Exclamation, 0};
        ok.message = text(lookup, kStringSameImage);
        return ok;
    }
    if (findFormat(ws, ok.key.width, ok.key.height, ok.key.colorFormat) >= 0) {
        ok.action = FormatOkAction::AskReplace;
        // The numbers are filled in first and the depth name last, so fillNumbers never sees the
        // text of the name.
        const std::string filled =
            fillNumbers(text(lookup, kStringReplaceExisting), {ok.key.width, ok.key.height});
        ok.message = fillString(filled, formatDescription(ok.key.colorFormat, lookup));
        return ok;
    }
    ok.action = FormatOkAction::Accept;
    return ok;
}

AddFormatView openAddFormat(const DisplayCaps& display) {
    AddFormatView v;
    v.depths = depthEnabling(display);
    return v;
}

// There are no preset buttons here, so the size is always read from the fields, and sizeButton in
// the input is ignored. The size check comes before the search for a duplicate because the search
// needs a complete key.
FormatOk addFormatOk(SizeFields& fields, const FormatDialogInput& input,
                     const std::vector<FormatOrderEntry>& held, const StringLookup& lookup) {
    FormatOk ok;
    ok.key.colorFormat = colorFormatOfButton(input.depthButton, true);
    if (!takeFields(fields, input, lookup, ok)) return ok;
    ok.customSize = true;
    const FormatOrderEntry e{ok.key.width, ok.key.height, ok.key.colorFormat};
    if (std::find(held.begin(), held.end(), e) != held.end()) {
        ok.action = FormatOkAction::Refuse;
        ok.notice = {kStringAlreadyInPreferences, NoticeKind::Information, 0};
        ok.message = text(lookup, kStringAlreadyInPreferences);
        return ok;
    }
    ok.action = FormatOkAction::Accept;
    return ok;
}

NewResourceView openNewResource(const Workspace& ws, bool startedWithHash) {
    NewResourceView v;
    v.checked = ws.resourceType == ResourceType::Cursor ? format_dlg::kCursor : format_dlg::kIcon;
    if (startedWithHash) {
        v.iconEnabled = false;
        v.cancelVisible = false;
    }
    return v;
}

bool newResourceOk(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, bool isIcon) {
    const int32_t kept = ws.currentColorFormat;
    // Set before the call so that newWorkspace runs with 16 colours as the current format. The old
    // value is kept aside for the failure path.
    ws.currentColorFormat = Color16;
    if (newWorkspace(ws, palette, inks, notices, isIcon)) return true;
    ws.currentColorFormat = kept;
    return false;
}

// No space is added after the word, so the looked-up string has to end with its own.
std::string formatMenuText(int wordId, const FormatKey& key, const StringLookup& lookup) {
    return text(lookup, wordId) + std::to_string(key.width) + "x" + std::to_string(key.height) + " " +
           formatDescription(key.colorFormat, lookup);
}

std::optional<FormatMenu> formatListMenu(const Workspace& ws, int item, bool menuOpen,
                                         const StringLookup& lookup) {
    if (menuOpen || item < 0 || size_t(item) >= ws.selector.items.size()) return std::nullopt;
    // The selector maps list positions to indexes in ws.formats. Both numbers are range-checked,
    // the negative case first, because the cast to size_t would turn -1 into a huge index.
    const int target = ws.selector.items[size_t(item)];
    if (target < 0 || size_t(target) >= ws.formats.size()) return std::nullopt;
    const ImageFormat& rec = ws.formats[size_t(target)];
    FormatMenu m;
    m.target = target;
    m.removeText = formatMenuText(kStringMenuRemove, {rec.width, rec.height, rec.colorFormat}, lookup);
    m.createKey = suggestFormat(ws);
    m.createText = formatMenuText(kStringMenuCreate, m.createKey, lookup);
    return m;
}

bool createFormatFromTarget(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                            int target) {
    if (target < 0 || size_t(target) >= ws.formats.size()) return false;
    // An image of 256 colours or more leaves its palette as the default one.
    if (ws.current() != nullptr && ws.currentColorFormat >= Color256) keepPaletteAsDefault(ws, palette);
    const ImageFormat& rec = ws.formats[size_t(target)];
    // The target has to be current before the new format is made, since the second switch starts
    // from the current image.
    ws.setCurrentKey({rec.width, rec.height, rec.colorFormat});
    if (!switchFormat(ws, palette, inks, notices, false, true)) return false;
    // Asked only after the first switch, so the suggestion is worked out with the target as the
    // current format. beginWithCurrentImage is then set before the second switch, which is to
    // start from that image.
    ws.setCurrentKey(suggestFormat(ws));
    ws.beginWithCurrentImage = true;
    if (!switchFormat(ws, palette, inks, notices, false, true)) return false;
    return refreshFormatList(ws, palette, inks, notices, true, false);
}

std::string groupThousands(uint64_t n, const std::string& separator) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three. For
        // 1234567 that is before the 2 (six left) and before the 5 (three left), giving 1,234,567
        // with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::string byteCountText(uint64_t bytes, const std::string& separator, const StringLookup& lookup) {
    return groupThousands(bytes, separator) + text(lookup, kStringBytes);
}

// Validates the record first, then counts in one of two ways: palette images tick off entries in a
// table, deeper images sort all their pixel values. A record whose sizes do not fit its data
// counts as 0 colours.
int32_t colorsUsed(const ImageFormat& rec) {
    if (!rec.hasImage() || rec.width <= 0 || rec.height <= 0) return 0;
    const uint64_t w = uint64_t(rec.width), h = uint64_t(rec.height);
    const uint64_t bits = uint64_t(rec.bitCount());
    const uint64_t stride = rec.xorStride();
    // The record's sizes are checked against the block before any pixel is read.
    if (stride * h > rec.xorSize || (w * bits + 7) / 8 > stride) return 0;
    if (uint64_t(rec.xorOffset()) + rec.xorSize > rec.dib.size()) return 0;
    // The mask holds one bit per pixel, so a row of 10 pixels needs 2 bytes. It is checked for
    // deep images too, although only the palette branch reads it.
    if (rec.andStride * h > rec.andSize || (w + 7) / 8 > rec.andStride ||
        uint64_t(rec.andOffset()) + rec.andSize > rec.dib.size())
        return 0;
    if (isIndexedFormat(rec.colorFormat)) {
        std::vector<bool> used(256, false);
        bool screen = false, inverse = false;
        for (int32_t y = 0; y < rec.height; ++y)
            for (int32_t x = 0; x < rec.width; ++x) {
                const uint32_t i = rec.indexAt(x, y);
                if (rec.maskBit(x, y)) {
                    // Under a set mask bit the index is not a colour: it only tells the Inverse
                    // ink from the Screen ink.
                    if (int32_t(i) == rec.inverseValue) inverse = true;
                    else screen = true;
                } else {
                    used[i & 0xFF] = true;
                }
            }
        // Opaque pixels using entries 0 and 5 plus some Screen pixels give 2 + 1 = 3.
        return int32_t(std::count(used.begin(), used.end(), true)) + (screen ? 1 : 0) + (inverse ? 1 : 0);
    }
    const size_t bytesPerPixel = bits == 32 ? 4 : 3;
    std::vector<uint32_t> values;
    values.reserve(size_t(w * h));
    const uint8_t* base = rec.dib.data() + rec.xorOffset();
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* row = base + y * stride;
        for (uint64_t x = 0; x < w; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            // The fourth byte is part of the value, so two pixels that differ only there count as
            // two.
            if (bytesPerPixel == 4) v |= uint32_t(p[3]) << 24;
            values.push_back(v);
        }
    }
    // std::unique drops only equal neighbours, so the values have to be sorted first.
    std::sort(values.begin(), values.end());
    return int32_t(std::unique(values.begin(), values.end()) - values.begin());
}

// A record without an image counts with the size its layout would take, so the total in Icon
// Properties includes it. A stored dibSize of 0 falls back to the length of the data.
uint64_t formatBytes(const ImageFormat& rec) {
    if (rec.hasImage()) return rec.dibSize != 0 ? rec.dibSize : rec.dib.size();
    return dibLayout(rec.width, rec.height, rec.colorFormat).dibSize;
}

int32_t iconPropertiesLeft(int32_t screenWidth, int32_t dialogWidth) {
    const int64_t centred = (int64_t(screenWidth) - std::max<int64_t>(dialogWidth, 0)) / 2;
    if (centred <= 0) return 0;
    // Adding 4 before the whole division rounds to the nearest multiple of 8: a centred position
    // of 303 becomes 307 / 8 = 38, hence 304.
    return int32_t((centred + 4) / 8 * 8);
}

int32_t imageBoxDivisor(int32_t imageWidth, int32_t imageHeight, int32_t boxWidth, int32_t boxHeight) {
    const int64_t w = std::max(imageWidth, 1), h = std::max(imageHeight, 1);
    const int64_t bw = std::max(boxWidth, 1), bh = std::max(boxHeight, 1);
    // Each quotient is rounded up and the larger one wins, so both sides fit. A 128 x 32 image in
    // a 48 x 48 box gives max(3, 1) = 3.
    const int64_t divisor = std::max((w + bw - 1) / bw, (h + bh - 1) / bh);
    return int32_t(std::min<int64_t>(divisor, std::max(w, h)));
}

IconPropertiesTexts iconPropertiesTexts(const Workspace& ws, const std::string& displayName,
                                        const std::string& thousandsSeparator,
                                        const StringLookup& lookup) {
    IconPropertiesTexts t;
    t.name = displayName;
    uint64_t total = 0;
    for (const ImageFormat& rec : ws.formats) total += formatBytes(rec);
    t.total = byteCountText(total, thousandsSeparator, lookup);
    const ImageFormat* cur = ws.current();
    // Without a current image these five texts stay empty, while the name, the total and the other
    // formats are still filled in.
    if (cur != nullptr) {
        t.width = std::to_string(cur->width);
        t.height = std::to_string(cur->height);
        t.depth = depthDescription(cur->colorFormat, lookup);
        t.colorsUsed = std::to_string(colorsUsed(*cur));
        t.size = byteCountText(formatBytes(*cur), thousandsSeparator, lookup);
    }
    // The limit counts listed entries, not indexes, so the skipped current format uses up no
    // place. With 12 formats and index 3 current, 0 to 2 and 4 to 10 are listed.
    for (size_t k = 0; k < ws.formats.size() && t.others.size() < 10; ++k) {
        if (int(k) == ws.currentIndex) continue;
        const ImageFormat& rec = ws.formats[k];
        t.others.push_back(shortDescription(rec.width, rec.height, rec.colorFormat, lookup));
    }
    return t;
}

}  // namespace easelry
