#include "animator/exchange/glossanlib/GloAciColors.h"

#include <cmath>
#include <initializer_list>

namespace {

struct AciTable {
    Glo_AciColor entries[256];
    AciTable();
};

void Set(Glo_AciColor& c, float r, float g, float b) { c = {b, g, r, 1.0f}; }

// Index digits 0-1 keep the hue, and each further pair darkens it by a fifth of its full strength:
// steps 0 to 4 scale it by 1, 0.8, 0.6, 0.4 and 0.2. Odd indices are then lightened half-way to white.
AciTable::AciTable() {
    for (int i : {0, 7, 8, 9}) Set(entries[i], 1, 1, 1);
    Set(entries[1], 1, 0, 0);
    Set(entries[2], 1, 1, 0);
    Set(entries[3], 0, 1, 0);
    Set(entries[4], 0, 1, 1);
    Set(entries[5], 0, 0, 1);
    Set(entries[6], 1, 0, 1);
    for (int k = 0; k < 6; ++k) {
        const float grey = float(6 - k) / 7.0f;
        Set(entries[250 + k], grey, grey, grey);
    }
    for (int index = 10; index < 250; ++index) {
        const int g = index / 10;   // 1 .. 24
        const int sector = (g - 1) / 4, step = (g - 1) % 4;
        const float rising = 0.25f * float(step), falling = 1.0f - 0.25f * float(step);
        float r = 0, gr = 0, b = 0;
        switch (sector) {
        case 0: r = 1, gr = rising; break;       // red towards yellow
        case 1: r = falling, gr = 1; break;      // yellow towards green
        case 2: gr = 1, b = rising; break;       // green towards cyan
        case 3: gr = falling, b = 1; break;      // cyan towards blue
        case 4: r = rising, b = 1; break;        // blue towards magenta
        default: r = 1, b = falling; break;      // magenta towards red
        }
        const float scale = 1.0f - 0.2f * float((index % 10) / 2);
        r *= scale, gr *= scale, b *= scale;
        if (index % 2) {
            r += (1 - r) * 0.5f;
            gr += (1 - gr) * 0.5f;
            b += (1 - b) * 0.5f;
        }
        Set(entries[index], r, gr, b);
    }
}

const AciTable& Table() {
    static const AciTable table;
    return table;
}

} // namespace

void Glo_GetAciColor(int32_t index, Glo_AciColor& colour) {
    if (index < 0 || index > 255) return;
    colour = Table().entries[index];
}

int32_t Glo_FindAciColor(const Glo_AciColor& c) {
    int32_t best = 1;
    float bestDistance = INFINITY;
    for (int32_t i = 1; i < 256; ++i) {
        const Glo_AciColor& e = Table().entries[i];
        const float d = std::fmax(std::fabs(e.red - c.red), std::fmax(std::fabs(e.green - c.green), std::fabs(e.blue - c.blue)));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

const char* Glo_DxfSection() { return "SECTION"; }
const char* Glo_DxfHeader() { return "HEADER"; }
const char* Glo_DxfTables() { return "TABLES"; }
const char* Glo_DxfTable() { return "TABLE"; }
const char* Glo_DxfLayer() { return "LAYER"; }
const char* Glo_DxfBlock() { return "BLOCK"; }
const char* Glo_DxfEntities() { return "ENTITIES"; }
const char* Glo_DxfClasses() { return "CLASSES"; }
const char* Glo_DxfObjects() { return "OBJECTS"; }
const char* Glo_DxfEndSection() { return "ENDSEC"; }
const char* Glo_DxfEndBlock() { return "ENDBLK"; }
const char* Glo_DxfEndTable() { return "ENDTAB"; }
const char* Glo_DxfEndOfFile() { return "EOF"; }
const char* Glo_DxfSequenceEnd() { return "SEQEND"; }
const char* Glo_Dxf3DFace() { return "3DFACE"; }
const char* Glo_DxfPolyline() { return "POLYLINE"; }
const char* Glo_DxfLine() { return "LINE"; }
const char* Glo_Dxf3DLine() { return "3DLINE"; }
const char* Glo_DxfVertex() { return "VERTEX"; }
