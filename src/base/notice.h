#pragma once
// Messages the core asks the shell to show. The core never shows anything
// itself: operations append notices, the shell turns them into message boxes
// (string `stringId` of the resource module, with a beep of the icon's kind).
#include <cstdint>
#include <vector>

namespace easelry {

enum class NoticeKind : uint8_t {
    Error,        // stop icon, hand beep
    Exclamation,  // exclamation icon and beep
    Information,  // information icon and beep
    WarnDisplayDepth,  // the companion "display too shallow" warning; arg = deepest colour format
};

struct Notice {
    int stringId = 0;
    NoticeKind kind = NoticeKind::Information;
    int32_t arg = 0;
    bool operator==(const Notice&) const = default;
};

using Notices = std::vector<Notice>;

}  // namespace easelry
