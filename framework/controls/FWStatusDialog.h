// The status window: a small modeless window without buttons that stacks progress entries one below
// the other while a long operation runs. The owner adds its processes, updates them and the window,
// and deletes the window at the end.
#pragma once

#include "framework/app/FWAppWindow.h"
#include "framework/controls/StatusBar.h"
#include "framework/util/FWList.h"

class FWStatusDialog : public FWAppWindow {
public:
    static constexpr int32_t kContentWidth = 195;
    static constexpr int32_t kHeightPerProcess = 48;

    // Centred on the main screen; an empty title for null. The flag has no effect.
    FWStatusDialog(const char* title, bool unused);
    ~FWStatusDialog() override;

    // A process already in a list (this one or another) is left alone. A process that is not yet a
    // view of the window joins its view tree, so it goes with the window.
    void AddProcess(Process* process);
    void RemoveProcess(Process* process);
    // With resize the window grows or shrinks to the processes; then it is shown, the processes get
    // their bounds and the content is erased and drawn.
    void Update(bool resize);
    // Draws the frame, the sunken content border and every process, without erasing first.
    void DrawContents(FWDrawContext& context);
    FWList<Process>& GetProcesses() { return processes; }

private:
    FWList<Process> processes;
};
