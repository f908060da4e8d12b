// The layout window's panels kept with a project ('prol'): per panel its header words, its rows of
// entries and its slot pool. Rows and pools go as the little-endian images of their 32-bit layouts,
// field by field; an entry's element goes as its kind and its position among the elements of that kind,
// which the layout window turns back into the element.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/tarvik/Strm_Stream.h"
#include "framework/util/FWRect.h"

struct NodeHeader;

// One entry of a row: 28 bytes in files.
struct LayoutEntry {
    int32_t type = 0;                 // low 16 bits the entry type
    NodeHeader* element = nullptr;    // null after reading: kind and position say which
    int32_t w1 = 0, w2 = 0, w3 = 0;   // after reading w1 holds the element's kind
    int32_t storedPosition = 0;       // after reading: the element's 1-based position in its kind
    FWRect rect;
};
inline constexpr int32_t kLayoutRowHeaderBytes = 32;
inline constexpr int32_t kLayoutEntryBytes = 28;

// A row: its 32-byte header (the first 4 bytes, the entry count, are kept by entries.size()) and entries.
struct LayoutRow {
    uint8_t header[kLayoutRowHeaderBytes - 4] = {};
    std::vector<LayoutEntry> entries;
};

// A pool of fixed-size slots addressed by handles: a used handle holds its 1-based slot, a free one
// anything else.
struct SlotPool {
    int32_t slotSize = 0, capacity = 0, handleCount = 0, usedCount = 0, freeCount = 0, nextFree = 0;
    std::vector<int32_t> handles;
    std::vector<uint8_t> storage;   // slotSize × capacity bytes
};
// Capacity becomes the used-handle count; used slots move together in handle order, renumbered from 1;
// free handles become 0.
void Pool_Compact(SlotPool& pool);

struct LayoutPanelData {
    int32_t id = 0;
    int32_t kindWord = 0;
    int32_t rowCount = 0;
    int32_t headerWords[12] = {};
    bool hasRows = false, hasHeaderRow = false, hasPool = false;
    std::vector<LayoutRow> rows;
    LayoutRow headerRow;
    SlotPool pool;
    bool integerRange = true;
    int32_t rangePosition = 0;
};

struct LayoutPanelsData {
    int32_t header[3] = {};   // H1, H2, H3
    std::vector<LayoutPanelData> panels;
    // Called for each entry of a panel's old rows that a read drops; may be null.
    void (*releaseEntry)(LayoutPanelData& panel, LayoutEntry& entry) = nullptr;
    int32_t mainRangePosition = 0;
    bool keepWithProject = false;   // the preference that keeps the panels with the project
    bool panelsRestored = false;
};

// Nothing when there are no panels to keep.
void Prj_WriteLayoutPanels(Strm_Stream& stream, LayoutPanelsData& data);
// True when the panels were restored. Rows must fill their chunk exactly, a pool's storage must be its
// slot size × capacity and its handles must name slots inside it; anything else fails the read.
bool Prj_ReadLayoutPanels(Strm_Stream& stream, LayoutPanelsData& data, int64_t size);

void Prj_SetLayoutPanelsData(LayoutPanelsData* data);   // null: no layout window keeps panels
LayoutPanelsData* Prj_LayoutPanelsData();
