// The control functions every dialog reads and writes its controls through, by view id, and the number
// entry with its value kinds, '@' expressions and range check. A view id that names no control of the
// expected class does nothing and answers 0, false or null. A drawing context, where taken, is
// optional: given, the control is redrawn at once; null, its rectangle is only marked for repainting.
#pragma once
#include <cstdint>

#include "framework/app/FWColor.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "util/CountedStrings.h"

class EditText;
class FWDrawContext;
class FWView;
class FWViewWindow;
class FWWindow;

// ---- Texts ------------------------------------------------------------------------------------------
// 0 when there is no such control or it already shows the text; 1 when it was set.
int32_t Dlg_SetStaticText(FWViewWindow* window, int32_t id, const FWString& text, FWDrawContext* context);
int32_t Dlg_SetStaticTextCounted(FWViewWindow* window, int32_t id, const PStr* text, FWDrawContext* context);
void Dlg_SetEditTextTitle(FWViewWindow* window, int32_t id, const FWString& title, FWDrawContext* context);
void Dlg_SetEditTextCounted(FWViewWindow* window, int32_t id, const PStr* text, FWDrawContext* context);
PStr* Dlg_GetEditTextCounted(PStr* destination, FWViewWindow* window, int32_t id);
EditText* Dlg_FindEditText(FWViewWindow* window, int32_t id);
bool Dlg_EditTextHasText(FWViewWindow* window, int32_t id);
bool Dlg_GetEditTextIfAny(FWViewWindow* window, int32_t id, FWString* text);

// ---- Views ------------------------------------------------------------------------------------------
const FWRect* Dlg_GetViewRect(FWViewWindow* window, int32_t id, FWRect& out);   // null for no view
void Dlg_InvalidateView(FWViewWindow* window, int32_t id);
bool Dlg_IsViewVisible(FWViewWindow* window, int32_t id);
void Dlg_ShowView(FWViewWindow* window, int32_t id, bool visible);
void Dlg_DisableView(FWViewWindow* window, int32_t id, bool disabled);

// Titles of buttons and check boxes: set when different or forced, then laid out and redrawn.
void Dlg_SetPushButtonTitle(FWViewWindow* window, int32_t id, const FWString& title, bool force, FWDrawContext* context);
void Dlg_SetCheckBoxTitle(FWViewWindow* window, int32_t id, const FWString& title, bool force, FWDrawContext* context);
// The view's top-left corner in frame-window coordinates; false for no view.
bool Dlg_GetViewGlobalOrigin(FWWindow* window, FWViewWindow* views, int32_t id, FWPoint& out);
void Dlg_SetGroupPanel(FWViewWindow* window, int32_t id, int32_t panel);
// Runs popup menu menuId at the view's top-left corner; the chosen command, 0 for none.
int32_t Dlg_ShowPopupAtView(FWWindow* window, FWViewWindow* views, int32_t id, int16_t menuId);
// A frame three pixels wide just inside the view when its id is frameId and it is shown (colour: opaque
// black unless given), keeping the context's colours.
void Dlg_DrawViewFrame(FWDrawContext& context, FWView* view, int32_t frameId, const FWColor32* colour = nullptr);
// Erases the old view's frame in the window background colour and frames the new view (0: none).
void Dlg_MoveViewFrame(FWWindow* window, FWViewWindow* views, int32_t newId, int32_t oldId);

// ---- Sliders ----------------------------------------------------------------------------------------
void Dlg_SetSliderRange(FWViewWindow* window, int32_t id, double value, double minimum, double maximum, bool redraw);
void Dlg_SetSliderValue(FWViewWindow* window, int32_t id, float value, bool redraw);
void Dlg_SetSliderValueWidening(FWViewWindow* window, int32_t id, float value);
double Dlg_GetSliderValue(FWViewWindow* window, int32_t id);
void Dlg_GetSliderRange(FWViewWindow* window, int32_t id, double* value, double* minimum, double* maximum);

// ---- Lists ------------------------------------------------------------------------------------------
bool Dlg_ListHasSelection(FWViewWindow* window, int32_t id);
int32_t Dlg_ListGetSelectedIndex(FWViewWindow* window, int32_t id);   // from 1; 0 for none
bool Dlg_ListDeselectAll(FWViewWindow* window, int32_t id);

// ---- Number entry -------------------------------------------------------------------------------------
// Value kinds: 1 non-negative whole, 2 whole, 3 non-negative real, 4 real, 5 positive whole, 6
// negative whole; any other a real. A plain number is taken as typed, then corrected by the kind (and
// the correction written back into the field); an '@' expression is evaluated against the current value,
// clamped and made whole by the kind, and replaced by its value in the field. A field whose text reads
// the same as the current value keeps it bit for bit. True when the stored value changed.
enum NumberKind : int32_t {
    kNumberNonNegativeWhole = 1,
    kNumberWhole = 2,
    kNumberNonNegative = 3,
    kNumberReal = 4,
    kNumberPositiveWhole = 5,
    kNumberNegativeWhole = 6,
};
bool Dlg_ReadEditTextNumber(FWViewWindow* window, int32_t id, int32_t kind, double* value, FWDrawContext* context = nullptr);
bool Dlg_ReadEditTextFloat(FWViewWindow* window, int32_t id, int32_t kind, float* value, FWDrawContext* context = nullptr);
bool Dlg_ReadEditTextInt(FWViewWindow* window, int32_t id, int32_t kind, int32_t* value, FWDrawContext* context = nullptr);
bool Dlg_ReadEditTextShort(FWViewWindow* window, int32_t id, int32_t kind, int16_t* value, FWDrawContext* context = nullptr);
// The limited members: a value outside [lower, upper] goes to the out-of-range box, which offers the
// limits and the default; the value confirmed there is stored. Cancelling puts the old value back into
// the field and answers false.
bool Dlg_ReadEditTextNumberInRange(FWViewWindow* window, int32_t id, int32_t kind, double* value, double lower,
                                   double upper, double defaultValue, const FWString& name,
                                   FWDrawContext* context = nullptr);
bool Dlg_ReadEditTextFloatInRange(FWViewWindow* window, int32_t id, int32_t kind, float* value, float lower,
                                  float upper, float defaultValue, const FWString& name,
                                  FWDrawContext* context = nullptr);
bool Dlg_ReadEditTextIntInRange(FWViewWindow* window, int32_t id, int32_t kind, int32_t* value, int32_t lower,
                                int32_t upper, int32_t defaultValue, const FWString& name,
                                FWDrawContext* context = nullptr);
bool Dlg_ReadEditTextShortInRange(FWViewWindow* window, int32_t id, int32_t kind, int16_t* value, int32_t lower,
                                  int32_t upper, int32_t defaultValue, const FWString& name,
                                  FWDrawContext* context = nullptr);
// The kind of the out-of-range box for an entry kind: 1 → 4, 2 → 3, 3 → 6, 4 → 5, 5 → 4, 6 → 3, other 5.
int32_t Dlg_RangeBoxKind(int32_t kind);
// The correction of the kind applied to a parsed value.
double Dlg_CorrectNumber(int32_t kind, double value);

// Delivers every window's waiting control notice at once.
void Dlg_FlushPendingChanges();
