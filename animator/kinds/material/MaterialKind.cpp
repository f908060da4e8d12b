// The material kind: record creation, the channel folder and table, and the parameter snapshot.
//
// Sections: colours; the folder and table; kind functions; parameters; channel copies.
#include "animator/kinds/material/MaterialKind.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "animator/app/AppPreferences.h"
#include "animator/files/MaterialElements.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/UndoChannelRecords.h"
#include "framework/util/FWString.h"
#include "util/StringLists.h"

// ---- Colours ----------------------------------------------------------------------------------------------

MaterialColor MaterialColor_FromARGB(const uint8_t argb[4]) {
    return {float(argb[3]) * kByteToUnit, float(argb[2]) * kByteToUnit, float(argb[1]) * kByteToUnit,
            float(argb[0]) * kByteToUnit};
}

void MaterialColor_ToARGB(const MaterialColor& c, uint8_t argb[4]) {
    // Truncation toward zero; the floats are 0..1, so the bytes cannot overflow for sound values.
    auto byte = [](float x) { return uint8_t(int32_t(x * 255.0f)); };
    argb[0] = byte(c.alpha);
    argb[1] = byte(c.red);
    argb[2] = byte(c.green);
    argb[3] = byte(c.blue);
}

// ---- The folder and the table -------------------------------------------------------------------------------
namespace {

enum FolderKind : int16_t { kFolder, kScalar, kColour, kColourNoAlpha };

struct FolderEntry {
    int32_t id;
    FolderKind kind;
    int32_t parent;   // 0: top level
    int16_t category;
    int16_t name;
    double value;     // scalars; colours: 1 opaque white, 0 opaque black
};

constexpr FolderEntry kFolderTable[] = {
    {2000, kFolder, 0, 2, 85, 0},          {2200, kFolder, 2000, 2, 63, 0},
    {2010, kColourNoAlpha, 2200, 2, 35, 1}, {2210, kScalar, 2200, 2, 191, 1.0},
    {2150, kScalar, 2200, 2, 101, 1.0},    {2330, kScalar, 2200, 2, 208, 0.0},
    {2260, kFolder, 2000, 2, 86, 0},       {2030, kColourNoAlpha, 2260, 2, 35, 1},
    {2270, kScalar, 2260, 2, 191, 1.0},    {2220, kFolder, 2000, 2, 65, 0},
    {2040, kColour, 2220, 2, 35, 1},       {2410, kScalar, 2220, 2, 191, 1.0},
    {2230, kScalar, 2220, 2, 107, 0.0},    {2090, kScalar, 2220, 2, 70, 200.0},
    {2160, kScalar, 2220, 2, 102, 1.0},    {2340, kFolder, 2000, 2, 67, 0},
    {2060, kColourNoAlpha, 2340, 2, 35, 0}, {2350, kScalar, 2340, 2, 191, 0.0},
    {2370, kScalar, 2340, 2, 72, 0.0},     {2380, kScalar, 2340, 2, 197, 1.0},
    {2320, kFolder, 2000, 2, 66, 0},       {2050, kColour, 2320, 2, 35, 0},
    {2100, kScalar, 2320, 2, 106, 1.0},    {2430, kScalar, 2320, 2, 71, 1.0},
    {2360, kScalar, 2320, 2, 197, 0.0},    {2110, kScalar, 2320, 2, 72, 0.0},
    {2080, kColour, 2320, 2, 69, 0},       {2300, kFolder, 2000, 2, 188, 0},
    {2170, kColour, 2300, 2, 35, 0},       {2310, kScalar, 2300, 2, 191, 1.0},
    {2390, kScalar, 2300, 2, 211, 0.0},    {2400, kScalar, 2300, 2, 72, 1.0},
    {2240, kFolder, 2000, 2, 68, 0},       {2070, kColour, 2240, 2, 35, 0},
    {2250, kScalar, 2240, 2, 191, 1.0},    {2280, kFolder, 2000, 2, 190, 0},
    {2190, kColour, 2280, 2, 35, 0},       {2290, kScalar, 2280, 2, 191, 0.0},
    {2420, kFolder, 2000, 3, 209, 0},      {2180, kScalar, 2420, 3, 210, 0.0},
    {2500, kFolder, 2000, 3, 152, 0},      {2510, kColour, 2500, 3, 153, 0},
    {2520, kScalar, 2500, 3, 154, 1.0},    {2530, kColour, 2500, 3, 155, 0},
    {2540, kScalar, 2500, 3, 156, 1.0},    {2550, kColour, 2500, 3, 157, 0},
    {2560, kScalar, 2500, 3, 158, 1.0},
};
static_assert(std::size(kFolderTable) == 47);

struct TableEntry {
    int32_t id;
    int16_t bit;
    int16_t listName;
};

constexpr TableEntry kChannelTable[] = {
    {2010, 0, 63},    {2150, 13, 101},  {2330, 15, 208},  {2030, 2, 86},    {2040, 3, 65},
    {2160, 14, 102},  {2090, 11, 70},   {2050, 4, 66},    {2430, 24, 71},   {2080, 7, 69},
    {2110, 12, 72},   {2060, 5, 67},    {2370, 1, 72},    {2170, 8, 188},   {2390, 9, 191},
    {2070, 6, 68},    {2190, 10, 190},  {2510, 16, 153},  {2520, 17, 154},  {2530, 18, 155},
    {2540, 19, 156},  {2550, 20, 157},  {2560, 21, 158},  {2180, 23, 210},  {1000000, 22, 162},
};
static_assert(std::size(kChannelTable) == 25);

bool TestBit(const uint8_t* bits, int b) { return (bits[b / 8] >> (b % 8)) & 1; }

// Where each parameter field lives, in the order parameters are stored into channels.
enum class FieldKind { kColour, kScalar };
struct ParamChannel {
    int32_t id;
    FieldKind kind;
    size_t offset;
};
#define COLOUR(id, f) {id, FieldKind::kColour, offsetof(MaterialParams, f)}
#define SCALAR(id, f) {id, FieldKind::kScalar, offsetof(MaterialParams, f)}
constexpr ParamChannel kParamChannels[] = {
    COLOUR(2010, refc), SCALAR(2330, refa), SCALAR(2210, refm), SCALAR(2150, refo),
    COLOUR(2040, spcc), SCALAR(2410, spcm), SCALAR(2090, spcs), SCALAR(2160, spco), SCALAR(2230, spcg),
    COLOUR(2060, rflc), SCALAR(2350, rflm), SCALAR(2370, rflo), SCALAR(2380, rfla),
    COLOUR(2050, trpc), SCALAR(2100, trpo), SCALAR(2430, tndx),
    COLOUR(2080, tpec), SCALAR(2360, tpem), SCALAR(2110, tpef),
    COLOUR(2170, trmc), SCALAR(2310, trmm), SCALAR(2390, trmo), SCALAR(2400, trma),
    COLOUR(2030, ambc), SCALAR(2270, ambm),
    COLOUR(2070, lumc), SCALAR(2250, lumm),
    COLOUR(2190, glwc), SCALAR(2290, glwm),
    COLOUR(2510, olpc), SCALAR(2520, olpt), COLOUR(2530, olec), SCALAR(2540, olet), COLOUR(2550, olsc),
    SCALAR(2560, olst),
    SCALAR(2180, dism),
};
#undef COLOUR
#undef SCALAR

}  // namespace

