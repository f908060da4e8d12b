// The layout window's and the project window's groups, and the channel tree inside the latter.
//
// Sections: registries; layout window; channel tree; project window.
#include "animator/files/session/PanelChunks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "animator/files/project/ProjectChunks.h"
#include "animator/layout/ChannelTree.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"

namespace {
LayoutWindowData* gLayoutData = nullptr;
ProjectWindowData* gProjectData = nullptr;

int16_t ReadI16(Strm_Stream& s) { return int16_t(Strm_ReadUInt16(s)); }
int32_t ReadI32(Strm_Stream& s) { return int32_t(Strm_ReadUInt32(s)); }
double ReadReal(Strm_Stream& s) { return Chunk_ReadReal(s, Prj_FileVersion < 210); }

void WriteI16(Strm_Stream& s, uint32_t tag, int16_t v) {
    Chunk_WriteHeader(s, tag, 2);
    Strm_WriteUInt16(s, uint16_t(v));
}
void WriteI32(Strm_Stream& s, uint32_t tag, int32_t v) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, uint32_t(v));
}
void WriteF64Pair(Strm_Stream& s, uint32_t tag, double a, double b) {
    Chunk_WriteHeader(s, tag, 16);
    Strm_WriteFloat64(s, a);
    Strm_WriteFloat64(s, b);
}
}  // namespace

// ---- Registries -------------------------------------------------------------------------------------
void Prj_SetLayoutWindowData(LayoutWindowData* data) { gLayoutData = data; }
LayoutWindowData* Prj_LayoutWindowData() { return gLayoutData; }
void Prj_SetProjectWindowData(ProjectWindowData* data) { gProjectData = data; }
ProjectWindowData* Prj_ProjectWindowData() { return gProjectData; }

// ---- Layout window ----------------------------------------------------------------------------------
namespace {
constexpr uint32_t kViewWordTags[4] = {FourCC("dtvw"), FourCC("kyvw"), FourCC("vwvw"), FourCC("tlvw")};
constexpr int32_t kTimePanelId = 3;
constexpr int32_t kPanelPlaceBytes = 2 + 1 + 8;

void WriteScrollRange(Strm_Stream& s, const LayoutScrollRange& r) {
    if (r.real) {
        WriteF64Pair(s, FourCC("rwin"), r.window[0], r.window[1]);
        // The world range goes as its start and its extent, as the reader takes it.
        WriteF64Pair(s, FourCC("rwor"), r.world[0], r.world[1] - r.world[0]);
    } else {
        Chunk_WriteHeader(s, FourCC("iwin"), 8);
        Strm_WriteUInt32(s, uint32_t(r.intWindow[0]));
        Strm_WriteUInt32(s, uint32_t(r.intWindow[1]));
        WriteI32(s, FourCC("iwor"), r.intWorld);
    }
}

void ReadTimePanel(Strm_Stream& s, int64_t size, LayoutWindowData& data) {
    bool haveWindow = false, haveWorld = false;
    double scale = 0, origin = 0, start = 0, extent = 0;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("rwin")) {
            scale = ReadReal(b);
            origin = ReadReal(b);
            haveWindow = true;
        } else if (it.tag == FourCC("rwor")) {
            start = ReadReal(b);
            extent = ReadReal(b);
            haveWorld = true;
        }
    });
    if (!data.hasPanelBlock) return;
    const int32_t at = LayoutData_FindPanel(data, kTimePanelId);
    if (at < 0) return;
    LayoutScrollRange& r = data.panels[size_t(at)].range;
    if (haveWorld) {
        r.world[0] = start;
        r.world[1] = start + extent;
    }
    if (haveWindow) {
        r.window[0] = scale;
        r.window[1] = origin;
    }
}

void ReadPanelPlaces(Strm_Stream& s, int64_t size, LayoutWindowData& data) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag != FourCC("pnld")) return;
        const int16_t id = ReadI16(b);
        const bool flag = Strm_ReadUInt8(b) == 1;
        FWRect rect;
        Chunk_ReadRect(b, rect);
        if (!data.hasPanelBlock) return;
        const int32_t at = LayoutData_FindPanel(data, id);
        if (at < 0) return;
        LayoutPanelRecord& panel = data.panels[size_t(at)];
        panel.flag = flag ? 1 : 0;
        // The top edge stays: the panel's place in the window decides it.
        panel.rect.left = rect.left;
        panel.rect.bottom = rect.bottom;
        panel.rect.right = rect.right;
    });
}
}  // namespace

