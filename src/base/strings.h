#pragma once
// Texts by string number. The shell loads them from the resource module;
// native code and tests use the built-in table generated from
// src/resources/strings.txt.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/format_conversions.h"

namespace easelry {

using StringLookup = std::function<std::string(int id)>;

// The program's own text of string `id`, or "" when there is none.
std::string builtinText(int id);


// A text from a language pack for string `id`: taken when its
// specifications are exactly those of the program's own text (a format
// that asks for other arguments than the program passes could read or
// write memory it must not), else the program's own text.
std::string checkedPackText(int id, std::string packText);

}  // namespace easelry
