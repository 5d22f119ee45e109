// Parsing the program's command line into its form: empty, a path, "#" or linked mode (app/, portable).
#include "app/command_line.h"

#include <algorithm>

namespace easelry {

namespace {

bool endsTopic(uint8_t c) { return c == ' ' || c < 0x20 || c == 0x7F || c >= 0x80; }

}  // namespace

CommandLine parseCommandLine(std::string_view text, LeadBytePredicate lead) {
    CommandLine cl;
    if (text.empty()) return cl;

    if (text[0] == '!') {
        cl.form = CommandLineForm::Linked;
        if (text.size() < 2) return cl;
        cl.modeChar = text[1];
        cl.formatsLocked = cl.modeChar == 'P';
        size_t end = 2;
        while (end < text.size() && !endsTopic(static_cast<uint8_t>(text[end]))) ++end;
        // The topic is plain ASCII, so the cut cannot split a character.
        cl.topic = std::string(text.substr(2, std::min(end - 2, kTopicBytes)));
        return cl;
    }
    if (text[0] == '#') {
        cl.form = CommandLineForm::NewCursor;
        return cl;
    }

    cl.form = CommandLineForm::Path;
    std::string_view path = text;
    if (path[0] == '"') {
        path.remove_prefix(1);
        size_t close = findChar(path, '"', lead);
        if (close != std::string_view::npos) path = path.substr(0, close);
    }
    std::string_view kept = cutAtBytes(path, kCommandPathBytes, lead);
    cl.pathCut = kept.size() < path.size();
    cl.path = std::string(kept);
    cl.pathHasTilde = findChar(kept, '~', lead) != std::string_view::npos;
    return cl;
}

}  // namespace easelry
