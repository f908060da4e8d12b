// The layout window's panels in project files ('prol').
#include "animator/files/session/LayoutPanelChunks.h"

#include <algorithm>

#include "animator/files/project/ProjectChunks.h"
#include "animator/scene/NodeHeader.h"
#include "animator/scene/SceneList.h"
#include "util/ChunkFile.h"
#include "util/UserFeedback.h"

namespace {
LayoutPanelsData* gPanels = nullptr;

constexpr int32_t kPanelsVersion = 7;
constexpr int32_t kPanelHeaderBytes = 4 + 12 * 4;
constexpr int32_t kPoolHeadBytes = 24;
// A pool larger than this is not a layout window's.
constexpr uint64_t kMaxPoolBytes = 1u << 30;

int32_t ReadI32(Strm_Stream& s) { return int32_t(Strm_ReadUInt32(s)); }
void WriteI32(Strm_Stream& s, int32_t v) { Strm_WriteUInt32(s, uint32_t(v)); }

// Little-endian fields of the memory images.
void PutLE32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void PutLE16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(uint8_t(uint16_t(v)));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}
int32_t GetLE32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
int16_t GetLE16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

bool KeepsW3(int32_t type) {
    switch (type & 0xFFFF) {
    case 2: case 5: case 6: case 9: case 12: case 1000: return true;
    default: return false;
    }
}

void PutRow(std::vector<uint8_t>& out, const LayoutRow& row) {
    PutLE32(out, int32_t(row.entries.size()));
    out.insert(out.end(), row.header, row.header + sizeof row.header);
    const NodeHeader* lastElement = nullptr;
    int32_t kind = 0, position = 0;
    for (const LayoutEntry& e : row.entries) {
        if (e.element != lastElement || !e.element) {
            // Once per run of entries of the same element.
            lastElement = e.element;
            kind = e.element ? Node_GetKind(e.element) : 0;
            position = e.element ? Scene_IndexInKind(e.element) : 0;
        }
        if (!e.element) {
            kind = e.w1;
            position = e.storedPosition;
        }
        PutLE32(out, e.type);
        PutLE32(out, position);   // the pointer slot
        PutLE32(out, kind);       // W1
        PutLE32(out, e.w2);
        PutLE32(out, KeepsW3(e.type) ? e.w3 : 0);
        for (int16_t edge : {e.rect.top, e.rect.left, e.rect.bottom, e.rect.right}) PutLE16(out, edge);
    }
}

void WriteRowsChunk(Strm_Stream& s, uint32_t tag, const std::vector<const LayoutRow*>& rows) {
    std::vector<uint8_t> bytes;
    for (const LayoutRow* row : rows) PutRow(bytes, *row);
    Chunk_WriteHeader(s, tag, uint32_t(bytes.size()));
    s.Write(bytes.data(), bytes.size());
}

