#include "animator/scene/ByteBlockRecords.h"

#include <cstring>
#include <new>

#include "animator/scene/ElementKinds.h"

ByteBlockRecord* StrRec_New(NodeHeader* owner) {
    auto* block = new ByteBlockRecord{};
    Node_Init(&block->header, kKindByteBlock, kCategorySubRecord);
    block->owner = owner;
    return block;
}

void StrRec_Append(ByteBlockRecord** head, ByteBlockRecord* block) {
    if (!head || !block) return;
    if (!*head) {
        Node_ClearLinks(&block->header);
        *head = block;
        return;
    }
    Node_InsertAfter(Node_GetLast(&(*head)->header), &block->header);
}

ByteBlockRecord* StrRec_Next(const ByteBlockRecord* block) {
    return block ? reinterpret_cast<ByteBlockRecord*>(block->header.next) : nullptr;
}

int32_t StrRec_Count(const ByteBlockRecord* head) { return head ? Node_Count(&head->header) : 0; }

void StrRec_SetData(ByteBlockRecord* block, const uint8_t* bytes, int32_t n) {
    if (!block) return;
    delete[] block->data;
    block->data = nullptr;
    block->size = 0;
    if (n <= 0) return;
    block->data = new uint8_t[size_t(n)];
    if (bytes) std::memcpy(block->data, bytes, size_t(n));
    else std::memset(block->data, 0, size_t(n));
    block->size = n;
}

void StrRec_FreeList(ByteBlockRecord** head) {
    if (!head) return;
    for (ByteBlockRecord* b = *head; b;) {
        ByteBlockRecord* next = StrRec_Next(b);
        delete[] b->data;
        delete b;
        b = next;
    }
    *head = nullptr;
}

ByteBlockRecord* ByteBlock_New(NodeHeader* owner) { return StrRec_New(owner); }

ByteBlockRecord* ByteBlock_NewFilled(NodeHeader* owner, const uint8_t* name, const uint32_t* colour, int32_t size) {
    ByteBlockRecord* block = StrRec_New(owner);
    try {
        ByteBlock_SetName(block, name);
        ByteBlock_SetColour(block, colour);
        StrRec_SetData(block, nullptr, size);
    } catch (...) {
        ByteBlock_Delete(&block);
        throw;
    }
    return block;
}

void ByteBlock_Delete(ByteBlockRecord** block) {
    if (!block) return;
    if (*block) {
        delete[] (*block)->data;
        delete *block;
    }
    *block = nullptr;
}

void ByteBlock_CopyInto(const ByteBlockRecord* from, ByteBlockRecord* to) {
    if (!from || !to || from == to) return;
    std::memcpy(to->name, from->name, sizeof to->name);
    to->colour = from->colour;
    StrRec_SetData(to, from->data, from->data ? from->size : 0);
    to->size = from->size > 0 && from->data ? from->size : 0;
}

void ByteBlock_FreeList(ByteBlockRecord** head) { StrRec_FreeList(head); }

void ByteBlock_LinkAfterHead(ByteBlockRecord** head, ByteBlockRecord* block) {
    if (!head || !block) return;
    if (!*head) {
        Node_ClearLinks(&block->header);
        *head = block;
        return;
    }
    Node_InsertAfter(&(*head)->header, &block->header);
}

ByteBlockRecord* ByteBlock_CopyList(const ByteBlockRecord* head, NodeHeader* owner) {
    ByteBlockRecord* copy = nullptr;
    try {
        for (const ByteBlockRecord* b = head; b; b = StrRec_Next(b)) {
            ByteBlockRecord* c = ByteBlock_New(owner);
            try {
                ByteBlock_CopyInto(b, c);
            } catch (...) {
                ByteBlock_Delete(&c);
                throw;
            }
            ByteBlock_LinkAfterHead(&copy, c);
        }
    } catch (const std::bad_alloc&) {
        // A block that cannot be made is left out, as is every one after it.
    }
    return copy;
}

NodeHeader* ByteBlock_GetOwner(const ByteBlockRecord* block) { return block ? block->owner : nullptr; }
uint8_t* ByteBlock_GetData(const ByteBlockRecord* block) { return block ? block->data : nullptr; }
int32_t ByteBlock_GetSize(const ByteBlockRecord* block) { return block ? block->size : 0; }

void ByteBlock_GetName(const ByteBlockRecord* block, uint8_t* counted) {
    if (!counted) return;
    if (!block) {
        counted[0] = 0;
        return;
    }
    std::memcpy(counted, block->name, size_t(block->name[0]) + 1);
}

void ByteBlock_SetName(ByteBlockRecord* block, const uint8_t* counted) {
    if (!block) return;
    std::memset(block->name, 0, sizeof block->name);
    if (counted) std::memcpy(block->name, counted, size_t(counted[0]) + 1);
}

void ByteBlock_GetColour(const ByteBlockRecord* block, uint32_t* colour) {
    if (colour) *colour = block ? block->colour : 0;
}

void ByteBlock_SetColour(ByteBlockRecord* block, const uint32_t* colour) {
    if (block && colour) block->colour = *colour;
}

void ByteBlock_Fill(ByteBlockRecord* block, uint8_t value) {
    if (block && block->data && block->size > 0) std::memset(block->data, value, size_t(block->size));
}

void ByteBlock_Invert(ByteBlockRecord* block) {
    if (!block || !block->data) return;
    for (int32_t i = 0; i < block->size; ++i) block->data[i] = uint8_t(~block->data[i]);
}
