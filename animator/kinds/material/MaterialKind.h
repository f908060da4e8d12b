// The material element's kind functions (kind 16), its channel folder and channel table, and the
// parameter snapshot that moves a whole surface between groups, materials, dialogs and files. Every
// operation that takes an "element" takes a group as well as a material (both carry the seven surface
// words and the channel folder under 2000); other kinds are passed over.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

struct ChannelRecord;
struct EvalRequest;

// Four floats 0..1 in memory order blue, green, red, alpha.
struct MaterialColor {
    float blue, green, red, alpha;
};

// A byte becomes a float with this single-precision factor (1/255); a float becomes a byte as x * 255
// truncated toward zero.
inline constexpr float kByteToUnit = 0.003921569f;
MaterialColor MaterialColor_FromARGB(const uint8_t argb[4]);
void MaterialColor_ToARGB(const MaterialColor& colour, uint8_t argb[4]);

// The whole surface: the seven words and every material channel's value at one time. Field names are
// the chunk tags the fields are stored under.
struct MaterialParams {
    uint32_t flgc, flgo, flgr;
    MaterialColor refc;
    double refm, refo, refa;
    MaterialColor spcc;
    double spcm, spcg, spcs, spco;
    MaterialColor rflc;
    double rflm, rflo, rfla;
    MaterialColor trpc;
    double trpo, tndx;
    int32_t tmat, ttpe;
    MaterialColor tpec;
    double tpem, tpef;
    int32_t tpet;
    MaterialColor trmc;
    double trmm, trma, trmo;
    MaterialColor ambc;
    double ambm;
    MaterialColor lumc;
    double lumm;
    int32_t ltpe;
    MaterialColor glwc;
    double glwm;
    MaterialColor olpc;
    double olpt;
    MaterialColor olec;
    double olet;
    MaterialColor olsc;
    double olst;
    double dism;
};

// The seven surface words in record order, with the undo field id each is recorded under.
enum MaterialSurfaceWord : int32_t { kSurfFlgc, kSurfFlgo, kSurfFlgr, kSurfTtpe, kSurfTmat, kSurfTpet, kSurfLtpe };
inline constexpr int32_t kMaterialWordFieldIds[7] = {2120, 2140, 2150, 2160, 2170, 2180, 2190};

// ---- Kind functions -----------------------------------------------------------------------------------
// Installs create, free, copy and the channel-table functions as kind 16's (after the scene's record
// kinds are registered).
void Material_RegisterKind();
// A new material: name (null: string 15 of list 30009), the channel folder, seven words 0. Throws what
// allocation or channel creation throws, after freeing the partial record.
NodeHeader* Material_Create(const char* name);
void Material_Free(NodeHeader* material);                              // null accepted
void Material_Copy(const NodeHeader* source, NodeHeader* target);      // nothing when either is null

// ---- Channel table (25 entries) ---------------------------------------------------------------------
int32_t Material_ChannelNameIndex(int32_t id);       // every folder id; 0 for others
int32_t Material_ChannelListNameIndex(int32_t id);   // table ids only; 0 for others
int32_t Material_ChannelCount();                     // 25
int32_t Material_ChannelIdAt(int32_t n);             // 1-based; 0 outside 1..25
int32_t Material_ChannelTableIndex(int32_t id);      // 0..24, -1 outside the table
int32_t Material_CountChannelBits(const uint8_t* bits);
int32_t Material_FirstChannelBit(const uint8_t* bits);   // 0 when none
bool Material_TestChannelBit(const uint8_t* bits, int32_t id);
void Material_SetChannelBit(uint8_t* bits, int32_t id, bool on);   // ids outside the table: nothing

// ---- Channels and parameters ---------------------------------------------------------------------------
// Appends the 47 channels of the folder under 2000 to the element's list (group or material).
void Material_CreateChannels(NodeHeader* element);
void Material_InitParams(MaterialParams* params);
// From a group or material at the request (null: the channels' current values). Fields whose channel the
// element lacks keep their value; other kinds leave the words alone.
void Material_EvalParams(MaterialParams* params, NodeHeader* element, const EvalRequest* request);
// Stores the parameters into a group or material; 0 for a null element, else 1. A group's surface flag
// word keeps its own bits 0-6 and 8-15. Mode 1 sets values without keys, mode 2 (and 3 without a channel
// list) shifts whole curves; a channel list (mode 3) copies its channels of category 2 or 3 instead.
int32_t Material_ApplyParams(const MaterialParams* params, NodeHeader* element, ChannelRecord* channels, int32_t mode);
// Mode 1 copies the current value, mode 2 the keys; nothing for other modes or different channel kinds.
void Material_CopyChannel(ChannelRecord* source, ChannelRecord* target, int32_t mode);
// Pack 'tpet' and 'tpef' into one signed number and back.
double Material_SignedFromMode(int32_t mode, double magnitude);
int32_t Material_ModeFromSigned(double value, double* magnitude);

// ---- Surface words of groups and materials -------------------------------------------------------------
bool Material_HasSurfaceWords(const NodeHeader* element);   // a group or a material made by their kinds
uint32_t Material_GetSurfaceWord(const NodeHeader* element, int32_t word);   // 0 for other elements
void Material_SetSurfaceWord(NodeHeader* element, int32_t word, uint32_t value);
// The value a group's surface flag word takes from a material's flgc: its own bits 0-6 and 8-15 stay.
inline uint32_t Material_MergeGroupFlags(uint32_t groupWord, uint32_t flgc) {
    return (groupWord & 0x0000FF7Fu) | (flgc & 0xFFFF0080u);
}