// Rows packed one after another, filling the chunk exactly.
std::vector<LayoutRow> ReadRows(Prj_ChunkBody& b) {
    std::vector<LayoutRow> rows;
    std::vector<uint8_t> piece;
    while (b.Left() > 0) {
        uint8_t head[kLayoutRowHeaderBytes];
        b.Require(kLayoutRowHeaderBytes);
        b.Read(head, kLayoutRowHeaderBytes);
        const int32_t count = GetLE32(head);
        if (count < 0 || uint64_t(count) * kLayoutEntryBytes > b.Left())
            throw ChunkFormatX(b.Tag(), b.HeaderOffset(), "a row's entries run past its chunk");
        LayoutRow row;
        std::copy(head + 4, head + kLayoutRowHeaderBytes, row.header);
        piece.resize(size_t(count) * kLayoutEntryBytes);
        b.Read(piece.data(), piece.size());
        User_SpinCursor();
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = piece.data() + size_t(i) * kLayoutEntryBytes;
            LayoutEntry e;
            e.type = GetLE32(p);
            e.storedPosition = GetLE32(p + 4);
            e.w1 = GetLE32(p + 8);
            e.w2 = GetLE32(p + 12);
            e.w3 = GetLE32(p + 16);
            e.rect.top = GetLE16(p + 20);
            e.rect.left = GetLE16(p + 22);
            e.rect.bottom = GetLE16(p + 24);
            e.rect.right = GetLE16(p + 26);
            row.entries.push_back(e);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void WritePool(Strm_Stream& s, SlotPool& pool) {
    Pool_Compact(pool);
    ChunkWriter form;
    form.OpenForm(s, FourCC("pool"));
    Chunk_WriteHeader(s, FourCC("head"), kPoolHeadBytes);
    for (int32_t v : {pool.slotSize, pool.capacity, pool.handleCount, pool.usedCount, pool.freeCount, pool.nextFree})
        WriteI32(s, v);
    Chunk_WriteHeader(s, FourCC("regy"), uint32_t(4 * pool.handles.size()));
    for (int32_t h : pool.handles) WriteI32(s, h);
    Chunk_WriteHeader(s, FourCC("data"), uint32_t(pool.storage.size()));
    s.Write(pool.storage.data(), pool.storage.size());
    form.Close();
}

void ReadPool(Strm_Stream& s, int64_t size, SlotPool& pool) {
    pool = SlotPool{};
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("head")) {
            pool.slotSize = ReadI32(b);
            pool.capacity = ReadI32(b);
            pool.handleCount = ReadI32(b);
            pool.usedCount = ReadI32(b);
            pool.freeCount = ReadI32(b);
            pool.nextFree = ReadI32(b);
        } else if (it.tag == FourCC("regy")) {
            pool.handles.resize(size_t(it.size) / 4);
            for (int32_t& h : pool.handles) h = ReadI32(b);
        } else if (it.tag == FourCC("data")) {
            // The storage must be exactly the slots the head announces.
            if (pool.slotSize < 0 || pool.capacity < 0 ||
                uint64_t(pool.slotSize) * uint64_t(pool.capacity) != uint64_t(it.size) || uint64_t(it.size) > kMaxPoolBytes)
                throw ChunkFormatX(b.Tag(), b.HeaderOffset(), "pool storage does not match its slots");
            pool.storage.resize(size_t(it.size));
            b.Read(pool.storage.data(), pool.storage.size());
        }
    });
    if (pool.handleCount < 0 || size_t(pool.handleCount) != pool.handles.size() ||
        pool.storage.size() != size_t(pool.slotSize) * size_t(pool.capacity))
        throw ChunkFormatX(FourCC("pool"), s.GetPosition(), "pool head does not match its handles or storage");
    for (int32_t h : pool.handles)
        if (h > pool.capacity) throw ChunkFormatX(FourCC("regy"), s.GetPosition(), "a handle names a slot past the pool");
}

void ReadPanel(Strm_Stream& s, int64_t size, LayoutPanelData& panel) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("pool")) {
                ReadPool(b, it.size, panel.pool);
                panel.hasPool = true;
            }
            return;
        }
        if (it.tag == FourCC("hder")) {
            panel.rowCount = ReadI32(b);
            for (int32_t& w : panel.headerWords) w = ReadI32(b);
        } else if (it.tag == FourCC("line")) {
            panel.rows = ReadRows(b);
            panel.hasRows = true;
        } else if (it.tag == FourCC("head")) {
            std::vector<LayoutRow> rows = ReadRows(b);
            if (rows.size() != 1) throw ChunkFormatX(b.Tag(), b.HeaderOffset(), "a header row is one row");
            panel.headerRow = std::move(rows.front());
            panel.hasHeaderRow = true;
        }
    });
}

// The position of the panel for the id, the first panel when none has it; -1 without panels.
int32_t FindPanel(const LayoutPanelsData& data, int32_t id) {
    if (data.panels.empty()) return -1;
    for (size_t i = 0; i < data.panels.size(); ++i)
        if (int16_t(data.panels[i].id) == int16_t(id)) return int32_t(i);
    return 0;
}
}  // namespace

