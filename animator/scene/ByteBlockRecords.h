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
