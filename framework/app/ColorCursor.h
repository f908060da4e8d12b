// Colour cursors from Mac 'crsr' resources: the decoder and the native cursor built from it.
#pragma once

#include "framework/util/FWStream.h"
#include "platform/win32/Win32.h"

#include <cstdint>

// A decoded 16 x 16 colour cursor.
struct FWColorCursorData {
    // 0x00RRGGBB per pixel, top row first; 0 where the cursor is transparent.
    uint32_t color[16 * 16] = {};
    // The cursor's AND mask: 16 rows of 4 bytes, most significant bit leftmost; 1 where the screen shows
    // through (the resource's mask inverted), 0 where the colour is drawn.
    uint8_t andMask[16 * 4] = {};
    int16_t hotSpotV = 0;
    int16_t hotSpotH = 0;
};

// Reads the fields of a 'crsr' in sequence (the stored offsets are not followed). Pixel sizes 1, 2, 4
// and 8 take their colours from the cursor's colour table, 16 and 32 are direct. False when the
// resource contradicts itself (row bytes too short for 16 pixels, another pixel size, a colour-table
// index of 256 or more); data that ends early throws the stream's exception.
bool FW_DecodeColorCursor(FWStream& stream, FWColorCursorData& cursor);

// A top-down device-independent image on the display: width x height at the depth (1, 8 or 32), the
// table's first tableCount entries as its palette (fourth byte cleared), filled from rows of the
// platform's 4-byte aligned row length. Null when the platform cannot make it.
HBITMAP FW_MakeDIBImage(int32_t width, int32_t height, const void* rows, int32_t depth, int32_t tableCount,
                        const RGBQUAD* table);

// The colour image (32-bit) and the AND mask image (1-bit) of the cursor in the stream, and its hot
// spot. False (and no images) when the cursor cannot be decoded.
bool FW_ReadColorCursor(FWStream& stream, HBITMAP* colorImage, HBITMAP* maskImage, int16_t* hotSpotV,
                        int16_t* hotSpotH);

// The native cursor of 'crsr' resource id from the open resource files, or null when there is none or
// it is damaged. The caller frees it with DestroyCursor.
HCURSOR FW_GetColorCursor(int32_t id);
