// The control file's file table: every referenced file gets an index in the order of its first reference.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "animator/render/ControlFileFormat.h"

class FileTable {
public:
    // The path's index. A path already in the table keeps its index and its first flags. A path names its
    // components from the root down ('/'); an absolute path's first component is the empty root name.
    // fileType is stored for files (ctl::kUnknownFileType when the caller has none); folders store 0.
    uint32_t Add(const std::string& path, uint32_t flags, uint32_t fileType = ctl::kUnknownFileType);
    void Reset();
    // Writes the whole table at the stream's position and leaves the position at its end.
    void Write(ctl::CtlStream& out) const;
    uint32_t Count() const { return uint32_t(starts_.size()); }

private:
    std::map<std::string, uint32_t> indices_;
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> ends_;
    ctl::CtlStream entries_;
};
