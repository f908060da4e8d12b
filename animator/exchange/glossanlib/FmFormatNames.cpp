#include "animator/exchange/glossanlib/FmFormatNames.h"

#include <algorithm>

#include "util/PackedFormats.h"

const char* Fm_3DSExtension() { return "3ds"; }
const char* Fm_3DSFormatName() { return "3D Studio .3DS file"; }
const char* Fm_FactExtension() { return "fac"; }
const char* Fm_FactFormatName() { return "Orvane VIRU file"; }

// The conversion itself is the utility library's (its images are little-endian in memory); the file
// form is the same bytes in reverse order.
void Fm_DoubleToExtended(const double* value, uint8_t out[10]) {
    uint8_t little[kExt80Bytes];
    Ext80_FromDouble(value, little);
    std::reverse_copy(little, little + kExt80Bytes, out);
}

void Fm_Extended80To96(const uint8_t in[10], uint8_t out[12]) {
    uint8_t little80[kExt80Bytes], little96[kExt96Bytes];
    std::reverse_copy(in, in + kExt80Bytes, little80);
    Ext80_ToExt96(little80, little96);
    std::reverse_copy(little96, little96 + kExt96Bytes, out);
}

void Fm_DoubleToExtended96(const double* value, uint8_t out[12]) {
    uint8_t ext80[10];
    Fm_DoubleToExtended(value, ext80);
    Fm_Extended80To96(ext80, out);
}
