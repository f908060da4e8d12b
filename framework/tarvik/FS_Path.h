// The portable reference to a file or folder: a list of names and a four-character file type, plus the
// program-wide registry that maps file types to file-name extensions.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>
#include <vector>

// Host paths use '/'. The first name is the volume: an empty name for a path that begins at the root.
class FS_Path {
public:
    FS_Path() = default;
    FS_Path(const FS_Path&) = default;
    FS_Path& operator=(const FS_Path&) = default;

    void AppendName(const FWString& name) { names.emplace_back(name); }
    void AppendCName(const char* name) { names.emplace_back(name); }
    void RemoveLastName() { if (!names.empty()) names.pop_back(); }   // the type stays
    void Clear() { names.clear(); fileType = 0; }

    uint32_t GetNumNames() const { return static_cast<uint32_t>(names.size()); }
    // Must not be called on a reference without names; an index past the end gives the last name.
    const FWString& GetName(uint32_t index) const;
    const FWString& LastName() const { return names.back(); }

    uint32_t GetFileType() const { return fileType; }
    void SetFileType(uint32_t type) { fileType = type; }

    // Same names byte for byte, in order; types are not compared.
    static bool IsEqual(const FS_Path& a, const FS_Path& b);
    // Name lists in the framework string order; a proper prefix comes first; types are not compared.
    static bool IsLess(const FS_Path& a, const FS_Path& b);

private:
    std::vector<FWDynamicString> names;
    uint32_t fileType = 0;   // four-character code, 0 for none
};

// File form: the names joined by '/', the last one with its type's extension (FS_GetFileName).
void FS_GetNativePath(const FS_Path& path, FWString& text);
// Directory form: every name followed by '/'. Empty text for a reference without names.
void FS_GetNativeDirectoryPath(const FS_Path& path, FWString& text);
// Replaces names and type from native text. Stored paths written on other systems are accepted:
// '\' separates names as '/' does, and a leading drive letter ("C:") becomes the root. A trailing
// separator adds no empty last name. The type comes from the last name's extension when registered.
void FS_SetFromNativePath(FS_Path& path, const char* text);
// The last name, with a dot and the type's primary extension appended unless it already ends in one of
// the type's extensions (compared ignoring ASCII case).
void FS_GetFileName(const FS_Path& path, FWString& name);
// The type registered for the last name's extension; 0 when none or without names.
uint32_t FS_GetFileTypeOfName(const FS_Path& path);

// Extensions are stored lower-case, without the dot, cut to 31 characters. The first extension
// registered for a type is its primary extension.
void FS_RegisterFileType(uint32_t type, const FWString& extension, uint32_t creator);
void FS_UnregisterFileType(uint32_t type);
// With one extension equal to the text, the whole type goes; with several, the extension stops
// meaning the type and leaves the type's list.
void FS_UnregisterExtension(uint32_t type, const FWString& extension);
void FS_GetPrimaryExtension(uint32_t type, FWString& extension);   // empty when none
void FS_GetExtensionsOfType(uint32_t type, std::vector<FWDynamicString>& extensions);
uint32_t FS_GetFileTypeOfExtension(const FWString& extension);      // 0 when not registered
uint32_t FS_GetCreatorOfType(uint32_t type);                         // 0 when none
