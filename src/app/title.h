#pragma once
// The frame's title and the workspace's display name.
#include <string>
#include <string_view>

#include "app/text_walk.h"

namespace easelry {

struct TitleText {
    std::string title;        // the frame's caption
    std::string displayName;  // the workspace's name in messages ("%s has been changed...")
    bool operator==(const TitleText&) const = default;
};

// Standalone: "<product>- <display name>", the display name being the file
// path or, for an untitled workspace, `untitledText`. Linked mode:
// "<product>- [<file path>]" with the file path as display name. A final
// ".ico" is dropped from both (compared without regard to case).
TitleText titleText(bool standalone, bool isUntitled, std::string_view filePath,
                    std::string_view productName, std::string_view untitledText,
                    LeadBytePredicate isLeadByte = nullptr);

}  // namespace easelry