int32_t Material_ChannelNameIndex(int32_t id) {
    for (const FolderEntry& e : kFolderTable)
        if (e.id == id) return e.name;
    switch (id) {
    case 2020: return 64;
    case 1000000: return 162;
    default: return 0;
    }
}

int32_t Material_ChannelListNameIndex(int32_t id) {
    const int32_t i = Material_ChannelTableIndex(id);
    return i < 0 ? 0 : kChannelTable[i].listName;
}

int32_t Material_ChannelCount() { return int32_t(std::size(kChannelTable)); }

int32_t Material_ChannelIdAt(int32_t n) {
    return n >= 1 && n <= Material_ChannelCount() ? kChannelTable[n - 1].id : 0;
}

int32_t Material_ChannelTableIndex(int32_t id) {
    for (int32_t i = 0; i < Material_ChannelCount(); ++i)
        if (kChannelTable[i].id == id) return i;
    return -1;
}

int32_t Material_CountChannelBits(const uint8_t* bits) {
    if (!bits) return 0;
    int32_t n = 0;
    for (const TableEntry& e : kChannelTable) n += TestBit(bits, e.bit);
    return n;
}

int32_t Material_FirstChannelBit(const uint8_t* bits) {
    if (!bits) return 0;
    for (const TableEntry& e : kChannelTable)
        if (TestBit(bits, e.bit)) return e.id;
    return 0;
}

