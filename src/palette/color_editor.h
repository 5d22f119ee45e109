#pragma once
// The colour editor: changes the colour of one palette entry at a time.
// This is its model; the shell shows it as the system colour dialog with
// template 905 and a hook, and forwards the controls' actions here:
//   1078 "Refer" swatch   referenceColor
//   709  "Edit" swatch    the colour being built (red, green, blue fields)
//   1079 ">>"             takeReference
//   1080 "<<"             copyToReference
//   1070 / 1071           "RGB" / "HSL": selectColorModel
//   706-708 (spins 1072-1074) Red, Green, Blue 0..255
//   703-705 (spins 1075-1077) Hue 0..239, Sat 0..240, Lum 0..240
//   1081 "&Apply"         applyEditorColor
//   1082 / 1083           "Edit Next" / "Edit Prior": stepColorEditor
//   2    "Close"          closeColorEditor
#include <array>
#include <cstdint>

#include "base/notice.h"
#include "palette/display_order.h"
#include "base/ink.h"
#include "base/palette.h"
#include "palette/palette_ops.h"
#include "workspace/image_format.h"

namespace easelry {

// --- The dialog's HSL scale ---------------------------------------------

// Hue 0..239, saturation and luminosity 0..240 (greys have hue 160).
struct HlsScaled {
    int32_t hue = 0;
    int32_t sat = 0;
    int32_t lum = 0;
    bool operator==(const HlsScaled&) const = default;
};

HlsScaled rgbToHlsScaled(ColorValue colour);
// Values outside the ranges are brought into them first.
ColorValue hlsScaledToRgb(const HlsScaled& hls);

// --- Fields -------------------------------------------------------------

// In the order of their edit controls 703..708.
enum class ColorField : uint8_t { Hue, Sat, Lum, Red, Green, Blue };

struct ColorFieldInfo {
    int32_t editId;
    int32_t spinId;
    int32_t minValue;
    int32_t maxValue;
};

ColorFieldInfo colorFieldInfo(ColorField field);

enum class ColorModel : uint8_t { Rgb, Hsl };

// Control ids.
constexpr int kColorEditorDialog = 905;
constexpr int kCtlReferSwatch = 1078;
constexpr int kCtlEditSwatch = 709;
constexpr int kCtlTakeReference = 1079;  // ">>"
constexpr int kCtlCopyReference = 1080;  // "<<"
constexpr int kCtlModelRgb = 1070;
constexpr int kCtlModelHsl = 1071;
constexpr int kCtlApply = 1081;
constexpr int kCtlEditNext = 1082;
constexpr int kCtlEditPrior = 1083;

// --- State --------------------------------------------------------------

struct ColorEditor {
    bool open = false;           // the editor window is up: the palette window ignores the mouse
    int32_t editedIndex = 0;     // the palette entry being edited
    ColorValue editingColor = 0;    // the colour last taken in: at opening, applied, or copied with "<<"
    ColorValue referenceColor = 0;  // shown in the "Refer" swatch
    ColorModel model = ColorModel::Rgb;  // which three edits are shown
    // The edits, kept in step with each other. The HSL values typed by the
    // user are kept as typed (the RGB ones follow them).
    int32_t red = 0, green = 0, blue = 0;
    HlsScaled hls{0, 0, 0};
    // The dialog's custom colours, kept while the program runs.
    std::array<ColorValue, 16> customColors{};
};

// The colour the dialog is building (the "Edit" swatch).
ColorValue editorColor(const ColorEditor& editor);
int32_t fieldValue(const ColorEditor& editor, ColorField field);
// Whether a field's edit, label and spin are shown for the chosen model.
bool fieldShown(const ColorEditor& editor, ColorField field);

// --- Actions ------------------------------------------------------------

// openColorEditor: edits the paletteIndex of Color A (`which` A, a left
// double click) or Color B (right). Refused (false, nothing changed) while
// the editor is open, for an ink picked from no entry, and when
// canEditEntry refuses (its notice is in `notices`; so is its colour-in-use
// alert, after which the editor opens). On opening the RGB edits are shown
// and the dialog shows the entry's colour.
bool openColorEditor(ColorEditor& editor, const ImageFormat& rec, const PaletteState& palette,
                     const InkState& inks, InkWhich which, Notices& notices);

void closeColorEditor(ColorEditor& editor);

void selectColorModel(ColorEditor& editor, ColorModel model);

// A value typed or spun into a field, brought into its range. An RGB field
// sets the HSL ones from the colour; an HSL field sets the RGB ones.
void setColorField(ColorEditor& editor, ColorField field, int32_t value);

// The dialog shows `colour` (">>", Edit Next/Prior, opening).
void setEditorColor(ColorEditor& editor, ColorValue colour);

// ">>": the dialog takes referenceColor.
void takeReference(ColorEditor& editor);

// "<<": referenceColor = editingColor = the Red, Green and Blue edits.
void copyToReference(ColorEditor& editor);

// "&Apply": editingColor = the dialog's colour, which becomes entry
// editedIndex as given by the colour editor (inks picked from the entry
// follow it); the entry keeps its display position and displayColors
// follows. The shell repaints canvas, preview and palette window.
PaletteUpdate applyEditorColor(ColorEditor& editor, ImageFormat& rec, PaletteState& palette,
                               InkState& inks, DisplayOrder& order, Notices& notices);

// "Edit Next" (+1, 255 then 0) / "Edit Prior" (-1, 0 then 255). When
// canEditEntry allows the entry: it is edited, the colour last taken
// becomes the reference and the dialog shows the entry's colour. When
// refused (false) the editor stays on its entry.
enum class EditStep : int8_t { Prior = -1, Next = 1 };
bool stepColorEditor(ColorEditor& editor, const ImageFormat& rec, const PaletteState& palette,
                     const InkState& inks, EditStep step, Notices& notices);

}  // namespace easelry
