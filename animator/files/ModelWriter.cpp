#include "animator/files/ModelWriter.h"

#include <array>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/FS_SafeSaveFile.h"

namespace {

bool IsWritableKind(int32_t kind) {
    return kind == kFactKindCamera || kind == kFactKindLight || kind == kFactKindGroup || kind == kFactKindEffector ||
           kind == kFactKindSmoke;
}

// An object without a writer is left out like an object of a kind the file cannot hold: counting it
// without writing it would hang the objects after it under the wrong parent.
bool IsWritable(const FactWriteItem& item) { return IsWritableKind(item.info.kind) && bool(item.write); }

std::array<FactElementWriter, kFactKindSmoke + 1> gWriters{};

// The nearest written ancestor of item i (-1 for none), so that a skipped object's written children
// count under the object above it.
int32_t WrittenParent(const std::vector<FactWriteItem>& items, int32_t i) {
    int32_t p = items[size_t(i)].parent;
    for (size_t guard = 0; p >= 0 && size_t(p) < items.size() && guard <= items.size(); ++guard) {
        if (IsWritable(items[size_t(p)])) return p;
        p = items[size_t(p)].parent;
    }
    return -1;
}

} // namespace

bool Fact_WriteObjects(const FS_Path& path, const std::vector<FactWriteItem>& items, FactWriteMode mode, uint32_t options) {
    std::vector<FactInfoSource> written;
    for (const FactWriteItem& item : items)
        if (IsWritable(item)) written.push_back(item.info);
    if (written.empty()) return false;

    std::vector<uint32_t> children(items.size(), 0), descendants(items.size(), 0);
    if (mode == FactWriteMode::WithSubtrees) {
        for (int32_t i = 0; i < int32_t(items.size()); ++i) {
            if (!IsWritable(items[size_t(i)])) continue;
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
        if (!IsWritable(items[i])) continue;
        User_SpinCursor();
        items[i].write(stream, children[i], descendants[i], options);
    }
    Chunk_EndForm(stream);
    save.Commit();
    return true;
}

void Fact_SetElementWriter(int16_t kind, const FactElementWriter* writer) {
    if (!IsWritableKind(kind)) return;
    gWriters[size_t(kind)] = writer ? *writer : FactElementWriter{};
}

void Fact_ClearElementWriters() { gWriters.fill(FactElementWriter{}); }

namespace {

bool IsListedAncestor(const NodeHeader* element, const std::unordered_set<const NodeHeader*>& listed) {
    // A parent cycle cannot come back round more often than there are elements.
    int32_t steps = Scene_Count() + 1;
    for (const NodeHeader* p = Node_GetParent(element); p && steps-- > 0; p = Node_GetParent(p))
        if (listed.count(p)) return true;
    return false;
}

// The write list: each element with its whole subtree, or as listed. An element reached twice (listed
// again, or lying under another listed element) is taken once, where its subtree puts it. Empty when
// collecting fails.
std::vector<NodeHeader*> CollectWriteList(const ElementList* elements, FactWriteMode mode) {
    std::vector<NodeHeader*> list;
    const int32_t last = elements ? Hier_ListLastIndex(elements) : -1;
    ElementList subtree;
    try {
        if (mode == FactWriteMode::AsListed) {
            for (int32_t i = 0; i <= last; ++i) list.push_back(Hier_ListAt(elements, i));
        } else if (mode == FactWriteMode::WithSubtrees) {
            std::vector<NodeHeader*> roots;
            for (int32_t i = 0; i <= last; ++i)
                if (NodeHeader* e = Hier_ListAt(elements, i)) roots.push_back(e);
            if (last < 0) roots.push_back(nullptr);   // every root of the scene
            const std::unordered_set<const NodeHeader*> listed(roots.begin(), roots.end());
            std::unordered_set<const NodeHeader*> taken;
            for (NodeHeader* root : roots) {
                if (root && (taken.count(root) || IsListedAncestor(root, listed))) continue;
                if (!Hier_CollectSubtree(&subtree, root)) {
                    list.clear();
                    break;
                }
                for (int32_t j = 0; j <= Hier_ListLastIndex(&subtree); ++j) {
                    NodeHeader* e = Hier_ListAt(&subtree, j);
                    if (taken.insert(e).second) list.push_back(e);
                }
            }
        }
    } catch (const StackException&) {
        list.clear();
    } catch (const std::bad_alloc&) {
        list.clear();
    }
    Hier_ListFree(&subtree);
    return list;
}

} // namespace

bool Fact_WriteElements(const FS_Path& path, const ElementList* elements, FactWriteMode mode, uint32_t options) {
    const std::vector<NodeHeader*> list = CollectWriteList(elements, mode);
    if (list.empty()) return false;

    std::unordered_map<const NodeHeader*, int32_t> index;
    std::vector<FactWriteItem> items;
    items.reserve(list.size());
    for (NodeHeader* element : list) {
        const int16_t kind = Node_GetKind(element);
        const FactElementWriter writer = IsWritableKind(kind) ? gWriters[size_t(kind)] : FactElementWriter{};
        FactWriteItem item{};
        item.info.kind = kind;
        if (writer.write && writer.describe) writer.describe(element, options, item.info);
        item.info.kind = kind;   // the describer fills the rest
        item.parent = -1;
        if (mode == FactWriteMode::WithSubtrees) {
            auto found = index.find(Node_GetParent(element));
            if (found != index.end()) item.parent = found->second;
            index.emplace(element, int32_t(items.size()));
        }
        if (writer.write)
            item.write = [element, write = writer.write](Strm_Stream& stream, uint32_t children, uint32_t descendants,
                                                         uint32_t opts) { write(stream, element, children, descendants, opts); };
        items.push_back(std::move(item));
    }
    return Fact_WriteObjects(path, items, mode, options);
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
