// Map lists, their order and the map codes of the control file and the renderer.
#include "animator/textures/TexMapLists.h"

#include "animator/textures/TexMapChannels.h"
#include "util/StringLists.h"

namespace {

TexMapOwnerWordsReader gOwnerWords = nullptr;
TexMapDeleter gDeleter = nullptr;

struct TargetRow {
    int32_t nameIndex;
    int32_t orderOffset;
    uint8_t controlCode;
    uint8_t renderCode;
};

// Targets 1-16; index 0 stands for every other code.
constexpr TargetRow kTargets[17] = {
    {3, 0, 10, 10},                                                                          // other
    {9, 88, 1, 1},    {10, 87, 3, 3},   {3, 0, 10, 10},   {3, 0, 10, 10},  {12, 99, 10, 10},   // 1-5
    {13, 97, 12, 12}, {14, 98, 13, 13}, {15, 94, 15, 4},  {17, 92, 16, 16}, {16, 93, 10, 22},  // 6-10
    {3, 96, 14, 14},  {5, 95, 14, 14},  {18, 91, 9, 9},   {19, 90, 17, 17}, {20, 89, 10, 24},  // 11-15
    {3, 0, 10, 4},                                                                            // 16
};

const TargetRow& Row(int16_t target) { return kTargets[(target >= 1 && target <= 16) ? target : 0]; }

uint32_t Bit(uint32_t word, int n) { return word >> n & 1u; }

// Bits 8-11, 12 and 15: the colour-multiply mode and mapFlags bit 4.
uint32_t ColourBits(const TexMapRecord& map) {
    return (map.cmulMode != 0 ? 0x8000u : 0u) | Bit(map.mapFlags, 4) << 12 |
           (uint32_t(map.cmulMode - 1) & 15u) << 8;
}

TexMapRecord* Next(TexMapRecord* map) { return TexMap_FromNode(map->header.next); }

void LinkBefore(NodeHeader** list, NodeHeader* before, NodeHeader* record) {
    Node_ClearLinks(record);
    record->next = before;
    record->previous = before->previous;
    if (before->previous) before->previous->next = record;
    else *list = record;
    before->previous = record;
}

}  // namespace

int32_t TexMap_OrderKey(const TexMapRecord* map) {
    if (!map) return 0;
    int32_t base = 0;
    switch (map->mapClass) {
    case kMapClassTexture: base = 300; break;
    case kMapClassReflection: base = 200; break;
    case kMapClassThird: base = 100; break;
    default: break;
    }
    return base + Row(map->target).orderOffset;
}

void TexMap_InsertSorted(NodeHeader** list, TexMapRecord* map) { TexMap_InsertByOrder(list, map, nullptr); }

void TexMap_InsertByOrder(NodeHeader** list, TexMapRecord* map, TexMapRecord* after) {
    if (!list || !map) return;
    NodeHeader* record = &map->header;
    if (!*list) {
        Node_ClearLinks(record);
        *list = record;
        return;
    }
    if (after) {
        Node_ClearLinks(record);
        Node_InsertAfter(&after->header, record);
        return;
    }
    const int32_t key = TexMap_OrderKey(map);
    for (NodeHeader* n = *list; n; n = n->next) {
        if (TexMap_OrderKey(TexMap_FromNode(n)) >= key) {
            LinkBefore(list, n, record);
            return;
        }
    }
    Node_ClearLinks(record);
    Node_InsertAfter(Node_GetLast(*list), record);
}

void TexMap_Append(NodeHeader** list, TexMapRecord* map) {
    if (!list || !map) return;
    Node_ClearLinks(&map->header);
    if (!*list) *list = &map->header;
    else Node_InsertAfter(Node_GetLast(*list), &map->header);
}

void TexMap_Unlink(NodeHeader** list, TexMapRecord* map) {
    if (!list || !map) return;
    if (*list == &map->header) *list = map->header.next;
    Node_Remove(*list ? *list : &map->header, &map->header);
    Node_ClearLinks(&map->header);
}

