// The application-wide native objects of the platform layer: instance, frame window, menu, class
// names and brushes, and the application's resource file.
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>

class FWWin32Globals {
public:
    int16_t GetResFile() const { return static_cast<int16_t>(resFile); }   // low 16 bits
    void SetResFile(int32_t v) { resFile = v; }
    HINSTANCE GetInstance() const { return instance; }
    void SetInstance(HINSTANCE v) { instance = v; }
    int32_t GetSkipClassRegistration() const { return skipClassRegistration; }
    void SetSkipClassRegistration(int32_t v) { skipClassRegistration = v; }
    int32_t GetSpare1() const { return spare1; }
    void SetSpare1(int32_t v) { spare1 = v; }
    int32_t GetSpare2() const { return spare2; }
    void SetSpare2(int32_t v) { spare2 = v; }
    HWND GetFrameWindow() const { return frameWindow; }
    void SetFrameWindow(HWND v) { frameWindow = v; }
    HMENU GetMainMenu() const { return mainMenu; }
    void SetMainMenu(HMENU v) { mainMenu = v; }
    const char* GetAppName() const { return appName; }
    void SetAppName(const char* v) { appName = v; }
    const char* GetFrameClassName() const { return frameClassName; }
    void SetFrameClassName(const char* v) { frameClassName = v; }
    const char* GetChildClassName() const { return childClassName; }
    void SetChildClassName(const char* v) { childClassName = v; }
    const char* GetGLClassName() const { return glClassName; }
    void SetGLClassName(const char* v) { glClassName = v; }
    const char* GetPopupClassName() const { return popupClassName; }
    void SetPopupClassName(const char* v) { popupClassName = v; }
    HBRUSH GetChildBrush() const { return childBrush; }
    void SetChildBrush(HBRUSH v) { childBrush = v; }
    HBRUSH GetPopupBrush() const { return popupBrush; }
    void SetPopupBrush(HBRUSH v) { popupBrush = v; }
    HBRUSH GetFrameBrush() const { return frameBrush; }
    void SetFrameBrush(HBRUSH v) { frameBrush = v; }

private:
    int32_t resFile = -1;
    HINSTANCE instance = nullptr;
    int32_t skipClassRegistration = 0;
    int32_t spare1 = 0;
    int32_t spare2 = -1;
    HWND frameWindow = nullptr;
    HMENU mainMenu = nullptr;
    const char* appName = "Framework Application";
    const char* frameClassName = "FrameWndClass";
    const char* childClassName = "PopupWndClass";
    const char* glClassName = "GLWndClass";
    const char* popupClassName = "PopupMenuWndClass";
    HBRUSH childBrush = nullptr;
    HBRUSH popupBrush = nullptr;
    HBRUSH frameBrush = nullptr;
};

// The one record, made on first use.
FWWin32Globals& FW_GetWin32Globals();
