// The layout window's and the project window's own groups inside their 'wndw': the layout window's view
// words, channel-visibility block and panel places ('pjww'), and the project window's settings, member
// table and channel tree ('pedt' with 'hier'). The windows hand their data here through two registries
// (null while no such window keeps data); the groups are then read and dropped.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "framework/tarvik/Strm_Stream.h"
#include "framework/util/FWRect.h"

class FWChannelFolder;
class FWChannelNode;

// ---- Layout window ('pjww') -------------------------------------------------------------------------
// A panel's scroll range: a real range (window scale and origin, world start and end) or an integer one
// (window pair, world value).
struct LayoutScrollRange {
    bool real = true;
    double window[2] = {1.0, 0.0};
    double world[2] = {0.0, 0.0};   // start, end
    int32_t intWindow[2] = {0, 0};
    int32_t intWorld = 0;
};

struct LayoutPanelRecord {
    int32_t id = 0;          // compared as 16 bits
    int32_t flag = 0;        // 0 or 1
    FWRect rect;
    LayoutScrollRange range;
};

inline constexpr int32_t kLayoutMaskBytes = 72;   // nine 8-byte row masks in the machine's byte order

struct LayoutWindowData {
    int16_t viewWords[4] = {0, 0, 0, 0};   // 'dtvw', 'kyvw', 'vwvw', 'tlvw'
    int32_t visibilityHead = 0;            // the block's leading int32
    uint8_t visibilityMasks[kLayoutMaskBytes] = {};
    int32_t layoutVersion = 0;             // 'lver'
    bool hasPanelBlock = false;
    std::vector<LayoutPanelRecord> panels;
};

// The position of the panel with the id (compared as 16 bits); the first panel when none has it, -1
// when there are no panels.
int32_t LayoutData_FindPanel(const LayoutWindowData& data, int32_t id);

void Prj_WriteLayoutWindow(Strm_Stream& stream, const LayoutWindowData& data);
void Prj_ReadLayoutWindow(Strm_Stream& stream, LayoutWindowData& data, int64_t size);

// ---- Project window ('pedt') ------------------------------------------------------------------------
struct PrjMember {
    int32_t v1 = 0, v2 = 0;
    double d = 1.0;
    int32_t kind = 0, referenceWord = 0, position = 0;   // the element: kind and 1-based position in kind
};

struct ProjectWindowData {
    int32_t flag = 0;
    float pairs[7][2] = {};        // 'grfs', 'grfo', 'grds', 'grdr', 'snap', 'rngt', 'rngd'
    int32_t rulerWords[3] = {};    // 'ruly', 'rult', 'ruld'
    int32_t displayWords[15] = {}; // 'cbak' ... 'crlb'
    std::map<int32_t, PrjMember> members;
    double selection = 0.0;        // 'csel'
    int32_t nextKey = 1;           // 'nxid'
    FWChannelFolder* channelRoot = nullptr;   // the outline's root: its children are the stored list
    int16_t offsetWord = 0;        // 'doff'
    int16_t focusWord = 0;         // 'focs'
};

void Prj_WriteProjectWindow(Strm_Stream& stream, const ProjectWindowData& data);
void Prj_ReadProjectWindow(Strm_Stream& stream, int64_t size, ProjectWindowData& data);
void Prj_ReadMemberTable(Strm_Stream& stream, int64_t size, int32_t version, ProjectWindowData& data);

// ---- Channel tree ('hier' body) ---------------------------------------------------------------------
// A sibling chain: int32 count, then each node as an 'item' or 'fold' chunk (folders recursively).
void Prj_WriteNodeList(Strm_Stream& stream, FWChannelNode* first);
// Reads a chain as the last children of parent (which must be a folder). Folders nest at most
// kPrjMaxFolderDepth deep; a deeper one fails the read (ChunkFormatX) with the nodes read so far freed.
inline constexpr int32_t kPrjMaxFolderDepth = 64;
void Prj_ReadNodeList(Strm_Stream& stream, FWChannelFolder* parent);
// Deletes every child of the folder, their subtrees included.
void Prj_FreeChildNodes(FWChannelFolder* parent);

// ---- Registries -------------------------------------------------------------------------------------
void Prj_SetLayoutWindowData(LayoutWindowData* data);
LayoutWindowData* Prj_LayoutWindowData();
void Prj_SetProjectWindowData(ProjectWindowData* data);
ProjectWindowData* Prj_ProjectWindowData();
