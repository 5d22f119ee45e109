#pragma once
// Models of the image-format dialogs: New Image Format (903), Add Image
// Format (904), New Resource (911), Icon Properties (907/908) and the
// image-format list's context menu. The shell owns the controls; these
// functions decide what the controls show and what a button press does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/notice.h"
#include "base/strings.h"
#include "workspace/format_order.h"
#include "workspace/workspace.h"

namespace easelry {

// Control numbers of the dialogs.
namespace format_dlg {
constexpr int kIdOk = 1, kIdCancel = 2;
constexpr int kSize48 = 1050, kSize32 = 1051, kSize24 = 1052, kSize16 = 1053, kCustom = 1054;
constexpr int kWidthEdit = 1055, kWidthSpin = 1056, kHeightEdit = 1057, kHeightSpin = 1058;
constexpr int kMonochrome = 1059, kColor16 = 1060, kColor256 = 1061, kTrueColor = 1062, kWindowsXP = 1063;
constexpr int kBeginWithCurrent = 1064, kPreferences = 1068;
constexpr int kIcon = 1090, kCursor = 1091;
constexpr int kCmdRemoveFormat = 1134, kCmdCreateFormat = 1135;
}  // namespace format_dlg

// Message numbers of the dialogs.
constexpr int kStringSizeLimits = 1606;
constexpr int kStringReplaceExisting = 1336;
constexpr int kStringSameImage = 1340;
constexpr int kStringAlreadyInPreferences = 2148;
constexpr int kStringMenuRemove = 910;
constexpr int kStringMenuCreate = 911;
constexpr int kStringBytes = 2142;

// The two size fields shared by New and Add Image Format.
enum class SizeField : uint8_t { Width, Height };

struct SizeFields {
    int32_t rememberedWidth = 32;   // last accepted values, shown again after a refusal
    int32_t rememberedHeight = 32;
    bool heightChanged = false;     // the height field changed since the dialog filled it
    bool messageShowing = false;    // the size message box is up: focus changes are not the user's
};

// Whether leaving a size field is a focus change the check must answer. It
// is not when the focus goes to Cancel (a click or Escape), when it leaves
// the dialog altogether (`newFocusId` 0: another window, the message box
// itself), when the dialog is closing, or while the size message is showing.
bool sizeCheckWanted(const SizeFields& fields, int newFocusId, bool dialogClosing);

// Parses a size field's text: a whole number from 8 to 128 (spaces around
// it allowed); nothing otherwise.
std::optional<int32_t> parseSizeText(const std::string& text);

struct SizeCheck {
    bool accepted = false;
    int32_t value = 0;                 // accepted: the value; refused: the remembered one to show again
    std::optional<int32_t> newHeight;  // an accepted width that the height field takes as well
    Notice notice;                     // refused: 1606, stop icon
    std::string message;               // refused: 1606 filled with 8 and 128
};

// Checks a size field that lost the focus (call only when sizeCheckWanted).
// A refusal tells the shell to show `message`, put `value` back, select the
// text and give the field the focus again; it marks the message as showing
// until sizeMessageClosed.
SizeCheck leaveSizeField(SizeFields& fields, SizeField which, const std::string& text,
                         const StringLookup& lookup);
void sizeMessageClosed(SizeFields& fields);
// The height field was changed by the user (typing or its spin button).
inline void heightEdited(SizeFields& fields) { fields.heightChanged = true; }

// Colour-depth radio button of a colour-format code ("16 Color" for any
// other code) and back. `addDialog` uses the Add Image Format rule, where
// anything unknown is 256 colours; New Image Format falls back to 16.
int depthButtonOf(int32_t colorFormat);
int32_t colorFormatOfButton(int buttonId, bool addDialog);

// Preset size buttons: 16, 24, 32 and 48 pixels; 0 for any other size.
int presetButtonOf(int32_t width, int32_t height);
// Side of a preset button; 0 for Custom and unknown buttons.
int32_t presetSide(int buttonId);
// Whether the size fields are enabled with that size button checked.
inline bool sizeFieldsEnabled(int sizeButton) { return sizeButton == format_dlg::kCustom; }

struct DepthEnabling {
    bool trueColor = true;
    bool windowsXP = true;
};
// True Color needs a True Color display; Windows XP also needs alpha blending.
DepthEnabling depthEnabling(const DisplayCaps& display);

// New Image Format (903) as it opens.
struct NewFormatView {
    int sizeButton = format_dlg::kSize32;
    bool sizeGroupEnabled = true;  // size buttons, Custom, the labels
    int32_t widthText = 32;        // what the size fields show
    int32_t heightText = 32;
    int depthButton = format_dlg::kColor16;
    DepthEnabling depths;
    bool beginWithCurrent = false;
    SizeFields fields;
};
// `lastCustomWidth` and `lastCustomHeight` come from "State"; outside 8..128
// (0: never saved) they read as 48. A suggested depth whose button is
// disabled on this display is replaced by the deepest enabled one.
NewFormatView openNewFormat(const Workspace& ws, int32_t lastCustomWidth, int32_t lastCustomHeight);

// What the user left in a size dialog when OK was pressed.
struct FormatDialogInput {
    int sizeButton = format_dlg::kCustom;  // Add Image Format: always Custom
    std::string widthText;
    std::string heightText;
    int depthButton = format_dlg::kColor16;
    bool beginWithCurrent = false;  // New Image Format only
};

enum class FormatOkAction : uint8_t {
    RefuseSize,     // show `message` (1606); reset `refusedField` to `resetValue`, focus it
    Refuse,         // show `message`; the dialog stays open
    AskReplace,     // ask `message` (1336) with Yes and No; Yes: accept with `key`
    Accept,         // end with success
};

struct FormatOk {
    FormatOkAction action = FormatOkAction::Refuse;
    FormatKey key;
    Notice notice;
    std::string message;
    SizeField refusedField = SizeField::Width;
    int32_t resetValue = 0;
    bool customSize = false;  // the size came from the fields: it becomes the last custom size
};

// OK of New Image Format. On Accept (or Yes to AskReplace) the shell calls
// addImageFormat(ws, ..., key, input.beginWithCurrent), which discards the
// replaced format's image, keeps the palette as default for deep images and
// switches; for a custom size it stores the key's size as the last custom
// width and height.
FormatOk newFormatOk(const Workspace& ws, SizeFields& fields, const FormatDialogInput& input,
                     const StringLookup& lookup);

// Add Image Format (904) as it opens: both fields 32, 256 colours checked.
struct AddFormatView {
    int depthButton = format_dlg::kColor256;
    DepthEnabling depths;
    SizeFields fields;
};
AddFormatView openAddFormat(const DisplayCaps& display);

// OK of Add Image Format; `held` is every format the order being edited
// holds. A format already held is refused with 2148 (information icon).
FormatOk addFormatOk(SizeFields& fields, const FormatDialogInput& input,
                     const std::vector<FormatOrderEntry>& held, const StringLookup& lookup);

// New Resource (911).
struct NewResourceView {
    int checked = format_dlg::kIcon;
    bool iconEnabled = true;
    bool cancelVisible = true;
};
NewResourceView openNewResource(const Workspace& ws, bool startedWithHash);
// OK: starts a new icon or cursor workspace with 16 colours as the current
// colour format; when that fails the colour format is put back and the
// answer is false.
bool newResourceOk(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, bool isIcon);

// The image-format list's context menu.
struct FormatMenu {
    int target = -1;           // record index of the item under the pointer
    std::string removeText;    // command 1134
    std::string createText;    // command 1135
    FormatKey createKey;       // what suggestFormat proposes
};
// The menu for list position `item`; nothing while another menu is open or
// when the position lists no record.
std::optional<FormatMenu> formatListMenu(const Workspace& ws, int item, bool menuOpen,
                                         const StringLookup& lookup);
// "Remove " / "Create " and "<w>x<h> <colour-format name>".
std::string formatMenuText(int wordId, const FormatKey& key, const StringLookup& lookup);

// Command 1135: the target becomes current, then the suggested format is
// made from it and becomes current. False when a step failed (notices added).
bool createFormatFromTarget(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                            int target);

// Digits of `n` with `separator` inserted every three from the right.
std::string groupThousands(uint64_t n, const std::string& separator);
// "12,345 bytes".
std::string byteCountText(uint64_t bytes, const std::string& separator, const StringLookup& lookup);

// Distinct colours an image uses: distinct pixel values for images of more
// than 256 colours; for palette images the distinct entries of opaque
// pixels, plus one each when the Screen or the Inverse ink appears. 0 for a
// record without an image.
int32_t colorsUsed(const ImageFormat& rec);
// Size of a format's packed image in bytes.
uint64_t formatBytes(const ImageFormat& rec);

// Left edge of Icon Properties: centred on a screen `screenWidth` wide,
// rounded to the nearest multiple of 8, and never left of the screen.
int32_t iconPropertiesLeft(int32_t screenWidth, int32_t dialogWidth);

// The image box of Icon Properties shows the image at 1 / divisor of its
// size: 1 when it fits `boxWidth` x `boxHeight`, else the smallest whole
// divisor that makes it fit (at least one pixel a side).
int32_t imageBoxDivisor(int32_t imageWidth, int32_t imageHeight, int32_t boxWidth, int32_t boxHeight);

// Texts of page 908 for the current image.
struct IconPropertiesTexts {
    std::string name;        // 811
    std::string width;       // 812
    std::string height;      // 813
    std::string depth;       // 814
    std::string colorsUsed;  // 815
    std::string size;        // 816
    std::string total;       // 817
    std::vector<std::string> others;  // 818..827, up to ten
};
IconPropertiesTexts iconPropertiesTexts(const Workspace& ws, const std::string& displayName,
                                        const std::string& thousandsSeparator,
                                        const StringLookup& lookup);

}  // namespace easelry
