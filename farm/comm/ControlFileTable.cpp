// The file table of a render control file.
#include "farm/comm/ControlFileTable.h"

#include "farm/comm/SKC_Commands.h"

namespace {

constexpr uint64_t kTableSizeWord = 16;
constexpr uint64_t kTableOffsetWord = 20;

std::vector<std::string> ReadNames(Strm_Stream& in, uint64_t fileSize) {
    const uint32_t count = Strm_ReadUInt32(in);
    // Every name takes at least its two-byte count.
    if (uint64_t(count) * 2 > fileSize - in.GetPosition()) throw SKC_ExceptionX();
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t length = Strm_ReadUInt16(in);
        if (length > 255) throw SKC_ExceptionX();
        std::string name(length, '\0');
        if (length != 0) in.Read(name.data(), length);
        // An empty first name is the root of an absolute path on this platform; other empty names are dropped.
        if (!name.empty() || i == 0) names.push_back(std::move(name));
    }
    return names;
}

void WriteNames(Strm_Stream& out, const std::vector<std::string>& names) {
    Strm_WriteUInt32(out, uint32_t(names.size()));
    for (const std::string& name : names) {
        Strm_WriteUInt16(out, uint16_t(name.size()));
        out.Write(name.data(), name.size());
    }
}

}  // namespace

FS_Path ControlFileEntry::AsPath(const std::vector<std::string>& names) const {
    FS_Path path;
    for (const std::string& name : names) path.AppendCName(name.c_str());
    path.SetFileType(fileType_);
    return path;
}

std::vector<std::string> ControlFileEntry::Names(const FS_Path& path) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < path.GetNumNames(); ++i) {
        const FWString& name = path.GetName(i);
        names.emplace_back(name.GetText(), name.GetLength());
    }
    return names;
}

void ControlFileTable_Read(Strm_Stream& in, std::vector<ControlFileEntry>& list) {
    list.clear();
    const uint64_t fileSize = in.GetSize();
    in.SetPosition(kTableOffsetWord);
    const uint64_t table = Strm_ReadUInt32(in);
    in.SetPosition(table);
    if (Strm_ReadUInt32(in) != kControlFileTableTag) throw SKC_ExceptionX();
    const uint32_t count = Strm_ReadUInt32(in);
    if (uint64_t(count) * 4 > fileSize - in.GetPosition()) throw SKC_ExceptionX();
    std::vector<uint64_t> offsets(count);
    for (uint64_t& offset : offsets) offset = table + Strm_ReadUInt32(in);
    std::vector<ControlFileEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        ControlFileEntry entry;
        Strm_ReadUInt32(in);   // link: this reader follows the offset list
        entry.SetFlags(Strm_ReadUInt32(in));
        entry.SetFurtherWord(Strm_ReadUInt32(in));
        entry.SetFileType(Strm_ReadUInt32(in));
        FS_DateTime time;
        const uint16_t year = Strm_ReadUInt16(in);
        const uint8_t month = Strm_ReadUInt8(in), day = Strm_ReadUInt8(in), hour = Strm_ReadUInt8(in);
        const uint8_t minute = Strm_ReadUInt8(in), second = Strm_ReadUInt8(in);
        time.Set(year, month, day, hour, minute, second);
        entry.SetDateTime(time);
        entry.SetFirstNames(ReadNames(in, fileSize));
        entry.SetSecondNames(ReadNames(in, fileSize));
        if (i + 1 < count) in.SetPosition(offsets[i + 1]);
        entries.push_back(std::move(entry));
    }
    list = std::move(entries);
}

void ControlFileTable_Write(Strm_Stream& out, const std::vector<ControlFileEntry>& list) {
    out.SetPosition(kTableOffsetWord);
    uint64_t table = Strm_ReadUInt32(out);
    out.SetPosition(kTableSizeWord);
    const uint64_t oldSize = Strm_ReadUInt32(out);
    if (table + oldSize < out.GetSize()) table = out.GetSize();
    out.SetPosition(table);
    Strm_WriteUInt32(out, kControlFileTableTag);
    Strm_WriteUInt32(out, uint32_t(list.size()));
    const uint64_t offsetList = out.GetPosition();
    for (size_t i = 0; i < list.size(); ++i) Strm_WriteUInt32(out, 0);
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < list.size(); ++i) {
        const ControlFileEntry& entry = list[i];
        const uint64_t start = out.GetPosition();
        offsets.push_back(uint32_t(start - table));
        Strm_WriteUInt32(out, 0);
        Strm_WriteUInt32(out, entry.GetFlags());
        Strm_WriteUInt32(out, entry.GetFurtherWord());
        Strm_WriteUInt32(out, entry.GetFileType());
        const FS_DateTime& time = entry.GetDateTime();
        Strm_WriteUInt16(out, uint16_t(time.GetYear()));
        for (uint8_t b : {time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond()})
            Strm_WriteUInt8(out, b);
        WriteNames(out, entry.FirstNames());
        WriteNames(out, entry.SecondNames());
        const uint64_t end = out.GetPosition();
        out.SetPosition(start);
        Strm_WriteUInt32(out, i + 1 < list.size() ? uint32_t(end) : 0);
        out.SetPosition(end);
    }
    const uint64_t size = out.GetPosition() - table;
    out.SetPosition(offsetList);
    for (uint32_t offset : offsets) Strm_WriteUInt32(out, offset);
    out.SetPosition(kTableOffsetWord);
    Strm_WriteUInt32(out, uint32_t(table));
    out.SetPosition(kTableSizeWord);
    Strm_WriteUInt32(out, uint32_t(size));
}
