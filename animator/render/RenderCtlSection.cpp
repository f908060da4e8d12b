// The control file's record section builder.
#include "animator/render/RenderCtlSection.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>
#include <vector>

RenderCtlSection::RenderCtlSection(std::string temporaryPath) : path_(std::move(temporaryPath)) { OpenTemporary(); }

RenderCtlSection::~RenderCtlSection() {
    if (records_ != nullptr) std::fclose(records_);
    std::remove(path_.c_str());
}

void RenderCtlSection::OpenTemporary() {
    if (records_ != nullptr) std::fclose(records_);
    records_ = std::fopen(path_.c_str(), "w+b");
    if (records_ == nullptr) throw std::system_error(errno, std::generic_category(), path_);
}

void RenderCtlSection::Reset() {
    std::fflush(records_);
    if (ftruncate(fileno(records_), 0) != 0) throw std::system_error(errno, std::generic_category(), path_);
    std::rewind(records_);
    runningSize_ = ctl::kSectionHeadBytes;
    recordCount_ = 0;
}

void RenderCtlSection::WriteBytes(const void* bytes, std::size_t n) {
    if (n != 0 && std::fwrite(bytes, n, 1, records_) != 1)
        throw std::system_error(errno, std::generic_category(), path_);
}

int32_t RenderCtlSection::AddRecord(int32_t size) {
    const int32_t offset = runningSize_;
    const uint32_t word = static_cast<uint32_t>(size);
    const uint8_t bytes[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
    WriteBytes(bytes, 4);
    recordCount_ += 1;
    runningSize_ += size + 4;
    return offset;
}

int32_t RenderCtlSection::AddBytes(int32_t size, const void* bytes) {
    int32_t offset = AddRecord(size);
    WriteBytes(bytes, std::size_t(size));
    return offset;
}

uint64_t RenderCtlSection::Flush(ctl::CtlStream& control) {
    control.SeekToEnd();
    const uint64_t start = control.Position();
    control.PutU32(uint32_t(sectionCode_));
    control.PutU32(uint32_t(recordCount_));
    control.PutU32(uint32_t(runningSize_));
    std::fflush(records_);
    std::rewind(records_);
    std::vector<uint8_t> chunk(65536);
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), records_)) > 0;) control.PutBytes(chunk.data(), n);
    OpenTemporary();
    return start;
}
