// The dialog control functions and the number entry.
#include "animator/dialogs/DialogControls.h"

#include <cmath>
#include <type_traits>

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWView.h"
#include "animator/layout/MenuResources.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWWindow.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "framework/controls/Group.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/Slider.h"
#include "framework/controls/StaticText.h"
#include "util/NumEntry.h"
#include "util/UserFeedback.h"

namespace {

template <class Control>
Control* Find(FWViewWindow* window, int32_t id) {
    return window ? dynamic_cast<Control*>(FW_FindViewByID(window, id)) : nullptr;
}

bool VisibleAndShown(const FWView& view) { return view.IsVisible() && view.IsShown(); }

void Redraw(FWView& view, FWDrawContext* context) {
    if (!VisibleAndShown(view)) return;
    if (context) FW_DrawViewNow(view);
    else view.Invalidate();
}

void FieldText(FWViewWindow* window, int32_t id, PStr* out) {
    out[0] = 0;
    if (EditText* field = Dlg_FindEditText(window, id)) {
        FWStr<255> text;
        field->GetText(&text);
        Str_StringToPascal(text, out, 255);
    }
}

bool IsExpressionText(const PStr* text) { return Num_IsExpression(text[0], reinterpret_cast<const char*>(text + 1)); }

// The value shown in the field: reals through the real setter, whole kinds and integers as integers.
template <class T>
void ShowValue(FWViewWindow* window, int32_t id, T value, FWDrawContext* context) {
    if constexpr (std::is_floating_point_v<T>) Ctl_SetEditTextReal(window, id, float(value), context);
    else Ctl_SetEditTextInteger(window, id, int32_t(value), context);
}

// An '@' expression still in the field is replaced by the value.
template <class T>
void ReplaceExpression(FWViewWindow* window, int32_t id, T value, FWDrawContext* context) {
    PStr text[256];
    FieldText(window, id, text);
    if (IsExpressionText(text)) ShowValue(window, id, value, context);
}

// Parses the field into *value as the number entry does (true when it changed).
template <class T>
bool Parse(const PStr* text, T* value, int32_t kind) {
    if constexpr (std::is_same_v<T, double>) {
        return Num_ApplyTextToReal(text, value, int16_t(kind));
    } else if constexpr (std::is_same_v<T, float>) {
        double d = *value;
        if (!Num_ApplyTextToReal(text, &d, int16_t(kind))) return false;
        const float next = float(d);
        if (next == *value) return false;
        *value = next;
        return true;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return Num_ApplyTextToInt(text, value, int16_t(kind));
    } else {
        return Num_ApplyTextToShort(text, value, int16_t(kind));
    }
}

template <class T>
bool ReadNumber(FWViewWindow* window, int32_t id, int32_t kind, T* value, FWDrawContext* context) {
    if (!value || !Dlg_FindEditText(window, id)) return false;
    PStr text[256];
    FieldText(window, id, text);
    const bool changed = Parse(text, value, kind);
    const T corrected = T(Dlg_CorrectNumber(kind, double(*value)));
    if (corrected != *value) {
        *value = corrected;
        ShowValue(window, id, *value, context);
    }
    ReplaceExpression(window, id, *value, context);
    return changed;
}

template <class T>
bool ReadNumberInRange(FWViewWindow* window, int32_t id, int32_t kind, T* value, double lower, double upper,
                       double defaultValue, const FWString& name, FWDrawContext* context) {
    if (!value || !Dlg_FindEditText(window, id)) return false;
    PStr text[256];
    FieldText(window, id, text);
    T copy = *value;
    bool changed = false;
    if (Parse(text, &copy, kind)) {
        double w = Dlg_CorrectNumber(kind, double(copy));
        if (!User_CheckRange(name, lower, upper, defaultValue, double(*value), Dlg_RangeBoxKind(kind), &w)) {
            ShowValue(window, id, *value, context);
        } else {
            if constexpr (!std::is_floating_point_v<T>) w = std::floor(w);
            const T accepted = T(w);
            if (accepted != *value || accepted != copy) {
                *value = accepted;
                ShowValue(window, id, *value, context);
                changed = true;
            }
        }
    }
    ReplaceExpression(window, id, *value, context);
    return changed;
}

}  // namespace

