// Fuzzes the command line and the plan of a drop of files: any text the
// shell hands over parses into one form within its limits, and any list of
// dropped names makes a plan that opens one icon or imports at most 20
// bitmaps, Photoshop and PNG files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/dropped_files.h"

using namespace easelry;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool leadByte(uint8_t b) { return b >= 0x81 && b <= 0x9F; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (LeadBytePredicate rule : {LeadBytePredicate(nullptr), &leadByte}) {
        const CommandLine cl = parseCommandLine(text, rule);
        switch (cl.form) {
            case CommandLineForm::Path:
                check(cl.path.size() <= kCommandPathBytes);
                break;
            case CommandLineForm::Linked:
                check(cl.topic.size() <= kTopicBytes);
                check(!cl.formatsLocked || cl.modeChar == 'P');
                break;
            default:
                check(cl.path.empty() && cl.topic.empty());
                break;
        }

        // The same bytes as a list of dropped names, one per line.
        std::vector<std::string> files;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == '\n') {
                files.emplace_back(text.substr(start, i - start));
                start = i + 1;
            }
        const DropPlan plan = planDrop(files, rule);
        check(!(plan.open && !plan.imports.empty()));
        check(plan.imports.size() <= kMaxDroppedFiles);
        if (plan.open) {
            check(files.size() == 1 && plan.openPath == files[0]);
            check(hasExtension(plan.openPath, plan.openAsCursor ? ".cur" : ".ico", rule));
        }
        for (const std::string& f : plan.imports)
            check(hasExtension(f, ".bmp", rule) || hasExtension(f, ".psd", rule) || hasExtension(f, ".png", rule));
    }
    return 0;
}
