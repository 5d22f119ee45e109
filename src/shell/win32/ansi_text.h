#pragma once
// The lead-byte test of the active code page, for the core's text walks.
#include <windows.h>

#include "app/text_walk.h"

namespace easelry {

inline bool isLeadByteOfAnsiCodePage(uint8_t b) { return IsDBCSLeadByte(b) != 0; }

// The predicate to walk the program's texts with: the code page's lead
// bytes when the language is multibyte, none otherwise.
LeadBytePredicate textWalkRule();

}  // namespace easelry