// ---- Texts ------------------------------------------------------------------------------------------

int32_t Dlg_SetStaticText(FWViewWindow* window, int32_t id, const FWString& text, FWDrawContext* context) {
    StaticText* s = Find<StaticText>(window, id);
    if (!s || s->GetText().IsEqual(text)) return 0;
    s->SetText(text);
    Redraw(*s, context);
    return 1;
}

int32_t Dlg_SetStaticTextCounted(FWViewWindow* window, int32_t id, const PStr* text, FWDrawContext* context) {
    FWStr<255> s;
    Str_PascalToString(text, s);
    return Dlg_SetStaticText(window, id, s, context);
}

void Dlg_SetEditTextTitle(FWViewWindow* window, int32_t id, const FWString& title, FWDrawContext*) {
    if (EditText* field = Dlg_FindEditText(window, id)) {
        field->SetLabel(title);
        if (VisibleAndShown(*field)) field->Invalidate();
    }
}

void Dlg_SetEditTextCounted(FWViewWindow* window, int32_t id, const PStr* text, FWDrawContext* context) {
    FWStr<255> s;
    Str_PascalToString(text, s);
    Ctl_SetEditText(window, id, &s, context);
}

PStr* Dlg_GetEditTextCounted(PStr* destination, FWViewWindow* window, int32_t id) {
    if (destination) FieldText(window, id, destination);
    return destination;
}

EditText* Dlg_FindEditText(FWViewWindow* window, int32_t id) { return Find<EditText>(window, id); }

bool Dlg_EditTextHasText(FWViewWindow* window, int32_t id) {
    EditText* field = Dlg_FindEditText(window, id);
    return field && field->GetLength() > 0;
}

bool Dlg_GetEditTextIfAny(FWViewWindow* window, int32_t id, FWString* text) {
    if (!Dlg_EditTextHasText(window, id)) return false;
    if (text) Dlg_FindEditText(window, id)->GetText(text);
    return true;
}

// ---- Views ------------------------------------------------------------------------------------------

const FWRect* Dlg_GetViewRect(FWViewWindow* window, int32_t id, FWRect& out) {
    FWView* v = window ? FW_FindViewByID(window, id) : nullptr;
    if (!v) return nullptr;
    out = v->GetBounds();
    return &out;
}

void Dlg_InvalidateView(FWViewWindow* window, int32_t id) {
    if (FWView* v = window ? FW_FindViewByID(window, id) : nullptr) v->Invalidate();
}

bool Dlg_IsViewVisible(FWViewWindow* window, int32_t id) {
    FWView* v = window ? FW_FindViewByID(window, id) : nullptr;
    return v && VisibleAndShown(*v);
}

void Dlg_ShowView(FWViewWindow* window, int32_t id, bool visible) {
    FWView* v = window ? FW_FindViewByID(window, id) : nullptr;
    if (!v || v->IsVisible() == visible) return;
    // The rectangle is marked before hiding (so the background is painted over it) and after showing.
    if (!visible && v->IsShown()) v->Invalidate();
    v->SetVisible(visible);
    if (visible && v->IsShown()) v->Invalidate();
}

void Dlg_DisableView(FWViewWindow* window, int32_t id, bool disabled) {
    if (FWView* v = window ? FW_FindViewByID(window, id) : nullptr) {
        v->SetDisabled(disabled);
        v->Invalidate();
    }
}