bool Material_TestChannelBit(const uint8_t* bits, int32_t id) {
    const int32_t i = Material_ChannelTableIndex(id);
    return bits && i >= 0 && TestBit(bits, kChannelTable[i].bit);
}

void Material_SetChannelBit(uint8_t* bits, int32_t id, bool on) {
    const int32_t i = Material_ChannelTableIndex(id);
    if (!bits || i < 0) return;
    const int b = kChannelTable[i].bit;
    if (on) bits[b / 8] = uint8_t(bits[b / 8] | (1u << (b % 8)));
    else bits[b / 8] = uint8_t(bits[b / 8] & ~(1u << (b % 8)));
}

void Material_CreateChannels(NodeHeader* element) {
    ChannelRecord* list = Elem_GetChannels(element);
    const int16_t interpolation = int16_t(Pref_Get().newChannelInterpolation);
    for (const FolderEntry& e : kFolderTable) {
        ChannelRecord* parent = e.parent ? Chan_Find(list, e.parent) : nullptr;
        ChannelRecord* channel = nullptr;
        switch (e.kind) {
        case kFolder:
            channel = Chan_Create(kChannelFolder, e.id, 0, e.category, 1, e.name, element, parent, 0, 0, 0, nullptr,
                                  0, 0, nullptr);
            break;
        case kScalar: {
            // The one scalar of the third category keeps its value between keys.
            const int16_t interp = e.id == 2180 ? int16_t(0) : interpolation;
            channel = Chan_Create(kChannelScalar, e.id, 0, e.category, 1, e.name, element, parent, 0, 0, 6, nullptr,
                                  interp, 4, &e.value);
            break;
        }
        case kColour:
        case kColourNoAlpha: {
            const uint8_t argb[4] = {255, uint8_t(e.value ? 255 : 0), uint8_t(e.value ? 255 : 0),
                                     uint8_t(e.value ? 255 : 0)};
            channel = Chan_Create(kChannelColour, e.id, 0, e.category, 1, e.name, element, parent, 0, 0, 2, nullptr,
                                  0, e.kind == kColourNoAlpha ? 3 : 2, argb);
            break;
        }
        }
        // Appended one by one so that a throw leaves every channel made so far on the element to be freed.
        Chan_Insert(&list, channel, nullptr);
        Elem_SetChannels(element, list);
    }
    Chan_RebuildFolderCounts(list);
}

// ---- Surface words --------------------------------------------------------------------------------------------

bool Material_HasSurfaceWords(const NodeHeader* element) {
    return Material_AsRecord(const_cast<NodeHeader*>(element)) || Group_AsRecord(element);
}

uint32_t Material_GetSurfaceWord(const NodeHeader* element, int32_t word) {
    if (word < 0 || word > 6) return 0;
    if (const MaterialElementRecord* m = Material_AsRecord(const_cast<NodeHeader*>(element))) return m->words[word];
    if (const GroupElementRecord* g = Group_AsRecord(element)) return g->surface[word];
    return 0;
}

void Material_SetSurfaceWord(NodeHeader* element, int32_t word, uint32_t value) {
    if (word < 0 || word > 6) return;
    if (MaterialElementRecord* m = Material_AsRecord(element)) m->words[word] = value;
    else if (GroupElementRecord* g = Group_AsRecord(element)) g->surface[word] = value;
}

// ---- Kind functions -----------------------------------------------------------------------------------------

