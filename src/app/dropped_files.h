#pragma once
// What a drop of files on the frame does: one icon or cursor file is opened
// as the workspace; otherwise up to 20 of the files are taken and the
// bitmaps, Photoshop and PNG files among them are imported as image formats.
#include <string>
#include <string_view>
#include <vector>

#include "app/text_walk.h"

namespace easelry {

constexpr size_t kMaxDroppedFiles = 20;

struct DropPlan {
    bool open = false;       // open `openPath` as the workspace
    bool openAsCursor = false;
    std::string openPath;
    std::vector<std::string> imports;  // in drop order
};

// `files` in the order the shell reports them.
DropPlan planDrop(const std::vector<std::string>& files, LeadBytePredicate isLeadByte = nullptr);

// Whether `path` ends in the four characters `ext` (such as ".ico"),
// compared without regard to case, as whole characters.
bool hasExtension(std::string_view path, std::string_view ext, LeadBytePredicate isLeadByte = nullptr);

}  // namespace easelry
