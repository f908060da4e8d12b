// The registry's read side over the per-user settings file, the program's path, error texts and the
// ANSI code page (Mac Roman) to UTF-16.
#include "platform/win32/Win32Shell.h"
#include "platform/win32/MacRoman.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <strings.h>
#include <unistd.h>

struct Win32Key {
    std::string path;   // "HKEY_CURRENT_USER\Software\..."
};

namespace {

struct Value {
    DWORD type;
    std::string bytes;
};

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string RootName(HKEY root) {
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    return "";
}

std::string DwordBytes(DWORD value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::string SettingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder = config && *config ? config : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.config";
    return folder + "/Talvern/registry.ini";
}

// Keys and value names are compared ignoring case, as the registry does.
std::map<std::string, std::map<std::string, Value>> ReadRegistry() {
    std::map<std::string, std::map<std::string, Value>> keys;
    // The desktop shows file-name extensions.
    keys[Lower("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced")]["hidefileext"] =
        Value{REG_DWORD, DwordBytes(0)};
    std::ifstream in(SettingsFile());
    std::string line, key;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            key = Lower(line.substr(1, line.size() - 2));
            keys[key];
            continue;
        }
        if (key.empty() || line.empty() || line[0] != '"') continue;
        size_t close = line.find('"', 1);
        if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != '=') continue;
        std::string name = Lower(line.substr(1, close - 1));
        std::string data = line.substr(close + 2);
        if (data.rfind("dword:", 0) == 0) {
            char* end = nullptr;
            unsigned long number = std::strtoul(data.c_str() + 6, &end, 16);
            if (end && *end == 0 && data.size() > 6) keys[key][name] = Value{REG_DWORD, DwordBytes(DWORD(number))};
        } else if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
            keys[key][name] = Value{REG_SZ, data.substr(1, data.size() - 2) + std::string(1, '\0')};
        }
    }
    return keys;
}

thread_local DWORD gLastError = 0;

}  // namespace

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, REGSAM, HKEY* key) {
    if (!key) return ERROR_FILE_NOT_FOUND;
    *key = nullptr;
    std::string path = RootName(root);
    if (path.empty()) {
        if (!root) return ERROR_FILE_NOT_FOUND;
        path = root->path;
    }
    if (subKey && *subKey) path += "\\" + std::string(subKey);
    auto keys = ReadRegistry();
    if (!keys.count(Lower(path))) return ERROR_FILE_NOT_FOUND;
    *key = new Win32Key{path};
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (!key || RootName(key) != "") return ERROR_FILE_NOT_FOUND;
    auto keys = ReadRegistry();
    auto found = keys.find(Lower(key->path));
    if (found == keys.end()) return ERROR_FILE_NOT_FOUND;
    auto value = found->second.find(Lower(name ? name : ""));
    if (value == found->second.end()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->second.type;
    DWORD needed = DWORD(value->second.bytes.size());
    if (data) {
        if (!size || *size < needed) {
            if (size) *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value->second.bytes.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (!key || RootName(key) != "") return ERROR_SUCCESS;
    delete key;
    return ERROR_SUCCESS;
}

DWORD GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        gLastError = DWORD(errno);
        buffer[0] = 0;
        return 0;
    }
    // As on Win32: a path that does not fit is cut, still ended by a 0, and the size is returned.
    DWORD n = std::min<DWORD>(DWORD(length), size - 1);
    std::memcpy(buffer, path, n);
    buffer[n] = 0;
    return DWORD(length) < size ? n : size;
}

DWORD GetLastError() { return gLastError; }
void SetLastError(DWORD code) { gLastError = code; }

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, char* buffer, DWORD size, void*) {
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer || size == 0) return 0;
    char text[256];
    const char* message = strerror_r(int(messageId), text, sizeof text);
    std::string line = std::string(message ? message : "Unknown error") + ".\r\n";
    DWORD n = std::min<DWORD>(DWORD(line.size()), size - 1);
    std::memcpy(buffer, line.data(), n);
    buffer[n] = 0;
    return n;
}

UINT GetACP() { return 10000; }

int MultiByteToWideChar(UINT, DWORD, const char* text, int length, char16_t* wide, int size) {
    if (!text) return 0;
    size_t count = length < 0 ? std::strlen(text) + 1 : size_t(length);
    std::u16string out;
    for (size_t i = 0; i < count; ++i) {
        char32_t c = MacRoman_ToUnicode(static_cast<unsigned char>(text[i]));
        if (c > 0xFFFF) c = 0xFFFD;
        out.push_back(char16_t(c));
    }
    if (!wide || size == 0) return int(out.size());
    if (int(out.size()) > size) return 0;
    std::memcpy(wide, out.data(), out.size() * sizeof(char16_t));
    return int(out.size());
}
