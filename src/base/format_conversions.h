// The printf conversion specifications of a text (base/, the bottom level):
// the rules by which a language pack's text is used in place of the
// program's own, shared with the build tool that makes the packs.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace easelry {

// The printf conversion specifications of a text in order, each whole
// ("%d", "%02X", "%-*s"); "%%" is a literal and not listed. A '%' that does
// not begin a complete specification is listed as it stands, so that it
// never matches a real one.
inline std::vector<std::string> formatSpecifiers(std::string_view text) {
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

}  // namespace easelry
