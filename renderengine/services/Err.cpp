// Engine error reporting: builds the report text, keeps the job's first report, sets the abort flag.
#include "renderengine/services/Err.h"

#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/PStr.h"

JobErrorState gJobErrors;

namespace {

void Append(unsigned char* text, const unsigned char* s) {
    int n = s[0];
    int room = kCountedStringMax - text[0];
    if (n > room) n = room;
    std::memcpy(text + 1 + text[0], s + 1, n);
    text[0] = static_cast<unsigned char>(text[0] + n);
}

void Append(unsigned char* text, const char* s) { Append(text, PStr_FromCString(s)); }

void Keep(const unsigned char* text, int32_t kind, uint32_t libraryCode, int32_t number) {
    if (gJobErrors.abortFlag != 0) return;
    if (gJobErrors.quietFlag == 0) {
        PStr_Copy(gJobErrors.message, text);
        gJobErrors.kind = kind;
        gJobErrors.libraryCode = libraryCode;
        gJobErrors.number = number;
    }
    gJobErrors.abortFlag = 1;
}

void Report(int32_t kind, const char* firstLine, uint32_t libraryCode, int32_t number, const char* valueLabel,
            int64_t value, const unsigned char* description, const char* fileLabel, const EngineFile* file) {
    unsigned char text[kCountedStringBytes] = {0};
    if (libraryCode != 0) Append(text, firstLine);
    Err_AppendCodeText(text, libraryCode, number);
    Append(text, valueLabel);
    Append(text, PStr_FromInt(value));
    if (description != nullptr) {
        Append(text, "  Error description: ");
        Append(text, description);
    }
    if (file != nullptr) {
        Append(text, fileLabel);
        Append(text, ANIO_DisplayName(file));
    }
    Keep(text, kind, libraryCode, number);
}

}  // namespace

const char* Err_UserErrorText(int32_t number) {
    switch (number) {
        case 1:
        case 3:
            return "This version of Zedivu is not compatible with the version of the control file.  "
                   "Please re-install Zedivu.";
        case 4:
            return "A file with an unknown format has been selected.  This problem can be solved by converting "
                   "the file to Orvane file format.";
        case 5:
            return "A QuickTime codec does not exist on this computer for the specified compression.  Please "
                   "install the latest version of QuickTime on this computer.";
        case 6:
            return "A QuickTime codec does not exist on this system to compress this PICT file.  Please install "
                   "the latest version of QuickTime on this computer.";
        case 7:
            return "The version of QuickTime is too old.  Please install the latest version of QuickTime on this "
                   "computer.";
        case 8:
            return "QuickTime is not installed on this computer.  Please install the latest version of QuickTime "
                   "on this computer.";
        case 9:
        case 10:
        case 11:
            return "QuickTime is not installed correctly on this computer.  Please re-install the latest version "
                   "of QuickTime on this computer.";
        case 12:
            return "A map file was too large to be read into memory.  Converting the file to Orvane format will "
                   "use less memory.";
        default:
            return "An unknown internal error has been reported.";
    }
}

void Err_AppendCodeText(unsigned char* text, uint32_t libraryCode, int32_t number) {
    if (libraryCode != 0) {
        Append(text, "  Library: ");
        Append(text, PStr_FromFourCC(libraryCode));
    } else {
        Append(text, Err_UserErrorText(number));
    }
    Append(text, "  Error ID: ");
    Append(text, PStr_FromInt(number));
}

void Err_ReportInternal(uint32_t libraryCode, int32_t number, int64_t value, const EngineFile* file,
                        const unsigned char* description) {
    Report(kErrorInternal, "An internal error has been detected.", libraryCode, number, "  Error value: ", value,
           description, "  File: ", file);
}

void Err_ReportSystem(uint32_t libraryCode, int32_t number, int64_t value, const EngineFile* file) {
    Report(kErrorSystem, "A system API function has returned an unexpected error number.", libraryCode, number,
           "  Error number: ", value, nullptr, "  File: ", file);
}

void Err_ReportOutOfMemory(uint32_t libraryCode, int32_t number, int64_t size, const EngineFile* file) {
    Report(kErrorOutOfMemory, "This application ran out of memory.", libraryCode, number, "  Allocation size: ",
           size, nullptr, "  File: ", file);
}

void Err_ReportPlugIn(uint32_t libraryCode, int32_t number, int64_t value, const unsigned char* description,
                      const EngineFile* plugInFile) {
    static const unsigned char kEmpty[1] = {0};
    Report(kErrorPlugIn, "A plug-in or shader error has been detected.", libraryCode, number, "  Error number: ",
           value, description != nullptr ? description : kEmpty, "  Plug-in: ", plugInFile);
}

void Err_ResetJobErrors() { std::memset(&gJobErrors, 0, sizeof gJobErrors); }

void Err_EndJob() {}
