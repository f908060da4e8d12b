// The platform side of the application: resource file, window classes, the frame window with its
// menu bar, the window procedures, front-window and window-at-point queries, and the file dialogs.
#pragma once

#include "framework/util/FWFileChooser.h"

#include "framework/util/FWRect.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <string>

class FWApp;
class FWAppWindow;

// The control id of a child window that stands for its parent in hit tests and input.
inline constexpr int kFWStandInControlId = 4096;

void FW_Win32StartUp(FWApp* app);
void FW_Win32TearDown(FWApp* app);

// The resource file's path: the program path less everything from its last '.', plus ".rsrc". True
// when the file can be opened for reading.
bool FW_FindResourceFile(std::string& path);

HWND FW_GetFrameWindow();
// The running program's file (at most 260 characters), as a host path.
FWFilePath& FW_GetProgramPath(FWFilePath& path);
// A message box with the system's text for the last error, caption "Error".
void FW_ShowLastError();
// Mac file type and creator for a file: nothing to do on this platform.
void FW_SetFileType(const FWFilePath& path, const FWFileType& type);
HMENU FW_GetMenuBar();
int32_t FW_GetAppResFile();             // -1 while none is open
void FW_SetAppTitle(const char* title); // before start-up

FWAppWindow* FW_FrontWindow();
FWAppWindow* FW_WindowAtPoint(FWPoint framePoint);
// The frame window's client area: the framework's screen.
void FW_GetScreenRect(FWRect& rect);

// The filter text of the dialogs ('|' already turned into zero bytes) and the default extension.
class FWFileChooser;
std::string FW_BuildFileFilter(const FWFileChooser& request);
std::string FW_DefaultExtension(const FWFileChooser& request);
