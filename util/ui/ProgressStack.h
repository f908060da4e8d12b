// The progress stack of long operations and the status window. Sections and steps are pushed by the
// operations; the progress window appears only at the first report made after the display deadline
// and is redrawn at most once per interval of the current step.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>

class FWAppWindow;
class FWStatusDialog;
class Process;

void Progress_Push(const FWString& title, int32_t delay);
void Progress_Pop();                 // the window goes with the last section
void Progress_Reset();               // pops every section
void Progress_AddStep(const FWString& first, const FWString& second, int32_t start, int32_t end, int32_t interval);
void Progress_EndStep();
void Progress_Set(int32_t position);
void Progress_SetRange(int32_t position, int32_t end);
void Progress_Step();
int32_t Progress_Depth();

// The progress window and its entry while they exist, else null.
FWStatusDialog* Progress_Window();
Process* Progress_Entry();

// The status window: a title line and a status line.
void Status_ShowTitle(const FWString& title);
void Status_ShowText(const FWString& text);   // nothing before a title
void Status_Close();
FWAppWindow* Status_Window();                 // null until a line has been drawn
