// The drawing-exchange colour index table (256 colours) with its nearest-colour search, and the
// keyword texts of that format.
#pragma once
#include <cstdint>

// Stored in the order blue, green, red, alpha.
struct Glo_AciColor {
    float blue = 0, green = 0, red = 0, alpha = 0;
};

// Copies entry 0 .. 255; an index outside the table leaves the record unchanged.
void Glo_GetAciColor(int32_t index, Glo_AciColor& colour);
// The index 1 .. 255 nearest to the colour by the largest difference of red, green and blue; ties go
// to the lower index.
int32_t Glo_FindAciColor(const Glo_AciColor& colour);

const char* Glo_DxfSection();
const char* Glo_DxfHeader();
const char* Glo_DxfTables();
const char* Glo_DxfTable();
const char* Glo_DxfLayer();
const char* Glo_DxfBlock();
const char* Glo_DxfEntities();
const char* Glo_DxfClasses();
const char* Glo_DxfObjects();
const char* Glo_DxfEndSection();
const char* Glo_DxfEndBlock();
const char* Glo_DxfEndTable();
const char* Glo_DxfEndOfFile();
const char* Glo_DxfSequenceEnd();
const char* Glo_Dxf3DFace();
const char* Glo_DxfPolyline();
const char* Glo_DxfLine();
const char* Glo_Dxf3DLine();
const char* Glo_DxfVertex();
