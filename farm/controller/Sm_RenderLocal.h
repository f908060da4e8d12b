// The local render slot: slave 0, which renders on the controller's own machine through the renderer
// program "Zedivu" of the controller's folder, driven through the shared status block.
#pragma once

#include <cstdint>

#include "farm/comm/Comm_Event.h"
#include "farm/controller/Sm_Events.h"
#include "framework/tarvik/FS_Path.h"

class Ss_StatusBlock;

class Sm_RenderLocal : public Comm_QueueThread, public Sm_RenderEventHandler {
public:
    static constexpr uint32_t kPollPeriodMs = 1000;

    Sm_RenderLocal(Comm_EventQueue& controllerQueue, Ss_StatusBlock& block)
        : controllerQueue_(controllerQueue), block_(block) {}
    ~Sm_RenderLocal() override;

    void RequestStop() override;
    void HandleAbort(const Sm_RenderEventAbort& event) override;
    void HandleRender(const Sm_RenderEventRender& event) override;
    // Points the frame's output entry at "Skeldar_Output.img" of the program folder and every other entry
    // back at the file where it lies on this machine.
    void PrepareControlFile(const FS_Path& controlFile);

protected:
    void Run() override;

private:
    Comm_EventQueue& controllerQueue_;
    FS_Path localOutput_;
    Ss_StatusBlock& block_;
};
