#pragma once
// The kinds of file the Open and Save As dialogs offer, their filters and
// default extensions, and the type a typed name decides (formats/, above the
// model).
#include <cstdint>
#include <string>
#include <vector>

#include "workspace/workspace.h"

namespace easelry {

// The file types each dialog offers, in the order of its filters. The
// stored "last chosen" values are these types' numbers, whatever position
// their filter has.
const std::vector<FileType>& openDialogTypes();  // icon, cursor, GIF
const std::vector<FileType>& saveDialogTypes();  // icon, cursor, GIF, GIF (interlaced), Photoshop, PNG

// The filter list of a dialog from the text naming every type in the order
// of their numbers ("Icon Resource|*.ico|Cursor Resource|*.cur|..."): the
// name and pattern of each offered type, each ended by a NUL, the list ended
// by another NUL. A type the text does not name is left out.
std::string dialogFilterOf(const std::string& allTypes, const std::vector<FileType>& offered);
// The same for any filter text: the pairs at the given 1-based positions.
std::string dialogFilterOfPairs(const std::string& allPairs, const std::vector<int32_t>& positions);

// The kinds of picture Edit > Import and Paste Special offer, by their
// place in the import filter text ("Supported Files", then bitmap,
// Photoshop, JPEG and PNG): all five.
const std::vector<int32_t>& importDialogPairs();
// Whether a path names a file those read: its extension is ".bmp", ".psd",
// ".jpg" or ".png" in any case.
bool isImportablePicture(const std::string& path);
// The type of a 1-based filter position; Ico outside the list.
FileType typeOfFilter(const std::vector<FileType>& offered, int32_t position);
// The 1-based filter position of a type; 0 when it is not offered.
int32_t filterOfType(const std::vector<FileType>& offered, FileType type);

// The type Save As preselects: the last one chosen when it was another kind
// of file than an icon or cursor and is still offered; otherwise the
// workspace's own (Cursor Resource for a cursor, GIF for a GIF image, Icon
// Resource for an icon).
FileType saveDialogPreselect(int32_t lastChosen, ResourceType resourceType, const std::vector<FileType>& offered);
// The workspace's own file type, what a plain Save writes: Cur for a
// cursor, the GIF type it was opened or saved as for a GIF image, else Ico.
FileType ownFileType(const Workspace& ws);

// The default extension of a type, without its ".".
const char* defaultExtension(FileType type);
// The type a Save As writes: a name ending in ".ico", ".cur", ".gif",
// ".psd" or ".png" (in any case) is saved as that kind of file whatever filter was
// chosen (a ".gif" name keeps the interlacing of a GIF filter), so that the
// name never contradicts what the file holds; otherwise the chosen type.
FileType saveTypeForName(const std::string& path, FileType chosen);

// Whether a type is written by the icon writer (icon or cursor).
inline bool isIconFileType(FileType type) { return type == FileType::Ico || type == FileType::Cur; }
inline bool isGifFileType(FileType type) { return type == FileType::Gif || type == FileType::GifInterlaced; }

}  // namespace easelry
