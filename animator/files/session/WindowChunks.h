// The groups of the program's windows in project files: the six project windows ('wndw' in 'wndl'),
// the open object dialogs ('diag' in 'dial') and the palettes (in 'pall'). Dialogs and palettes are
// found in registries their windows join when they open; a group for a window that is not there is
// read and dropped.
#pragma once
#include <cstdint>

#include "framework/tarvik/Strm_Stream.h"
#include "framework/util/FWRect.h"

class FWAppWindow;

// Puts the readers and writers here into the project file's window groups (idempotent).
void Prj_InstallWindowGroups();

// ---- Project windows ------------------------------------------------------------------------------------------
// One 'wndw' FORM for the open project window with the id; nothing when there is none.
void Prj_WriteWindow(Strm_Stream& stream, int32_t windowId);
// One 'wndw' body: placed on the open window it names (files of version 3002 or older stored the frame's
// corner and size, which become the content's). A window that is not open takes nothing.
void Prj_ReadWindow(Strm_Stream& stream, int64_t size);
// The refresh-pending flag of a project window: set for a window the file stored as shown (or that the
// default placement wants shown); the refresh after loading shows each flagged window once.
void Prj_SetRefreshPending(int32_t windowId, bool on);
bool Prj_IsRefreshPending(int32_t windowId);
// The camera named by the last 'vwef' read: kind and 1-based position in kind (0, 0 for none).
void Prj_GetStoredViewCamera(int32_t& kind, int32_t& position);

// ---- Object dialogs -------------------------------------------------------------------------------------------
// An open object dialog as the dialog groups see it: the window, its id, where it stands by default and
// the least size it takes.
struct PrjDialogEntry {
    FWAppWindow* window = nullptr;
    int16_t id = 0;
    FWPoint home;          // h, v as FWAppWindow::GetPosition gives them
    FWPoint minimumSize;   // h width, v height
};
void Dlg_RegisterOpenDialog(const PrjDialogEntry& entry);   // in the application's window order
void Dlg_UnregisterOpenDialog(FWAppWindow* window);
// The first open dialog with the id; null when none.
PrjDialogEntry* Prj_FindOpenDialog(int16_t id);

void Prj_WriteDialogPosition(Strm_Stream& stream, const PrjDialogEntry& dialog);
void Prj_ReadDialogPositionList(Strm_Stream& stream, int64_t size);

// ---- Palettes -------------------------------------------------------------------------------------------------
// Palette kind codes: 1000 tools, 1001 locator, 1004 timing, 1100 manipulator, 1101-1104 light, camera,
// effector and IK-handle icons. Others are not stored.
struct PrjPaletteEntry {
    FWAppWindow* window = nullptr;
    int32_t kindCode = 0;
    int16_t stateWord = 0;
    bool showAtStart = false;
    bool takesStoredSize = false;            // the timing and tools palettes
    void (*afterPlacement)(FWAppWindow*) = nullptr;   // may be null
    bool refreshPending = false;             // shown by the refresh after loading
};
void Pal_RegisterPalette(const PrjPaletteEntry& entry);   // in the application's window order
void Pal_UnregisterPalette(FWAppWindow* window);
PrjPaletteEntry* Pal_FindPalette(int32_t kindCode);

void Prj_WritePaletteChunk(Strm_Stream& stream, const PrjPaletteEntry& palette);
void Prj_ReadPaletteList(Strm_Stream& stream, int64_t size);
