// Plug-in client functions shared by the host and the plug-ins: calling an entry point or host
// callback, the texts of plug-in error codes, and the host requests for memory ('MMAL', 'MFRE')
// and progress ('STAT'). Every request wrapper takes the caller's error word: it does nothing when
// the word is not 0 and stores the host's answer in it, so a plug-in chains requests and checks once.
#pragma once

#include "util/CountedStrings.h"

#include <cstdint>

#include "framework/plugin_api/PlugInABI.h"

// Entry points and host callbacks: (four-character code, record size, record) -> error code.
using PlugEntryFunction = PlugEntryPoint;

inline constexpr uint32_t kPlugRequestMalloc = PlugCode("MMAL");
inline constexpr uint32_t kPlugRequestFree = PlugCode("MFRE");
inline constexpr uint32_t kPlugRequestStatus = PlugCode("STAT");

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
