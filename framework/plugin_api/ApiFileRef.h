// The record behind a plug-in's file reference, and the full path every file operation of the interface uses.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWString.h"

#include <cstdint>

struct OV_FileRefRecord {
    FS_Path directory;           // OV_GetFileDirectory hands out this field itself
    FWDynamicString name;        // normally without its extension
    uint32_t type = 0;           // four-character code, 0 for none
    FWDynamicString extension;   // without the dot
};

// For the life of a full-path operation: the record's extension counts as one of its type's extensions when the
// registry does not already list it, and is taken out again afterwards, also when the operation fails.
class Api_ExtensionRegistration {
public:
    explicit Api_ExtensionRegistration(const OV_FileRefRecord& file);
    ~Api_ExtensionRegistration();
    Api_ExtensionRegistration(const Api_ExtensionRegistration&) = delete;
    Api_ExtensionRegistration& operator=(const Api_ExtensionRegistration&) = delete;

private:
    uint32_t type = 0;
    FWDynamicString added;       // empty when nothing was registered
};

// The directory with the name appended as the last name and the record's type.
void Api_FileRefToPath(const OV_FileRefRecord& file, FS_Path& path);
// The native text of that path; call it while an Api_ExtensionRegistration for the record lives.
void Api_FullPathText(const OV_FileRefRecord& file, FWString& text);
