// Small modal dialogs that ask for a name, a frame skip, one real number or a slider's limits. Each entry
// operation builds its dialog from its layout on the application's current document under the arrow
// cursor, runs it, and copies the values back only on OK; anything thrown inside answers false and
// leaves the caller's values alone.
#pragma once
#include <cstdint>

#include "framework/app/FWModalDialog.h"
#include "framework/util/FWString.h"
#include "util/CountedStrings.h"

// A name of at most maxLength characters (layout 325, field 4). Longer typing beeps and is refused; an
// empty name cannot be confirmed.
class DFWModalEnterName : public FWModalDialog {
public:
    DFWModalEnterName();
    void Setup(const FWString& name, int32_t maxLength);
    void ControlHit(FWView* view) override;
    bool Validate(FWView* view) override;
    const FWString& GetName() const { return name; }

private:
    int32_t maxLength = 255;
    FWStr<255> name;
};

// A frame skip (layout 317, field 2), at least 1; stored as at most 32760.
class DFWModalFrameSkip : public FWModalDialog {
public:
    DFWModalFrameSkip();
    void Setup(int32_t skip);
    bool Validate(FWView* view) override;
    int32_t GetSkip() const { return skip; }

private:
    int32_t skip = 1;
};

// One real number (layout 367, field 5), within the limits the caller gives, or an '@' expression
// where the caller allows it.
class DFWModalSingleFloat : public FWModalDialog {
public:
    DFWModalSingleFloat();
    void Setup(const FWString& label, double lower, double upper, double value, bool expressionAllowed);
    bool Validate(FWView* view) override;
    double GetValue() const { return value; }
    const FWString& GetExpression() const { return expression; }

private:
    double lower = 0;
    double upper = 0;
    double value = 0;
    FWStr<255> label;
    FWStr<255> expression;
    bool expressionAllowed = false;
};

// The limits of a slider (layout 318, fields 5 and 6); a lower limit above the upper one is swapped.
class DFWModalSliderRange : public FWModalDialog {
public:
    DFWModalSliderRange();
    void Setup(float lower, float upper, bool lowerEditable, bool upperEditable);
    bool Validate(FWView* view) override;
    float GetLower() const { return lower; }
    float GetUpper() const { return upper; }

private:
    float lower = 0;
    float upper = 0;
};

bool EnterName_Ask(FWString& name, int32_t maxLength);
bool EnterName_AskCounted(PStr* name, int32_t maxLength);
// True only when OK was pressed and the skip changed.
bool FrameSkip_Ask(int32_t& skip);
bool Real_Ask(const FWString& label, double lower, double upper, double& value);
bool RealOrExpression_Ask(const FWString& label, double lower, double upper, double& value, FWString& expression);
bool SliderRange_Ask(float& lower, float& upper, bool lowerEditable, bool upperEditable);