void TexMap_FreeList(NodeHeader** list) {
    if (!list) return;
    NodeHeader* n = *list;
    while (n) {
        NodeHeader* next = n->next;
        TexMapRecord* map = TexMap_FromNode(n);
        TexMap_Free(&map);
        n = next;
    }
    *list = nullptr;
}

void TexMap_SetDeleter(TexMapDeleter deleter) { gDeleter = deleter; }

void TexMap_DeleteUnmarked(NodeHeader** list) {
    if (!list) return;
    NodeHeader* n = *list;
    while (n) {
        NodeHeader* next = n->next;
        TexMapRecord* map = TexMap_FromNode(n);
        if (map && !(map->mapFlags & kTexMapKeep)) {
            TexMap_Unlink(list, map);
            if (gDeleter) gDeleter(map);
            else TexMap_DeleteWithChannels(map);
        }
        n = next;
    }
}

NodeHeader* TexMap_ExtractMarked(NodeHeader** list) {
    if (!list) return nullptr;
    NodeHeader* extracted = nullptr;
    NodeHeader* n = *list;
    while (n) {
        NodeHeader* next = n->next;
        TexMapRecord* map = TexMap_FromNode(n);
        if (map && (map->stateFlags & kTexMapMarkedForExtraction)) {
            TexMap_Unlink(list, map);
            TexMap_Append(&extracted, map);
        }
        n = next;
    }
    return extracted;
}

int32_t TexMap_CountTarget(const NodeHeader* list, int16_t target) {
    int32_t count = 0;
    for (const NodeHeader* n = list; n; n = n->next)
        if (const TexMapRecord* map = TexMap_FromNode(n); map && map->target == target) ++count;
    return count;
}

TexMapRecord* TexMap_FindTarget(NodeHeader* list, int16_t target) {
    for (TexMapRecord* map = TexMap_FromNode(list); map; map = Next(map))
        if (map->target == target) return map;
    return nullptr;
}

TexMapRecord* TexMap_FindProjectionClass(NodeHeader* list, int16_t mapClass, int16_t projection) {
    for (TexMapRecord* map = TexMap_FromNode(list); map; map = Next(map))
        if (map->mapClass == mapClass && map->projection == projection) return map;
    return nullptr;
}

uint32_t TexMap_ControlFileCode(const TexMapRecord* map) {
    if (!map) return 0;
    const uint32_t base = Row(map->target).controlCode;
    switch (map->channelMode) {
    case 1: return base | ColourBits(*map);
    case 2: return base | 0x2000u;
    case 3: return base | ColourBits(*map) | Bit(map->mapFlags, 5) << 14;
    default: return base;
    }
}

int16_t TexMap_TargetRenderCode(int16_t target) { return Row(target).renderCode; }

void TexMap_SetOwnerWordsReader(TexMapOwnerWordsReader reader) { gOwnerWords = reader; }

TexMapOwnerWords TexMap_OwnerWords(const NodeHeader* owner) {
    if (!owner || !gOwnerWords) return {0, 0};
    return gOwnerWords(owner);
}

