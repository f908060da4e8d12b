// Stored window layouts: object references as indices, resolved after the whole layout is read.
#include "framework/util/SerialStream.h"

#include <cstddef>

namespace {

int32_t gGeneration = 0;

int32_t NextGeneration() {
    return ++gGeneration;
}

}  // namespace

SerialStream::SerialStream(const FWString& path, int32_t newDirection, int32_t format)
    : FWIOStream(path, newDirection == kWriting ? 1 : 0, format), direction(newDirection), generation(NextGeneration()) {}

SerialStream::SerialStream(const void* data, uint32_t size, int32_t newDirection)
    : FWIOStream(data, size, 0), direction(newDirection), generation(NextGeneration()) {}

void SerialStream::WriteObjectRef(SerialObject*) {}
uintptr_t SerialStream::ReadObjectRef() { return 0; }
bool SerialStream::IsObjectRef(uintptr_t) { return false; }
SerialObject* SerialStream::ResolveObjectRef(uintptr_t) { return nullptr; }
void SerialStream::ReservedTakingValue(uintptr_t) {}
void* SerialStream::ReservedGivingNull() { return nullptr; }
void SerialStream::RegisterObject(SerialObject*) {}

void SerialStream::WriteClassVersion(const char* className, uint8_t version) {
    WriteUInt8(version);
    BeginClass(className);
}

uint8_t SerialStream::ReadClassVersion(const char* className) {
    uint8_t version = ReadUInt8();
    BeginClass(className);
    return version;
}

GlobalSerialStream::GlobalSerialStream(const FWString& path, int32_t direction, int32_t format)
    : SerialStream(path, direction, format) {
    Frame();
}

GlobalSerialStream::GlobalSerialStream(const void* data, uint32_t size, int32_t direction)
    : SerialStream(data, size, direction) {
    Frame();
}

void GlobalSerialStream::Frame() {
    if (GetDirection() == kWriting) {
        WriteUInt8(1);
        countPosition = WriteSizePlaceholder();
        return;
    }
    ReadUInt8();   // the format byte; its value does not matter
    int32_t count = ReadSInt32();
    // Every index in use is written at least once as a 4-byte reference or registration, so a count
    // beyond the data's size is damage.
    if (count < 0 || static_cast<uint32_t>(count) > GetSize()) throw FWReadFailedException();
    objectCount = count;
    table.assign(static_cast<size_t>(count), nullptr);
}

void GlobalSerialStream::FinishWriting() {
    PatchSInt32(countPosition, objectCount);
}

void GlobalSerialStream::RegisterObject(SerialObject* object) {
    if (!object) return;
    if (GetDirection() == kReading) {
        if (object->serialId >= 0 && static_cast<size_t>(object->serialId) < table.size())
            table[static_cast<size_t>(object->serialId)] = object;
        return;
    }
    if (object->serialStamp == GetGeneration()) return;
    object->serialId = objectCount++;
    object->serialStamp = GetGeneration();
}

void GlobalSerialStream::WriteObjectRef(SerialObject* object) {
    RegisterObject(object);
    WriteSInt32(object ? object->serialId : 0);
}

uintptr_t GlobalSerialStream::ReadObjectRef() {
    int32_t index = ReadSInt32();
    if (index == 0) return 0;
    return static_cast<uintptr_t>(2 * static_cast<int64_t>(index) + 1);
}

bool GlobalSerialStream::IsObjectRef(uintptr_t value) {
    return (value & 1) != 0;
}

SerialObject* GlobalSerialStream::ResolveObjectRef(uintptr_t value) {
    if (value <= 1 || (value & 1) == 0) return nullptr;
    uintptr_t index = value / 2;
    return index < table.size() ? table[index] : nullptr;
}