void Dlg_SetPushButtonTitle(FWViewWindow* window, int32_t id, const FWString& title, bool force, FWDrawContext*) {
    PushButton* b = Find<PushButton>(window, id);
    if (!b || (!force && b->GetTitle().IsEqual(title))) return;
    if (VisibleAndShown(*b)) b->Invalidate();
    b->SetTitle(title);
    b->SetBounds(b->GetBounds());   // lays the title out again
    if (VisibleAndShown(*b)) b->Invalidate();
}

void Dlg_SetCheckBoxTitle(FWViewWindow* window, int32_t id, const FWString& title, bool force, FWDrawContext*) {
    CheckBox* b = Find<CheckBox>(window, id);
    if (!b || (!force && b->GetTitle().IsEqual(title))) return;
    if (VisibleAndShown(*b)) b->Invalidate();
    b->SetTitle(title);
    if (VisibleAndShown(*b)) b->Invalidate();
}

bool Dlg_GetViewGlobalOrigin(FWWindow* window, FWViewWindow* views, int32_t id, FWPoint& out) {
    FWView* v = views ? FW_FindViewByID(views, id) : nullptr;
    if (!v || !window) return false;
    const FWRect r = v->GetBoundsInWindow();
    out = FWPoint(r.left, r.top);
    window->LocalToGlobal(out);
    return true;
}

void Dlg_SetGroupPanel(FWViewWindow* window, int32_t id, int32_t panel) {
    if (Group* g = Find<Group>(window, id)) {
        g->SetPanel(panel);
        g->Invalidate();
    }
}

int32_t Dlg_ShowPopupAtView(FWWindow* window, FWViewWindow* views, int32_t id, int16_t menuId) {
    FWPoint at;
    if (!Dlg_GetViewGlobalOrigin(window, views, id, at)) return 0;
    return Popup_Show(menuId, 0, 0, &at);
}

void Dlg_DrawViewFrame(FWDrawContext& context, FWView* view, int32_t frameId, const FWColor32* colour) {
    if (!view || view->GetID() != frameId || !VisibleAndShown(*view)) return;
    const FWColor previous = context.SetForeColor(colour ? *colour : FWColor32::FromARGB(0xFF000000));
    FWRect r = view->GetBounds();
    for (int i = 0; i < 3; ++i) {
        context.FrameRect(r);
        r.left = int16_t(r.left + 1);
        r.top = int16_t(r.top + 1);
        r.right = int16_t(r.right - 1);
        r.bottom = int16_t(r.bottom - 1);
    }
    context.SetForeColor(previous);
}

void Dlg_MoveViewFrame(FWWindow* window, FWViewWindow* views, int32_t newId, int32_t oldId) {
    if (!window || !views) return;
    FWDrawContext context(window);
    if (FWView* old = oldId ? FW_FindViewByID(views, oldId) : nullptr) {
        const FWColor32 background = FW_GetStandardColor(0);
        Dlg_DrawViewFrame(context, old, oldId, &background);
    }
    if (FWView* next = newId ? FW_FindViewByID(views, newId) : nullptr) Dlg_DrawViewFrame(context, next, newId);
}

// ---- Sliders ----------------------------------------------------------------------------------------

void Dlg_SetSliderRange(FWViewWindow* window, int32_t id, double value, double minimum, double maximum, bool redraw) {
    Slider* s = Find<Slider>(window, id);
    if (!s) return;
    s->SetRange(float(minimum), float(maximum), float(value), 100);
    s->SetValue(float(value));
    if (redraw) s->Invalidate();
}

void Dlg_SetSliderValue(FWViewWindow* window, int32_t id, float value, bool redraw) {
    Slider* s = Find<Slider>(window, id);
    if (!s) return;
    s->SetValue(value);
    if (redraw) s->Invalidate();
}

void Dlg_SetSliderValueWidening(FWViewWindow* window, int32_t id, float value) {
    Slider* s = Find<Slider>(window, id);
    if (!s) return;
    if (value < s->GetMinimum()) s->SetMinimum(value);
    if (value > s->GetMaximum()) s->SetMaximum(value);
    s->SetValue(value);
}

