// The program's own texts by string number, from the generated table (base/, the bottom level).
#include "base/strings.h"

#include "string_table.h"

namespace easelry {

std::string builtinText(int id) {
    const char* s = builtinString(id);
    return s ? std::string(s) : std::string();
}

}  // namespace easelry
