// What a drop of files on the frame does: open one icon, or plan the imports (app/, portable).
#include "app/dropped_files.h"

#include <cctype>

namespace easelry {

bool hasExtension(std::string_view path, std::string_view ext, LeadBytePredicate isLeadByte) {
    // Keeps the subtraction below from wrapping around when the path is shorter than the
    // extension.
    if (path.size() < ext.size()) return false;
    size_t at = path.size() - ext.size();
    // Without this, the second byte of a double-byte character could be taken for the start of the
    // extension.
    if (!isCharBoundary(path, at, isLeadByte)) return false;
    for (size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[at + i])) !=
            std::tolower(static_cast<unsigned char>(ext[i])))
            return false;
    return true;
}

DropPlan planDrop(const std::vector<std::string>& files, LeadBytePredicate isLeadByte) {
    DropPlan plan;
    // A lone file that is neither icon nor cursor falls through and may still be imported.
    if (files.size() == 1) {
        const std::string& f = files.front();
        bool ico = hasExtension(f, ".ico", isLeadByte), cur = hasExtension(f, ".cur", isLeadByte);
        if (ico || cur) {
            plan.open = true;
            plan.openAsCursor = cur;
            plan.openPath = f;
            return plan;
        }
    }
    // The limit counts files before the type filter: of 25 dropped, the last five are ignored even
    // if the first 20 hold no picture.
    size_t taken = files.size() < kMaxDroppedFiles ? files.size() : kMaxDroppedFiles;
    for (size_t i = 0; i < taken; ++i) {
        const std::string& f = files[i];
        if (hasExtension(f, ".bmp", isLeadByte) || hasExtension(f, ".psd", isLeadByte) ||
            hasExtension(f, ".png", isLeadByte))
            plan.imports.push_back(f);
    }
    return plan;
}

}  // namespace easelry
