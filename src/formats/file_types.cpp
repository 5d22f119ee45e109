// The kinds of file the Open and Save As dialogs offer (formats/, above the model).
#include "formats/file_types.h"

#include <algorithm>

#include "formats/icon_io.h"

namespace easelry {

// Answers what the Open, Save As and Import dialogs ask about file types, keeping no state beyond
// constant lists built on first use and returned by reference. A dialog's list of offered types
// works in both directions: dialogFilterOf turns it into filter text, and typeOfFilter and
// filterOfType map between a position in it and a type. When saving, the extension of the typed
// name can then override the type the filter gave.
const std::vector<FileType>& openDialogTypes() {
    static const std::vector<FileType> types = {FileType::Ico, FileType::Cur, FileType::Gif};
    return types;
}

const std::vector<FileType>& saveDialogTypes() {
    static const std::vector<FileType> types = {FileType::Ico, FileType::Cur, FileType::Gif, FileType::GifInterlaced,
                                                FileType::Psd, FileType::Png};
    return types;
}

// Splitting at each '|' gives one field more than there are bars. With "A|*.a|B|*.b" and positions
// {2} there are four fields, the name is field 2, and the result is B, NUL, *.b, NUL, NUL.
std::string dialogFilterOfPairs(const std::string& allPairs, const std::vector<int32_t>& positions) {
    // The name and pattern of pair n are fields 2n - 2 and 2n - 1.
    std::vector<std::string> fields(1);
    for (char c : allPairs) {
        if (c == '|') fields.emplace_back();
        else fields.back().push_back(c);
    }
    std::string out;
    for (int32_t position : positions) {
        // The lower bound is tested first, so a negative position is not converted to size_t; a
        // pair that lacks its pattern is skipped.
        if (position < 1 || 2 * size_t(position) > fields.size()) continue;
        const size_t name = 2 * (size_t(position) - 1);
        for (size_t f : {name, name + 1}) {
            out += fields[f];
            out.push_back('\0');
        }
    }
    out.push_back('\0');
    return out;
}

std::string dialogFilterOf(const std::string& allTypes, const std::vector<FileType>& offered) {
    std::vector<int32_t> positions;
    for (FileType type : offered) positions.push_back(int32_t(type));
    return dialogFilterOfPairs(allTypes, positions);
}

const std::vector<int32_t>& importDialogPairs() {
    static const std::vector<int32_t> pairs = {1, 2, 3, 4, 5};
    return pairs;
}

namespace {

// Changes ASCII letters only, so other bytes of a name pass through whatever the locale.
std::string lowerExtension(const std::string& path) {
    std::string ext = fileExtension(path);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

}  // namespace

bool isImportablePicture(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == ".bmp" || ext == ".psd" || ext == ".jpg" || ext == ".png";
}

FileType typeOfFilter(const std::vector<FileType>& offered, int32_t position) {
    if (position < 1 || size_t(position) > offered.size()) return FileType::Ico;
    return offered[size_t(position) - 1];
}

int32_t filterOfType(const std::vector<FileType>& offered, FileType type) {
    const auto at = std::find(offered.begin(), offered.end(), type);
    return at == offered.end() ? 0 : int32_t(at - offered.begin()) + 1;
}

FileType saveDialogPreselect(int32_t lastChosen, ResourceType resourceType, const std::vector<FileType>& offered) {
    const FileType last = FileType(lastChosen);
    // Stored numbers up to Cur fall through to the resource type, so a cursor workspace gets Cur
    // even if Ico was chosen last; filterOfType drops a number that is not offered.
    if (lastChosen > int32_t(FileType::Cur) && filterOfType(offered, last) != 0) return last;
    switch (resourceType) {
        case ResourceType::Cursor: return FileType::Cur;
        case ResourceType::GifImage: return FileType::Gif;
        default: return FileType::Ico;
    }
}

FileType ownFileType(const Workspace& ws) {
    switch (ws.resourceType) {
        case ResourceType::Cursor: return FileType::Cur;
        case ResourceType::GifImage: return ws.fileType == FileType::GifInterlaced ? FileType::GifInterlaced : FileType::Gif;
        default: return FileType::Ico;
    }
}

const char* defaultExtension(FileType type) {
    switch (type) {
        case FileType::Cur: return "cur";
        case FileType::Gif:
        case FileType::GifInterlaced: return "gif";
        case FileType::Psd: return "psd";
        case FileType::Png: return "png";
        default: return "ico";
    }
}

FileType saveTypeForName(const std::string& path, FileType chosen) {
    std::string ext = fileExtension(path);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (ext == ".ico") return FileType::Ico;
    if (ext == ".cur") return FileType::Cur;
    if (ext == ".png") return FileType::Png;
    if (ext == ".psd") return FileType::Psd;
    // With GifInterlaced chosen the file stays interlaced; with Psd chosen, a ".gif" name gives
    // plain Gif.
    if (ext == ".gif") return isGifFileType(chosen) ? chosen : FileType::Gif;
    return chosen;
}

}  // namespace easelry
