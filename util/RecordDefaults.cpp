// Default values of the group, surface and map records.
#include "util/RecordDefaults.h"

#include "util/PackedFormats.h"

#include <ctime>

namespace {

void SetColour(ByteColour c, uint8_t a, uint8_t r, uint8_t g, uint8_t b) { Color_SetBytes(c, a, r, g, b); }
void SetTriple(double t[3], double x, double y, double z) { t[0] = x; t[1] = y; t[2] = z; }

} // namespace

void Lib_InitSurface(SurfaceAttributes* s) {
    s->flags = 0x2200;
    SetColour(s->baseColour, 255, 255, 255, 255);
    SetColour(s->colour3, 255, 255, 255, 255);
    SetColour(s->specularColour, 255, 255, 255, 255);
    s->specularExponent = 200.0f;
    SetColour(s->colour7, 255, 0, 0, 0);
    s->factor8 = 1.0f;
    SetColour(s->colour9, 255, 0, 0, 0);
    SetColour(s->colour10, 0, 0, 0, 0);
    s->factor11 = 0.0f;
    s->factor12 = 0.0f;
    for (int i = 0; i < 4; ++i) s->colour13[i] = s->colour7[i];
    SetColour(s->colour14, 255, 255, 255, 255);
    for (float& f : s->factors15) f = 1.0f;
    s->flags22 = 0;
    SetColour(s->colour24, 255, 0, 0, 0);
    s->factor25 = 1.0f;
    SetColour(s->colour26, 0, 0, 0, 0);
    for (float& f : s->factors27) f = 0.0f;
    s->factor33 = 1.0f;
    s->memoryFactors[0] = s->memoryFactors[1] = 1.0f;
}

void Lib_InitFINF(FileInfoWords* record) {
    for (uint32_t& w : record->words) w = 0;
}

void Lib_InitGINF(GroupInfo* g) {
    g->words[0] = g->words[1] = 0;
    for (uint8_t& b : g->block) b = 0;
    g->word4 = 0x40000000;
    g->name[0] = 0;
    g->timeStamp = uint32_t(std::time(nullptr));
    g->word7 = 0;
    for (Mat44d& m : g->matrices) Mat44d_Identity(&m);
    for (uint32_t& w : g->words12) w = 0;
}

void Lib_InitGLNK(GroupLinkRecord* g) {
    g->word = 0;
    for (auto& t : g->triples) SetTriple(t, 0, 0, 0);
    Mat44d_Identity(&g->matrix);
    g->word11 = 0;
    SetTriple(g->scale, 1, 1, 1);
}

void Lib_InitGSTR(GroupGSTRRecord* g) {
    for (int i = 0; i < 3; ++i) SetTriple(g->triples[i], 0, 0, 0);
    SetTriple(g->triples[3], 1, 1, 1);
}

void Lib_InitGBLR(GroupGBLRRecord* g) {
    g->word1 = 0;
    g->factor = 0.0f;
    g->word3 = 0;
    Mat44d_Identity(&g->matrix);
}

void Lib_InitGOUT(GroupGOUTRecord* g) {
    g->word = 0;
    for (auto& pair : g->pairs) {
        SetColour(pair.colour, 255, 0, 0, 0);
        pair.factor = 1.0f;
    }
}

void Lib_InitTMAP(MapRecord* m) {
    m->words[0] = m->words[1] = 0;
    m->name1[0] = 0;
    m->word4 = 0;
    m->name2[0] = 0;
    Mat44d_Identity(&m->matrix7);
    m->name3[0] = 0;
    m->rect = FWRect();
    SetTriple(m->triple10, 0, 0, 0);
    SetTriple(m->triple11, 1, 1, 1);
    m->word12 = 0;
    m->name4[0] = 0;
    m->factor15 = 1.0;
    Mat44d_Identity(&m->matrix16);
    m->count17 = 1;
    m->factor18 = 0.0f;
    m->factor19 = 1.0f;
    m->word20 = 0;
    for (auto& pair : m->triplePairs) {
        SetTriple(pair.first, m->triple10[0], m->triple10[1], m->triple10[2]);
        SetTriple(pair.second, m->triple11[0], m->triple11[1], m->triple11[2]);
    }
}

void Lib_InitTATR(SurfaceAttributes* record) {
    Lib_InitSurface(record);
    record->flags = 0x7FFF;
}

void Lib_InitTMEI(MapExtraRecord* e, uint32_t projectionKind) {
    e->word1 = 0;
    e->rect = FWRect();
    for (auto& t : e->triples) SetTriple(t, 0, 0, 0);
    e->word6 = 0;
    e->word7 = 0;
    switch (projectionKind) {
    case 0: case 1: case 4: case 5:
        e->params[0] = 1.0; e->params[1] = 1.0; e->params[2] = 1.0;
        break;
    case 2:
        e->params[0] = 1.0; e->params[1] = 360.0; e->params[3] = 1.0;
        break;
    case 3:
        e->params[0] = 1.0; e->params[1] = 360.0; e->params[2] = 180.0; e->params[3] = 0.0;
        break;
    default:
        break;
    }
}
