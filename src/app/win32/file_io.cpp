#include "app/win32/file_io.h"

#include "app/win32/messages.h"
#include "formats/icon_io.h"
#include "app/win32/shell.h"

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
}  // namespace

// Writes `bytes` to a temporary file beside the target and puts it in the
// target's place in one step, keeping the old file's access list. On any
// failure the old file is untouched and no temporary file is left.
bool replaceFile(const std::string& target, const std::vector<uint8_t>& bytes) {
    Shell& s = shell();
    // The old file's access list, put back on the new file.
    void* securityDescriptor = nullptr;
    void* dacl = nullptr;
    bool exists = GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES;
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
            DWORD written = 0;
            ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size() && FlushFileBuffers(h);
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
