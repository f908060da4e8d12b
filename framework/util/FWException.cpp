// The base of the framework's exceptions: a fixed message and the two reports that turn it into a sentence.
#include "framework/util/FWException.h"

#include "framework/util/FWString.h"

#include <cstdio>

namespace {

void AlertToStandardError(const char* sentence) {
    std::fputs(sentence, stderr);
    std::fputc('\n', stderr);
}

FWAlertFunction gAlert = AlertToStandardError;

}  // namespace

void FW_SetAlertFunction(FWAlertFunction alert) {
    gAlert = alert ? alert : AlertToStandardError;
}

void FW_ShowAlertSentence(const char* sentence) {
    gAlert(sentence);
}

void FWU_ReportFailure(const char* message, const char* action) {
    FWStr<255> sentence("Could not ");
    sentence.AppendCString(action ? action : "");
    sentence.AppendCString(" because ");
    sentence.AppendCString(message ? message : "");
    sentence.AppendCString(".");
    FW_ShowAlertSentence(sentence.GetText());
}

void FWException::ReportFailure(const char* action) {
    if (reported) return;
    reported = true;
    FWU_ReportFailure(GetMessage(), action);
}

void FWException::ReportSorry() {
    if (reported) return;
    reported = true;
    FWStr<255> sentence("Sorry, ");
    sentence.AppendCString(GetMessage() ? GetMessage() : "");
    sentence.AppendCString(".");
    FW_ShowAlertSentence(sentence.GetText());
}
