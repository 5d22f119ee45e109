#pragma once
// Texts by string number. The shell loads them from the resource module;
// native code and tests use the built-in table generated from
// src/resources/strings.txt.
#include <functional>
#include <string>

namespace easelry {

using StringLookup = std::function<std::string(int id)>;

// The program's own text of string `id`, or "" when there is none.
std::string builtinText(int id);

}  // namespace easelry
