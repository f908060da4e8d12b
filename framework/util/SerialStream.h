// Stored window layouts as a plain sequence of numbers and texts: object references written as indices
// and read back as odd numbers that the reader resolves once every object of the layout exists.
#pragma once

#include "framework/util/FWIOStream.h"

#include <cstdint>
#include <vector>

// What a serial stream needs of an object it registers (views derive from this): the generation in
// which it received its index, and the index. Both are 32-bit, like the generation they compare with.
class SerialObject {
public:
    virtual ~SerialObject() = default;

    int32_t serialStamp = -1;
    int32_t serialId = 0;
};

class SerialStream : public FWIOStream {
public:
    enum Direction : int32_t { kWriting = 0, kReading = 1 };

    // A file opened for writing (direction 0) or reading (direction 1) in the given platform format.
    SerialStream(const FWString& path, int32_t direction, int32_t format);
    // A block of memory in format 0 (layouts held in resources).
    SerialStream(const void* data, uint32_t size, int32_t direction);

    virtual void WriteObjectRef(SerialObject* object);
    virtual uintptr_t ReadObjectRef();
    virtual bool IsObjectRef(uintptr_t value);
    virtual SerialObject* ResolveObjectRef(uintptr_t value);
    virtual void ReservedTakingValue(uintptr_t value);
    virtual void* ReservedGivingNull();
    virtual void RegisterObject(SerialObject* object);

    // A class writes its version byte first and reads its fields by the version it reads back.
    void WriteClassVersion(const char* className, uint8_t version);
    uint8_t ReadClassVersion(const char* className);
    void BeginClass(const char*) {}
    void EndClass(const char*, const void*, uint32_t) {}

    int32_t GetDirection() const { return direction; }
    int32_t GetFormatVersion() const { return formatVersion; }
    void SetFormatVersion(int32_t version) { formatVersion = version; }
    // The generation of this stream: every construction starts a new one.
    int32_t GetGeneration() const { return generation; }

private:
    int32_t direction;
    int32_t formatVersion = 0;
    int32_t generation;
};

// Frames the stream with a format byte and an object count and keeps the table of objects.
class GlobalSerialStream : public SerialStream {
public:
    // Reading: an object count that is negative or larger than the data could hold throws
    // FWReadFailedException before anything is allocated.
    GlobalSerialStream(const FWString& path, int32_t direction, int32_t format);
    GlobalSerialStream(const void* data, uint32_t size, int32_t direction);
    ~GlobalSerialStream() override = default;

    void FinishWriting();

    void RegisterObject(SerialObject* object) override;
    void WriteObjectRef(SerialObject* object) override;
    uintptr_t ReadObjectRef() override;            // 2i + 1, or 0 for none
    bool IsObjectRef(uintptr_t value) override;    // odd
    SerialObject* ResolveObjectRef(uintptr_t value) override;

    int32_t GetObjectCount() const { return objectCount; }

private:
    void Frame();

    uint32_t countPosition = 0;
    int32_t objectCount = 1;   // index 0 stands for no object
    std::vector<SerialObject*> table;
};

// Puts the stream back where it was when the guard was made.
class SerialStreamPositionGuard {
public:
    explicit SerialStreamPositionGuard(FWIOStream& stream) : stream(stream), position(stream.GetPosition()) {}
    ~SerialStreamPositionGuard() {
        try {
            stream.SetPosition(position);
        } catch (const FWException&) {
            // Best effort while another exception is on its way.
        }
    }
    SerialStreamPositionGuard(const SerialStreamPositionGuard&) = delete;
    SerialStreamPositionGuard& operator=(const SerialStreamPositionGuard&) = delete;

private:
    FWIOStream& stream;
    uint32_t position;
};
