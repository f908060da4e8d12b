// The standard blocks every IFF format uses: 'FORM' groups, 'vers', 'sgtr', 'strg' texts, 'fref' file
// references, and the 'oid1'/'oreg' pair that carries object ids. These have no guard of their own:
// after an exception a block may stay open, and the caller ends the whole file operation.
#pragma once

#include "framework/util/FWFilePath.h"
#include "framework/util/IFFDispatcher.h"

#include <string>

inline constexpr IFFTag kIFFForm = FW_FourCC("FORM");
inline constexpr IFFTag kIFFVersion = FW_FourCC("vers");
inline constexpr IFFTag kIFFSignature = FW_FourCC("sgtr");
inline constexpr IFFTag kIFFString = FW_FourCC("strg");
inline constexpr IFFTag kIFFFileRef = FW_FourCC("fref");
inline constexpr IFFTag kIFFObjectId = FW_FourCC("oid1");
inline constexpr IFFTag kIFFObjectRegistry = FW_FourCC("oreg");

void IFF_BeginForm(FWStream& stream, IFFDispatcher& dispatcher, IFFTag formType);
void IFF_EndForm(FWStream& stream, IFFDispatcher& dispatcher);
// The next block must be 'FORM'; its form type is read. The size counts the form type's 4 bytes.
IFFTag IFF_OpenForm(FWStream& stream, IFFDispatcher& dispatcher, uint32_t& size);
void IFF_CloseForm(FWStream& stream, IFFDispatcher& dispatcher, uint32_t size);
// Right after OpenBlock: passes over the content and closes the block.
void IFF_SkipBlock(FWStream& stream, IFFDispatcher& dispatcher, IFFTag tag, uint32_t size);

void IFF_WriteVersion(FWStream& stream, IFFDispatcher& dispatcher, uint32_t version);
uint32_t IFF_ReadVersion(FWStream& stream, IFFDispatcher& dispatcher);
void IFF_WriteSignature(FWStream& stream, IFFDispatcher& dispatcher, IFFTag signature);
IFFTag IFF_ReadSignature(FWStream& stream, IFFDispatcher& dispatcher);

// 'strg': version byte 1, then the characters without terminator.
void IFF_WriteCString(FWStream& stream, IFFDispatcher& dispatcher, const char* text);
void IFF_WriteString(FWStream& stream, IFFDispatcher& dispatcher, const FWString& text);
void IFF_WriteStdString(FWStream& stream, IFFDispatcher& dispatcher, const std::string& text);
// A buffer of capacity + 1 bytes: at most capacity characters and a 0; a longer text is cut.
void IFF_ReadCString(FWStream& stream, IFFDispatcher& dispatcher, char* buffer, uint32_t capacity);
// The whole text. A block whose size cannot hold its version byte, or claims more bytes than the
// stream has left, throws IFFUnexpectedSize before anything is allocated.
void IFF_ReadString(FWStream& stream, IFFDispatcher& dispatcher, FWString& text);
void IFF_ReadStdString(FWStream& stream, IFFDispatcher& dispatcher, std::string& text);

// 'fref': version byte 1, a 'strg' with the path text, the separator byte. A failed read leaves the
// path unchanged; a stored separator is turned into the path's own.
void IFF_WriteFileRef(FWStream& stream, IFFDispatcher& dispatcher, const FWFilePath& path);
void IFF_ReadFileRef(FWStream& stream, IFFDispatcher& dispatcher, FWFilePath& path);

void IFF_WriteObjectId(FWStream& stream, IFFDispatcher& dispatcher, uint32_t id);
uint32_t IFF_ReadObjectId(FWStream& stream, IFFDispatcher& dispatcher);
// Writing: an 'oreg' block before the objects, patched with the range of ids written after them.
void IFF_BeginObjectRegistry(FWStream& stream, IFFDispatcher& dispatcher);
void IFF_PatchObjectRegistry(FWStream& stream);
// Reading: starts the id translation of the load; returns the new next free id.
uint32_t IFF_ReadObjectRegistry(FWStream& stream, IFFDispatcher& dispatcher);
// Ends the load: FinishLoad of every object, then the translation stops.
void IFF_EndObjectRegistry();