void Pool_Compact(SlotPool& pool) {
    std::vector<uint8_t> packed;
    int32_t next = 1;
    const size_t slot = size_t(std::max(pool.slotSize, 0));
    for (int32_t& h : pool.handles) {
        if (h >= 1 && h <= pool.capacity && size_t(h) * slot <= pool.storage.size()) {
            const auto from = pool.storage.begin() + std::ptrdiff_t(size_t(h - 1) * slot);
            packed.insert(packed.end(), from, from + std::ptrdiff_t(slot));
            h = next++;
        } else {
            h = 0;
        }
    }
    pool.storage = std::move(packed);
    pool.capacity = next - 1;
    pool.usedCount = next - 1;
}

void Prj_WriteLayoutPanels(Strm_Stream& s, LayoutPanelsData& data) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("prol"));
    Chunk_WriteHeader(s, FourCC("pfrm"), 4);
    WriteI32(s, 0);
    Chunk_WriteHeader(s, FourCC("vrsn"), 4);
    WriteI32(s, kPanelsVersion);
    Chunk_WriteHeader(s, FourCC("hder"), 12);
    for (int32_t h : data.header) WriteI32(s, h);
    for (int32_t i = 1; i <= int32_t(data.panels.size()); ++i) {
        LayoutPanelData& panel = data.panels[size_t(FindPanel(data, i))];
        ChunkWriter panelForm;
        panelForm.OpenForm(s, FourCC("panl"));
        Chunk_WriteHeader(s, FourCC("hder"), kPanelHeaderBytes);
        WriteI32(s, panel.rowCount);
        for (int32_t w : panel.headerWords) WriteI32(s, w);
        if (panel.hasRows) {
            std::vector<const LayoutRow*> rows;
            for (const LayoutRow& r : panel.rows) rows.push_back(&r);
            WriteRowsChunk(s, FourCC("line"), rows);
        }
        if (panel.hasHeaderRow) WriteRowsChunk(s, FourCC("head"), {&panel.headerRow});
        if (panel.hasPool) WritePool(s, panel.pool);
        panelForm.Close();
    }
    form.Close();
}

bool Prj_ReadLayoutPanels(Strm_Stream& s, LayoutPanelsData& data, int64_t size) {
    int32_t version = 6, format = 0, counter = 1;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        const bool current = format == 0 && version == kPanelsVersion;
        if (it.tag == FourCC("pfrm")) {
            format = ReadI32(b);
        } else if (it.tag == FourCC("vrsn")) {
            version = ReadI32(b);
        } else if (it.tag == FourCC("hder") && current) {
            for (int32_t& h : data.header) h = ReadI32(b);
        } else if (it.tag == kChunkForm && it.type == FourCC("panl") && current) {
            const int32_t at = FindPanel(data, counter);
            ++counter;
            if (at < 0) return;
            LayoutPanelData& panel = data.panels[size_t(at)];
            if (data.releaseEntry) {
                for (LayoutEntry& e : panel.headerRow.entries) data.releaseEntry(panel, e);
                for (LayoutRow& r : panel.rows)
                    for (LayoutEntry& e : r.entries) data.releaseEntry(panel, e);
            }
            panel.rows.clear();
            panel.headerRow = LayoutRow{};
            panel.hasRows = panel.hasHeaderRow = false;
            ReadPanel(b, it.size, panel);
        }
    });
    if (format != 0) return false;
    data.mainRangePosition = data.header[2] - 1;
    for (LayoutPanelData& panel : data.panels)
        if (panel.kindWord == 2 && panel.integerRange) panel.rangePosition = panel.headerWords[0];
    return true;
}

void Prj_SetLayoutPanelsData(LayoutPanelsData* data) { gPanels = data; }
LayoutPanelsData* Prj_LayoutPanelsData() { return gPanels; }
