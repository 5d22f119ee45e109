#pragma once
// Placing an imported picture into the current image format: shrinking it
// to fit, reducing its colours for a 256-colour format and copying it
// centred over a transparent background.
#include <cstdint>
#include <vector>

#include "base/notice.h"
#include "base/ink.h"
#include "base/palette.h"
#include "workspace/convert.h"

namespace easelry {

struct Workspace;

struct FitResult {
    int32_t width = 0;
    int32_t height = 0;
    bool scaled = false;  // the picture was larger than the format
};

// The size at which a picture of pictureWidth x pictureHeight goes into a
// format of formatWidth x formatHeight. A picture that fits keeps its size.
// A larger one is scaled by the smaller of the two ratios, so it fits both
// ways even in a format that is not square: the limiting side takes the
// format's side and the other side is scaled and rounded to nearest (an
// exact half rounds down), but never below 1 pixel. All zero when a size is
// below 1.
FitResult fitSize(int32_t pictureWidth, int32_t pictureHeight, int32_t formatWidth, int32_t formatHeight);

// How an import places its picture.
struct PlaceOptions {
    // 256-colour formats: an unscaled picture keeps `palette` (the colour
    // table its file brought) as the image's colour table, entries past it
    // black, and each pixel takes its nearest entry. Otherwise, or when the
    // picture had to be scaled, its colours are reduced.
    bool keepPalette = false;
    std::vector<ColorValue> palette;
    // How a picture that does not fit is scaled.
    StretchMode scaleMode = StretchMode::Halftone;
    // Windows XP formats: a 32-bit picture keeps its own alpha, and the mask
    // follows it (alpha 0 transparent). Otherwise pixels get alpha 255.
    bool keepAlpha = false;
    // Other formats: pixels of a 32-bit picture whose alpha is below this
    // stay transparent (0: every pixel is placed opaque).
    int opaqueAlpha = 0;
    // The switch after placing leaves the windows alone (dropped files are
    // placed while redrawing is suspended).
    bool noRedraw = false;
};

// Places the picture into the workspace's current format: the format is
// first made all Screen, then the picture (shrunk with fitSize when it is
// too large) is copied centred, every copied pixel opaque with its colour
// (the nearest entry for indexed formats). A 256-colour format whose colours
// were reduced takes the reduced table as its colour table and as the
// current palette, its first black and first white entry as
// screenIndex/inverseIndex. Then the format is switched to again, marked
// changed (pendingUpdates, isDirty, display stale) and given a fresh undo
// ring: an import cannot be undone. A True Color or Windows XP format gets
// a fresh copy of the default palette as its paint palette.
// False with the format unchanged when the picture is not valid, there is
// no current image, or the reduction or memory fails (notice 30, and 40 for
// the reduction).
bool placePicture(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices,
                  const Picture& picture, const PlaceOptions& options);

}  // namespace easelry
