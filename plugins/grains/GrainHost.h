// The host's OV_ functions the grain plug-in calls, bound by name from the program that loaded it. A name the
// program does not export is reported once; its binding stays null and its callers fail (no frame is read).
#pragma once

#include "framework/plugin_api/OVInterface.h"

namespace grain {

struct HostFunctions {
    decltype(&OV_GetHomeDirectory) getHomeDirectory = nullptr;
    decltype(&OV_DestroyDirectoryRef) destroyDirectoryRef = nullptr;
    decltype(&OV_MakeFileRef) makeFileRef = nullptr;
    decltype(&OV_DestroyFileRef) destroyFileRef = nullptr;
    decltype(&OV_OpenFileStream) openFileStream = nullptr;
    decltype(&OV_CloseStream) closeStream = nullptr;
    decltype(&OV_ReadUInt8) readUInt8 = nullptr;
    decltype(&OV_ReadSInt16) readSInt16 = nullptr;
    decltype(&OV_ReadUInt16) readUInt16 = nullptr;
    decltype(&OV_ReadUInt32) readUInt32 = nullptr;
    decltype(&OV_ReadFloat32) readFloat32 = nullptr;

    bool Streams() const {
        return getHomeDirectory && destroyDirectoryRef && makeFileRef && destroyFileRef && openFileStream &&
               closeStream && readUInt8 && readSInt16 && readUInt16 && readUInt32 && readFloat32;
    }
};

const HostFunctions& Host();

}  // namespace grain