int32_t LayoutData_FindPanel(const LayoutWindowData& data, int32_t id) {
    if (data.panels.empty()) return -1;
    for (size_t i = 0; i < data.panels.size(); ++i)
        if (int16_t(data.panels[i].id) == int16_t(id)) return int32_t(i);
    return 0;
}

void Prj_WriteLayoutWindow(Strm_Stream& s, const LayoutWindowData& data) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("pjww"));
    for (int i = 0; i < 4; ++i) WriteI16(s, kViewWordTags[i], data.viewWords[i]);
    Chunk_WriteHeader(s, FourCC("csvw"), 4 + kLayoutMaskBytes);
    Strm_WriteUInt32(s, uint32_t(data.visibilityHead));
    s.Write(data.visibilityMasks, kLayoutMaskBytes);
    if (data.hasPanelBlock) {
        WriteI32(s, FourCC("lver"), data.layoutVersion);
        const int32_t time = LayoutData_FindPanel(data, kTimePanelId);
        ChunkWriter timeForm;
        timeForm.OpenForm(s, FourCC("pnl3"));
        if (time >= 0) WriteScrollRange(s, data.panels[size_t(time)].range);
        timeForm.Close();
        ChunkWriter places;
        places.OpenForm(s, FourCC("pnls"));
        for (int32_t i = 1; i <= int32_t(data.panels.size()); ++i) {
            const LayoutPanelRecord& panel = data.panels[size_t(LayoutData_FindPanel(data, i))];
            Chunk_WriteHeader(s, FourCC("pnld"), kPanelPlaceBytes);
            Strm_WriteUInt16(s, uint16_t(panel.id));
            Strm_WriteUInt8(s, panel.flag ? 1 : 0);
            Chunk_WriteRect(s, panel.rect);
        }
        places.Close();
    }
    form.Close();
}

void Prj_ReadLayoutWindow(Strm_Stream& s, LayoutWindowData& data, int64_t size) {
    bool haveVersion = false;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("pnl3")) ReadTimePanel(b, it.size, data);
            else if (it.type == FourCC("pnls")) ReadPanelPlaces(b, it.size, data);
            return;
        }
        for (int i = 0; i < 4; ++i)
            if (it.tag == kViewWordTags[i]) data.viewWords[i] = ReadI16(b);
        if (it.tag == FourCC("lver")) {
            data.layoutVersion = ReadI32(b);
            haveVersion = true;
        } else if (it.tag == FourCC("csvw") && Prj_FileVersion > 280) {
            // The whole block comes back, its last mask word too; a shorter chunk fills what it holds.
            data.visibilityHead = ReadI32(b);
            const int64_t n = std::min<int64_t>(int64_t(b.Left()), kLayoutMaskBytes);
            b.Read(data.visibilityMasks, uint64_t(n));
        }
        // The block of files of version 280 or older has another layout; it is left as it is until the
        // layout window converts it.
    });
    if (!haveVersion) data.layoutVersion = 0;
}

