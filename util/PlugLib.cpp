// Plug-in client functions and plug-in error texts.
#include "util/PlugLib.h"

#include <cstring>

namespace {

int32_t Call(const PlugCallHeader* header, uint32_t request, int32_t size, void* record) {
    if (!header || !header->callback) return kPlugBadParameters;
    return header->callback(request, size, record);
}

void CopyCounted(uint8_t* destination, const PStr* source) {
    uint8_t n = source ? source[0] : 0;
    destination[0] = n;
    if (n) std::memcpy(destination + 1, source + 1, n);
}

} // namespace

int32_t PlugLib_CallEntry(uint32_t code, int32_t size, void* record, PlugEntryFunction entry) {
    return entry(code, size, record);
}

void PlugLib_ErrorText(int32_t code, PStr* out) {
    const char* text = "";
    switch (code) {
    case kPlugNoError: text = "No plug-in error"; break;
    case kPlugOutOfMemory: text = "Plug-in could not allocate needed memory"; break;
    case kPlugUnsupportedCommand: text = "Unsupported plug-in command was received"; break;
    case kPlugBadParameters: text = "Incompatible plug-in parameter record was received"; break;
    case kPlugUserCanceled: text = "The user canceled the plug-in operation"; break;
    case kPlugOutOfSequence: text = "A plug-in command was received out of sequence"; break;
    case kPlugMissingResource: text = "Plug-in could not get a required resource"; break;
    case kPlugUnsupportedFeature: text = "A requested plug-in feature or mode is not supported"; break;
    default: break;
    }
    Str_CopyCToPascal(out, text);
}

void PlugLib_MemMalloc(const PlugCallHeader* header, int32_t* error, int32_t size, void** pointer) {
    if (*error != 0) return;
    HostAllocateRecord record = {header ? header->instance : nullptr, size, *pointer};
    *error = Call(header, kPlugRequestMalloc, int32_t(sizeof record), &record);
    *pointer = record.block;
}

void PlugLib_MemFree(const PlugCallHeader* header, int32_t* error, void* pointer) {
    if (*error != 0) return;
    HostFreeRecord record = {header ? header->instance : nullptr, pointer};
    *error = Call(header, kPlugRequestFree, int32_t(sizeof record), &record);
}

void PlugLib_BeginStatus(const PlugCallHeader* header, HostStatusRec* status, const PStr* text1, const PStr* text2,
                         int32_t firstValue, int32_t lastValue, float fraction, int32_t currentValue, int32_t* error) {
    status->instance = header ? header->instance : nullptr;
    status->fraction = fraction;
    CopyCounted(status->text1, text1);
    CopyCounted(status->text2, text2);
    status->firstValue = firstValue;
    status->lastValue = lastValue;
    status->currentValue = currentValue;
    status->started = 0;
    PlugLib_SendStatus(header, status, fraction, currentValue, error);
}

void PlugLib_SendStatus(const PlugCallHeader* header, HostStatusRec* status, float fraction, int32_t currentValue,
                        int32_t* error) {
    if (*error != 0) return;
    status->instance = header ? header->instance : nullptr;
    status->fraction = fraction;
    status->currentValue = currentValue;
    *error = Call(header, kPlugRequestStatus, int32_t(sizeof(HostStatusRec)), status);
}

void PlugLib_EndStatus(const PlugCallHeader* header, HostStatusRec* status, int32_t* error) {
    if (*error != 0 || status->started == 0) return;
    PlugLib_SendStatus(header, status, 1.0f, status->lastValue, error);
}

void PlugLib_Idle() {}
