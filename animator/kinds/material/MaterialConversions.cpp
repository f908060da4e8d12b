// Conversions between a surface's parameters and the surface, outline and display records.
#include "animator/kinds/material/MaterialConversions.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// x * 255 truncated toward zero, as a byte.
uint8_t Byte(double x) { return uint8_t(int32_t(x * 255.0)); }
// floor(x * 255), as a byte (the factors are clamped, so it stays in 0..255).
uint8_t FloorByte(double x) { return uint8_t(int32_t(std::floor(x * 255.0))); }

void SetRGB(uint8_t argb[4], const MaterialColor& c) {
    argb[1] = Byte(c.red);
    argb[2] = Byte(c.green);
    argb[3] = Byte(c.blue);
}

void SetARGB(uint8_t argb[4], const MaterialColor& c) {
    argb[0] = Byte(c.alpha);
    SetRGB(argb, c);
}

void Set(uint8_t argb[4], uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    argb[0] = a, argb[1] = r, argb[2] = g, argb[3] = b;
}

MaterialColor RGBOpaque(const uint8_t argb[4]) {
    MaterialColor c = MaterialColor_FromARGB(argb);
    c.alpha = 1.0f;
    return c;
}

void SetBit(uint32_t& word, int bit, bool on) {
    if (on) word |= 1u << bit;
    else word &= ~(1u << bit);
}

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

}  // namespace

void Color_ScaleRGB(uint8_t argb[4], double factor) {
    if (factor >= 1.0) return;
    for (int i = 1; i < 4; ++i) argb[i] = factor <= 0.0 ? 0 : uint8_t(int32_t(argb[i] * factor));
}

void Material_ParamsToSurface(const MaterialParams* p, SurfaceAttributes* s, OutlineAttributes* o) {
    if (!p) return;
    if (s) {
        Lib_InitSurface(s);
        s->flags = uint16_t(p->flgc & 0xFFFFu);
        uint32_t second = 0;
        SetBit(second, 2, Bit(p->flgc, 31));
        SetBit(second, 1, Bit(p->flgc, 30));
        SetBit(second, 6, Bit(p->flgc, 27));
        // Main colour.
        SetRGB(s->baseColour, p->refc);
        Set(s->colour14, 255, 255, 255, 255);
        Color_ScaleRGB(s->colour14, p->refm);
        s->factors15[0] = float(p->refo > 0 ? p->refo : 1e-10);
        s->baseColour[0] = Byte(1.0 - Clamp01(p->refa));
        // Ambient.
        SetRGB(s->colour3, p->ambc);
        Color_ScaleRGB(s->colour3, p->ambm);
        s->colour3[0] = Byte(1.0 - Clamp01(p->dism));
        // Specular.
        if (Bit(p->flgc, 31)) Set(s->specularColour, s->specularColour[0], 255, 255, 255);
        else SetRGB(s->specularColour, p->spcc);
        Color_ScaleRGB(s->specularColour, Clamp01(p->spcm));
        s->specularColour[0] = uint8_t(int32_t(std::clamp(std::floor((1.0 - p->spcg) * 255.0), 0.0, 255.0)));
        s->specularExponent = float(p->spcs);
        s->factors15[1] = float(p->spco > 0 ? p->spco : 1e-10);
        // Reflection.
        if (Bit(p->flgc, 30)) Set(s->colour9, 255, 255, 255, 255);
        else SetRGB(s->colour9, p->rflc);
        Color_ScaleRGB(s->colour9, p->rflm);
        s->colour9[0] = 255;
        s->factors15[2] = float(p->rfla);
        s->factors27[0] = float(p->rflo);
        // Luminance.
        if (p->ltpe == 0) {
            if (Bit(p->flgc, 27)) Set(s->colour10, s->colour10[0], 255, 255, 255);
            else SetRGB(s->colour10, p->lumc);
            Color_ScaleRGB(s->colour10, Clamp01(p->lumm));
            s->colour10[0] = 0;
        } else if (p->ltpe == 1) {
            Set(s->colour10, 255, 0, 0, 0);
            s->colour10[0] = Byte(Clamp01(p->lumm));
        }
        // Glow.
        if (Bit(p->flgc, 28)) {
            s->colour26[0] = FloorByte(Clamp01(p->glwm));
        } else {
            s->colour26[0] = 0;
            SetRGB(s->colour26, p->glwc);
            Color_ScaleRGB(s->colour26, Clamp01(p->glwm));
        }
        // Transparency.
        switch (p->ttpe) {
        case 0:
            second |= (1u << 4) | (1u << 5);
            Set(s->colour7, 255, 0, 0, 0);
            s->colour7[0] = FloorByte(Clamp01(p->trpo));
            break;
        case 1:
        case 2:
            if (p->ttpe == 1) {
                second |= 1u << 4;
                SetBit(second, 5, p->tmat == 1);
                SetBit(second, 3, !Bit(p->flgc, 29));
            }
            SetRGB(s->colour7, Bit(p->flgc, 29) ? p->trpc : p->refc);
            s->colour7[0] = FloorByte(Clamp01(p->trpo));
            break;
        default: break;
        }
        // The refraction index is kept within 1..1e100 (the float holds what it can of the top).
        s->factor8 = float(std::clamp(p->tndx, 1.0, 1e100));
        s->factor11 = float(Material_SignedFromMode(p->tpet, p->tpef));
        if (p->tpet == 1) {
            if (p->ttpe == 2) SetARGB(s->colour13, p->tpec);
            else Set(s->colour13, 255, 255, 255, 255);
            s->factors27[2] = float(p->tpem);
        } else if (p->tpet == 2) {
            if (p->ttpe == 2) SetARGB(s->colour13, p->tpec);
            else if (p->tmat == 1) Set(s->colour13, 255, 0, 0, 0);
            else Set(s->colour13, 255, 255, 255, 255);
            s->factors27[2] = float(p->tpem);
        }
        SetARGB(s->colour24, p->trmc);
        Color_ScaleRGB(s->colour24, Clamp01(p->trmm));
        s->factor25 = float(p->trma);
        s->factors27[1] = float(p->trmo);
        s->flags22 = uint16_t(second);
    }
    if (o) {
        Lib_InitGOUT(o);
        o->word = p->flgo;
        const MaterialColor* colours[3] = {&p->olpc, &p->olec, &p->olsc};
        const double widths[3] = {p->olpt, p->olet, p->olst};
        for (int i = 0; i < 3; ++i) {
            SetARGB(o->pairs[i].colour, *colours[i]);
            o->pairs[i].factor = float(widths[i]);
        }
    }
}

