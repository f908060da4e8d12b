// Engine error reporting: the four reporters, the kept first report of a job and the user-error texts.
//
// The engine throws nothing and returns no error codes up its call chains. A failure is reported once,
// where it is found; the first report of a job is kept for the host and sets the abort flag, which every
// loop tests. Later reports only find the flag set.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"

struct EngineFile;

enum ErrorKind : int32_t {
    kErrorNone = 0,
    kErrorInternal = -1,
    kErrorSystem = -2,
    kErrorOutOfMemory = -3,
    kErrorPlugIn = -4,
};

struct JobErrorState {
    uint8_t abortFlag;        // set by the first report or a host cancel
    uint8_t quietFlag;        // while set, a report sets the abort flag but keeps nothing
    unsigned char message[kCountedStringBytes];  // counted string
    int32_t kind;             // ErrorKind
    uint32_t libraryCode;     // module's four characters; 0 for a user error
    int32_t number;
};

extern JobErrorState gJobErrors;

inline bool Err_Aborted() { return gJobErrors.abortFlag != 0; }

// Library code 0 selects the user-error text of the number instead of naming a module.
// A description (counted string, may be null) says in words what went wrong where the number alone would not.
void Err_ReportInternal(uint32_t libraryCode, int32_t number, int64_t value, const EngineFile* file,
                        const unsigned char* description = nullptr);
void Err_ReportSystem(uint32_t libraryCode, int32_t number, int64_t value, const EngineFile* file);
void Err_ReportOutOfMemory(uint32_t libraryCode, int32_t number, int64_t size, const EngineFile* file);
void Err_ReportPlugIn(uint32_t libraryCode, int32_t number, int64_t value, const unsigned char* description,
                      const EngineFile* plugInFile);

// Appends the code line ("  Library: BFIO  Error ID: 1", or the user text and "  Error ID: n") to text.
void Err_AppendCodeText(unsigned char* text, uint32_t libraryCode, int32_t number);
const char* Err_UserErrorText(int32_t number);

void Err_ResetJobErrors();
void Err_EndJob();

// --- Names other engine parts use for the same operations ---------------------------------------------------
inline void Err_ClearJobError() { Err_ResetJobErrors(); }
inline void Err_ReportPlugin(uint32_t libraryCode, int32_t number, int64_t value, const unsigned char* description,
                             const EngineFile* plugInFile) {
    Err_ReportPlugIn(libraryCode, number, value, description, plugInFile);
}
