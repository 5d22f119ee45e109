// Reading files for Open and replacing files safely for Save (shell/win32, the services below the frame).
#include "shell/win32/file_io.h"

#include "shell/win32/messages.h"
#include "formats/icon_io.h"
#include "shell/win32/shell.h"

namespace easelry {

namespace {

constexpr uint64_t kLargestFileRead = kLargestIconFileRead;

// Reads bytes [have, want) of an open file into `bytes`.
bool readMore(HANDLE h, std::vector<uint8_t>& bytes, size_t want) {
    const size_t have = bytes.size();
    if (want <= have) return true;
    bytes.resize(want);
    DWORD got = 0;
    return ReadFile(h, bytes.data() + have, static_cast<DWORD>(want - have), &got, nullptr) && got == want - have;
}

}  // namespace

bool readIconFileBytes(const std::string& path, std::vector<uint8_t>& bytes, Notices& notices) {
    bytes.clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0;
    const uint64_t fileSize = ok ? static_cast<uint64_t>(size.QuadPart) : 0;
    if (ok && fileSize > kLargestFileRead) {
        notices.push_back({kStringFileTooLarge, NoticeKind::Error, 0});
        ok = false;
    }
    // The header, then the directory it declares: a refused file is read no further.
    for (uint64_t wanted = 0; ok;) {
        const IconDirectoryStatus st = checkIconFileStart(bytes, fileSize, wanted);
        if (st != IconDirectoryStatus::Ok) {
            const Notices refused = iconFileStartNotices(st);
            notices.insert(notices.end(), refused.begin(), refused.end());
            ok = false;
            break;
        }
        if (wanted == 0) break;
        ok = readMore(h, bytes, size_t(wanted));
    }
    if (ok) ok = readMore(h, bytes, size_t(fileSize));
    CloseHandle(h);
    if (!ok) std::vector<uint8_t>().swap(bytes);
    return ok;
}

// A filter text of the string table ("name|pattern|name|pattern") as the
// common dialogs take it: pairs separated by zeros, ending in two zeros.
std::string dialogFilter(int id, int pairs) {
    std::string text = loadText(id), out;
    int separators = 0;
    for (char c : text) {
        if (c == '|') {
            if (++separators == 2 * pairs) break;
            out.push_back('\0');
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

bool askFilePath(HWND owner, const FileDialogRequest& request, std::string& path, DWORD& filterIndex) {
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = request.filter.c_str();
    ofn.nFilterIndex = request.filterIndex;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = request.title;
    ofn.lpstrDefExt = request.defaultExtension;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                (request.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (request.hook) {
        ofn.lpfnHook = request.hook;
        ofn.Flags |= OFN_ENABLEHOOK;
    }
    if (!(request.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return false;
    path = file;
    filterIndex = ofn.nFilterIndex;
    return true;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
              static_cast<uint64_t>(size.QuadPart) <= kLargestFileRead;
    if (ok) {
        bytes.assign(static_cast<size_t>(size.QuadPart), 0);
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(h);
    return ok;
}

namespace {

std::string folderOf(const std::string& path) {
    size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? std::string(".") : path.substr(0, at);
}

// Bytes the next writes may still put on the disk before they fail as on a
// full disk (tests); negative: no limit.
int64_t writeBudget = -1;

// Writes all of `data` at the file's position. The new content of a file
// goes through here; putting an old content back does not (`restoring`),
// as it never needs more room than it had.
bool writeAll(HANDLE h, const uint8_t* data, size_t size, bool restoring = false) {
    size_t allowed = size;
    if (!restoring && writeBudget >= 0 && uint64_t(writeBudget) < size) allowed = size_t(writeBudget);
    DWORD written = 0;
    const bool ok = allowed == 0 || (WriteFile(h, data, static_cast<DWORD>(allowed), &written, nullptr) &&
                                     written == allowed);
    if (!restoring && writeBudget >= 0) writeBudget -= int64_t(written);
    return ok && allowed == size;
}

// Whether the program runs under Wine, where a replaced file's Unix
// permissions can only be kept by keeping the file itself.
bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Copies the whole of `from` over the start of the open file `to` and cuts
// it there.
bool copyOver(HANDLE from, HANDLE to, bool restoring) {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(from, zero, nullptr, FILE_BEGIN) || !SetFilePointerEx(to, zero, nullptr, FILE_BEGIN))
        return false;
    std::vector<uint8_t> chunk(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return false;
        if (got == 0) break;
        if (!writeAll(to, chunk.data(), got, restoring)) return false;
    }
    return SetEndOfFile(to) && FlushFileBuffers(to);
}

// Under Wine: the new content is written into the existing file, which keeps
// its owner, its permissions and its links. The old content is first copied
// aside in the target's own folder; should the writing fail, it is put back,
// and the copy is removed either way.
bool replaceKeepingTheFile(const std::string& target, const std::vector<uint8_t>& bytes) {
    char backup[MAX_PATH];
    if (!GetTempFileNameA(folderOf(target).c_str(), "PXW", 0, backup)) return false;
    if (!CopyFileA(target.c_str(), backup, FALSE)) {
        DeleteFileA(backup);
        return false;
    }
    HANDLE old = CreateFileA(backup, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE h = old == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE
                                           : CreateFileA(target.c_str(), GENERIC_WRITE | GENERIC_READ, 0, nullptr,
                                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        LARGE_INTEGER zero{};
        ok = SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) && writeAll(h, bytes.data(), bytes.size()) &&
             SetEndOfFile(h) && FlushFileBuffers(h);
        if (!ok) copyOver(old, h, true);
        CloseHandle(h);
    }
    if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
    DeleteFileA(backup);
    return ok;
}

}  // namespace

void setFileWriteBudgetForTests(int64_t bytes) { writeBudget = bytes; }

// Writes `bytes` to a temporary file beside the target and puts it in the
// target's place in one step, keeping the old file's access list. On any
// failure the old file is untouched and no temporary file is left.
bool replaceFile(const std::string& target, const std::vector<uint8_t>& bytes) {
    Shell& s = shell();
    const DWORD attributes = GetFileAttributesA(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // Under Wine a new file takes the default permissions and an access list
    // put back widens them (0600 became 0775): the old file is kept instead.
    if (exists && runningUnderWine()) return replaceKeepingTheFile(target, bytes);
    // The old file's access list, put back on the new file.
    void* securityDescriptor = nullptr;
    void* dacl = nullptr;
    if (exists && s.entry.getNamedSecurityInfo) {
        constexpr int kFileObject = 1;           // SE_FILE_OBJECT
        constexpr DWORD kDaclInformation = 4;    // DACL_SECURITY_INFORMATION
        if (s.entry.getNamedSecurityInfo(target.c_str(), kFileObject, kDaclInformation, nullptr, nullptr, &dacl,
                                         nullptr, &securityDescriptor) != ERROR_SUCCESS) {
            securityDescriptor = nullptr;
            dacl = nullptr;
        }
    }
    char temp[MAX_PATH];
    bool ok = GetTempFileNameA(folderOf(target).c_str(), "PXW", 0, temp) != 0;
    if (ok) {
        HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ok = h != INVALID_HANDLE_VALUE;
        if (ok) {
            ok = writeAll(h, bytes.data(), bytes.size()) && FlushFileBuffers(h);
            ok = CloseHandle(h) && ok;
        }
        if (ok) ok = MoveFileExA(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok) DeleteFileA(temp);
    }
    if (ok && dacl && s.entry.setNamedSecurityInfo) {
        constexpr int kFileObject = 1;
        constexpr DWORD kDaclInformation = 4;
        s.entry.setNamedSecurityInfo(const_cast<char*>(target.c_str()), kFileObject, kDaclInformation, nullptr,
                                     nullptr, dacl, nullptr);
    }
    if (securityDescriptor) LocalFree(securityDescriptor);
    return ok;
}


}  // namespace easelry
