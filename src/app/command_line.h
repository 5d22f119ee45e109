#pragma once
// The program's command line: the text after the program name.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/text_walk.h"

namespace easelry {

constexpr size_t kCommandPathBytes = 260;
constexpr size_t kTopicBytes = 255;  // the longest name an atom can carry

enum class CommandLineForm : uint8_t {
    Empty,      // standalone, new icon
    Linked,     // "!" mode topic: started by the Shelfkeeper
    NewCursor,  // "#": standalone, New Resource with Cursor forced
    Path,       // standalone, a file to open
};

struct CommandLine {
    CommandLineForm form = CommandLineForm::Empty;
    // Linked mode.
    char modeChar = 0;          // the character after "!" (0 when there is none)
    std::string topic;          // the DDE topic, possibly empty
    bool formatsLocked = false; // mode 'P'
    // Path form.
    std::string path;           // without its quotes
    bool pathHasTilde = false;  // to be expanded to its long form before opening
    bool pathCut = false;       // the path was longer than 260 bytes and has been cut:
                                // it names some other file, so it is not to be opened

    // Linked mode: the Shelfkeeper wants a new icon rather than handing one over.
    bool wantsNewIcon() const { return form == CommandLineForm::Linked && modeChar == 'N'; }
};

// `isLeadByte` is the lead-byte test when the language is multibyte, else null.
CommandLine parseCommandLine(std::string_view text, LeadBytePredicate isLeadByte);
inline CommandLine parseCommandLine(std::string_view text, bool multiByte, LeadBytePredicate isLeadByte) {
    return parseCommandLine(text, walkRule(multiByte, isLeadByte));
}

}  // namespace easelry
