// The program's colour icons, loaded once at start-up and kept for the whole run, so windows draw
// them from memory.
#pragma once

#include "framework/util/FWRect.h"

#include <cstdint>

class DiskImage;
class FWDrawContext;

struct IconRecord {
    int16_t id = 0;
    DiskImage* image = nullptr;   // shared; null when the id has neither a 'cicn' nor a 'PICT'
};

// Appends a record for the id with its 'cicn' (or else 'PICT') image; a record is added even without
// an image. False only when the record cannot be made.
bool Icon_Load(int16_t id);
const IconRecord* Icon_Find(int16_t id);   // the first record with the id, or null
DiskImage* Icon_GetImage(int16_t id);       // null for 0, an id not cached, or one without image
// The image's bounds; all four 0 when the id is not cached or has no image.
void Icon_GetBounds(int16_t id, FWRect& rect);
int32_t Icon_Count();
void Icon_FreeAll();                         // at exit
// Draws the id's 'cicn' into the rectangle (not through the cache); nothing when there is none.
void MacRes_DrawColorIcon(int16_t id, FWDrawContext& context, const FWRect& rect);
