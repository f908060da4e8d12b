// Writing a whole model file from a list of objects, and rebuilding the object tree when reading one.
//
// The objects' own chunks are written by their kinds; this layer writes the container, the header
// with the file information, and the tree: every object is followed by its whole subtree, and its
// information block carries its number of direct children and of descendants.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/files/ModelFile.h"
#include "animator/scene/ElementHierarchy.h"

// Element kinds that a model file holds, and the group type each is written as.
inline constexpr int32_t kFactKindCamera = 1;
inline constexpr int32_t kFactKindLight = 4;
inline constexpr int32_t kFactKindGroup = 5;
inline constexpr int32_t kFactKindEffector = 6;
inline constexpr int32_t kFactKindSmoke = 10;

enum class FactWriteMode : int32_t { WithSubtrees = 1, AsListed = 2 };

// One object to write, in the order it is written (each object directly followed by its subtree).
struct FactWriteItem {
    FactInfoSource info;   // kind, counts and extent for the file information
    int32_t parent;        // index of the parent within the list, -1 for a root
    // Writes the object's FORM with the counts to store in its information block; the options word of
    // the export is handed on unchanged.
    std::function<void(Strm_Stream&, uint32_t childCount, uint32_t descendantCount, uint32_t options)> write;
};

// Writes the listed objects to `path` through a safe save: the target is replaced only when the whole
// file was written, and keeps its old content when anything throws (the exception passes on).
// With subtrees, the counts stored are those of the written objects below each one (objects of kinds
// a model file cannot hold are not written and not counted, so a reader never hangs later objects
// under the wrong parent); as listed, all counts are 0. False, with no file made, when nothing in the
// list can be written.
bool Fact_WriteObjects(const FS_Path& path, const std::vector<FactWriteItem>& items, FactWriteMode mode, uint32_t options);

// What a model file needs of an element kind it holds: the element's share of the file information
// and the writer of its FORM. Each kind that a model file can hold installs its own at start-up.
struct FactElementWriter {
    // Point and polygon counts and extent of the element as it will be written; `info.kind` is set
    // and everything else zero when this is called. May be null: the element then adds nothing.
    void (*describe)(const NodeHeader* element, uint32_t options, FactInfoSource& info);
    // Writes the element's FORM with the counts to store in its information block.
    void (*write)(Strm_Stream& stream, NodeHeader* element, uint32_t childCount, uint32_t descendantCount,
                  uint32_t options);
};
// Installs the writer of a kind (camera, light, group, effector or smoke volume); null removes it.
// Other kinds are ignored. An element whose kind has no writer is not written and not counted.
void Fact_SetElementWriter(int16_t kind, const FactElementWriter* writer);
void Fact_ClearElementWriters();

// Writes the elements of the scene as a model file. With subtrees, each listed element is written
// followed by its whole subtree, in list order (an empty or null list: every root of the scene with
// its subtree); an element under another listed element, or listed again, is written once, in the
// subtree it belongs to. As listed, the elements are written as they stand, without children. The
// options word goes unchanged to every writer. False, with no file made, when nothing is to be
// written (also for any other mode, and when the list cannot be collected); a write error passes to
// the caller with the target keeping its old content.
bool Fact_WriteElements(const FS_Path& path, const ElementList* elements, FactWriteMode mode, uint32_t options);

// The parent of each object read, from the child counts in file order (-1 for a root). A count that
// claims more children than follow leaves those objects' parents as far as they were found; the
// result always has one entry per object.
std::vector<int32_t> Fact_BuildTree(const std::vector<uint32_t>& childCounts);