NodeHeader* Material_Create(const char* name) {
    NodeHeader* material = nullptr;
    try {
        FWStr<255> text;
        if (name) text.Assign(name, uint32_t(std::min<size_t>(std::strlen(name), 255)));
        else MacRes_GetString(text, 30009, 15);
        material = Material_NewRecord(nullptr);
        Elem_SetName(material, text);
        Material_CreateChannels(material);
        // A new material starts with every word 0, flgc included (not the parameters' 0x2200).
        for (int32_t w = 0; w < 7; ++w) Material_SetSurfaceWord(material, w, 0);
        return material;
    } catch (...) {
        Material_Free(material);
        throw;
    }
}

void Material_Free(NodeHeader* material) {
    if (material) Material_FreeRecord(material);
}

void Material_Copy(const NodeHeader* source, NodeHeader* target) {
    if (!source || !target) return;
    try {
        Material_CopyRecord(source, target);
    } catch (...) {
        Material_Free(target);
        throw;
    }
}

namespace {

int32_t MaterialChannelNameId(int32_t id) { return Material_ChannelNameIndex(id); }

}  // namespace

void Material_RegisterKind() {
    Material_RegisterRecordKind();
    ElementKindFunctions f = Elem_GetKindFunctions(kKindMaterial);
    f.create = Material_Create;
    f.free = Material_Free;
    f.copy = Material_Copy;
    f.channelNameId = MaterialChannelNameId;
    Elem_RegisterKindFunctions(kKindMaterial, f);
}

// ---- Parameters -----------------------------------------------------------------------------------------------

void Material_InitParams(MaterialParams* p) {
    if (!p) return;
    constexpr MaterialColor white{1, 1, 1, 1}, black{0, 0, 0, 1}, clear{0, 0, 0, 0};
    *p = MaterialParams{};
    p->flgc = 0x2200;
    p->refc = white, p->refm = 1.0, p->refo = 1.0, p->refa = 0.0;
    p->spcc = white, p->spcm = 1.0, p->spcg = 0.0, p->spcs = 200.0, p->spco = 1.0;
    p->rflc = black, p->rflm = 0.0, p->rflo = 0.0, p->rfla = 1.0;
    p->trpc = black, p->trpo = 1.0, p->tndx = 1.0;
    p->tpec = black;
    p->trmc = black, p->trmm = 0.0, p->trma = 1.0, p->trmo = 0.0;
    p->ambc = white, p->ambm = 1.0;
    p->lumc = clear, p->lumm = 0.0;
    p->glwc = clear, p->glwm = 0.0;
    p->olpc = black, p->olpt = 1.0, p->olec = black, p->olet = 1.0, p->olsc = black, p->olst = 1.0;
    p->dism = 0.0;
}

void Material_EvalParams(MaterialParams* p, NodeHeader* element, const EvalRequest* request) {
    if (!p || !element) return;
    if (Material_HasSurfaceWords(element)) {
        p->flgc = Material_GetSurfaceWord(element, kSurfFlgc);
        p->flgo = Material_GetSurfaceWord(element, kSurfFlgo);
        p->flgr = Material_GetSurfaceWord(element, kSurfFlgr);
        p->ttpe = int32_t(Material_GetSurfaceWord(element, kSurfTtpe));
        p->tmat = int32_t(Material_GetSurfaceWord(element, kSurfTmat));
        p->tpet = int32_t(Material_GetSurfaceWord(element, kSurfTpet));
        p->ltpe = int32_t(Material_GetSurfaceWord(element, kSurfLtpe));
    }
    ChannelRecord* folder = Chan_Find(Elem_GetChannels(element), 2000);
    if (!folder) return;
    auto* bytes = reinterpret_cast<uint8_t*>(p);
    for (const ParamChannel& f : kParamChannels) {
        ChannelRecord* c = Chan_Find(folder, f.id);
        if (!c) continue;
        if (f.kind == FieldKind::kColour) {
            uint8_t argb[4] = {};
            if (request) Chan_GetValue(c, request, 2, argb);
            else Chan_GetCurrentValue(c, 2, argb);
            const MaterialColor colour = MaterialColor_FromARGB(argb);
            std::memcpy(bytes + f.offset, &colour, sizeof colour);
        } else {
            double v = 0;
            if (request) Chan_GetValue(c, request, 4, &v);
            else Chan_GetCurrentValue(c, 4, &v);
            std::memcpy(bytes + f.offset, &v, sizeof v);
        }
    }
}

