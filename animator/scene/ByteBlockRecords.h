// Byte blocks: the named, coloured blocks of bytes that a group keeps in a list of its own (its
// string records). Sub-records of kind 24, linked through their headers.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

struct ByteBlockRecord {
    NodeHeader header;    // kind 24, category 0
    NodeHeader* owner;    // the group that keeps the block
    int32_t size;         // bytes of data
    uint8_t* data;        // owned; null when empty
    uint8_t name[256];    // counted string, at most 255 characters
    uint32_t colour;      // stored most significant byte first
};

// A new block of the owner with an empty name, colour 0 and no data; not in a list.
ByteBlockRecord* StrRec_New(NodeHeader* owner);
// Appends the block at the end of the list whose head the caller keeps (an empty list takes it as head).
void StrRec_Append(ByteBlockRecord** head, ByteBlockRecord* block);
ByteBlockRecord* StrRec_Next(const ByteBlockRecord* block);
int32_t StrRec_Count(const ByteBlockRecord* head);
// Replaces the block's data with a copy of n bytes (none for n <= 0).
void StrRec_SetData(ByteBlockRecord* block, const uint8_t* bytes, int32_t n);
// Frees every block of the list with its data and clears the head.
void StrRec_FreeList(ByteBlockRecord** head);

// ---- The byte-block operations by their record names ----
// Every operation accepts null blocks: getters answer 0 or null, the others do nothing.
ByteBlockRecord* ByteBlock_New(NodeHeader* owner);   // as StrRec_New
// A new block with that name (counted, at most 255 characters), colour and a zeroed buffer of size bytes.
ByteBlockRecord* ByteBlock_NewFilled(NodeHeader* owner, const uint8_t* name, const uint32_t* colour, int32_t size);
void ByteBlock_Delete(ByteBlockRecord** block);   // frees data and record, clears the pointer
// Name, colour and size, and a buffer of the target's own holding a copy of the data.
void ByteBlock_CopyInto(const ByteBlockRecord* from, ByteBlockRecord* to);
void ByteBlock_FreeList(ByteBlockRecord** head);
// Copies for the new owner: the first copy is the head and every further copy is linked directly after
// it, so first, second, third copy to first, third, second (what every byte-block list reader does too).
ByteBlockRecord* ByteBlock_CopyList(const ByteBlockRecord* head, NodeHeader* owner);
// Links block directly after the head of *head (as the head when the list is empty).
void ByteBlock_LinkAfterHead(ByteBlockRecord** head, ByteBlockRecord* block);
NodeHeader* ByteBlock_GetOwner(const ByteBlockRecord* block);
uint8_t* ByteBlock_GetData(const ByteBlockRecord* block);
int32_t ByteBlock_GetSize(const ByteBlockRecord* block);
void ByteBlock_GetName(const ByteBlockRecord* block, uint8_t* counted);   // 256 bytes
void ByteBlock_SetName(ByteBlockRecord* block, const uint8_t* counted);
void ByteBlock_GetColour(const ByteBlockRecord* block, uint32_t* colour);
void ByteBlock_SetColour(ByteBlockRecord* block, const uint32_t* colour);
void ByteBlock_Fill(ByteBlockRecord* block, uint8_t value);
void ByteBlock_Invert(ByteBlockRecord* block);
