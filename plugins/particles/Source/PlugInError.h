// The plug-in's error numbers: their messages, and the trace of where a failure passed on its way out (up to ten
// source positions), written to "SLBasicPreviews/SLTRACE/sltrace" beside the host's home folder when that folder
// exists, else handed back as text for the error description.
#pragma once

#include <cstdint>

namespace spindrel {

class PlugInError_c {
public:
    virtual ~PlugInError_c() = default;
};

int32_t RecordError(int32_t number, const char* sourceFile, int32_t line, int32_t reset = 0);
void ClearErrorTrace();
int32_t WriteErrorTrace();
const char* GetErrorLocationText();
// Switches recording off, writes the trace, switches recording on; the locations when writing failed, else "".
const char* FlushErrorTrace();
const char* GetErrorMessage(int32_t number);
int32_t ErrorTraceCount();
// The recording switch: off when the library is loaded, on from the first flush.
void SetErrorRecording(int32_t on);

// Records a failure with this file's source name and the line.
#define SL_ERROR(number, source) ::spindrel::RecordError((number), (source), __LINE__)

}  // namespace spindrel