uint16_t TexMap_RenderFlags(const TexMapRecord* map, const NodeHeader* owner) {
    if (!map) return 0;
    if (!(map->flags & kTexMapFlagCurrentFormat)) {
        switch (map->target) {
        case 1: return 0x0402;
        case 5: return 0x0202;
        case 6: return 0x0603;
        case 7: return 0x0704;
        case 8: return 0x0906;
        case 9: return 0x0A07;
        case 10: return 0x0B08;
        case 11: return 0x0805;
        case 12: return 0x0801;
        default: return 0x0202;
        }
    }
    const TexMapOwnerWords words = TexMap_OwnerWords(owner);
    uint32_t code = Row(map->target).renderCode;
    if (code == 10 && (map->mapFlags & (1u << 4)) && map->cmulMode == 1) code = 11;
    if (code == 16 && words.switchWord == 1) code = 6;
    uint32_t result = code;
    auto colourPart = [&] {
        if (code == 11) {
            result &= ~0x8000u;
            result |= 0x1000u;
        } else {
            result = (result & ~0x9F00u) | ColourBits(*map);
        }
    };
    if (map->projection == kProjectionShader) {
        colourPart();
        result = (result & ~0x6000u) | Bit(map->flags, 7) << 13 | Bit(map->flags, 1) << 14;
    } else {
        switch (map->channelMode) {
        case 1:
            colourPart();
            result &= ~0x6000u;
            break;
        case 2:
            result = (result | 0x2000u) & ~0xC000u;
            break;
        case 3:
            colourPart();
            result = (result & ~0x6000u) | Bit(map->mapFlags, 5) << 14;
            break;
        default:
            break;
        }
    }
    switch (map->target) {
    case 1:
    case 2:
        result = (result & ~0x8F00u) | (map->cmulMode != 0 ? 0x8000u : 0u) | (uint32_t(map->cmulMode - 1) & 15u) << 8;
        break;
    case 8:
        if (words.secondWord != 0 && map->cmulMode != 0 && !(result & 0x2000u)) result = (result & ~0xFFu) | 15u;
        break;
    case 11:
        result &= ~0x8000u;
        break;
    default:
        break;
    }
    return static_cast<uint16_t>(result);
}

uint16_t TexMap_TargetFlag(const TexMapRecord* map) {
    if (!map) return 0;
    switch (map->target) {
    case 1:
    case 2:
    case 12: return 1;
    case 9: return TexMap_OwnerWords(map->owner).switchWord == 1 ? 1 : 0;
    default: return 0;
    }
}

int16_t TexMap_ConvertLegacyCode(TexMapRecord* map) {
    if (!map || map->target != 0) return 0;
    const int lo = map->legacyCode & 0xFF;
    const int hi = map->legacyCode >> 8 & 0xFF;
    // Sub-codes 4-11 name a target; 2 and 3 do not.
    auto bySubCode = [](int code) -> int16_t {
        switch (code) {
        case 4: return 1;
        case 5: return 5;
        case 6: return 6;
        case 7: return 7;
        case 8: return 11;
        case 9: return 8;
        case 10: return 9;
        case 11: return 10;
        default: return 0;
        }
    };
    int16_t second = 0;
    if (lo == 1) {
        map->channelMode = 2;
        const int16_t t = hi == 2 ? 3 : bySubCode(hi);
        if (t) map->target = t;
    } else if (lo >= 2 && lo <= 9) {
        constexpr int16_t kByKind[10] = {0, 0, 5, 6, 7, 11, 8, 9, 10, 5};
        map->target = kByKind[lo];
        map->channelMode = 1;
        if (hi == 2) {
            map->channelMode = 3;
            map->mapFlags |= 1u << 5;
        } else {
            second = bySubCode(hi);
        }
    }
    if (map->target == 0) map->target = 5;
    return second;
}

int16_t TexMap_CodeFromIndex(int32_t index) {
    const int16_t i = static_cast<int16_t>(index);
    return (i >= 0 && i <= 5) ? static_cast<int16_t>(i + 1) : 0;
}

int32_t TexMap_KindNameIndex(int16_t target, int16_t mapClass, int16_t projection) {
    switch (mapClass) {
    case kMapClassTexture: return Row(target).nameIndex;
    case kMapClassReflection:
        return projection == kProjectionCubic ? 6 : projection == kProjectionFlat2 ? 7 : 4;
    case kMapClassThird: return 8;
    default: return 3;
    }
}

void TexMap_KindNameByCodes(FWString& text, int16_t target, int16_t mapClass, int16_t projection) {
    MacRes_GetString(text, kTexMapKindNameList, TexMap_KindNameIndex(target, mapClass, projection));
}

void TexMap_KindName(FWString& text, const TexMapRecord* map) {
    if (!map) return;
    TexMap_KindNameByCodes(text, map->target, map->mapClass, map->projection);
}
