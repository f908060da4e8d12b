// Nested tagged blocks on a stream: 4-character tag, 32-bit size of the content, then the content.
// The dispatcher writes and reads blocks, keeps the stack of open blocks, and binds persistent classes
// to tags and to the handlers that write, read and create their objects.
#pragma once

#include "framework/util/FWException.h"
#include "framework/util/FWStream.h"

#include <cstdint>
#include <typeindex>
#include <vector>

class IFFDispatcher;
class PersistentObj;

using IFFTag = uint32_t;

// 'FORM' as a number: the first character is the most significant byte.
constexpr IFFTag FW_FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

class IFFException : public FWException {
public:
    using FWException::FWException;
};
class IFFIOException : public IFFException {
public:
    using IFFException::IFFException;
};
class IFFRegistryException : public IFFException {
public:
    using IFFException::IFFException;
};

#define FW_IFF_EXCEPTION(Name, Base, text)          \
    class Name : public Base {                      \
    public:                                         \
        Name() : Base(text) {}                      \
    }

FW_IFF_EXCEPTION(IFFUnexpectedMode, IFFIOException, "attempted to change the IFF dispatcher's read/write mode");
FW_IFF_EXCEPTION(IFFBlockNotOpen, IFFIOException, "an unbalanced block end function was called");
FW_IFF_EXCEPTION(IFFUnexpectedSize, IFFIOException, "a IFF block size mismatch occurred");
FW_IFF_EXCEPTION(IFFUnexpectedIFF, IFFIOException, "an unexpected IFF type was encountered");
FW_IFF_EXCEPTION(IFFUnexpectedType, IFFIOException, "an object not match the IFF type found in the stream");
FW_IFF_EXCEPTION(IFFUnknownVersion, IFFIOException, "an unknown IFF block version was encountered");
FW_IFF_EXCEPTION(IFFCantFindType, IFFIOException, "a persistent object type was not registered with the IFF dispatcher");
FW_IFF_EXCEPTION(IFFCantFindIFF, IFFIOException, "an IFF type was not registered with the IFF dispatcher");
FW_IFF_EXCEPTION(IFFCantCreate, IFFIOException, "the dispatcher failed to create a persistent object");
FW_IFF_EXCEPTION(IFFAlreadyRegisteredType, IFFRegistryException, "an object type was registered twice");
FW_IFF_EXCEPTION(IFFAlreadyRegisteredIFF, IFFRegistryException, "an IFF block type was registered twice");

#undef FW_IFF_EXCEPTION

// Writes, reads and creates the objects of one persistent class.
class IFFInterface {
public:
    virtual ~IFFInterface() = default;
    // Registers this handler, normally through RegisterWith with its class and tag.
    virtual void Register(IFFDispatcher& dispatcher) = 0;
    // The dispatcher has begun the block and ends it afterwards.
    virtual void Write(FWStream& stream, IFFDispatcher& dispatcher, IFFTag tag, PersistentObj* object) = 0;
    // Must consume exactly size bytes.
    virtual void Read(FWStream& stream, IFFDispatcher& dispatcher, IFFTag tag, uint32_t size, PersistentObj* object) = 0;
    // A new empty object of the class registered under the tag, owned by the caller; null by default.
    virtual PersistentObj* Create(IFFTag tag);

    void RegisterWith(IFFDispatcher& dispatcher, std::type_index type, IFFTag tag);
};

class IFFDispatcher {
public:
    enum Mode : int32_t { kIdle = 0, kWriting = 1, kReading = 2 };

    struct Registration {
        std::type_index type;
        IFFTag tag;
        IFFInterface* handler;   // owned by the dispatcher
    };

    IFFDispatcher() = default;
    ~IFFDispatcher();   // deletes every handler; open blocks are dropped unchecked
    IFFDispatcher(const IFFDispatcher&) = delete;
    IFFDispatcher& operator=(const IFFDispatcher&) = delete;

    void BeginBlock(FWStream& stream, IFFTag tag);
    void EndBlock(FWStream& stream, IFFTag tag);
    IFFTag OpenBlock(FWStream& stream, uint32_t& size);
    void CloseBlock(FWStream& stream, IFFTag tag, uint32_t size);
    // The next header, without consuming it (also when reading it fails).
    IFFTag PeekBlock(FWStream& stream, uint32_t& size);

    // From now on the dispatcher owns the handler; when registering throws it stays the caller's.
    const Registration& RegisterType(std::type_index type, IFFTag tag, IFFInterface* handler);
    void UnregisterHandler(IFFInterface* handler);
    const Registration* FindByType(std::type_index type) const;
    const Registration* FindByTag(IFFTag tag) const;
    bool IsRegistered(const PersistentObj* object) const;

    void WriteObject(FWStream& stream, PersistentObj* object);
    void ReadObject(FWStream& stream, PersistentObj* object);
    PersistentObj* CreateObject(FWStream& stream);   // owned by the caller
    PersistentObj* CreateByTag(IFFTag tag);

    int32_t GetMode() const { return mode; }
    int32_t GetOpenBlockCount() const { return static_cast<int32_t>(openBlocks.size()); }

private:
    struct OpenBlockRecord {
        int32_t previousMode;
        IFFTag tag;
        uint32_t sizeFieldPosition;
        uint32_t size;
        uint64_t serial;   // tells one record from another for the guard
    };

    void Push(IFFTag tag, uint32_t sizeFieldPosition, uint32_t size);
    uint64_t InnermostSerial() const { return openBlocks.empty() ? 0 : openBlocks.back().serial; }
    void RollBack(FWStream& stream, uint32_t position, uint64_t innermost);
    template <typename Operation>
    auto Guarded(FWStream& stream, Operation operation) -> decltype(operation());

    std::vector<Registration> registrations;
    std::vector<OpenBlockRecord> openBlocks;
    int32_t mode = kIdle;
    uint64_t nextSerial = 1;
};
