// The shared parts of the plug-in interface: home directory, copying out, text wrapper, object registry.
#include "framework/plugin_api/ApiSupport.h"

#include <cstring>
#include <unordered_map>

namespace {

const FS_Path* gHomeDirectory = nullptr;

std::unordered_map<void*, Api_Deleter>& Objects() {
    static std::unordered_map<void*, Api_Deleter> objects;
    return objects;
}

}  // namespace

void Api_SetHomeDirectoryRef(const FS_Path* folder) { gHomeDirectory = folder; }

const FS_Path* Api_GetHomeDirectoryRef() { return gHomeDirectory; }

FS_Path* Api_MakeFolderRef(const FS_Path& source) {
    auto* folder = new FS_Path(source);
    folder->RemoveLastName();
    return folder;
}

void Api_DestroyFolderRef(FS_Path* folder) {
    if (folder == nullptr) return;
    if (gHomeDirectory == folder) gHomeDirectory = nullptr;
    delete folder;
}

Api_HomeDirectoryScope::Api_HomeDirectoryScope(const FS_Path* folder)
    : previous(gHomeDirectory), changed(folder != nullptr) {
    if (changed) gHomeDirectory = folder;
}

Api_HomeDirectoryScope::~Api_HomeDirectoryScope() {
    if (changed) gHomeDirectory = previous;
}

void Api_CopyOut(const char* text, uint32_t length, char* buffer, int* size) {
    if (buffer == nullptr || size == nullptr || *size <= 0) return;
    uint32_t n = length < uint32_t(*size - 1) ? length : uint32_t(*size - 1);
    if (n > 0) std::memcpy(buffer, text, n);
    buffer[n] = 0;
    *size = int(n) + 1;
}

OV_TempString::OV_TempString(const char* callerText) {
    text = const_cast<char*>(callerText);
    length = uint32_t(std::strlen(callerText));
}

void Api_RememberObject(void* object, Api_Deleter deleter) {
    if (object != nullptr) Objects()[object] = deleter;
}

void Api_ForgetObject(void* object) { Objects().erase(object); }

bool Api_DestroyObject(void* object) {
    auto found = Objects().find(object);
    if (found == Objects().end()) return false;
    Api_Deleter deleter = found->second;
    Objects().erase(found);
    deleter(object);
    return true;
}
