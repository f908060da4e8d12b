#include "animator/files/ModelWriter.h"

#include "framework/tarvik/FS_SafeSaveFile.h"

namespace {

bool IsWritable(int32_t kind) {
    return kind == kFactKindCamera || kind == kFactKindLight || kind == kFactKindGroup || kind == kFactKindEffector ||
           kind == kFactKindSmoke;
}

// The nearest written ancestor of item i (-1 for none), so that a skipped object's written children
// count under the object above it.
int32_t WrittenParent(const std::vector<FactWriteItem>& items, int32_t i) {
    int32_t p = items[size_t(i)].parent;
    for (size_t guard = 0; p >= 0 && size_t(p) < items.size() && guard <= items.size(); ++guard) {
        if (IsWritable(items[size_t(p)].info.kind)) return p;
        p = items[size_t(p)].parent;
    }
    return -1;
}

} // namespace

bool Fact_WriteObjects(const FS_Path& path, const std::vector<FactWriteItem>& items, FactWriteMode mode, uint32_t options) {
    std::vector<FactInfoSource> written;
    for (const FactWriteItem& item : items)
        if (IsWritable(item.info.kind)) written.push_back(item.info);
    if (written.empty()) return false;

    std::vector<uint32_t> children(items.size(), 0), descendants(items.size(), 0);
    if (mode == FactWriteMode::WithSubtrees) {
        for (int32_t i = 0; i < int32_t(items.size()); ++i) {
            if (!IsWritable(items[size_t(i)].info.kind)) continue;
            int32_t p = WrittenParent(items, i);
            if (p >= 0) ++children[size_t(p)];
            for (size_t guard = 0; p >= 0 && guard <= items.size(); ++guard) {
                ++descendants[size_t(p)];
                p = WrittenParent(items, p);
            }
        }
    }

    FileInfoRecord info;
    Fact_ComputeFileInfo(info, written);
    FS_SafeSaveFile save(path, kStrm_Write);
    Strm_Stream& stream = *save.GetStream();
    Chunk_ResetFormStack();
    Chunk_BeginForm(stream, kFactModel);
    Fact_WriteFileHeader(stream, info);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!IsWritable(items[i].info.kind) || !items[i].write) continue;
        User_SpinCursor();
        items[i].write(stream, children[i], descendants[i], options);
    }
    Chunk_EndForm(stream);
    save.Commit();
    return true;
}

std::vector<int32_t> Fact_BuildTree(const std::vector<uint32_t>& childCounts) {
    std::vector<int32_t> parents(childCounts.size(), -1);
    std::vector<int32_t> elements;
    std::vector<uint32_t> remaining;
    for (int32_t i = 0; i < int32_t(childCounts.size()); ++i) {
        if (!remaining.empty()) {
            parents[size_t(i)] = elements.back();
            if (--remaining.back() == 0) {
                remaining.pop_back();
                elements.pop_back();
            }
        }
        if (childCounts[size_t(i)] > 0) {
            elements.push_back(i);
            remaining.push_back(childCounts[size_t(i)]);
        }
    }
    return parents;
}
