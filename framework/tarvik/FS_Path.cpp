// File references, their native text, and the registry of file types and extensions.
#include "framework/tarvik/FS_Path.h"

#include "framework/tarvik/internal/TarvikInternal.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr uint32_t kMaxExtensionLength = 31;

struct FileTypeRegistry {
    std::multimap<uint32_t, std::string> extensionsOfType;   // keeps registration order per type
    std::map<std::string, uint32_t> typeOfExtension;
    std::map<uint32_t, uint32_t> creatorOfType;
};

std::unique_ptr<FileTypeRegistry> gRegistry;

FileTypeRegistry& Registry() {
    if (!gRegistry) gRegistry = std::make_unique<FileTypeRegistry>();
    return *gRegistry;
}

char LowerAscii(char c);

std::string NormalizeExtension(const char* text, uint32_t length) {
    std::string extension(text, length < kMaxExtensionLength ? length : kMaxExtensionLength);
    for (char& c : extension) c = LowerAscii(c);
    return extension;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::vector<std::string> ExtensionsOf(uint32_t type) {
    std::vector<std::string> result;
    if (!gRegistry) return result;
    auto range = gRegistry->extensionsOfType.equal_range(type);
    for (auto it = range.first; it != range.second; ++it) result.push_back(it->second);
    return result;
}

std::string FileName(const FS_Path& path) {
    const FWString& last = path.LastName();
    std::string name(last.GetText(), last.GetLength());
    std::vector<std::string> extensions = ExtensionsOf(path.GetFileType());
    if (extensions.empty()) return name;
    auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        std::string tail = name.substr(dot + 1);
        for (const std::string& extension : extensions)
            if (EqualIgnoringAsciiCase(tail, extension)) return name;
    }
    return name + "." + extensions.front();
}

}  // namespace

namespace tarvik_internal {

void CreateFileTypeRegistry() { gRegistry = std::make_unique<FileTypeRegistry>(); }
void DestroyFileTypeRegistry() { gRegistry.reset(); }

std::string NativeFilePath(const FS_Path& path) {
    std::string text;
    uint32_t count = path.GetNumNames();
    if (count == 0) return text;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        text.append(path.GetName(i).GetText(), path.GetName(i).GetLength());
        text += '/';
    }
    return text + FileName(path);
}

std::string NativeDirectoryPath(const FS_Path& path) {
    std::string text;
    for (uint32_t i = 0; i < path.GetNumNames(); ++i) {
        text.append(path.GetName(i).GetText(), path.GetName(i).GetLength());
        text += '/';
    }
    return text;
}

}  // namespace tarvik_internal

const FWString& FS_Path::GetName(uint32_t index) const {
    return index < names.size() ? names[index] : names.back();
}

bool FS_Path::IsEqual(const FS_Path& a, const FS_Path& b) {
    if (a.names.size() != b.names.size()) return false;
    for (size_t i = 0; i < a.names.size(); ++i)
        if (!a.names[i].IsEqual(b.names[i])) return false;
    return true;
}

bool FS_Path::IsLess(const FS_Path& a, const FS_Path& b) {
    size_t n = a.names.size() < b.names.size() ? a.names.size() : b.names.size();
    for (size_t i = 0; i < n; ++i) {
        if (a.names[i].IsLess(b.names[i])) return true;
        if (b.names[i].IsLess(a.names[i])) return false;
    }
    return a.names.size() < b.names.size();
}

void FS_GetNativePath(const FS_Path& path, FWString& text) {
    std::string native = tarvik_internal::NativeFilePath(path);
    text.Assign(native.data(), static_cast<uint32_t>(native.size()));
}

void FS_GetNativeDirectoryPath(const FS_Path& path, FWString& text) {
    std::string native = tarvik_internal::NativeDirectoryPath(path);
    text.Assign(native.data(), static_cast<uint32_t>(native.size()));
}

