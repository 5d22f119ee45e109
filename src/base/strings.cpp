// The program's own texts by string number, from the generated table (base/, the bottom level).
#include "base/strings.h"

#include <algorithm>

#include "string_table.h"

namespace easelry {

std::vector<std::string> formatSpecifiers(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        const size_t start = i++;
        if (i < text.size() && text[i] == '%') continue;
        auto any = [&](std::string_view set) {
            while (i < text.size() && set.find(text[i]) != std::string_view::npos) ++i;
        };
        any("-+ #0'");
        any("0123456789*");
        if (i < text.size() && text[i] == '.') {
            ++i;
            any("0123456789*");
        }
        any("hlLqjztI64");
        if (i < text.size() && std::string_view("diouxXeEfFgGaAcspn").find(text[i]) != std::string_view::npos) {
            out.emplace_back(text.substr(start, i - start + 1));
        } else {
            out.emplace_back(text.substr(start, std::min(i, text.size()) - start));
            if (i >= text.size()) break;
            --i;  // the character after the broken specification is read again
        }
    }
    return out;
}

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
