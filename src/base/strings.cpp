// The program's own texts by string number, from the generated table (base/, the bottom level).
#include "base/strings.h"

#include <algorithm>

#include "string_table.h"

namespace easelry {

std::string checkedPackText(int id, std::string packText) {
    const std::string own = builtinText(id);
    if (own.empty() && packText.find('%') == std::string::npos) return packText;
    if (formatSpecifiers(packText) != formatSpecifiers(own)) return own;
    return packText;
}

std::string builtinText(int id) {
    const char* s = builtinString(id);
    return s ? std::string(s) : std::string();
}

}  // namespace easelry
