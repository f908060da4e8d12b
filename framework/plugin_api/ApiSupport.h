// What every function of the exported plug-in interface shares: the registered home directory, the copying out
// of texts, the text wrapper around a caller's string, and the objects the one destroy function
// may delete.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWString.h"

#include <cstdint>

// --- Home directory ---------------------------------------------------------------------------------------------
// One registration for the process, not owned by the interface. A host registers a plug-in's folder before it
// calls the plug-in; the folder a host registers around a callback into a plug-in is that plug-in's own.

void Api_SetHomeDirectoryRef(const FS_Path* folder);   // null: none
const FS_Path* Api_GetHomeDirectoryRef();
// A new folder: the source path less its last name. Destroying it clears the registration when it is the
// registered folder, so the registration never points at a destroyed folder.
FS_Path* Api_MakeFolderRef(const FS_Path& source);
void Api_DestroyFolderRef(FS_Path* folder);

// Registers a folder for its scope's life and puts back the one registered before: callbacks into a plug-in (its
// dialogs, controls, views and timers) run with the folder of the plug-in that made the object, not that of the
// plug-in called last. A null folder leaves the registration as it is.
class Api_HomeDirectoryScope {
public:
    explicit Api_HomeDirectoryScope(const FS_Path* folder);
    ~Api_HomeDirectoryScope();
    Api_HomeDirectoryScope(const Api_HomeDirectoryScope&) = delete;
    Api_HomeDirectoryScope& operator=(const Api_HomeDirectoryScope&) = delete;

private:
    const FS_Path* previous;
    bool changed;
};

// --- Texts ------------------------------------------------------------------------------------------------------

// The size a buffer needs for the text and its NUL.
inline int Api_TextSize(const FWString& text) { return int(text.GetLength()) + 1; }
// Size 0 or less: nothing written, size unchanged. Size 1: one NUL. Otherwise at most size - 1 characters and a
// NUL, and the size becomes the characters copied + 1. Nothing for a null buffer or size pointer.
void Api_CopyOut(const char* text, uint32_t length, char* buffer, int* size);
inline void Api_CopyOut(const FWString& text, char* buffer, int* size) {
    Api_CopyOut(text.GetText(), text.GetLength(), buffer, size);
}

// Wraps a caller's NUL-terminated text without copying it; never kept beyond the call that made it.
class OV_TempString final : public FWString {
public:
    explicit OV_TempString(const char* callerText);
    void SetLength(uint32_t) override {}
};

// --- Objects the destroy function deletes -----------------------------------------------------------------------
// The four destroy names share one function. It deletes only what the interface made and has not deleted yet (a
// context passed to a callback, or a pointer of any other kind, is left alone).

using Api_Deleter = void (*)(void* object);
void Api_RememberObject(void* object, Api_Deleter deleter);
void Api_ForgetObject(void* object);
bool Api_DestroyObject(void* object);   // false when the object is not one the interface made