// ---- Channel tree -----------------------------------------------------------------------------------
namespace {
void WriteName(Strm_Stream& s, const FWString& name) {
    Strm_WriteUInt32(s, uint32_t(name.GetLength()));
    s.Write(name.GetText(), uint64_t(name.GetLength()));
}

void ReadName(Strm_Stream& s, FWChannelNode& node) {
    const uint32_t length = Strm_ReadUInt32(s);
    if (length > s.GetSize() - s.GetPosition()) throw ChunkFormatX(FourCC("hier"), s.GetPosition(), "name runs past the data");
    std::string text(length, '\0');
    s.Read(text.data(), length);
    node.SetName(text.c_str());
}

void WriteNode(Strm_Stream& s, FWChannelNode* node);

int32_t CountNodes(FWChannelNode* first) {
    int32_t n = 0;
    for (FWChannelNode* c = first; c; c = c->NextPeer()) ++n;
    return n;
}

void WriteNode(Strm_Stream& s, FWChannelNode* node) {
    ChunkWriter chunk;
    if (auto* item = dynamic_cast<FWChannelItem*>(node)) {
        chunk.OpenChunk(s, FourCC("item"));
        WriteName(s, item->GetName());
        Strm_WriteUInt32(s, uint32_t(item->GetChannelId()));
        const uint8_t* c = item->GetColor();
        const uint8_t swatch[3] = {c[2], c[1], c[0]};
        s.Write(swatch, 3);
    } else if (auto* folder = dynamic_cast<FWChannelFolder*>(node)) {
        chunk.OpenChunk(s, FourCC("fold"));
        WriteName(s, folder->GetName());
        Strm_WriteUInt8(s, folder->IsExpanded() ? 1 : 0);
        Prj_WriteNodeList(s, folder->FirstChild());
    } else {
        return;
    }
    chunk.Close();
}

void FreeSubtree(FWChannelNode* node) {
    while (FWChannelNode* child = node->FirstChild()) FreeSubtree(child);
    delete node;
}

void ReadList(Strm_Stream& s, FWChannelFolder* parent, int32_t depth);

// One node added as the parent's last child; nothing for a chunk of another tag.
void ReadNode(Strm_Stream& s, FWChannelFolder* parent, int32_t depth) {
    const uint32_t tag = Strm_ReadUInt32(s);
    const uint32_t size = Strm_ReadUInt32(s);
    if (tag == FourCC("fold")) {
        if (depth >= kPrjMaxFolderDepth) throw ChunkFormatX(tag, s.GetPosition() - 8, "folders nested too deep");
        auto* folder = new FWChannelFolder;
        static_cast<TreeNode<FWChannelNode>*>(parent)->AddLastChild(folder);
        ReadName(s, *folder);
        const bool open = Strm_ReadUInt8(s) != 0;
        ReadList(s, folder, depth + 1);
        folder->SetExpanded(open && folder->FirstChild());
    } else if (tag == FourCC("item")) {
        auto* item = new FWChannelItem;
        static_cast<TreeNode<FWChannelNode>*>(parent)->AddLastChild(item);
        ReadName(s, *item);
        item->SetChannelId(int32_t(Strm_ReadUInt32(s)));
        uint8_t swatch[3];
        s.Read(swatch, 3);
        const uint8_t colour[4] = {swatch[2], swatch[1], swatch[0], 255};
        item->SetColor(colour);
    } else {
        Chunk_Skip(s, size);
    }
}

void ReadList(Strm_Stream& s, FWChannelFolder* parent, int32_t depth) {
    const uint32_t count = Strm_ReadUInt32(s);
    for (uint32_t i = 0; i < count; ++i) ReadNode(s, parent, depth);
}
}  // namespace

void Prj_WriteNodeList(Strm_Stream& s, FWChannelNode* first) {
    Strm_WriteUInt32(s, uint32_t(CountNodes(first)));
    for (FWChannelNode* c = first; c; c = c->NextPeer()) WriteNode(s, c);
}

void Prj_FreeChildNodes(FWChannelFolder* parent) {
    if (!parent) return;
    while (FWChannelNode* child = parent->FirstChild()) FreeSubtree(child);
}

void Prj_ReadNodeList(Strm_Stream& s, FWChannelFolder* parent) {
    // Read under a folder of its own, so that a failure frees only what this read made.
    FWChannelFolder staging;
    try {
        ReadList(s, &staging, 0);
    } catch (...) {
        Prj_FreeChildNodes(&staging);
        throw;
    }
    while (FWChannelNode* child = staging.FirstChild()) {
        child->Unlink();
        static_cast<TreeNode<FWChannelNode>*>(parent)->AddLastChild(child);
    }
}

// ---- Project window ---------------------------------------------------------------------------------
namespace {
constexpr uint32_t kPairTags[7] = {FourCC("grfs"), FourCC("grfo"), FourCC("grds"), FourCC("grdr"),
                                   FourCC("snap"), FourCC("rngt"), FourCC("rngd")};
constexpr uint32_t kRulerTags[3] = {FourCC("ruly"), FourCC("rult"), FourCC("ruld")};
constexpr uint32_t kDisplayTags[15] = {FourCC("cbak"), FourCC("cgrd"), FourCC("cpth"), FourCC("ccth"), FourCC("ctmv"),
                                       FourCC("cspd"), FourCC("cacc"), FourCC("csnp"), FourCC("cttr"), FourCC("ckey"),
                                       FourCC("ctme"), FourCC("crnt"), FourCC("crnd"), FourCC("crlf"), FourCC("crlb")};
constexpr int32_t kProjectWindowVersion = 1001;
constexpr uint32_t kMemberBytes = 32;
}  // namespace

