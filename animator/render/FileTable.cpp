// The control file's file table builder.
#include "animator/render/FileTable.h"

#include <ctime>
#include <sys/stat.h>

namespace {

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty() || parts.empty()) parts.push_back(current);
    return parts;
}

}  // namespace

uint32_t FileTable::Add(const std::string& path, uint32_t flags, uint32_t fileType) {
    auto found = indices_.find(path);
    if (found != indices_.end()) return found->second;
    uint32_t index = Count();
    indices_.emplace(path, index);
    starts_.push_back(uint32_t(entries_.Position()));

    bool folder = (flags & ctl::kEntryFolder) != 0;
    struct stat info{};
    bool exists = !folder && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    entries_.PutU32(0);  // offset of the next entry, set when the table is written
    entries_.PutU32(flags);
    entries_.PutU32(folder ? 0 : exists ? uint32_t(info.st_size) : 0);
    entries_.PutU32(folder ? 0 : fileType);
    std::tm date{};
    if (exists) {
        std::time_t modified = info.st_mtime;
        localtime_r(&modified, &date);
        entries_.PutU16(uint16_t(date.tm_year + 1900));
        const uint8_t fields[5] = {uint8_t(date.tm_mon + 1), uint8_t(date.tm_mday), uint8_t(date.tm_hour),
                                   uint8_t(date.tm_min), uint8_t(date.tm_sec)};
        entries_.PutBytes(fields, 5);
    } else {
        entries_.PutU16(0);
        const uint8_t zeros[5] = {0, 0, 0, 0, 0};
        entries_.PutBytes(zeros, 5);
    }
    std::string trimmed = path;
    while (folder && trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    std::vector<std::string> parts = Components(trimmed);
    entries_.PutU32(uint32_t(parts.size()));
    for (const std::string& part : parts) {
        entries_.PutU16(uint16_t(part.size()));
        entries_.PutBytes(part.data(), part.size());
    }
    entries_.PutU32(0);  // the second component list is always empty
    ends_.push_back(uint32_t(entries_.Position()));
    return index;
}

void FileTable::Reset() {
    indices_.clear();
    starts_.clear();
    ends_.clear();
    entries_ = ctl::CtlStream();
}

void FileTable::Write(ctl::CtlStream& out) const {
    const uint64_t start = out.Position();
    const uint32_t n = Count();
    const uint32_t head = 8 + 4 * n;
    out.PutU32(ctl::kTableTag);
    out.PutU32(n);
    for (uint32_t i = 0; i < n; ++i) out.PutU32(starts_[i] + head);
    const uint64_t entriesStart = out.Position();
    out.PutBytes(entries_.Bytes().data(), entries_.Bytes().size());
    for (uint32_t i = 0; i + 1 < n; ++i) {
        out.Seek(entriesStart + starts_[i]);
        out.PutU32(ends_[i] + head);
    }
    out.Seek(start + head + entries_.Length());
}