void Material_ParamsFromSurface(MaterialParams* p, const SurfaceAttributes* s, const OutlineAttributes* o,
                                int32_t format) {
    if (!p) return;
    Material_InitParams(p);
    if (s) {
        const uint32_t second = s->flags22;
        uint32_t flgc = s->flags | (1u << 29);
        if (format == 1) SetBit(flgc, 31, Bit(second, 2));
        SetBit(flgc, 30, Bit(second, 1));
        p->flgc = flgc;
        p->refc = MaterialColor_FromARGB(s->baseColour);
        p->refm = format == 1 ? s->colour14[1] * double(kByteToUnit) : 1.0;
        p->refo = s->factors15[0];
        p->refa = (255 - s->baseColour[0]) * double(kByteToUnit);
        p->ambc = MaterialColor_FromARGB(s->colour3);
        if (format == 1) {
            p->spcc = {1, 1, 1, 1};
            p->spcm = s->specularColour[1] * double(kByteToUnit);
        } else {
            p->spcc = RGBOpaque(s->specularColour);
        }
        p->spcg = (255 - s->specularColour[0]) * double(kByteToUnit);
        p->spcs = s->specularExponent;
        p->spco = s->factors15[1];
        p->rflc = RGBOpaque(s->colour9);
        p->rflm = (255 - s->colour9[0]) * double(kByteToUnit);
        p->lumc = format == 1 ? MaterialColor{0, 0, 0, 1} : RGBOpaque(s->colour10);
        p->lumm = s->colour10[0] * double(kByteToUnit);
        p->ltpe = 0;
        p->glwc = RGBOpaque(s->colour26);
        p->glwm = s->colour26[0] * double(kByteToUnit);
        p->trpc = MaterialColor_FromARGB(s->colour7);
        if (Bit(second, 4)) {
            if (!Bit(second, 3)) {
                p->ttpe = 1;
            } else if (s->colour7[1] == 255 && s->colour7[2] == 255 && s->colour7[3] == 255) {
                p->ttpe = 0;
            } else {
                p->ttpe = 1;
                p->flgc |= 1u << 29;
            }
            p->tmat = Bit(second, 5) ? 1 : 0;
        } else {
            p->ttpe = 2;
        }
        p->trpo = s->colour7[0] * double(kByteToUnit);
        p->tpet = Material_ModeFromSigned(s->factor11, &p->tpef);
        p->tpem = s->factors27[2];
        p->tndx = s->factor8;
        p->trmc = MaterialColor_FromARGB(s->colour24);
    }
    if (o) {
        p->flgo = o->word;
        MaterialColor* colours[3] = {&p->olpc, &p->olec, &p->olsc};
        double* widths[3] = {&p->olpt, &p->olet, &p->olst};
        for (int i = 0; i < 3; ++i) {
            *colours[i] = MaterialColor_FromARGB(o->pairs[i].colour);
            *widths[i] = o->pairs[i].factor;
        }
    }
}

void Material_DisplayFromParams(GroupDisplayMaterial* d, const MaterialParams* p) {
    if (!d || !p) return;
    auto set = [](float out[4], double r, double g, double b, double a) {
        out[0] = float(r), out[1] = float(g), out[2] = float(b), out[3] = float(a);
    };
    const double refm = Clamp01(p->refm);
    set(d->diffuse, p->refc.red * refm, p->refc.green * refm, p->refc.blue * refm, 1.0);
    const double dism = Clamp01(p->dism);
    set(d->ambient, p->ambc.red * dism, p->ambc.green * dism, p->ambc.blue * dism, 1.0);
    const double spcm = Clamp01(p->spcm);
    if (Bit(p->flgc, 31)) set(d->specular, d->diffuse[0] * spcm, d->diffuse[1] * spcm, d->diffuse[2] * spcm, d->diffuse[3]);
    else set(d->specular, p->spcc.red * spcm, p->spcc.green * spcm, p->spcc.blue * spcm, 1.0);
    d->shininess = float(p->spcs);
    const double lumm = Clamp01(p->lumm);
    if ((p->ltpe == 0 && Bit(p->flgc, 27)) || p->ltpe == 1)
        set(d->emission, d->diffuse[0] * lumm, d->diffuse[1] * lumm, d->diffuse[2] * lumm, 1.0);
    else if (p->ltpe == 0)
        set(d->emission, p->lumc.red * lumm, p->lumc.green * lumm, p->lumc.blue * lumm, 1.0);
}

void Material_DisplayFromChannels(GroupDisplayMaterial* d, NodeHeader* element, const EvalRequest* request) {
    if (!d || !element) return;
    MaterialParams p;
    Material_InitParams(&p);
    Material_EvalParams(&p, element, request);
    Material_DisplayFromParams(d, &p);
}
