// Walking over 8-bit text by whole characters of the active code page (app/, portable).
#include "app/text_walk.h"

namespace easelry {

// Finds positions in byte strings by stepping from the start one character at a time, because a
// byte alone does not show whether it is a lead or a trail byte. charLength decides the size of a
// step, and the searches, the cut and the suffix test rest on it through nextChar.
size_t charLength(std::string_view text, size_t pos, LeadBytePredicate isLeadByte) {
    if (pos >= text.size()) return 0;
    if (isLeadByte && pos + 1 < text.size() && isLeadByte(static_cast<uint8_t>(text[pos])))
        return 2;
    return 1;
}

bool isCharBoundary(std::string_view text, size_t pos, LeadBytePredicate isLeadByte) {
    if (pos >= text.size()) return pos == text.size();
    size_t i = 0;
    while (i < pos) i = nextChar(text, i, isLeadByte);
    // A walk that steps over `pos` ends beyond it: with a two-byte character at 0, pos 1 gives i =
    // 2 and false.
    return i == pos;
}

size_t findChar(std::string_view text, char c, LeadBytePredicate isLeadByte) {
    for (size_t i = 0; i < text.size(); i = nextChar(text, i, isLeadByte))
        if (charLength(text, i, isLeadByte) == 1 && text[i] == c) return i;
    return std::string_view::npos;
}

size_t findLastBackslash(std::string_view text, LeadBytePredicate isLeadByte) {
    size_t found = std::string_view::npos;
    // Some double-byte code pages use the backslash's value as a trail byte, so a plain search
    // from the end could stop inside a character.
    for (size_t i = 0; i < text.size(); i = nextChar(text, i, isLeadByte))
        if (charLength(text, i, isLeadByte) == 1 && text[i] == '\\') found = i;
    return found;
}

std::string_view cutAtBytes(std::string_view text, size_t maxBytes, LeadBytePredicate isLeadByte) {
    if (text.size() <= maxBytes) return text;
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        size_t next = nextChar(text, i, isLeadByte);
        // With maxBytes 3 and two two-byte characters, the second would end at 4, so the cut stays
        // at 2.
        if (next > maxBytes) break;
        end = i = next;
    }
    return text.substr(0, end);
}

bool stripIcoSuffix(std::string& text, LeadBytePredicate isLeadByte) {
    if (text.size() < 4) return false;
    size_t start = text.size() - 4;
    static const char kSuffix[] = ".ico";
    for (size_t k = 0; k < 4; ++k) {
        char c = text[start + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kSuffix[k]) return false;
    }
    // The matched dot may still be the second half of a character, and cutting there would leave a
    // lone lead byte.
    if (!isCharBoundary(text, start, isLeadByte)) return false;
    text.resize(start);
    return true;
}

std::string programDirOf(std::string_view modulePath, LeadBytePredicate isLeadByte) {
    size_t cut = findLastBackslash(modulePath, isLeadByte);
    if (cut == std::string_view::npos) return ".";
    return std::string(modulePath.substr(0, cut));
}

}  // namespace easelry
