// The string records (byte blocks) of a group in project files: FORM 'strg' with one FORM 'stri' per
// record, in list order.
#pragma once
#include <cstdint>

#include "animator/scene/ByteBlockRecords.h"
#include "framework/tarvik/Strm_Stream.h"

// Nothing for an empty list.
void Prj_WriteStringList(Strm_Stream& stream, const ByteBlockRecord* first);
void Prj_WriteStringChunk(Strm_Stream& stream, const ByteBlockRecord* record);
// A new list for the owner, in the order of the file. When anything throws, the records read so far
// are freed and the exception passes on.
ByteBlockRecord* Prj_ReadStringList(Strm_Stream& stream, int64_t size, NodeHeader* owner);
// 'data' must hold exactly the length 'size' gave before it; anything else is a damaged record.
void Prj_ReadStringChunk(Strm_Stream& stream, int64_t size, ByteBlockRecord* record);
