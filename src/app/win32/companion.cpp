// The companion services built into the program: interface font, language choice, Help dialogs (app/win32, the
// frame).
#include "app/win32/companion.h"

#include <string>

#include "shell/win32/messages.h"
#include "shell/win32/shell.h"
#include "resources/resource.h"

namespace easelry {

namespace {

// packChosen reads the choice under these two names and chooseLanguage writes it, as the text "1"
// or "0".
constexpr char kLanguageSection[] = "Language";
constexpr char kUsePackValue[] = "Use Pack";

bool packFileExists() {
    std::string path = shell().programDir + "\\easelry.lpk";
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A folder that happens to have the pack's name does not count as the pack.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The user's language choice: the built-in texts until the pack is chosen
// (Help > Language), so that a pack lying beside the program changes nothing
// by itself.
bool packChosen() {
    Shell& s = shell();
    if (!s.store) return false;
    // Only the exact text "1" chooses the pack; any other text leaves the built-in language.
    return s.store->readText(kLanguageSection, kUsePackValue, 8) == "1";
}

void showPlainDialog(HWND owner, int id) { showButtonDialog(id, owner, shell().programIcon); }

// Ends with 0 for Cancel, 1 for the built-in texts and 2 for the pack, which chooseLanguage
// decodes.
INT_PTR CALLBACK languageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    HWND list = GetDlgItem(dialog, IDC_LANGUAGE_LIST);
    switch (message) {
        case WM_INITDIALOG: {
            std::string builtIn = loadText(IDS_LANGUAGE_BUILTIN);
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(builtIn.c_str()));
            // The pack gets its line, at index 1, only while its file is there.
            if (packFileExists())
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("easelry.lpk"));
            bool pack = shell().languagePackLoaded;
            SendMessageA(list, LB_SETCURSEL, pack ? 1 : 0, 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // Anything but index 1, no selection included, counts as the built-in texts.
                EndDialog(dialog, SendMessageA(list, LB_GETCURSEL, 0, 0) == 1 ? 2 : 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

// Both are needed: the stored choice survives while the file is absent and takes effect again when
// it returns.
bool prepareLanguage(HWND, int) { return packChosen() && packFileExists(); }

bool isMultiByteLanguage() {
    CPINFO info{};
    // True for double-byte ANSI code pages. A code page with longer characters, such as UTF-8 with
    // up to 4 bytes, gives false.
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2;
}

void releaseLanguage(int) {}

// Each call creates a new font, which the caller owns and has to delete.
HFONT getInterfaceFont() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return CreateFontIndirectA(&metrics.lfMessageFont);
    // If the system metrics cannot be read, a copy of the stock font is made, so the caller can
    // delete the result in either case.
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return CreateFontIndirectA(&font);
}


void showAbout(HWND owner) { showPlainDialog(owner, IDD_ABOUT); }
void showInternetServices(HWND frame) { showPlainDialog(frame, IDD_INTERNET_SERVICES); }
void showIconsOnline(HWND frame) { showPlainDialog(frame, IDD_ICONS_ONLINE); }
void checkLatestVersion(HWND frame) { showPlainDialog(frame, IDD_CHECK_VERSION); }

void chooseLanguage(HWND frame) {
    Shell& s = shell();
    INT_PTR choice = runDialog(IDD_LANGUAGE, frame, languageDialogProc, 0);
    // Cancel and a negative result leave the stored choice untouched.
    if (choice <= 0) return;
    bool pack = choice == 2;
    if (s.store) s.store->writeText(kLanguageSection, kUsePackValue, pack ? "1" : "0");
    // A message goes out only if the choice differs from what is loaded now. It is posted, so the
    // language changes after this call has returned.
    if (pack != s.languagePackLoaded) PostMessageA(frame, s.msgLoadLanguage, pack ? 1 : 0, 1);
}

}  // namespace easelry