void FS_SetFromNativePath(FS_Path& path, const char* text) {
    path.Clear();
    std::string native(text);
    auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    // A drive letter from a path stored on another system stands for the root.
    if (native.size() >= 2 && native[1] == ':' &&
        ((native[0] >= 'A' && native[0] <= 'Z') || (native[0] >= 'a' && native[0] <= 'z')) &&
        (native.size() == 2 || isSeparator(native[2]))) {
        native = "/" + native.substr(native.size() == 2 ? 2 : 3);
    }
    std::string last;
    size_t start = 0;
    while (start <= native.size()) {
        size_t end = start;
        while (end < native.size() && !isSeparator(native[end])) ++end;
        std::string piece = native.substr(start, end - start);
        if (end == native.size()) {
            // The text after the last separator; a trailing separator adds no empty name.
            if (!piece.empty() || native.empty() || !isSeparator(native.back())) path.AppendCName(piece.c_str());
            last = piece;
            break;
        }
        path.AppendCName(piece.c_str());
        start = end + 1;
    }
    auto dot = last.rfind('.');
    if (dot != std::string::npos) {
        FWDynamicString extension(last.c_str() + dot + 1);
        uint32_t type = FS_GetFileTypeOfExtension(extension);
        if (type != 0) path.SetFileType(type);
    }
}

void FS_GetFileName(const FS_Path& path, FWString& name) {
    std::string text = FileName(path);
    name.Assign(text.data(), static_cast<uint32_t>(text.size()));
}

uint32_t FS_GetFileTypeOfName(const FS_Path& path) {
    if (path.GetNumNames() == 0) return 0;
    const FWString& last = path.LastName();
    std::string name(last.GetText(), last.GetLength());
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return 0;
    return FS_GetFileTypeOfExtension(FWDynamicString(name.c_str() + dot + 1));
}

void FS_RegisterFileType(uint32_t type, const FWString& extension, uint32_t creator) {
    std::string key = NormalizeExtension(extension.GetText(), extension.GetLength());
    FileTypeRegistry& registry = Registry();
    registry.extensionsOfType.emplace(type, key);   // equal keys keep insertion order
    registry.typeOfExtension[key] = type;
    registry.creatorOfType[type] = creator;
}

void FS_UnregisterFileType(uint32_t type) {
    if (!gRegistry) return;
    for (const std::string& extension : ExtensionsOf(type)) gRegistry->typeOfExtension.erase(extension);
    gRegistry->extensionsOfType.erase(type);
    gRegistry->creatorOfType.erase(type);
}

void FS_UnregisterExtension(uint32_t type, const FWString& extension) {
    std::vector<std::string> extensions = ExtensionsOf(type);
    if (extensions.empty()) return;
    std::string text(extension.GetText(), extension.GetLength());
    if (extensions.size() == 1) {
        if (extensions.front() == text) FS_UnregisterFileType(type);
        return;
    }
    auto range = gRegistry->extensionsOfType.equal_range(type);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == text) {
            gRegistry->typeOfExtension.erase(text);
            gRegistry->extensionsOfType.erase(it);
            return;
        }
    }
}

void FS_GetPrimaryExtension(uint32_t type, FWString& extension) {
    std::vector<std::string> extensions = ExtensionsOf(type);
    if (extensions.empty()) {
        extension.SetLength(0);
        return;
    }
    extension.Assign(extensions.front().data(), static_cast<uint32_t>(extensions.front().size()));
}

void FS_GetExtensionsOfType(uint32_t type, std::vector<FWDynamicString>& extensions) {
    extensions.clear();
    for (const std::string& extension : ExtensionsOf(type)) extensions.emplace_back(extension.c_str());
}

uint32_t FS_GetFileTypeOfExtension(const FWString& extension) {
    if (!gRegistry) return 0;
    auto it = gRegistry->typeOfExtension.find(NormalizeExtension(extension.GetText(), extension.GetLength()));
    return it == gRegistry->typeOfExtension.end() ? 0 : it->second;
}

uint32_t FS_GetCreatorOfType(uint32_t type) {
    if (!gRegistry) return 0;
    auto it = gRegistry->creatorOfType.find(type);
    return it == gRegistry->creatorOfType.end() ? 0 : it->second;
}
