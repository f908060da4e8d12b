// Nested tagged blocks on a stream, the stack of open blocks and the registry of persistent classes.
#include "framework/util/IFFDispatcher.h"

#include "framework/util/PersistentObj.h"

#include <algorithm>

PersistentObj* IFFInterface::Create(IFFTag) {
    return nullptr;
}

void IFFInterface::RegisterWith(IFFDispatcher& dispatcher, std::type_index type, IFFTag tag) {
    dispatcher.RegisterType(type, tag, this);
}

IFFDispatcher::~IFFDispatcher() {
    for (Registration& r : registrations) delete r.handler;
}

void IFFDispatcher::Push(IFFTag tag, uint32_t sizeFieldPosition, uint32_t size) {
    openBlocks.push_back({mode, tag, sizeFieldPosition, size, nextSerial++});
}

// After a failed guarded operation: the block it pushed goes, the mode is idle when no block is left
// open, and the stream stands where the operation began.
void IFFDispatcher::RollBack(FWStream& stream, uint32_t position, uint64_t innermost) {
    if (InnermostSerial() != innermost && !openBlocks.empty()) openBlocks.pop_back();
    if (openBlocks.empty()) mode = kIdle;
    try {
        stream.SetPosition(position);
    } catch (const FWException&) {
        // The stream itself failed; the first exception is the one to report.
    }
}

template <typename Operation>
auto IFFDispatcher::Guarded(FWStream& stream, Operation operation) -> decltype(operation()) {
    uint32_t position = stream.GetPosition();
    uint64_t innermost = InnermostSerial();
    try {
        return operation();
    } catch (...) {
        RollBack(stream, position, innermost);
        throw;
    }
}

void IFFDispatcher::BeginBlock(FWStream& stream, IFFTag tag) {
    Guarded(stream, [&] {
        if (mode == kReading) throw IFFUnexpectedMode();
        stream.WriteUInt32(tag);
        uint32_t sizeField = FWU_WriteSizePlaceholder(stream);
        Push(tag, sizeField, 0);
        mode = kWriting;
    });
}

void IFFDispatcher::EndBlock(FWStream& stream, IFFTag tag) {
    Guarded(stream, [&] {
        if (openBlocks.empty()) throw IFFBlockNotOpen();
        if (mode == kReading) throw IFFUnexpectedMode();
        OpenBlockRecord& record = openBlocks.back();
        if (record.tag != tag) throw IFFUnexpectedIFF();
        uint32_t end = stream.GetPosition();
        FWU_PatchSInt32(stream, record.sizeFieldPosition, static_cast<int32_t>(end - record.sizeFieldPosition - 4));
        mode = record.previousMode;
        openBlocks.pop_back();
    });
}

IFFTag IFFDispatcher::OpenBlock(FWStream& stream, uint32_t& size) {
    return Guarded(stream, [&] {
        if (mode == kWriting) throw IFFUnexpectedMode();
        IFFTag tag = stream.ReadUInt32();
        uint32_t sizeField = stream.GetPosition();
        uint32_t readSize = stream.ReadUInt32();
        Push(tag, sizeField, readSize);
        mode = kReading;
        size = readSize;
        return tag;
    });
}

void IFFDispatcher::CloseBlock(FWStream& stream, IFFTag tag, uint32_t size) {
    Guarded(stream, [&] {
        if (openBlocks.empty()) throw IFFBlockNotOpen();
        if (mode != kReading) throw IFFUnexpectedMode();
        OpenBlockRecord& record = openBlocks.back();
        if (record.tag != tag) throw IFFUnexpectedIFF();
        if (record.size != size) throw IFFUnexpectedSize();
        uint64_t consumed = static_cast<uint64_t>(stream.GetPosition()) - record.sizeFieldPosition;
        if (consumed != static_cast<uint64_t>(size) + 4) throw IFFUnexpectedSize();
        mode = record.previousMode;
        openBlocks.pop_back();
    });
}

IFFTag IFFDispatcher::PeekBlock(FWStream& stream, uint32_t& size) {
    FWStreamPositionSaver saver(stream);
    IFFTag tag = stream.ReadUInt32();
    size = stream.ReadUInt32();
    return tag;
}

const IFFDispatcher::Registration& IFFDispatcher::RegisterType(std::type_index type, IFFTag tag, IFFInterface* handler) {
    if (FindByType(type)) throw IFFAlreadyRegisteredType();
    if (FindByTag(tag)) throw IFFAlreadyRegisteredIFF();
    registrations.push_back({type, tag, handler});
    return registrations.back();
}

void IFFDispatcher::UnregisterHandler(IFFInterface* handler) {
    if (!handler) return;
    registrations.erase(std::remove_if(registrations.begin(), registrations.end(),
                                       [&](const Registration& r) { return r.handler == handler; }),
                        registrations.end());
    delete handler;
}

const IFFDispatcher::Registration* IFFDispatcher::FindByType(std::type_index type) const {
    for (const Registration& r : registrations)
        if (r.type == type) return &r;
    return nullptr;
}

const IFFDispatcher::Registration* IFFDispatcher::FindByTag(IFFTag tag) const {
    for (const Registration& r : registrations)
        if (r.tag == tag) return &r;
    return nullptr;
}

bool IFFDispatcher::IsRegistered(const PersistentObj* object) const {
    return object && FindByType(std::type_index(typeid(*object)));
}

void IFFDispatcher::WriteObject(FWStream& stream, PersistentObj* object) {
    Guarded(stream, [&] {
        const Registration* entry = object ? FindByType(std::type_index(typeid(*object))) : nullptr;
        if (!entry) throw IFFCantFindType();
        IFFTag tag = entry->tag;
        IFFInterface* handler = entry->handler;
        BeginBlock(stream, tag);
        handler->Write(stream, *this, tag, object);
        EndBlock(stream, tag);
    });
}

void IFFDispatcher::ReadObject(FWStream& stream, PersistentObj* object) {
    Guarded(stream, [&] {
        uint32_t size;
        IFFTag tag = OpenBlock(stream, size);
        const Registration* byTag = FindByTag(tag);
        if (!byTag) throw IFFCantFindIFF();
        const Registration* byType = object ? FindByType(std::type_index(typeid(*object))) : nullptr;
        if (!byType) throw IFFCantFindType();
        if (byTag != byType) throw IFFUnexpectedType();
        byTag->handler->Read(stream, *this, tag, size, object);
        CloseBlock(stream, tag, size);
    });
}

PersistentObj* IFFDispatcher::CreateObject(FWStream& stream) {
    return Guarded(stream, [&]() -> PersistentObj* {
        uint32_t size;
        IFFTag tag = OpenBlock(stream, size);
        const Registration* entry = FindByTag(tag);
        if (!entry) throw IFFCantFindIFF();
        IFFInterface* handler = entry->handler;
        PersistentObj* object = handler->Create(tag);
        if (!object) throw IFFCantCreate();
        try {
            handler->Read(stream, *this, tag, size, object);
            CloseBlock(stream, tag, size);
        } catch (...) {
            delete object;
            throw;
        }
        return object;
    });
}

PersistentObj* IFFDispatcher::CreateByTag(IFFTag tag) {
    const Registration* entry = FindByTag(tag);
    if (!entry) throw IFFCantFindIFF();
    return entry->handler->Create(tag);
}
