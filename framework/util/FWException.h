// The base of the framework's exceptions: a fixed message and the two reports that turn it into a sentence.
#pragma once

class FWException {
public:
    explicit FWException(const char* message = "an error occurred") : message(message) {}
    virtual ~FWException() = default;

    virtual const char* GetMessage() const { return message; }
    bool IsReported() const { return reported; }

    // "Could not <action> because <message>." once per exception.
    void ReportFailure(const char* action);
    // "Sorry, <message>." once per exception; the event loop calls this.
    void ReportSorry();

protected:
    const char* message;   // static text, never owned
    bool reported = false;
};

// Shows "Could not <action> because <message>.".
void FWU_ReportFailure(const char* message, const char* action);

// Where the reports' sentences go. The application core binds this to its alert box; until then the
// sentence is written to standard error. The sentence is shown as it is, never used as a format.
using FWAlertFunction = void (*)(const char* sentence);
void FW_SetAlertFunction(FWAlertFunction alert);   // null restores the standard-error default
void FW_ShowAlertSentence(const char* sentence);
