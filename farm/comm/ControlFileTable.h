// The file table of a render control file, read into a list of entries and written back into the same file.
//
// Header words used: offset 16 the table's size, offset 20 its file offset. Table: tag 1002, count n, n entry
// offsets (from the table's start), then the entries: link (absolute offset of the next entry, 0 in the
// last), flags, further word, file-type code, date-time (7 bytes), first and second folder list (32-bit name
// count, then each name as 16-bit byte count and bytes). Big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/tarvik/FS_DateTime.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"

inline constexpr uint32_t kControlFileTableTag = 1002;

class ControlFileEntry {
public:
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    uint32_t GetFileType() const { return fileType_; }
    void SetFileType(uint32_t type) { fileType_ = type; }
    uint32_t GetFurtherWord() const { return further_; }
    void SetFurtherWord(uint32_t word) { further_ = word; }
    const FS_DateTime& GetDateTime() const { return modified_; }
    void SetDateTime(const FS_DateTime& time) { modified_ = time; }

    // The lists as paths carrying the entry's file type; setting keeps the names only.
    FS_Path GetFirstPath() const { return AsPath(first_); }
    FS_Path GetSecondPath() const { return AsPath(second_); }
    void SetFirstPath(const FS_Path& path) { first_ = Names(path); }
    void SetSecondPath(const FS_Path& path) { second_ = Names(path); }
    const std::vector<std::string>& FirstNames() const { return first_; }
    const std::vector<std::string>& SecondNames() const { return second_; }
    void SetFirstNames(std::vector<std::string> names) { first_ = std::move(names); }
    void SetSecondNames(std::vector<std::string> names) { second_ = std::move(names); }

private:
    FS_Path AsPath(const std::vector<std::string>& names) const;
    static std::vector<std::string> Names(const FS_Path& path);

    uint32_t flags_ = 0;
    uint32_t fileType_ = 0;
    uint32_t further_ = 0;
    FS_DateTime modified_;
    std::vector<std::string> first_;
    std::vector<std::string> second_;
};

// Replaces the list with the table's entries. SKC_ExceptionX when the tag is not 1002 or the table does not
// fit the file (a count or a name count beyond what the file holds, a name over 255 bytes); empty names
// are skipped except a list's first, which stands for the root of an absolute path; stream exceptions pass
// through. The list is empty after a failure.
void ControlFileTable_Read(Strm_Stream& stream, std::vector<ControlFileEntry>& list);
// Writes the list as the file's table: over the old one when that ends the file, else appended at the end;
// then header words 16 and 20. Nothing else in the file changes.
void ControlFileTable_Write(Strm_Stream& stream, const std::vector<ControlFileEntry>& list);
