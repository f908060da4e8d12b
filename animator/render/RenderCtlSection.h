// The control file's record section: records shared by many frames, collected in a temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "animator/render/ControlFileFormat.h"

class RenderCtlSection {
public:
    // Opens the temporary file (read-write, created or emptied); throws std::system_error when it cannot.
    explicit RenderCtlSection(std::string temporaryPath);
    ~RenderCtlSection();  // removes the temporary file
    RenderCtlSection(const RenderCtlSection&) = delete;
    RenderCtlSection& operator=(const RenderCtlSection&) = delete;

    void Reset();
    // Writes the size word and answers the record's offset in the section (the running size before the
    // call); the caller then writes exactly size bytes with WriteBytes.
    int32_t AddRecord(int32_t size);
    int32_t AddBytes(int32_t size, const void* bytes);
    void WriteBytes(const void* bytes, std::size_t n);
    // Appends the section (code, count, running size, records) at the control stream's end; answers where
    // it begins. The section can then be filled again; size and count stay until the next Reset.
    uint64_t Flush(ctl::CtlStream& control);

    int32_t RunningSize() const { return runningSize_; }
    int32_t RecordCount() const { return recordCount_; }
    int32_t SectionCode() const { return sectionCode_; }

private:
    void OpenTemporary();

    int32_t sectionCode_ = int32_t(ctl::kSectionCode);
    std::string path_;
    std::FILE* records_ = nullptr;
    int32_t runningSize_ = ctl::kSectionHeadBytes;
    int32_t recordCount_ = 0;
};
