// The frame's title and the workspace's display name (app/, portable).
#include "app/title.h"

namespace easelry {

// Chooses the display name first, since the standalone caption ends in that same text; in linked
// mode the untitled flag has no effect and the caption carries the path in brackets. Both strings
// are then passed to stripIcoSuffix, which works in place.
TitleText titleText(bool standalone, bool isUntitled, std::string_view filePath,
                    std::string_view productName, std::string_view untitledText,
                    LeadBytePredicate isLeadByte) {
    TitleText t;
    t.displayName = std::string(standalone && isUntitled ? untitledText : filePath);
    t.title = std::string(productName) + "- ";
    if (standalone)
        t.title += t.displayName;
    else
        t.title += "[" + std::string(filePath) + "]";
    stripIcoSuffix(t.title, isLeadByte);
    stripIcoSuffix(t.displayName, isLeadByte);
    return t;
}

}  // namespace easelry
