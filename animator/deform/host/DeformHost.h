// The records of the host callback's selectors that the deformers' common callback forwards, and the host
// callback itself (the element's channels, names, journal and bones).
#pragma once

#include <cstdint>

#include "util/CountedStrings.h"

struct Deformation;

struct DeformHostAddChannel {      // 'ADCH'
    Deformation* deformation;
    uint32_t dataKind;             // 'BOOL', 'CHAR', 'SHRT', 'LONG', 'REAL', 'CORD'
    const PStr* name;              // counted string
    const void* initial;           // may be null
    int32_t parent;                // folder id
    int32_t after;                 // channel to insert after, 0 = end of the folder
    int32_t newId;                 // out
};

struct DeformHostChannelValue {    // 'GDCH', 'SDCH', 'TRCH'
    Deformation* deformation;
    int32_t channel;
    uint32_t dataKind;
    void* value;
};

struct DeformHostBoneList {        // 'BLST'
    Deformation* deformation;
    int32_t count;                 // out
    void** bones;                  // out: null when there are none
    int32_t reserved;
    double matrix[16];             // out
};

// The host callback stored in every Deformation: 0 success, 1 failure, 3 channel not found or wrong kind;
// a selector it does not know answers 0 and does nothing.
int32_t Deform_HostCallback(uint32_t selector, void* record);
