// The deformer registry: twelve types, each one command callback behind four-character command codes,
// plus the common callback through which a deformer reaches back into the host. Also the command records,
// the types' codes and names, and the global switch that turns every deformation off.
#pragma once

#include <cstdint>

#include "animator/deform/DeformBlob.h"
#include "animator/deform/DeformRecords.h"
#include "util/CountedStrings.h"

class Strm_Stream;

// ---- Command records (after the common header) ----
struct DeformInitRecord {          // 'DIND'
    DeformCommandHeader header;
    DeformerSettings* settings;
    DeformRegionData* region;
    uint8_t reset;                 // 1: set the default settings
    uint8_t work;                  // always 1
    void* workData;                // the private work data, resolved beside the settings (may be null)
};
struct DeformDialogRecord {        // 'DINT'
    DeformCommandHeader header;
    DeformerSettings* settings;
    DeformRegionData* region;
    uint8_t changed;               // out, preset 0: 1 when the user accepted changes
};
struct DeformQueryRecord {         // 'DQRY'
    DeformCommandHeader header;
    uint32_t query;
    DeformerSettings* settings;    // may be null ('DDSZ')
    DeformRegionData* region;      // may be null
    int32_t* answer;               // preset by the host
    void* data;                    // per query: 'DAST' a 256-byte counted string, 'DEXT' two points ...
};
struct DeformDuplicateRecord {     // 'DUPE'
    DeformCommandHeader header;
    DeformerSettings* settings;    // the copy
    DeformRegionData* region;      // the copy's region
    const DeformerSettings* source;
};
struct DeformChannelsAddedRecord { // 'DACH'
    DeformCommandHeader header;
    DeformerSettings* settings;
    int32_t amountChannel;
    int32_t* channels;             // the entry's eight channel ids (slot 1 the amount)
};
struct DeformChangeRecord {        // 'DCHG'
    DeformCommandHeader header;
    uint32_t change;               // 'DAAX', 'DDAX', 'DFFG', 'DRGN'
    DeformerSettings* settings;
    DeformRegionData* region;
};
struct DeformChannelRecord {       // 'DSCH', 'DGCH'
    DeformCommandHeader header;
    DeformerSettings* settings;
    DeformRegionData* region;
    int32_t* channels;             // the entry's eight channel ids
};

// ---- Common-callback records ----
struct DeformAddChannelRequest {   // 'ACHN'
    void* host;
    uint32_t dataKind;             // 'REAL', 'CORD', ...
    PStr name[256];
    const void* initial;
    const int32_t* after;          // id of the channel to insert after
    const int32_t* parent;         // id of the parent folder
    int32_t* newId;
};
struct DeformChannelValueRequest { // 'GCHN', 'SCHN'
    void* host;
    const int32_t* channel;
    uint32_t dataKind;
    void* value;
};

// ---- Registry ----
struct DeformRegistryEntry {
    DeformCallback command;        // null: the type has no kind
    DeformCallback common;
    int32_t reserved;              // always 0
};

int32_t Deform_InitRegistry();     // fills the 12 entries, clears the disable flag; 0
void Deform_ShutdownRegistry();
void Deform_Startup();
void Deform_Shutdown();

// Writes the host handle into the record's header and calls the type's command callback. 1 without calling
// anything for a type outside 0-11 (negative types included) or one without a command callback.
int32_t Deform_Send(int16_t type, void* host, uint32_t code, int32_t size, void* record);
// Copies the type's common callback into the header (host null); 1 for a type outside 0-11, header unchanged.
int32_t Deform_GetCallbacks(int16_t type, DeformCommandHeader* header);
int16_t Deform_TypeCount();
uint32_t Deform_TypeCode(int16_t type);            // '????' outside 0-11
// The type's code searched from type 0; -1 when no type has it.
int16_t Deform_TypeFromCode(uint32_t code);
// Item 1 of the type's string list into the counted string; the buffer is left alone outside 0-11.
PStr* Deform_TypeName(int16_t type, PStr* name);
int16_t Deform_TypeResource(int16_t type);         // the string list and dialog layout number; 0 outside
int32_t Deform_FormatVersion();

// The common callback: forwards 'ACHN', 'GCHN', 'SCHN' to the host callback of the record's deformation
// (0 doing nothing for a null host handle); 3 for a selector it does not know.
int32_t Deform_CommonCallback(uint32_t selector, int32_t size, void* record);

// ---- Settings dialogs ----
// Runs the type's settings dialog on the 'DINT' record; answers 0 when the dialog ran (the changed byte
// tells whether the user accepted), nonzero when it could not run. Registered at start-up by the dialogs.
using DeformDialogRunner = int32_t (*)(int16_t type, DeformDialogRecord& record);
void Deform_SetDialogRunner(DeformDialogRunner runner);
// Shows an alert with the text; registered by the dialogs (null: nothing is shown).
using DeformAlert = void (*)(const char* text);
void Deform_SetAlert(DeformAlert alert);

// ---- Private settings in project files ('PDWT' writes, 'PDRD' reads) ----
// True when the type reads and writes its part of the parameter area with the code.
bool Deform_HasPrivateData(int16_t type, uint32_t code);
// Reads or writes the type's part of the parameter area: 0, or 3 for a code or type without data. Stream
// failures are the stream's exceptions.
int32_t Deform_PrivateData(int16_t type, Strm_Stream& stream, uint32_t code, DeformerSettings& settings);

// An axis byte read from a file that the type cannot use (outside -1 to 2, or no single axis where the
// kernel indexes by the axis) becomes the type's default axis; true when it was changed.
bool Deform_ClampAxis(DeformerSettings& settings);
