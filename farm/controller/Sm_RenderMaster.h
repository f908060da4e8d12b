// A render master drives one remote render node for the controller: per frame it reserves the node, sends
// the files the frame needs, has it render, polls its progress, fetches the image and releases the node,
// reporting each step to the controller's queue.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "farm/comm/Comm_Event.h"
#include "farm/comm/Net_Connection.h"
#include "farm/comm/SKC_Commands.h"
#include "farm/controller/Sm_Events.h"

class Sm_RenderMaster;

// The client of one frame: its transfer progress goes to the controller as file events.
class Sm_SKC : public SKC_RenderControl {
public:
    Sm_SKC(const Net_Address& node, Comm_EventQueue& controllerQueue, const void* source)
        : SKC_RenderControl(node), controllerQueue_(controllerQueue), source_(source) {}

protected:
    void ReportProgress(const std::string& name, uint8_t sending, uint64_t done, uint64_t total) override;

private:
    Comm_EventQueue& controllerQueue_;
    const void* source_;
};

class Sm_RenderMaster : public Comm_QueueThread, public Sm_RenderEventHandler {
public:
    static constexpr uint32_t kPollPeriodMs = 500;

    Sm_RenderMaster(Comm_EventQueue& controllerQueue, const Net_Address& node)
        : controllerQueue_(controllerQueue), node_(node) {}
    ~Sm_RenderMaster() override;

    // From the user-interface thread: stops the thread, wakes it and ends a transfer under way.
    void RequestStop() override;
    void HandleAbort(const Sm_RenderEventAbort& event) override;
    void HandleRender(const Sm_RenderEventRender& event) override;
    // Sends every input file of the frame under its transfer name, then the rewritten control file.
    void SendFrameFiles(SKC_RenderControl& client, const FS_Path& controlFile);
    const Net_Address& GetNode() const { return node_; }

protected:
    void Run() override;

private:
    void SetClient(Sm_SKC* client);

    Comm_EventQueue& controllerQueue_;
    Net_Address node_;
    // The client of the frame in hand, read by RequestStop from another thread.
    std::mutex clientLock_;
    Sm_SKC* client_ = nullptr;
};

// A file whose name holds '~' or '$' keeps its name on the node.
bool Sm_KeepsOwnName(const FS_Path& path);
// The node's name of an input file: "mat_", the Adler-32 of the native path (moved on past ids already
// used in this frame) as "%08X", a dot and the extension of the file's type. Records the id in used.
std::string Sm_MakeTransferName(const FS_Path& path, std::set<uint32_t>& used);
// The standard Adler-32 checksum, starting value 1.
uint32_t Sm_Adler32(const void* data, size_t size);
// The user's message for an exception's class name (filled by Sm_FillErrorTexts); null when none.
const char* Sm_ErrorText(const std::string& className);
void Sm_FillErrorTexts();
