#include "plugins/particles/Source/PlugInError.h"

#include "plugins/particles/Source/HostBinding.h"
#include "plugins/particles/Source/OSInterfaceFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace spindrel {

namespace {

struct TraceEntry {
    const char* file;
    int32_t line;
};

constexpr int kTraceEntries = 10;
TraceEntry gTrace[kTraceEntries];
int32_t gTraceCount = 0;
int32_t gRecording = 0;   // off until the first flush
char gLocation[256];

struct Message {
    int32_t number;
    const char* text;
};

const Message kMessages[] = {
    {-19, "File operation failed, disk may be full"},
    {-18, "Max objects decreased to fit in memory"},
    {-17, "End of file encountered"},
    {-16, "File not found"},
    {-11, "Error getting a temp folder"},
    {-9, "Division By Zero Error"},
    {-8, "Function Parameter Error"},
    {-7, "Temporary File Position Error"},
    {-6, "Temporary File Open Error"},
    {-5, "Temporary File Write Error"},
    {-4, "Temporary File Read Error"},
    {-3, "Temporary File Error"},
    {-2, "Feature Not Implemented Error"},
    {-1, "Generic Internal Error"},
    {0, "No Error"},
    {1, "Out of Memory Error"},
    {2, "Command Error"},
    {3, "Parameter Error"},
    {4, "Operation cancelled"},
    {5, "Sequence Error"},
    {6, "Resource Error"},
    {8, "Feature Error"},
    {9, "Spindrel needs prior frame geometries it cannot get from Zedivu.  To correct, slide OV's time slider past "
        "the first frame to be rendered. Then do the Zedivu render."},
    {-10, "Unknown Internal Error"},
};

constexpr uint32_t kTextType = 0x54455854u;   // 'TEXT'

}  // namespace

int32_t RecordError(int32_t number, const char* sourceFile, int32_t line, int32_t reset) {
    if (!gRecording) return number;
    if (reset == 1) gTraceCount = 0;
    if (number == 0) return 0;
    if (gTraceCount < kTraceEntries) gTrace[gTraceCount++] = {sourceFile ? sourceFile : "", line};
    return number;
}

void ClearErrorTrace() {
    if (gRecording) gTraceCount = 0;
}

int32_t ErrorTraceCount() { return gTraceCount; }

void SetErrorRecording(int32_t on) { gRecording = on ? 1 : 0; }

int32_t WriteErrorTrace() {
    if (gTraceCount == 0) return 0;
    OV_FileRef file = nullptr;
    if (OSInterfaceFile_c::MakePreviewFileRef(&file, "SLTRACE", "sltrace", kTextType) != 0 || file == nullptr)
        return -1;
    OV_Stream stream = nullptr;
    if (OSInterfaceFile_c::OpenFile(file, &stream, 1, 1) != 0) {
        host::OV_DestroyFileRef(file);
        return -1;
    }
    int32_t result = 0;
    for (int i = gTraceCount - 1; i >= 0 && result == 0; --i) {
        std::string line = std::string(gTrace[i].file) + ":" + std::to_string(gTrace[i].line) + "\r";
        result = OSInterfaceFile_c::WriteText(0, stream, line.c_str());
    }
    int32_t closed = OSInterfaceFile_c::CloseFile(file, stream);
    return result != 0 ? result : closed;
}

const char* GetErrorLocationText() {
    gLocation[0] = '\0';
    if (gTraceCount == 0) return gLocation;
    std::string text = "(";
    for (int i = 0; i < gTraceCount; ++i) {
        if (i > 0) text += "/";
        text += std::string(gTrace[i].file) + ":" + std::to_string(gTrace[i].line);
    }
    text += ")";
    std::snprintf(gLocation, sizeof gLocation, "%s", text.c_str());
    return gLocation;
}

const char* FlushErrorTrace() {
    gRecording = 0;
    int32_t written = WriteErrorTrace();
    gRecording = 1;
    if (written != 0) return GetErrorLocationText();
    gLocation[0] = '\0';
    return gLocation;
}

const char* GetErrorMessage(int32_t number) {
    for (const Message& m : kMessages) {
        if (m.number == number || m.number == -10) return m.text;
    }
    return kMessages[std::size(kMessages) - 1].text;
}

}  // namespace spindrel
