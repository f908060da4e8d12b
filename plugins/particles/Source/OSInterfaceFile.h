// The plug-in's layer over the host's file functions: 0 for success, -1 for failure. Also the preview folder
// ("SLBasicPreviews" beside the host's home folder, one subfolder per particle system) and the preferences file
// "SpindrelBasic Preferences", whose content is one 160-byte record in little-endian order.
#pragma once

#include "framework/plugin_api/OVInterface.h"

#include <cstdint>
#include <string>

namespace spindrel {

constexpr int32_t kPreferenceRecordSize = 160;
// The default preference record, byte for byte.
const uint8_t* DefaultPreferenceRecord();

class OSInterfaceFile_c {
public:
    static int32_t OpenFile(OV_FileRef file, OV_Stream* stream, int32_t mode, int32_t deleteFirst);
    static int32_t DeleteFileByRef(OV_FileRef file);
    static int32_t CloseFile(OV_FileRef file, OV_Stream stream);
    static int32_t WriteBytes(int32_t* count, const void* data, OV_Stream stream);
    static int32_t ReadBytes(int32_t* count, void* buffer, OV_Stream stream);
    static int32_t SetPosition(OV_Stream stream, int32_t position);
    static int32_t WriteText(int32_t ignored, OV_Stream stream, const char* text);
    // The subfolder must be one safe name (see SafePreviewFolderName); anything else is refused with -1.
    static int32_t MakePreviewFileRef(OV_FileRef* out, const char* subfolder, const char* name, uint32_t type);
    static int32_t CreatePreviewFolder(const char* subfolder);
    static int32_t MakeTempFileRef(OV_FileRef* out, const char* name, uint32_t type);
    static void ReadPreferences(uint8_t record[kPreferenceRecordSize]);
    static void WritePreferences(const uint8_t record[kPreferenceRecordSize]);
};

// Whether a name from project data can be used as the preview subfolder: one path component, no separators,
// not "." or "..", printable, at most 63 characters.
bool IsSafePreviewFolderName(const char* name);
// The name itself when it is safe, else a fresh "Preview" name with digits.
std::string SafePreviewFolderName(const char* name);

}  // namespace spindrel
