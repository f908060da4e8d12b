// What the outline view's source files share beyond the class: the current document's services and
// the fixed columns' widths.
#pragma once

#include <cstdint>

class FWDocument;

// The current document (null without an application or document).
FWDocument* FWOutline_CurrentDocument();
void FWOutline_MarkDocumentModified();
// Asks every window of the current document to draw itself again.
void FWOutline_UpdateDocumentWindows();
// The total width of the shown fixed columns.
int32_t FWOutline_ColumnsWidth(uint32_t flags);
// The left edge of fixed column 0 .. 3 (row number, first check, second check, mark) in a row whose
// columns start at rowLeft.
int32_t FWOutline_ColumnLeft(uint32_t flags, int32_t column, int32_t rowLeft);
bool FWOutline_ColumnShown(uint32_t flags, int32_t column);

// The outline's cursors, made once from the colour cursor resources and kept: grab (10001), grab with
// the button pressed (10002), help (1000). Null when the resource file has none.
#include "platform/win32/Win32.h"
HCURSOR FWOutline_GrabCursor(bool pressed);
HCURSOR FWOutline_HelpCursor();
