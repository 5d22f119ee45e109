#pragma once
// The two data blocks of the linked mode, as bytes: the icon block the
// library program answers "GetIcon" with, and the update block the editor
// pokes back under "IconUpdate". All integers little-endian.
//
// Icon block:
//   0   2  DDE data flags (kDdeResponse, kDdeRelease, kDdeAckRequested)
//   2   2  clipboard format
//   4   4  width of the format to show first
//   8   4  its height
//   12  4  its colour format
//   16  4  number of images (only the low 16 bits count)
//   20  .. per image: a 4-byte length N, then N bytes of a packed bitmap as
//          an icon file holds it (header height doubled: colour rows, then
//          mask rows)
//   ..  .. the icon's name, ending in a zero byte
// The memory holding the block may be longer than what it says.
//
// Update block:
//   0   2  DDE poke flags: kDdeRelease
//   2   2  clipboard format
//   4   4  number of images
//   8   .. per image: a 4-byte length N, then N bytes as in the icon block
//   ..  2  zero bytes to spare
//
// The shell, on the icon's arrival:
//   1. readIconBlock(the data memory) - anything but Ok: the block is not
//      taken (acknowledge or release it as the conversation says);
//   2. takeIconBlock(live workspace, ...) - 0 formats: start-up fails;
//   3. refreshFormatList(..., true, false), the title from block.name.
// On Update: buildUpdateBlock(workspace, format, bytes) - false: message 30
// (kStringOutOfMemory), nothing is sent.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/ink.h"
#include "base/notice.h"
#include "base/palette.h"
#include "workspace/workspace.h"

namespace easelry {

// The longest name taken from an icon block, in bytes.
constexpr size_t kLinkNameMaxBytes = 260;

// Flags of the icon block's first word.
constexpr uint16_t kDdeResponse = 0x1000, kDdeRelease = 0x2000, kDdeAckRequested = 0x8000;

// Sizes of the fixed parts of the blocks.
constexpr size_t kIconBlockHeadSize = 20;
constexpr size_t kUpdateBlockHeadSize = 8;
constexpr size_t kUpdateBlockSpare = 2;

struct IconBlock {
    uint16_t flags = 0;  // the block's DDE data flags
    uint16_t clipboardFormat = 0;
    int32_t width = 0, height = 0, colorFormat = 0;  // the format to show first, as the block says it
    // Each record's bytes as in the block (height doubled), every one a
    // packed bitmap the editor holds, header to mask within its bytes.
    std::vector<std::vector<uint8_t>> images;
    std::string name;  // the icon's name, a title only; at most kLinkNameMaxBytes
};

enum class IconBlockStatus : uint8_t {
    Ok,
    Malformed,    // the block is refused as a whole
    OutOfMemory,  // the block looked sound but could not be copied; the shell shows message 30
};

// Reads a whole icon block. Anything but Ok leaves `out` empty. Ok only
// when: the 20-byte head is there; each of the images the count's low 16
// bits give lies wholly inside the block, its length included; each image
// is a packed bitmap with the doubled height that an icon file holds and the
// editor takes (header size 40, one plane, no compression, 1, 4, 8, 24 or
// 32 bits, width 1..256, an even stored height whose half is 1..256, a
// colours-used count within its depth) and its N bytes hold at least the
// header, colour table, colour rows and mask rows that header implies; and a
// zero byte ends the name inside the block. A name longer than
// kLinkNameMaxBytes is cut there (never inside a UTF-8 character). Zero
// images is Ok: deciding that there is nothing to edit is the caller's.
IconBlockStatus readIconBlock(std::span<const uint8_t> block, IconBlock& out);

// Makes the workspace of a read block: the block's width, height and colour
// format become the current key, the workspace is freed and is an icon, and
// each image, its height halved and its image size that of its colour rows,
// becomes a format through makeFormatFromDib (a second image of a key is
// ignored, a 32-bit image takes its mask from its alpha). The record with
// the current key, when one was made, is the current one; its palette is not
// activated (refreshFormatList does that). The workspace is unchanged
// (isDirty clear), the Windows XP edit mode 0. Returns how many formats were
// made; notices as makeFormatFromDib adds them (30 when memory runs out,
// after which no more images are taken). Nothing of the block's name goes
// into the workspace: the caller shows it as the title only.
int takeIconBlock(Workspace& ws, PaletteState& palette, InkState& inks, Notices& notices, const IconBlock& block);

// Builds the update block of the workspace: flags kDdeRelease, the
// clipboard format, the count, then for every format (in workspace order)
// that has an image and is not blank its length and its packed image as the
// icon writer puts it in a file (height doubled, image size colour plus mask
// bytes); the formats themselves are not touched. The whole is zero-filled
// and kUpdateBlockSpare bytes longer than its content. A workspace with no
// such format gives a count of 0. False, with `out` empty, when memory runs
// out (or a format's image is not whole, which a sound workspace never has).
bool buildUpdateBlock(const Workspace& ws, uint16_t clipboardFormat, std::vector<uint8_t>& out);

}  // namespace easelry
