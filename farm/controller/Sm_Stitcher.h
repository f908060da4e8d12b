// The stitcher: copies the frame images of a finished job, in frame order, into the job's final output
// file, one job at a time, reporting its progress to the controller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "farm/comm/Comm_Event.h"
#include "farm/controller/Sm_Events.h"

class Sm_Stitcher : public Comm_QueueThread, public Sm_StitcherEventHandler {
public:
    explicit Sm_Stitcher(Comm_EventQueue& controllerQueue) : controllerQueue_(controllerQueue) {}
    ~Sm_Stitcher() override;

    void HandleAbort(const Sm_StitcherEventAbort& event) override;
    void HandleStitch(const Sm_StitcherEventStitch& event) override;

protected:
    void Run() override { RunLoop(*this); }

private:
    Comm_EventQueue& controllerQueue_;
};

// Bytes of a buffer of width by height pixels of 4 bytes; 0 when either side is not positive or the
// product does not fit.
size_t Sm_PixelBufferBytes(int32_t width, int32_t height);
