#include "animator/scene/ByteBlockRecords.h"

#include <cstring>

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