int32_t Material_ApplyParams(const MaterialParams* p, NodeHeader* element, ChannelRecord* channels, int32_t mode) {
    if (!element || !p) return 0;
    if (Material_AsRecord(element)) {
        const uint32_t words[7] = {p->flgc, p->flgo, p->flgr, uint32_t(p->ttpe), uint32_t(p->tmat),
                                   uint32_t(p->tpet), uint32_t(p->ltpe)};
        for (int32_t w = 0; w < 7; ++w) Material_SetSurfaceWord(element, w, words[w]);
    } else if (Group_AsRecord(element)) {
        Material_SetSurfaceWord(element, kSurfFlgc,
                                Material_MergeGroupFlags(Material_GetSurfaceWord(element, kSurfFlgc), p->flgc));
        const uint32_t words[6] = {p->flgo, p->flgr, uint32_t(p->ttpe), uint32_t(p->tmat), uint32_t(p->tpet),
                                   uint32_t(p->ltpe)};
        for (int32_t w = 1; w < 7; ++w) Material_SetSurfaceWord(element, w, words[w - 1]);
    }
    int32_t autoKey = -1;
    if (mode == 1) autoKey = 0;
    else if (mode == 2 || (mode == 3 && !channels)) autoKey = 4;
    ChannelRecord* own = Elem_GetChannels(element);
    if (autoKey < 0) {
        for (ChannelRecord* c = channels; c; c = Chan_GetNext(c)) {
            if (c->category != 2 && c->category != 3) continue;
            ChannelRecord* target = Chan_Find(own, Chan_GetId(c));
            if (target && target != c) Material_CopyChannel(c, target, Elem_CanKeyChannel(target) ? 2 : 1);
        }
        return 1;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(p);
    for (const ParamChannel& f : kParamChannels) {
        ChannelRecord* c = Chan_Find(own, f.id);
        if (!c) continue;
        if (f.kind == FieldKind::kColour) {
            MaterialColor colour;
            std::memcpy(&colour, bytes + f.offset, sizeof colour);
            uint8_t argb[4];
            MaterialColor_ToARGB(colour, argb);
            Elem_SetChannelValue(c, 2, argb, autoKey);
        } else {
            double v;
            std::memcpy(&v, bytes + f.offset, sizeof v);
            Elem_SetChannelValue(c, 4, &v, autoKey);
        }
    }
    return 1;
}

// ---- Channel copies -------------------------------------------------------------------------------------------

void Material_CopyChannel(ChannelRecord* source, ChannelRecord* target, int32_t mode) {
    if (!source || !target || source->kind != target->kind) return;
    if (mode == 1) {
        switch (source->kind) {
        case kChannelScalar: {
            double v = 0;
            Chan_GetCurrentValue(source, 4, &v);
            Elem_SetChannelValue(target, 4, &v, 0);
            break;
        }
        case kChannelVector: {
            double v[3] = {};
            Chan_GetCurrentValue(source, 9, v);
            Elem_SetChannelValue(target, 9, v, 0);
            break;
        }
        case kChannelColour: {
            uint8_t argb[4] = {};
            Chan_GetCurrentValue(source, 2, argb);
            Elem_SetChannelValue(target, 2, argb, 0);
            break;
        }
        default: break;
        }
    } else if (mode == 2 && source->kind != kChannelFolder) {
        NodeHeader* element = target->element;
        if (element) {
            Undo_RecordKeys(element, -Chan_GetId(target));
            Undo_RecordCurveTable(element, -Chan_GetId(target));
        }
        Chan_CopyData(source, target);
        Elem_RefreshChannel(target);
    }
}

double Material_SignedFromMode(int32_t mode, double x) {
    if (mode == 1) return -x == 0 ? -1e-10 : -x;
    if (mode == 2) return x == 0 ? 1e-10 : x;
    return 0;
}

int32_t Material_ModeFromSigned(double v, double* magnitude) {
    double m = 0;
    int32_t mode = 0;
    if (v < 0) m = -v, mode = 1;
    else if (v > 0) m = v, mode = 2;
    if (magnitude) *magnitude = m;
    return mode;
}
