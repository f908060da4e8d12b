// Engine plug-in libraries: allowed folders, the name rule, loading and unloading, error texts.
#include "renderengine/control/Rplg.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>


namespace {

std::string gPlugInFolder;
std::string gShaderFolder;

// The folder with links resolved and a '/' at its end; empty when it is not set or does not exist.
std::string ResolvedFolder(const std::string& folder) {
    if (folder.empty()) return {};
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return {};
    std::string text = resolved;
    if (text.back() != '/') text += '/';
    return text;
}

void SetCounted(unsigned char* text, const char* s) {
    size_t n = std::strlen(s);
    if (n > 255) n = 255;
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, s, n);
}

}  // namespace

void RPLG_SetLibraryFolders(const char* plugInFolder, const char* shaderFolder) {
    gPlugInFolder = plugInFolder != nullptr ? plugInFolder : "";
    gShaderFolder = shaderFolder != nullptr ? shaderFolder : "";
}

bool RPLG_AllowedLibraryPath(const char* path, LibraryKind kind, char* resolved) {
    std::string folder = ResolvedFolder(kind == LibraryKind::PlugIn ? gPlugInFolder : gShaderFolder);
    if (folder.empty() || path == nullptr || path[0] != '/') return false;
    char real[PATH_MAX];
    if (realpath(path, real) == nullptr) return false;
    size_t n = std::strlen(real);
    if (n >= kEnginePathBytes || n <= folder.size() || std::strncmp(real, folder.c_str(), folder.size()) != 0)
        return false;
    std::memcpy(resolved, real, n + 1);
    return true;
}

bool RPLG_PrepareLibraryName(const char* name, char* prepared) {
    size_t n = std::strlen(name);
    if (n >= kEnginePathBytes) return false;
    std::string text = name;
    bool dotNearEnd = false;
    for (size_t i = n >= 4 ? n - 4 : 0; i < n; ++i) dotNearEnd = dotNearEnd || text[i] == '.';
    if (n <= 1022 && !dotNearEnd) text += '.';
    size_t out = 0;
    for (unsigned char c : text) {
        if (c >= 128 || std::strchr("\"*<>?|", c) != nullptr || c == 0) continue;
        prepared[out++] = char(c);
    }
    prepared[out] = 0;
    return true;
}

void* RPLG_OpenLibrary(const char* prepared, LibraryKind kind, int32_t* status) {
    std::string name = prepared;
    // A trailing dot asks for the name without a default extension: the file is the name itself.
    if (!name.empty() && name.back() == '.') name.pop_back();
    char resolved[kEnginePathBytes];
    if (!RPLG_AllowedLibraryPath(name.c_str(), kind, resolved)) {
        *status = kRplgStatusNotAllowed;
        return nullptr;
    }
    void* module = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) *status = kRplgStatusNoLibrary;
    return module;
}

void RPLG_LoadLibrary(const char* name, PlugEntryPoint* entry, void** module, int32_t* status) {
    *entry = nullptr;
    *module = nullptr;
    if (*status != 0) return;
    char prepared[kEnginePathBytes + 1];
    if (name == nullptr || !RPLG_PrepareLibraryName(name, prepared)) {
        *status = kRplgStatusNoLibrary;
        return;
    }
    *module = RPLG_OpenLibrary(prepared, LibraryKind::PlugIn, status);
    if (*module == nullptr) return;
    *status = kRplgStatusOk;
    for (const char* symbol : {"main", "Main", "MAIN"}) {
        void* address = dlsym(*module, symbol);
        if (address != nullptr) {
            *entry = reinterpret_cast<PlugEntryPoint>(address);
            return;
        }
    }
    *status = kRplgStatusNoEntry;
}

bool RPLG_UnloadLibrary(void** module, int32_t* status) {
    bool freed = *module == nullptr || dlclose(*module) == 0;
    *module = nullptr;
    if (*status == 0) *status = freed ? 0 : kRplgStatusUnloadFailed;
    return freed;
}

void RPLG_ErrorText(int32_t code, unsigned char* text) {
    const char* s = "";
    switch (code) {
        case 0: s = "No plug-in error"; break;
        case 1: s = "Plug-in could not allocate needed memory"; break;
        case 2: s = "Unsupported plug-in command was received"; break;
        case 3: s = "Incompatible plug-in parameter record was received"; break;
        case 4: s = "The user canceled the plug-in operation"; break;
        case 5: s = "A plug-in command was received out of sequence"; break;
        case 6: s = "Plug-in could not get a required resource"; break;
        case 8: s = "A requested plug-in feature or mode is not supported"; break;
        default: break;
    }
    SetCounted(text, s);
}

void RPLG_DescribeError(int32_t code, const PlugCallHeader* header, PlugEntryPoint entry, unsigned char* text) {
    RPLG_ErrorText(code, text);
    if (text[0] != 0 || entry == nullptr) return;
    PlugDescRecord record{};
    if (header != nullptr) record.header = *header;
    record.code = code;
    int32_t answer = entry(FourCC("DESC"), sizeof record, &record);
    if (answer != 0 || record.text[0] == 0) {
        SetCounted(text, "Unknown plug-in error reported");
        return;
    }
    std::memcpy(text, record.text, size_t(record.text[0]) + 1);
}
