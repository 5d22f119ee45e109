#pragma once
// Walking over 8-bit text by characters. With a double-byte character set a
// lead byte and the byte after it form one character; the test for lead
// bytes is the platform's and is handed in by the shell. A null predicate
// means every byte is a character of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace easelry {

using LeadBytePredicate = bool (*)(uint8_t);

// The predicate to walk with: `isLeadByte` when the language is multibyte,
// none otherwise.
constexpr LeadBytePredicate walkRule(bool multiByte, LeadBytePredicate isLeadByte) {
    return multiByte ? isLeadByte : nullptr;
}

// Length in bytes of the character that starts at `pos` (0 at the end). A
// lead byte at the very end of the text stands alone.
size_t charLength(std::string_view text, size_t pos, LeadBytePredicate isLeadByte);

// Position of the character after the one at `pos`.
inline size_t nextChar(std::string_view text, size_t pos, LeadBytePredicate isLeadByte) {
    return pos + charLength(text, pos, isLeadByte);
}

// Whether `pos` is where a character starts (the end of the text counts).
bool isCharBoundary(std::string_view text, size_t pos, LeadBytePredicate isLeadByte);

// Position of the first character equal to the single-byte character `c`
// (trail bytes never match), or npos.
size_t findChar(std::string_view text, char c, LeadBytePredicate isLeadByte);

// Position of the last backslash character, or npos.
size_t findLastBackslash(std::string_view text, LeadBytePredicate isLeadByte);

// The longest beginning of `text` that has at most `maxBytes` bytes and does
// not end inside a character.
std::string_view cutAtBytes(std::string_view text, size_t maxBytes, LeadBytePredicate isLeadByte);

// Removes a final ".ico" (compared without regard to case) when it is made of
// whole characters. Returns whether it was removed.
bool stripIcoSuffix(std::string& text, LeadBytePredicate isLeadByte);

// The folder of the program file: the module path cut at its last backslash,
// the backslash removed. A path without a backslash gives ".", the current
// folder, so that "<folder>\name" still names a file beside the program.
std::string programDirOf(std::string_view modulePath, LeadBytePredicate isLeadByte);
inline std::string programDirOf(std::string_view modulePath, bool multiByte, LeadBytePredicate isLeadByte) {
    return programDirOf(modulePath, walkRule(multiByte, isLeadByte));
}

}  // namespace easelry
