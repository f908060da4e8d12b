// The scrap file: the one private file through which clipboard data pass between the project file's
// chunk writers and readers (which work on file streams) and memory. It is made for one copy or paste
// and deleted after it; its name is unique to this process and it is created exclusively with mode
// 0600, so no other process or user shares it, and it is removed at exit.
#pragma once
#include <cstdint>
#include <string>

// The scrap file's path: a name drawn once per process in $TMPDIR (else /tmp).
void Scrap_MakePath(std::string* path);
// Creates the file when it does not exist (exclusively, 0600, never through a link); true when it
// exists as this process's file afterwards. Nothing throws.
bool Scrap_Prepare(std::string* path);
void Scrap_Delete();
// The whole file in a new buffer the caller frees with delete[]; null (size 0) when it cannot be read.
// An empty file gives a buffer of no bytes and size 0.
uint8_t* Scrap_ReadAll(int32_t* size);
// Writes size bytes into a new scrap file and leaves its path in *path; false (nothing written) when
// the file already exists or cannot be made. The bytes are outside input: whoever reads them back
// must check every size and count against what is there.
bool Scrap_WriteAll(const void* data, int32_t size, std::string* path);
