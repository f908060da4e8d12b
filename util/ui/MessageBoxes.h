// The small modal boxes that tell the user something or ask a simple question: each shows a colour
// icon and a message from a stored layout and closes with a button. The User_ functions of the
// library's feedback services reach them through the program's installed user interface.
#pragma once

#include "framework/app/FWModalDialog.h"
#include "framework/util/FWString.h"

#include <cstdint>

class DiskImage;
class FWDocument;

// Stored layouts, icons and the views that the boxes find by id.
inline constexpr int32_t kErrorBoxLayout = 3004, kWarningBoxLayout = 3005, kRangeBoxLayout = 3006,
                         kCancelDecisionBoxLayout = 3007, kDecisionBoxLayout = 3008, kMessageBoxLayout = 3009;
inline constexpr int32_t kWarningIcon = 30000, kErrorIcon = 30001, kMessageIcon = 30002;

// Thrown when a box's stored layout cannot be read.
class MessageBoxLayoutX : public FWException {
public:
    MessageBoxLayoutX() : FWException("the message box layout is missing") {}
};

// What every box shares: the message (cut to 255 characters) and the icon, drawn into two user items.
class FWModalIconBox : public FWModalDialog {
public:
    // Opens the window from the layout for the document and acquires the icon; throws
    // MessageBoxLayoutX when the layout is missing. A missing icon leaves its item blank.
    FWModalIconBox(FWDocument* document, int32_t layout, int32_t iconId, int32_t iconItem, int32_t messageItem);
    ~FWModalIconBox() override;

    void SetMessage(const FWString& text) { message = text; }
    const FWString& GetMessage() const { return message; }
    void DrawUserItem(FWDrawContext& context, FWView* view) override;
    // Draws both user items again at once.
    void RedrawItems();

protected:
    FWStr<255> message;
    DiskImage* icon = nullptr;
    int32_t iconItem;
    int32_t messageItem;
};

class FWModalError : public FWModalIconBox {
public:
    explicit FWModalError(FWDocument* document) : FWModalIconBox(document, kErrorBoxLayout, kErrorIcon, 7, 8) {}
};

class FWModalWarning : public FWModalIconBox {
public:
    explicit FWModalWarning(FWDocument* document) : FWModalIconBox(document, kWarningBoxLayout, kWarningIcon, 7, 8) {}
};

// OK answers yes, Cancel no.
class FWModalDecision : public FWModalIconBox {
public:
    explicit FWModalDecision(FWDocument* document)
        : FWModalIconBox(document, kDecisionBoxLayout, kWarningIcon, 7, 8) {}
};

// OK (view 2) answers yes, No (view 10) no, Cancel cancel.
class FWModalCancelDecision : public FWModalIconBox {
public:
    static constexpr int32_t kOkItem = 2, kNoItem = 10;
    explicit FWModalCancelDecision(FWDocument* document)
        : FWModalIconBox(document, kCancelDecisionBoxLayout, kWarningIcon, 7, 8) {}
    void SetMessage(const FWString& text) {
        FWModalIconBox::SetMessage(text);
        no = false;
    }
    // No ends the box as OK would, with no set.
    bool HandleControlHit(FWView* view) override;
    bool no = false;
};

// The message window kept for the whole run: shown without waiting for the user.
class FWModalMessage : public FWModalIconBox {
public:
    explicit FWModalMessage(FWDocument* document)
        : FWModalIconBox(document, kMessageBoxLayout, kMessageIcon, 7, 8) {}
};

// Asks for a value in range: the message names the limits, the edit text (view 10) holds the value,
// and buttons put the minimum (6), the maximum (7) or the default (8) into it.
class FWModalOutOfRange : public FWModalIconBox {
public:
    static constexpr int32_t kMinimumItem = 6, kMaximumItem = 7, kDefaultItem = 8, kValueItem = 10;
    explicit FWModalOutOfRange(FWDocument* document)
        : FWModalIconBox(document, kRangeBoxLayout, kWarningIcon, 4, 5) {}

    // Kinds 1 to 4 whole numbers (1 and 3 signed), 5 signed reals, 6 unsigned reals.
    void Setup(const FWString& name, double minimum, double maximum, double defaultValue, double value, int32_t kind);
    bool HandleControlHit(FWView* view) override;
    // A typed value out of range beeps and keeps the box open.
    bool Validate(FWView* view) override;
    void ControlHit(FWView* view) override { HandleControlHit(view); }

    double value = 0;
    int32_t kind = 6;
    double defaultValue = 0;
    double minimum = 0;
    double maximum = 0;

private:
    bool IsWhole() const { return kind >= 1 && kind <= 4; }
    void ShowValue();
};

// The boxes run for the application's current document, under the arrow cursor.
bool Box_ShowError(const FWString& text);
void Box_ShowWarning(const FWString& text);
void Box_ShowMessage(const FWString& text);
void Box_DeleteMessage();   // at exit
FWModalMessage* Box_MessageWindow();
bool Box_AskYesNo(const FWString& question);
int32_t Box_AskYesNoCancel(const FWString& question);
bool Box_CheckRange(const FWString& name, double minimum, double maximum, double defaultValue, double value,
                    int32_t kind, double* result);
