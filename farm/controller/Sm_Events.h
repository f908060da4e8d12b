// The controller's events: main events that workers post to the controller, render events that the
// controller posts to a slave's worker, and stitcher events.
#pragma once

#include <cstdint>
#include <string>

#include "farm/comm/Comm_Event.h"
#include "framework/tarvik/FS_Path.h"

class Sm_MainEventIdle;
class Sm_MainEventRendering;
class Sm_MainEventStitching;
class Sm_MainEventError;
class Sm_MainEventFile;
class Sm_MainEventSlaveBusy;

class Sm_MainEventHandler : public Comm_EventHandler {
public:
    virtual void HandleSlaveBusy(const Sm_MainEventSlaveBusy& event) = 0;
    virtual void HandleFile(const Sm_MainEventFile& event) = 0;
    virtual void HandleError(const Sm_MainEventError& event) = 0;
    virtual void HandleStitching(const Sm_MainEventStitching& event) = 0;
    virtual void HandleRendering(const Sm_MainEventRendering& event) = 0;
    virtual void HandleIdle(const Sm_MainEventIdle& event) = 0;
};

// Every main event names the thread that posted it: a slave's worker or the stitcher.
class Sm_MainEvent : public Comm_Event {
public:
    explicit Sm_MainEvent(const void* source) : source_(source) {}
    const void* GetSource() const { return source_; }

private:
    const void* source_;
};

#define SM_MAIN_DISPATCH(Operation)                                                  \
    void Dispatch(Comm_EventHandler& handler) override {                             \
        if (auto* h = dynamic_cast<Sm_MainEventHandler*>(&handler)) h->Operation(*this); \
    }

class Sm_MainEventIdle : public Sm_MainEvent {
public:
    using Sm_MainEvent::Sm_MainEvent;
    SM_MAIN_DISPATCH(HandleIdle)
};

class Sm_MainEventRendering : public Sm_MainEvent {
public:
    Sm_MainEventRendering(const void* source, uint16_t value) : Sm_MainEvent(source), value_(value) {}
    uint16_t GetValue() const { return value_; }
    SM_MAIN_DISPATCH(HandleRendering)

private:
    uint16_t value_;
};

class Sm_MainEventStitching : public Sm_MainEvent {
public:
    Sm_MainEventStitching(const void* source, uint16_t value, std::string jobFolderName)
        : Sm_MainEvent(source), value_(value), jobFolderName_(std::move(jobFolderName)) {}
    uint16_t GetValue() const { return value_; }
    const std::string& GetJobFolderName() const { return jobFolderName_; }
    SM_MAIN_DISPATCH(HandleStitching)

private:
    uint16_t value_;
    std::string jobFolderName_;
};

// A failure. The stitcher also names the job whose stitch failed; slaves leave it empty.
class Sm_MainEventError : public Sm_MainEvent {
public:
    Sm_MainEventError(const void* source, std::string message, std::string jobFolderName = std::string())
        : Sm_MainEvent(source), message_(std::move(message)), jobFolderName_(std::move(jobFolderName)) {}
    const std::string& GetMessage() const { return message_; }
    const std::string& GetJobFolderName() const { return jobFolderName_; }
    SM_MAIN_DISPATCH(HandleError)

private:
    std::string message_;
    std::string jobFolderName_;
};

class Sm_MainEventFile : public Sm_MainEvent {
public:
    Sm_MainEventFile(const void* source, uint16_t value, std::string fileName, uint8_t direction)
        : Sm_MainEvent(source), value_(value), fileName_(std::move(fileName)), direction_(direction) {}
    uint16_t GetValue() const { return value_; }
    const std::string& GetFileName() const { return fileName_; }
    uint8_t GetDirection() const { return direction_; }   // 1: to the slave, 0: from it
    SM_MAIN_DISPATCH(HandleFile)

private:
    uint16_t value_;
    std::string fileName_;
    uint8_t direction_;
};

class Sm_MainEventSlaveBusy : public Sm_MainEvent {
public:
    Sm_MainEventSlaveBusy(const void* source, uint32_t ownerId, std::string ownerJobName)
        : Sm_MainEvent(source), ownerId_(ownerId), ownerJobName_(std::move(ownerJobName)) {}
    uint32_t GetOwnerId() const { return ownerId_; }
    const std::string& GetOwnerJobName() const { return ownerJobName_; }
    SM_MAIN_DISPATCH(HandleSlaveBusy)

private:
    uint32_t ownerId_;
    std::string ownerJobName_;
};
#undef SM_MAIN_DISPATCH

// --- Render events: to a slave's worker ---------------------------------------------------------------------

class Sm_RenderEventRender;
class Sm_RenderEventAbort;

class Sm_RenderEventHandler : public Comm_EventHandler {
public:
    virtual void HandleAbort(const Sm_RenderEventAbort& event) = 0;
    virtual void HandleRender(const Sm_RenderEventRender& event) = 0;
};

class Sm_RenderEventRender : public Comm_Event {
public:
    Sm_RenderEventRender(std::string jobName, std::string jobFolderName, const FS_Path& controlFile,
                         const FS_Path& outputFile, int32_t delayMs)
        : jobName_(std::move(jobName)), jobFolderName_(std::move(jobFolderName)), controlFile_(controlFile),
          outputFile_(outputFile), delayMs_(delayMs) {}
    const std::string& GetJobName() const { return jobName_; }
    const std::string& GetJobFolderName() const { return jobFolderName_; }
    const FS_Path& GetControlFile() const { return controlFile_; }
    const FS_Path& GetOutputFile() const { return outputFile_; }
    int32_t GetDelay() const { return delayMs_; }
    void Dispatch(Comm_EventHandler& handler) override {
        if (auto* h = dynamic_cast<Sm_RenderEventHandler*>(&handler)) h->HandleRender(*this);
    }

private:
    std::string jobName_;
    std::string jobFolderName_;
    FS_Path controlFile_;
    FS_Path outputFile_;
    int32_t delayMs_;
};

class Sm_RenderEventAbort : public Comm_Event {
public:
    void Dispatch(Comm_EventHandler& handler) override {
        if (auto* h = dynamic_cast<Sm_RenderEventHandler*>(&handler)) h->HandleAbort(*this);
    }
};

// --- Stitcher events ---------------------------------------------------------------------------------------

class Sm_StitcherEventStitch;
class Sm_StitcherEventAbort;

class Sm_StitcherEventHandler : public Comm_EventHandler {
public:
    virtual void HandleAbort(const Sm_StitcherEventAbort& event) = 0;
    virtual void HandleStitch(const Sm_StitcherEventStitch& event) = 0;
};

class Sm_StitcherEventStitch : public Comm_Event {
public:
    explicit Sm_StitcherEventStitch(std::string jobFolderName) : jobFolderName_(std::move(jobFolderName)) {}
    const std::string& GetJobFolderName() const { return jobFolderName_; }
    void Dispatch(Comm_EventHandler& handler) override {
        if (auto* h = dynamic_cast<Sm_StitcherEventHandler*>(&handler)) h->HandleStitch(*this);
    }

private:
    std::string jobFolderName_;
};

class Sm_StitcherEventAbort : public Comm_Event {
public:
    void Dispatch(Comm_EventHandler& handler) override {
        if (auto* h = dynamic_cast<Sm_StitcherEventHandler*>(&handler)) h->HandleAbort(*this);
    }
};
