// Fuzzes what the program reads back from its settings: the "State" block
// and its cleaning, "Color B Mode", "New Format Order", the retired "Format
// Preferences", and the recent-file list with its menu labels. The input is
// cut into the stored values; whatever they hold, the settings read are in
// range, survive a write and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/recent_files.h"
#include "app/settings.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A lead-byte rule like a double-byte code page's.
bool leadByte(uint8_t b) { return b >= 0x81 && b <= 0x9F; }

// The next value of the input: a length byte pair, then that many bytes.
bool take(const uint8_t*& p, const uint8_t* end, std::vector<uint8_t>& out) {
    if (end - p < 2) return false;
    const size_t n = size_t(p[0]) | (size_t(p[1]) << 8);
    p += 2;
    const size_t have = std::min<size_t>(n, size_t(end - p));
    out.assign(p, p + have);
    p += have;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    MemorySettingsStore store;
    const char* names[] = {"Persistent\\State", "Persistent\\Color B Mode", "Persistent\\New Format Order",
                           "Persistent\\Format Preferences", "MRU List\\MRUCount", "MRU List\\MRU1",
                           "MRU List\\MRU2", "MRU List\\MRU3", "MRU List\\MRU4", "MRU List\\MRU1Type"};
    std::vector<uint8_t> value;
    for (const char* name : names) {
        if (!take(p, end, value)) break;
        if (!value.empty() && value[0] == 0xFF) continue;  // this value is missing
        store.values[name] = value;
    }

    AppSettings settings = readSettings(store);
    const StateBlock& st = settings.state;
    check(st.brushShape >= 0 && st.brushShape <= 7);
    check(st.eraserShape >= 0 && st.eraserShape <= 3);
    check(st.shapeVariant >= 0 && st.shapeVariant <= 5);
    check(st.fillStyle >= 0 && st.fillStyle <= 2);
    check(st.openFileType >= 1 && st.openFileType <= 3);
    check(st.saveFileType >= 1 && st.saveFileType <= 6);
    check(cleanFormatOrder(settings.newFormatOrder) == settings.newFormatOrder);
    // What is written reads back as it was.
    MemorySettingsStore again;
    writeSettings(again, settings);
    const AppSettings back = readSettings(again);
    check(encodeState(back.state) == encodeState(settings.state));
    check(back.newFormatOrder == settings.newFormatOrder);
    check(back.colorBTransparent == settings.colorBTransparent);

    for (LeadBytePredicate rule : {LeadBytePredicate(nullptr), &leadByte}) {
        const RecentFiles list = readRecentFiles(store, rule);
        check(list.count >= 0 && list.count <= kRecentFileSlots);
        for (int position = 1; position <= list.count; ++position) {
            const RecentFileSlot& slot = list.at(position);
            check(!slot.path.empty() && slot.path.size() <= kRecentPathBytes);
            check(slot.resourceType == 1 || slot.resourceType == 2);
        }
        const RecentMenuBuild build = recentMenuItems(list);
        check(int(build.items.size()) == list.count);
        std::string folder;
        if (take(p, end, value)) folder.assign(value.begin(), value.end());
        for (const RecentMenuItem& item : labelRecentFiles(list, folder, rule))
            check(item.command > kRecentFileCommandBase && item.command <= kRecentFileCommandBase + kRecentFileSlots);
        MemorySettingsStore written;
        writeRecentFiles(written, list);
        const RecentFiles reread = readRecentFiles(written, rule);
        check(reread.count == list.count);
        for (int position = 1; position <= list.count; ++position) check(reread.at(position).path == list.at(position).path);
    }
    return 0;
}
