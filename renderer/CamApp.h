// The renderer front end: the application, its three modes (local, node, idle), the render queue worked by a
// timer, the engine's poll callback, quitting, and the memory setting with its preferences file.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "farm/comm/Thds_Thread.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWIdle.h"
#include "framework/tarvik/FS_Path.h"
#include "renderengine/Rastrel.h"
#include "renderer/Ss_StatusBlockAccess.h"

inline constexpr int32_t kCamLocalMode = 0, kCamNodeMode = 1, kCamIdleMode = 2;

// The engine's parameter block: one for the program's life.
extern CameraParamBlock gCamParamBlock;

class Cam_RenderTimer : public FWIdleTimer {
public:
    explicit Cam_RenderTimer(Ss_StatusBlockAccess* access) : access_(access) {}
    // Stops the quit timer and queues a copy of the reference (first in, first out).
    void Enqueue(const FS_Path& controlFile);
    void Fire() override;
    size_t QueueLength() const { return queue_.size(); }

private:
    std::list<FS_Path> queue_;
    Ss_StatusBlockAccess* access_;
    uint8_t alertOnError_ = 1;
};

// Node mode: takes the node's render request every second.
class Cam_SkeldarTimer : public FWIdleTimer {
public:
    Cam_SkeldarTimer(Ss_StatusBlockAccess* access, Cam_RenderTimer* renderTimer)
        : access_(access), renderTimer_(renderTimer) {}
    void Fire() override;

private:
    Ss_StatusBlockAccess* access_;
    Cam_RenderTimer* renderTimer_;
};

class Cam_QuitTimer : public FWIdleTimer {
public:
    void Fire() override;
};

// Asks the engine to poll and to report progress once a second.
class Cam_TaskTimeThread : public Thds_Thread {
protected:
    void Run() override;
};

class Cam_App : public FWApp {
public:
    Cam_App();
    ~Cam_App() override;
    void OpenFiles(const std::vector<std::string>& paths) override;

    int32_t Mode() const { return mode_; }
    Cam_RenderTimer& RenderTimer() { return renderTimer_; }
    Ss_StatusBlockAccess& StatusAccess() { return statusAccess_; }

private:
    Ss_StatusBlockAccess statusAccess_;
    Cam_RenderTimer renderTimer_;
    Cam_SkeldarTimer nodeTimer_;
    int32_t mode_ = kCamIdleMode;
    FS_Path plugInFolder_;
    Cam_TaskTimeThread workerThread_;
};

// The mode a start-up takes from what it finds.
int32_t Cam_DecideMode(bool controlFileExists, bool nodeAttached, bool renderRequested);

// One render of a control file; errorText is empty afterwards when the render went well.
void Cam_RenderControlFile(const FS_Path& controlFile, Ss_StatusBlockAccess& access, std::string& errorText);
void Cam_PollCallback();
void Cam_InitParamBlock();

void Cam_SetQuitTimeout(int32_t milliseconds);   // -1: never; 0: at once
void Cam_RearmQuitTimer();
void Cam_StopQuitTimer();
bool Cam_IsPaused();
bool Cam_IsQuitting();
void Cam_TogglePause();
void Cam_Quit();

uint32_t Cam_GetMemoryMegabytes();
void Cam_SetMemoryMegabytes(uint32_t megabytes);
void Cam_ReadPreferences();
void Cam_WritePreferences();
void Cam_PreferencesRef(FS_Path& result);

void Cam_ControlFileRef(FS_Path& result);
bool Cam_ControlFileExists();
void Cam_PlugInFolderRef(FS_Path& result);
void Cam_CreateMenu();

// Whether the program runs without a display: it then prints its progress and never waits on an alert.
bool Cam_IsUnattended();

// A counted copy (length byte, at most 255 characters) of text into buffer, or into the next of 20 static
// buffers used in turn when buffer is null.
unsigned char* Str_CToCounted(const char* text, unsigned char* buffer);

// The window and its statistics view.
void Cam_CreateWindow();
bool Cam_IsWindowShown();
void Cam_ToggleWindow();
void Cam_UpdateView();
void Cam_DestroyWindow();
