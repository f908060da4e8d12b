// The framework's alert: a modal dialog with a printf-formatted message, an optional picture, one to
// three buttons and an optional error-number line, laid out from its texts. It answers which button
// ended it. Callers that show a ready-made sentence pass it as the argument of "%s", so that a '%'
// in the sentence is shown as it is.
#pragma once

#include "framework/app/FWModalDialog.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class PushButton;

class FWUserMsg : public FWModalDialog {
public:
    // Codes of the button that ended the alert.
    enum Answer : int32_t { kNoAnswer = -1, kFirstButton = 2, kSecondButton = 3, kThirdButton = 4 };
    // Capacity of the formatted message, terminator included; a longer message is cut.
    static constexpr int32_t kMessageCapacity = 1024;

    explicit FWUserMsg(const char* format, ...);
    ~FWUserMsg() override;

    // Beeps first when asked to; true when the first or the third button ended the alert.
    bool RunModal() override;
    void PrepareToRun() override;
    // Records which button it was; an alert never refuses to close.
    bool Validate(FWView* view) override;
    bool HandleControlHit(FWView* view) override;
    // A key equal to the third button's first letter (either case) presses that button.
    bool KeyDown(const FWEvent& event) override;

    // The six rectangles of the alert in content coordinates, from its texts.
    struct Layout {
        FWRect icon, message, first, second, third, errorLine;
    };
    Layout ComputeLayout() const;

    const char* GetMessageText() const { return message; }
    int32_t GetAnswer() const { return answer; }
    PushButton* GetThirdButton() const { return thirdButton; }

    // Fields set before running. The labels are not copied and must outlive the run.
    int32_t iconId = 140;                  // 'argb' picture at the top left; 0 for none
    const char* firstLabel = nullptr;      // null: "OK"
    const char* secondLabel = nullptr;     // null or empty: no second (Cancel) button
    const char* thirdLabel = nullptr;      // null or empty: no third button
    bool beep = false;
    int32_t errorNumber = 0;               // not 0: an extra line "Error = %d"

private:
    char* message;
    int32_t answer = kNoAnswer;
    PushButton* thirdButton = nullptr;
};

// Shows exactly the formatted text in an alert with one "OK" button and the standard picture, and
// answers what the alert's RunModal answered; false at once for a null format.
bool FW_ShowUserMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
