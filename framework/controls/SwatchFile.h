// Swatch files: the collection file that keeps the program-wide swatch list between runs, single
// swatch files of one set, the import of 256-colour tables, and the five built-in sets.
//
// Both formats are sequences of big-endian IFF blocks (tag, int32 content size, content, no padding):
//   collection: 'sgtr' 'SWCC', 'vers' 0x010000C1, 'swcc' { u8 1, u32 n, n x 'swch' }
//   single set: 'sgtr' 'SWCH', 'vers' 0x010000C1, 'swch' { u8 1, 'strg' name, u32 m, m x (r, g, b) }
#pragma once

#include "framework/controls/SwatchSet.h"
#include "framework/util/FWFilePath.h"
#include "framework/util/FWStream.h"

#include <cstdint>

class IFFDispatcher;

inline constexpr uint32_t kSwatchFileVersion = 0x010000C1;
// Four-character codes, first character in the high byte.
inline constexpr uint32_t kSwatchCollectionSignature = 0x53574343;   // 'SWCC'
inline constexpr uint32_t kSwatchFileSignature = 0x53574348;         // 'SWCH'
inline constexpr uint32_t kSwatchListTag = 0x73776363;               // 'swcc'
inline constexpr uint32_t kSwatchSetTag = 0x73776368;                // 'swch'
// A colour table file: 256 colours of red, green, blue; anything after them is ignored.
inline constexpr uint32_t kColorTableBytes = 256 * 3;

void Swatch_WriteSetBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatchSet& set);
void Swatch_WriteListBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatchList& list);
// Reads one 'swch' block into the set. A block version 0 is refused; any other is read as 1. A name
// longer than 31 characters keeps its first 31. A colour count above 32,767 or beyond what the block
// holds is refused (IFFUnexpectedSize) before any colour is stored.
void Swatch_ReadSetBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatchSet& set);
// Appends the sets of one 'swcc' block; a set that fails to read is not appended, the ones before stay.
void Swatch_ReadListBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatchList& list);

// Written through the safe writer: a failed write leaves the previous file in place.
void Swatch_WriteCollection(const FWString& path, const CSwatchList& list);
void Swatch_WriteFile(const FWString& path, const CSwatchSet& set);
// Appends the stored sets to the list (which is not emptied first). A version below 0x010000C1 is
// refused; a later one is read the same way and reported through `version` when given.
void Swatch_ReadCollection(const FWString& path, CSwatchList& list, uint32_t* version = nullptr);
void Swatch_ReadFile(const FWString& path, CSwatchSet& set);
// A new set of 256 colours named after the file's leaf name (first 31 characters); a table shorter
// than 768 bytes throws the stream's read exception and makes no set.
CSwatchSet* Swatch_ReadColorTable(const FWString& path);

// The five built-in sets, appended in the order "System", "Black Body", "Gray Scale", "Spectrum", "Metals".
void Swatch_AppendBuiltInSets(CSwatchList& list);

// ---- the program-wide swatch list and its collection file ------------------------------------------
CSwatchList& Swatch_GetList();
// The name of the set the swatch picker last made current.
FWStr<31>& Swatch_RememberedSetName();
// The collection file "Color Swatches" in the user's own configuration folder
// ($XDG_CONFIG_HOME/Talvern, else ~/.config/Talvern), whose folders are made readable by the user only.
void Swatch_GetCollectionPath(FWFilePath& path);
// Fills the program-wide list while it is empty: the collection file when there is one; the built-in
// sets when that gives none. The built-in sets are written at once unless the file could not be read.
// A file that failed half-way, or that a later version wrote, is never written back this run.
void Swatch_LoadSwatchSets();
// The swatch picker calls this whenever it changes a set or the list.
void Swatch_NoteListChanged();
// Writes the collection only when the list changed and the stored file may be replaced. True when written.
bool Swatch_SaveSwatchSets();
// Forgets the list and the load state (for a fresh start, as in tests).
void Swatch_ResetForTests();
