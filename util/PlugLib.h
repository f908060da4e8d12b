// Plug-in client functions shared by the host and the plug-ins: calling an entry point or host
// callback, the texts of plug-in error codes, and the host requests for memory ('MMAL', 'MFRE')
// and progress ('STAT'). Every request wrapper takes the caller's error word: it does nothing when
// the word is not 0 and stores the host's answer in it, so a plug-in chains requests and checks once.
#pragma once

#include "util/CountedStrings.h"

#include <cstddef>
#include <cstdint>

// Entry points and host callbacks: (four-character code, record size, record) → error code.
using PlugEntryFunction = int32_t (*)(uint32_t code, int32_t size, void* record);

inline constexpr uint32_t kPlugRequestMalloc = 0x4D4D414C;   // 'MMAL'
inline constexpr uint32_t kPlugRequestFree = 0x4D465245;     // 'MFRE'
inline constexpr uint32_t kPlugRequestStatus = 0x53544154;   // 'STAT'

// Plug-in error codes.
enum PlugError : int32_t {
    kPlugNoError = 0,
    kPlugOutOfMemory = 1,
    kPlugUnsupportedCommand = 2,
    kPlugBadParameters = 3,
    kPlugUserCanceled = 4,
    kPlugOutOfSequence = 5,
    kPlugMissingResource = 6,
    kPlugUnsupportedFeature = 8,
};

// The header at the start of every record the host sends a plug-in. Field order and number widths
// as the interface defines them; pointers are native.
struct PlugCallHeader {
    void* dataA;
    int32_t sizeA;
    void* dataB;
    int32_t sizeB;
    PlugEntryFunction callback;   // the host callback
    int32_t instance;             // the plug-in instance
};

// 'MMAL': in, the block to resize or null; out, the block from the host.
struct PlugMemRequestRecord {
    int32_t instance;
    int32_t size;
    void* pointer;
};

// 'MFRE'.
struct PlugMemReleaseRecord {
    int32_t instance;
    void* pointer;
};

// 'STAT', kept by the plug-in for the whole job: 536 bytes, no pointers.
struct HostStatusRec {
    int32_t instance;
    float fraction;             // 0.0 to 1.0
    uint8_t text1[256];         // counted strings
    uint8_t text2[256];
    int32_t firstValue;
    int32_t lastValue;
    int32_t currentValue;
    int32_t started;            // 0 until the host has taken the record; the host then sets it
};
inline constexpr int32_t kHostStatusRecBytes = 536;
static_assert(sizeof(HostStatusRec) == kHostStatusRecBytes);
static_assert(offsetof(HostStatusRec, text2) == 264);
static_assert(offsetof(HostStatusRec, firstValue) == 520);
static_assert(offsetof(HostStatusRec, started) == 532);

int32_t PlugLib_CallEntry(uint32_t code, int32_t size, void* record, PlugEntryFunction entry);
// Codes without a text (7, 9, negative ...) give the empty text. out holds at least 256 bytes.
void PlugLib_ErrorText(int32_t code, PStr* out);

// A header without a callback answers kPlugBadParameters instead of being called.
void PlugLib_MemMalloc(const PlugCallHeader* header, int32_t* error, int32_t size, void** pointer);
void PlugLib_MemFree(const PlugCallHeader* header, int32_t* error, void* pointer);
// Fills the whole record (also when the error word is set), then sends it as PlugLib_SendStatus.
void PlugLib_BeginStatus(const PlugCallHeader* header, HostStatusRec* status, const PStr* text1, const PStr* text2,
                         int32_t firstValue, int32_t lastValue, float fraction, int32_t currentValue, int32_t* error);
void PlugLib_SendStatus(const PlugCallHeader* header, HostStatusRec* status, float fraction, int32_t currentValue,
                        int32_t* error);
// Sends fraction 1.0 and the last value once more, only for a status the host has taken.
void PlugLib_EndStatus(const PlugCallHeader* header, HostStatusRec* status, int32_t* error);
void PlugLib_Idle();   // an empty hook