void Prj_WriteProjectWindow(Strm_Stream& s, const ProjectWindowData& d) {
    ChunkWriter form;
    form.OpenForm(s, FourCC("pedt"));
    WriteI32(s, FourCC("vers"), kProjectWindowVersion);
    WriteI32(s, FourCC("flag"), d.flag);
    for (int i = 0; i < 5; ++i) WriteF64Pair(s, kPairTags[i], d.pairs[i][0], d.pairs[i][1]);
    for (int i = 0; i < 3; ++i) WriteI32(s, kRulerTags[i], d.rulerWords[i]);
    for (int i = 5; i < 7; ++i) WriteF64Pair(s, kPairTags[i], d.pairs[i][0], d.pairs[i][1]);
    for (int i = 0; i < 15; ++i) WriteI32(s, kDisplayTags[i], d.displayWords[i]);
    if (!d.members.empty()) {
        ChunkWriter list;
        list.OpenForm(s, FourCC("list"));
        WriteI32(s, FourCC("tota"), int32_t(d.members.size()));
        Chunk_WriteHeader(s, FourCC("csel"), 8);
        Strm_WriteFloat64(s, d.selection);
        WriteI32(s, FourCC("nxid"), d.nextKey);
        for (const auto& [key, m] : d.members) {
            Chunk_WriteHeader(s, FourCC("mem2"), kMemberBytes);
            for (int32_t v : {key, m.v1, m.v2, m.kind, m.referenceWord, m.position}) Strm_WriteUInt32(s, uint32_t(v));
            Strm_WriteFloat64(s, m.d);
        }
        list.Close();
    }
    if (d.channelRoot && d.channelRoot->FirstChild()) {
        ChunkWriter hier;
        hier.OpenForm(s, FourCC("hier"));
        Prj_WriteNodeList(s, d.channelRoot->FirstChild());
        hier.Close();
    }
    WriteI32(s, FourCC("doff"), d.offsetWord);
    WriteI32(s, FourCC("focs"), d.focusWord);
    form.Close();
}

void Prj_ReadMemberTable(Strm_Stream& s, int64_t size, int32_t version, ProjectWindowData& d) {
    d.members.clear();
    int32_t counter = 1, total = 0;
    try {
        Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
            auto readMember = [&](PrjMember& m) {
                m.v1 = ReadI32(b);
                m.v2 = ReadI32(b);
                m.kind = ReadI32(b);
                m.referenceWord = ReadI32(b);
                m.position = ReadI32(b);
                m.d = version > 1000 ? Strm_ReadFloat64(b) : 1.0;
            };
            switch (it.tag) {
            case FourCC("tota"):
                counter = 1;
                total = ReadI32(b);
                break;
            case FourCC("csel"): d.selection = Strm_ReadFloat64(b); break;
            case FourCC("nxid"): d.nextKey = ReadI32(b); break;
            case FourCC("mem2"): {
                const int32_t key = ReadI32(b);
                PrjMember m;
                readMember(m);
                d.members[key] = m;
                break;
            }
            case FourCC("memb"):
                if (counter > total) break;
                {
                    PrjMember m;
                    readMember(m);
                    d.members[counter] = m;
                    ++counter;
                    d.nextKey = counter;
                }
                break;
            default: break;
            }
        });
    } catch (...) {
        d.members.clear();
        throw;
    }
}

void Prj_ReadProjectWindow(Strm_Stream& s, int64_t size, ProjectWindowData& d) {
    int32_t version = kProjectWindowVersion;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == kChunkForm) {
            if (it.type == FourCC("list")) {
                Prj_ReadMemberTable(b, it.size, version, d);
            } else if (it.type == FourCC("hier") && d.channelRoot) {
                Prj_FreeChildNodes(d.channelRoot);
                Prj_ReadNodeList(b, d.channelRoot);
            }
            return;
        }
        if (it.tag == FourCC("vers")) version = ReadI32(b);
        else if (it.tag == FourCC("flag")) d.flag = ReadI32(b);
        else if (it.tag == FourCC("doff")) d.offsetWord = int16_t(ReadI32(b));
        else if (it.tag == FourCC("focs")) d.focusWord = int16_t(ReadI32(b));
        for (int i = 0; i < 7; ++i)
            if (it.tag == kPairTags[i]) {
                d.pairs[i][0] = float(Strm_ReadFloat64(b));
                d.pairs[i][1] = float(Strm_ReadFloat64(b));
            }
        for (int i = 0; i < 3; ++i)
            if (it.tag == kRulerTags[i]) d.rulerWords[i] = ReadI32(b);
        for (int i = 0; i < 15; ++i)
            if (it.tag == kDisplayTags[i]) d.displayWords[i] = ReadI32(b);
    });
}
