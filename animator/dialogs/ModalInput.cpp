// The small modal input dialogs.
#include "animator/dialogs/ModalInput.h"

#include <stdexcept>
#include <utility>

#include "animator/dialogs/DialogControls.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "util/NumEntry.h"
#include "util/NumericCore.h"
#include "util/StringLists.h"
#include "util/UserFeedback.h"

namespace {

constexpr int32_t kEnterNameLayout = 325, kFrameSkipLayout = 317, kSingleFloatLayout = 367, kSliderRangeLayout = 318;

// Opens the dialog's layout on the application's current document, centred on the screen.
void OpenLayout(FWModalDialog& dialog, int32_t layout) {
    if (!dialog.Open(FW_GetApp()->GetCurrentDocument(), layout)) throw std::runtime_error("dialog layout missing");
    const FWRect frame = dialog.GetFrameRect();
    const FWRect placed = FWModalDialog::GetStandardRect(frame.Width(), frame.Height());
    dialog.MoveTo(placed.left, placed.top);
}

// The common frame of an entry operation: the arrow cursor, the dialog, its set-up, the run, and the
// copy back on OK; anything thrown answers false.
template <class Dialog, class SetUp, class TakeBack>
bool Run(SetUp&& setUp, TakeBack&& takeBack) {
    try {
        User_Cursor arrow(1);
        Dialog dialog;
        setUp(dialog);
        if (!dialog.RunModal()) return false;
        takeBack(dialog);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// ---- Name ---------------------------------------------------------------------------------------------

DFWModalEnterName::DFWModalEnterName() : FWModalDialog(FWRect(0, 0, 100, 100)) { OpenLayout(*this, kEnterNameLayout); }

void DFWModalEnterName::Setup(const FWString& text, int32_t maximum) {
    name.AssignString(text);
    maxLength = maximum;
    Ctl_SetEditText(this, 4, &name, nullptr);
}

void DFWModalEnterName::ControlHit(FWView* view) {
    if (!view || view->GetID() != 4) {
        FWModalDialog::ControlHit(view);
        return;
    }
    FWStr<255> typed;
    Ctl_GetEditText(this, 4, &typed);
    if (int32_t(typed.GetLength()) > maxLength) {
        FW_Beep();
        Ctl_SetEditText(this, 4, &name, nullptr);
    } else {
        name.AssignString(typed);
    }
}

bool DFWModalEnterName::Validate(FWView*) {
    // The field's edit may still wait for its delay: take it now.
    ControlHit(FW_FindViewByID(this, 4));
    if (name.IsEmpty()) {
        FW_Beep();
        return false;
    }
    return true;
}

bool EnterName_Ask(FWString& name, int32_t maxLength) {
    return Run<DFWModalEnterName>([&](DFWModalEnterName& d) { d.Setup(name, maxLength); },
                                  [&](DFWModalEnterName& d) { name.AssignString(d.GetName()); });
}

bool EnterName_AskCounted(PStr* name, int32_t maxLength) {
    FWStr<255> text;
    Str_PascalToString(name, text);
    const bool ok = EnterName_Ask(text, maxLength);
    Str_StringToPascal(text, name, 255);
    return ok;
}

// ---- Frame skip ---------------------------------------------------------------------------------------

DFWModalFrameSkip::DFWModalFrameSkip() : FWModalDialog(FWRect(0, 0, 100, 100)) { OpenLayout(*this, kFrameSkipLayout); }

void DFWModalFrameSkip::Setup(int32_t value) {
    skip = value;
    Ctl_SetEditTextInteger(this, 2, skip, nullptr);
}

bool DFWModalFrameSkip::Validate(FWView*) {
    double v = skip;
    Dlg_ReadEditTextNumber(this, 2, kNumberNonNegativeWhole, &v);
    FWStr<255> label;
    MacRes_GetString(label, 25105, 11);
    if (!User_CheckRange(label, 1, 2147483647.0, 1, skip, 4, &v)) {
        Ctl_SetEditTextInteger(this, 2, skip, nullptr);
        return false;
    }
    skip = Math_FloorToShort(v);
    return true;
}

bool FrameSkip_Ask(int32_t& skip) {
    int32_t result = skip;
    const bool ok = Run<DFWModalFrameSkip>([&](DFWModalFrameSkip& d) { d.Setup(skip); },
                                           [&](DFWModalFrameSkip& d) { result = d.GetSkip(); });
    if (!ok || result == skip) return false;
    skip = result;
    return true;
}

// ---- One real number ------------------------------------------------------------------------------------

DFWModalSingleFloat::DFWModalSingleFloat() : FWModalDialog(FWRect(0, 0, 100, 100)) {
    OpenLayout(*this, kSingleFloatLayout);
}

void DFWModalSingleFloat::Setup(const FWString& text, double lo, double hi, double v, bool allowed) {
    label.AssignString(text);
    lower = lo;
    upper = hi;
    value = v;
    expressionAllowed = allowed;
    expression.SetLength(0);
    Dlg_SetEditTextTitle(this, 5, label, nullptr);
    Ctl_SetEditTextReal(this, 5, float(value), nullptr);
}

bool DFWModalSingleFloat::Validate(FWView*) {
    expression.SetLength(0);
    if (expressionAllowed) {
        FWStr<255> text;
        if (Dlg_GetEditTextIfAny(this, 5, &text) && Num_IsExpression(int32_t(text.GetLength()), text.GetText())) {
            expression.AssignString(text);
            return true;
        }
    }
    // The limits the caller passes hold: a value outside them goes to the out-of-range box, and
    // refusing there keeps the dialog open with the old value.
    double v = value;
    Dlg_ReadEditTextNumber(this, 5, kNumberReal, &v);
    if (lower <= upper && !User_CheckRange(label, lower, upper, value, value, 5, &v)) {
        Ctl_SetEditTextReal(this, 5, float(value), nullptr);
        return false;
    }
    value = v;
    return true;
}

bool Real_Ask(const FWString& label, double lower, double upper, double& value) {
    return Run<DFWModalSingleFloat>([&](DFWModalSingleFloat& d) { d.Setup(label, lower, upper, value, false); },
                                    [&](DFWModalSingleFloat& d) { value = d.GetValue(); });
}

bool RealOrExpression_Ask(const FWString& label, double lower, double upper, double& value, FWString& expression) {
    return Run<DFWModalSingleFloat>([&](DFWModalSingleFloat& d) { d.Setup(label, lower, upper, value, true); },
                                    [&](DFWModalSingleFloat& d) {
                                        value = d.GetValue();
                                        expression.AssignString(d.GetExpression());
                                    });
}

// ---- Slider range -------------------------------------------------------------------------------------

DFWModalSliderRange::DFWModalSliderRange() : FWModalDialog(FWRect(0, 0, 100, 100)) {
    OpenLayout(*this, kSliderRangeLayout);
}

void DFWModalSliderRange::Setup(float lo, float hi, bool lowerEditable, bool upperEditable) {
    lower = lo;
    upper = hi;
    Ctl_SetEditTextReal(this, 5, lower, nullptr);
    Ctl_SetEditTextReal(this, 6, upper, nullptr);
    Dlg_ShowView(this, 5, lowerEditable);
    Dlg_ShowView(this, 6, upperEditable);
}

bool DFWModalSliderRange::Validate(FWView*) {
    Dlg_ReadEditTextFloat(this, 5, kNumberReal, &lower);
    Dlg_ReadEditTextFloat(this, 6, kNumberReal, &upper);
    if (lower > upper) std::swap(lower, upper);
    return true;
}

bool SliderRange_Ask(float& lower, float& upper, bool lowerEditable, bool upperEditable) {
    return Run<DFWModalSliderRange>([&](DFWModalSliderRange& d) { d.Setup(lower, upper, lowerEditable, upperEditable); },
                                    [&](DFWModalSliderRange& d) {
                                        lower = d.GetLower();
                                        upper = d.GetUpper();
                                    });
}