double Dlg_GetSliderValue(FWViewWindow* window, int32_t id) {
    Slider* s = Find<Slider>(window, id);
    return s ? double(s->GetValue()) : 0.0;
}

void Dlg_GetSliderRange(FWViewWindow* window, int32_t id, double* value, double* minimum, double* maximum) {
    Slider* s = Find<Slider>(window, id);
    if (!s) return;
    if (value) *value = s->GetValue();
    if (minimum) *minimum = s->GetMinimum();
    if (maximum) *maximum = s->GetMaximum();
}

// ---- Lists ------------------------------------------------------------------------------------------

bool Dlg_ListHasSelection(FWViewWindow* window, int32_t id) {
    ListBox* list = Find<ListBox>(window, id);
    return list && list->HasSelection();
}

int32_t Dlg_ListGetSelectedIndex(FWViewWindow* window, int32_t id) {
    ListBox* list = Find<ListBox>(window, id);
    if (!list || !list->HasSelection()) return 0;
    return list->GetFirstSelectedIndex() + 1;
}

bool Dlg_ListDeselectAll(FWViewWindow* window, int32_t id) {
    ListBox* list = Find<ListBox>(window, id);
    return list && list->DeselectAll();
}

// ---- Number entry -------------------------------------------------------------------------------------

int32_t Dlg_RangeBoxKind(int32_t kind) {
    switch (kind) {
    case 1: case 5: return 4;
    case 2: case 6: return 3;
    case 3: return 6;
    default: return 5;
    }
}

double Dlg_CorrectNumber(int32_t kind, double value) {
    switch (kind) {
    case 1: case 3: return value < 0 ? 0 : value;
    case 5: return value <= 0 ? 1 : value;
    case 6: return value >= 0 ? -1 : value;
    default: return value;
    }
}

bool Dlg_ReadEditTextNumber(FWViewWindow* w, int32_t id, int32_t kind, double* v, FWDrawContext* c) {
    return ReadNumber(w, id, kind, v, c);
}
bool Dlg_ReadEditTextFloat(FWViewWindow* w, int32_t id, int32_t kind, float* v, FWDrawContext* c) {
    return ReadNumber(w, id, kind, v, c);
}
bool Dlg_ReadEditTextInt(FWViewWindow* w, int32_t id, int32_t kind, int32_t* v, FWDrawContext* c) {
    return ReadNumber(w, id, kind, v, c);
}
bool Dlg_ReadEditTextShort(FWViewWindow* w, int32_t id, int32_t kind, int16_t* v, FWDrawContext* c) {
    return ReadNumber(w, id, kind, v, c);
}

bool Dlg_ReadEditTextNumberInRange(FWViewWindow* w, int32_t id, int32_t kind, double* v, double lo, double hi,
                                   double d, const FWString& name, FWDrawContext* c) {
    return ReadNumberInRange(w, id, kind, v, lo, hi, d, name, c);
}
bool Dlg_ReadEditTextFloatInRange(FWViewWindow* w, int32_t id, int32_t kind, float* v, float lo, float hi, float d,
                                  const FWString& name, FWDrawContext* c) {
    return ReadNumberInRange(w, id, kind, v, lo, hi, d, name, c);
}
bool Dlg_ReadEditTextIntInRange(FWViewWindow* w, int32_t id, int32_t kind, int32_t* v, int32_t lo, int32_t hi,
                                int32_t d, const FWString& name, FWDrawContext* c) {
    return ReadNumberInRange(w, id, kind, v, lo, hi, d, name, c);
}
bool Dlg_ReadEditTextShortInRange(FWViewWindow* w, int32_t id, int32_t kind, int16_t* v, int32_t lo, int32_t hi,
                                  int32_t d, const FWString& name, FWDrawContext* c) {
    return ReadNumberInRange(w, id, kind, v, lo, hi, d, name, c);
}

void Dlg_FlushPendingChanges() { FWAppWindow::FlushAllDeferredHits(); }
