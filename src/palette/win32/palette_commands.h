#pragma once
// Open Palette (1050, the palette window's 1132) and Save Palette (1051, 1133).
#include <string>

namespace easelry {

// With an empty path the Open dialog asks for the file.
bool openPaletteCommand(const std::string& path = {});
bool savePaletteCommand(const std::string& path = {});

}  // namespace easelry
