// The deformer registry, the common callback, and the command callbacks of the Scale, Shear, Twist, Taper,
// Bend, Bulge, WaveLinear, WaveCircular and Stretch deformers with their private settings in project files.
//
// Sections: registry and type table; common callback; shared command pieces; one command callback per
// type; persistence.
#include "animator/deform/host/DeformRegistry.h"

#include <cmath>
#include <cstring>

#include "animator/deform/DeformKernels.h"
#include "animator/deform/host/DeformHost.h"
#include "framework/tarvik/Strm_Stream.h"
#include "util/StringLists.h"

namespace {

// ---- Registry and type table ----

struct TypeInfo {
    const char* code;
    int16_t resource;
};
constexpr TypeInfo kTypes[kDeformTypeCount] = {
    {"SCAL", 8113}, {"SHER", 8112}, {"TWST", 8111}, {"TAPR", 8102}, {"BEND", 8108}, {"BLDG", 8103},
    {"WAVE", 8104}, {"CWAV", 8105}, {"STCH", 8106}, {"BEZI", 8107}, {"BEZ2", 8110}, {"KNTB", 8109},
};

DeformRegistryEntry gRegistry[kDeformTypeCount];
DeformDialogRunner gDialogRunner = nullptr;
DeformAlert gAlert = nullptr;

bool ValidType(int16_t type) { return type >= 0 && type < kDeformTypeCount; }

// ---- Shared command pieces ----

constexpr uint32_t kDFRM = Deform_Code("DFRM"), kDIND = Deform_Code("DIND"), kDINT = Deform_Code("DINT"),
                   kDQRY = Deform_Code("DQRY"), kDUPE = Deform_Code("DUPE"), kDACH = Deform_Code("DACH"),
                   kDCHG = Deform_Code("DCHG"), kDSCH = Deform_Code("DSCH"), kDGCH = Deform_Code("DGCH"),
                   kDAAX = Deform_Code("DAAX"), kREAL = Deform_Code("REAL");

int32_t Point(uint32_t, int32_t, void* record, int32_t (*kernel)(DeformPointRecord&)) {
    return kernel(*static_cast<DeformPointRecord*>(record));
}

// 'DQRY': 'DAMT' (the amount drag answer), 'DHIN' (a settings dialog) and 'DAST' (string 5 of the list).
int32_t Query(void* record, int16_t type, int32_t dragAnswer, bool hasDialog) {
    auto& q = *static_cast<DeformQueryRecord*>(record);
    if (q.answer == nullptr) return kDeformOk;
    if (q.query == Deform_Code("DAMT")) *q.answer = dragAnswer;
    if (q.query == Deform_Code("DHIN")) *q.answer = hasDialog ? 1 : 0;
    if (q.query == Deform_Code("DAST") && q.data != nullptr) {
        MacRes_GetPascalString(static_cast<PStr*>(q.data), kTypes[type].resource, 5);
        *q.answer = 1;
    }
    return kDeformOk;
}

// 'DINT': the type's dialog through the registered runner. A dialog that cannot run is shown to the user
// and answered nonzero, so the host never takes it for a Cancel.
int32_t Dialog(void* record, int16_t type) {
    auto& d = *static_cast<DeformDialogRecord*>(record);
    d.changed = 0;
    int32_t result = gDialogRunner != nullptr ? gDialogRunner(type, d) : kDeformFailed;
    if (result != 0 && gAlert != nullptr) gAlert("The deformer's settings dialog could not be opened.");
    return result;
}

void CopyParameters(void* record, std::size_t from, std::size_t to) {
    auto& d = *static_cast<DeformDuplicateRecord*>(record);
    std::memcpy(reinterpret_cast<uint8_t*>(d.settings) + from, reinterpret_cast<const uint8_t*>(d.source) + from,
                to - from);
}

void SetEnable(DeformerSettings& s, uint8_t x, uint8_t y, uint8_t z) {
    s.enable[0] = x, s.enable[1] = y, s.enable[2] = z;
}

// No single axis: every enable byte set, flag bits 7-12 cleared and then 7, 8 and 9 set.
void AllAxes(DeformerSettings& s) {
    s.axis = -1;
    SetEnable(s, 1, 1, 1);
    s.flags = (s.flags & ~kDeformAxisBitsMask) | (7 << 7);
}

// Asks the host through the common callback to add a 'REAL' channel named by string n of the type's list,
// inside the deformer's folder after the channel `after`; the new id goes to *id.
int32_t AddRealChannel(DeformChannelsAddedRecord& r, int16_t type, int32_t n, double initial, int32_t after,
                       int32_t* id) {
    if (r.header.common == nullptr) return kDeformOk;
    DeformAddChannelRequest request{};
    request.host = r.header.host;
    request.dataKind = kREAL;
    MacRes_GetPascalString(request.name, kTypes[type].resource, n);
    request.initial = &initial;
    request.after = &after;
    request.parent = &r.settings->entryId;
    request.newId = id;
    return r.header.common(Deform_Code("ACHN"), int32_t(sizeof request), &request);
}

int32_t ChannelValue(const DeformChannelRecord& r, uint32_t selector, const int32_t* channel, double* value) {
    if (r.header.common == nullptr) return kDeformOk;
    DeformChannelValueRequest request{r.header.host, channel, kREAL, value};
    return r.header.common(selector, int32_t(sizeof request), &request);
}

// ---- Command callbacks ----

int32_t ScaleCommand(uint32_t code, int32_t size, void* record) {
    if (code == kDFRM) return Point(code, size, record, Deform_ScalePoint);
    if (code == kDIND) {
        auto& r = *static_cast<DeformInitRecord*>(record);
        if (r.reset != 0) AllAxes(*r.settings);
        return kDeformOk;
    }
    if (code == kDCHG) {
        auto& r = *static_cast<DeformChangeRecord*>(record);
        if (r.change == kDAAX) {
            SetEnable(*r.settings, 1, 1, 1);
            r.settings->flags &= ~kDeformAxisBitsMask;
        }
        return kDeformOk;
    }
    if (code == kDQRY) return Query(record, kDeformScale, 1, false);
    if (code == kDUPE) return kDeformOk;
    return kDeformNotHandled;
}

int32_t ShearCommand(uint32_t code, int32_t size, void* record) {
    if (code == kDFRM) return Point(code, size, record, Deform_ShearPoint);
    if (code == kDQRY) return Query(record, kDeformShear, 1, false);
    if (code == kDUPE) return kDeformOk;
    return kDeformNotHandled;
}

// Twist turns the two axes across its own: the enable bytes follow the axis, which stays 0, 1 or 2.
void TwistAxis(DeformerSettings& s) {
    if (!Deform_IsCoordinateAxis(s.axis)) s.axis = 1;
    SetEnable(s, s.axis != 0, s.axis != 1, s.axis != 2);
}

int32_t TwistCommand(uint32_t code, int32_t size, void* record) {
    if (code == kDFRM) return Point(code, size, record, Deform_TwistPoint);
    if (code == kDIND) {
        auto& r = *static_cast<DeformInitRecord*>(record);
        if (r.reset != 0) TwistAxis(*r.settings);
        return kDeformOk;
    }
    if (code == kDCHG) {
        auto& r = *static_cast<DeformChangeRecord*>(record);
        if (r.change == kDAAX) TwistAxis(*r.settings);
        return kDeformOk;
    }
    if (code == kDQRY) return Query(record, kDeformTwist, 1, false);
    if (code == kDUPE) return kDeformOk;
    return kDeformNotHandled;
}

int32_t TaperCommand(uint32_t code, int32_t size, void* record) {
    using namespace deform_param;
    if (code == kDFRM) return Point(code, size, record, Deform_TaperPoint);
    if (code == kDINT) return Dialog(record, kDeformTaper);
    if (code == kDQRY) return Query(record, kDeformTaper, 1, true);
    if (code == kDUPE) {
        CopyParameters(record, kTaperEaseIn, kTaperEaseOut + 1);
        return kDeformOk;
    }
    return kDeformNotHandled;
}

int32_t BendCommand(uint32_t code, int32_t size, void* record) {
    using namespace deform_param;
    if (code == kDFRM) return Point(code, size, record, Deform_BendPoint);
    if (code == kDIND) {
        auto& r = *static_cast<DeformInitRecord*>(record);
        if (r.reset == 0) return kDeformOk;
        DeformerSettings& s = *r.settings;
        if (!Deform_IsCoordinateAxis(s.axis)) s.axis = 1;
        if (s.axis == 0) SetEnable(s, 0, 1, 0);
        else SetEnable(s, 1, 0, 0);
        Deform_SetParamByte(s, kBendMode, 0);
        return kDeformOk;
    }
    if (code == kDINT) return Dialog(record, kDeformBend);
    if (code == kDQRY) return Query(record, kDeformBend, 1, true);
    if (code == kDUPE) {
        CopyParameters(record, kBendMode, kBendMode + 1);
        return kDeformOk;
    }
    return kDeformNotHandled;
}

int32_t BulgeCommand(uint32_t code, int32_t size, void* record) {
    using namespace deform_param;
    if (code == kDFRM) return Point(code, size, record, Deform_BulgePoint);
    if (code == kDINT) return Dialog(record, kDeformBulge);
    if (code == kDQRY) return Query(record, kDeformBulge, 1, true);
    if (code == kDUPE) {
        CopyParameters(record, kBulgeMode, kBulgeMode + 1);
        return kDeformOk;
    }
    return kDeformNotHandled;
}

int32_t WaveLinearCommand(uint32_t code, int32_t size, void* record) {
    using namespace deform_param;
    if (code == kDFRM) return Point(code, size, record, Deform_WaveLinearPoint);
    if (code == kDIND) {
        auto& r = *static_cast<DeformInitRecord*>(record);
        if (r.reset == 0) return kDeformOk;
        DeformerSettings& s = *r.settings;
        if (s.axis == 0) SetEnable(s, 0, 1, 0);
        else {
            if (!Deform_IsCoordinateAxis(s.axis)) s.axis = 1;
            SetEnable(s, 1, 0, 0);
        }
        Deform_SetParamDouble(s, kWaveLinearPhase, 0.0);
        Deform_SetParamInt16(s, kWaveLinearMode, 0);
        Deform_SetParamDouble(s, kWaveLinearWaves, 2.0);
        return kDeformOk;
    }
    if (code == kDINT) return Dialog(record, kDeformWaveLinear);
    if (code == kDQRY) return Query(record, kDeformWaveLinear, 1, true);
    if (code == kDUPE) {
        CopyParameters(record, kWaveLinearWaves, kWaveLinearMode + 2);
        return kDeformOk;
    }
    if (code == kDACH) {
        auto& r = *static_cast<DeformChannelsAddedRecord*>(record);
        int32_t result = AddRealChannel(r, kDeformWaveLinear, 8, Deform_ParamDouble(*r.settings, kWaveLinearWaves),
                                        r.amountChannel, &r.channels[1]);
        if (result != 0) return result;
        return AddRealChannel(r, kDeformWaveLinear, 9, Deform_ParamDouble(*r.settings, kWaveLinearPhase),
                              r.channels[1], &r.channels[2]);
    }
    if (code == kDGCH || code == kDSCH) {
        auto& r = *static_cast<DeformChannelRecord*>(record);
        uint32_t selector = Deform_Code(code == kDGCH ? "GCHN" : "SCHN");
        const std::size_t fields[2] = {kWaveLinearWaves, kWaveLinearPhase};
        for (int i = 0; i < 2; ++i) {
            double value = Deform_ParamDouble(*r.settings, fields[i]);
            int32_t result = ChannelValue(r, selector, &r.channels[1 + i], &value);
            if (result != 0) return result;
            if (code == kDGCH) Deform_SetParamDouble(*r.settings, fields[i], value);
        }
        return kDeformOk;
    }
    return kDeformNotHandled;
}

// WaveCircular lifts along one axis: that axis's enable byte alone is set, and in flag bits 10-12 its bit
// is the one cleared (the opposite sense of the other deformers, kept for the files).
void WaveCircularAxis(DeformerSettings& s, int a) {
    s.axis = int8_t(a);
    SetEnable(s, a == 0, a == 1, a == 2);
    s.flags = (s.flags & ~(7 << 10)) | ((7 & ~(1 << a)) << 10);
}

int32_t WaveCircularCommand(uint32_t code, int32_t size, void* record) {
    using namespace deform_param;
    if (code == kDFRM) return Point(code, size, record, Deform_WaveCircularPoint);
    if (code == kDIND) {
        auto& r = *static_cast<DeformInitRecord*>(record);
        if (r.reset == 0) return kDeformOk;
        DeformerSettings& s = *r.settings;
        s.amount = 100.0;
        double e[3];
        for (int i = 0; i < 3; ++i) e[i] = std::fabs(r.region->high[i] - r.region->low[i]);
        int a = (e[0] < e[1] && e[0] < e[2]) ? 0 : (e[2] < e[0] && e[2] < e[1]) ? 2 : 1;
        WaveCircularAxis(s, a);
        Deform_SetParamInt16(s, kWaveCircularWaves, 3);
        return kDeformOk;
    }
    if (code == kDCHG) {
        auto& r = *static_cast<DeformChangeRecord*>(record);
        if (r.change == kDAAX) {
            int8_t axis = r.settings->axis;
            WaveCircularAxis(*r.settings, axis == 0 ? 0 : axis == 2 ? 2 : 1);
            r.settings->axis = axis;
        }
        return kDeformOk;
    }
    if (code == kDINT) return Dialog(record, kDeformWaveCircular);
    if (code == kDQRY) return Query(record, kDeformWaveCircular, 1, true);
    if (code == kDUPE) {
        CopyParameters(record, kWaveCircularWaves, kWaveCircularWaves + 2);
        return kDeformOk;
    }
    return kDeformNotHandled;
}

int32_t StretchCommand(uint32_t code, int32_t size, void* record) {
    using namespace deform_param;
    if (code == kDFRM) return Point(code, size, record, Deform_StretchPoint);
    if (code == kDIND) {
        auto& r = *static_cast<DeformInitRecord*>(record);
        if (r.reset == 0) return kDeformOk;
        DeformerSettings& s = *r.settings;
        AllAxes(s);
        s.amount = 100.0;
        Deform_SetParamDouble(s, kStretchSoftness, 1.0);
        Deform_StretchCapture(s, *r.region);
        Deform_SetParamByte(s, kStretchCaptured, 1);
        return kDeformOk;
    }
    if (code == kDINT) return Dialog(record, kDeformStretch);
    if (code == kDQRY) return Query(record, kDeformStretch, 2, true);
    if (code == kDUPE) {
        CopyParameters(record, kStretchSourceLow, kStretchCaptured + 1);
        return kDeformOk;
    }
    if (code == kDACH) {
        auto& r = *static_cast<DeformChannelsAddedRecord*>(record);
        return AddRealChannel(r, kDeformStretch, 8, Deform_ParamDouble(*r.settings, kStretchSoftness),
                              r.amountChannel, &r.channels[1]);
    }
    if (code == kDGCH) {
        auto& r = *static_cast<DeformChannelRecord*>(record);
        double value = Deform_ParamDouble(*r.settings, kStretchSoftness);
        if (ChannelValue(r, Deform_Code("GCHN"), &r.channels[1], &value) == 0)
            Deform_SetParamDouble(*r.settings, kStretchSoftness, value);
        return kDeformOk;
    }
    if (code == kDSCH) {
        auto& r = *static_cast<DeformChannelRecord*>(record);
        double value = Deform_ParamDouble(*r.settings, kStretchSoftness);
        return ChannelValue(r, Deform_Code("SCHN"), &r.channels[1], &value);
    }
    return kDeformNotHandled;
}

// Bezier, BezierII and Knochen are registered but not built yet: every command answers 3, which callers
// report as a deformer they cannot use.
int32_t NotBuiltCommand(uint32_t, int32_t, void*) { return kDeformNotHandled; }

constexpr DeformCallback kCommands[kDeformTypeCount] = {
    ScaleCommand, ShearCommand, TwistCommand, TaperCommand, BendCommand, BulgeCommand,
    WaveLinearCommand, WaveCircularCommand, StretchCommand, NotBuiltCommand, NotBuiltCommand, NotBuiltCommand,
};

}  // namespace

// ---- Registry ----

int32_t Deform_InitRegistry() {
    for (int16_t t = 0; t < kDeformTypeCount; ++t) gRegistry[t] = {kCommands[t], Deform_CommonCallback, 0};
    Deform_SetDisabled(false);
    return 0;
}
void Deform_ShutdownRegistry() {}
void Deform_Startup() { Deform_InitRegistry(); }
void Deform_Shutdown() { Deform_ShutdownRegistry(); }

int32_t Deform_Send(int16_t type, void* host, uint32_t code, int32_t size, void* record) {
    if (!ValidType(type) || gRegistry[type].command == nullptr) return kDeformFailed;
    static_cast<DeformCommandHeader*>(record)->host = host;
    return gRegistry[type].command(code, size, record);
}

int32_t Deform_GetCallbacks(int16_t type, DeformCommandHeader* header) {
    if (!ValidType(type)) return kDeformFailed;
    header->common = gRegistry[type].common;
    header->host = nullptr;   // the reserved word
    return 0;
}

int16_t Deform_TypeCount() { return kDeformTypeCount; }

uint32_t Deform_TypeCode(int16_t type) {
    if (!ValidType(type)) return Deform_Code("????");
    const char* c = kTypes[type].code;
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

int16_t Deform_TypeFromCode(uint32_t code) {
    for (int16_t t = 0; t < kDeformTypeCount; ++t)
        if (Deform_TypeCode(t) == code) return t;
    return -1;
}

PStr* Deform_TypeName(int16_t type, PStr* name) {
    if (ValidType(type)) MacRes_GetPascalString(name, kTypes[type].resource, 1);
    return name;
}

int16_t Deform_TypeResource(int16_t type) { return ValidType(type) ? kTypes[type].resource : 0; }
int32_t Deform_FormatVersion() { return kDeformFormatVersion; }

void Deform_SetDialogRunner(DeformDialogRunner runner) { gDialogRunner = runner; }
void Deform_SetAlert(DeformAlert alert) { gAlert = alert; }

bool Deform_ClampAxis(DeformerSettings& s) {
    bool indexes = s.type == kDeformBend || s.type == kDeformTwist;
    if (s.axis >= -1 && s.axis <= 2 && !(indexes && s.axis == -1)) return false;
    bool noAxis = s.type == kDeformScale || s.type == kDeformStretch;
    s.axis = noAxis ? -1 : 1;
    return true;
}

// ---- Common callback ----

int32_t Deform_CommonCallback(uint32_t selector, int32_t, void* record) {
    if (selector == Deform_Code("ACHN")) {
        auto& r = *static_cast<DeformAddChannelRequest*>(record);
        if (r.host == nullptr) return kDeformOk;
        auto* d = static_cast<Deformation*>(r.host);
        DeformHostAddChannel add{d, r.dataKind, r.name, r.initial, r.parent ? *r.parent : 0,
                                 r.after ? *r.after : 0, 0};
        int32_t result = Deform_HostCallback(Deform_Code("ADCH"), &add);
        if (result == 0 && r.newId != nullptr) *r.newId = add.newId;
        return result;
    }
    if (selector == Deform_Code("GCHN") || selector == Deform_Code("SCHN")) {
        auto& r = *static_cast<DeformChannelValueRequest*>(record);
        if (r.host == nullptr || r.channel == nullptr) return kDeformOk;
        DeformHostChannelValue value{static_cast<Deformation*>(r.host), *r.channel, r.dataKind, r.value};
        return Deform_HostCallback(Deform_Code(selector == Deform_Code("GCHN") ? "GDCH" : "SDCH"), &value);
    }
    return kDeformNotHandled;
}

// ---- Persistence ----

bool Deform_HasPrivateData(int16_t type, uint32_t code) {
    bool kind = type >= kDeformTaper && type <= kDeformStretch;
    return kind && (code == Deform_Code("PDRD") || code == Deform_Code("PDWT"));
}

int32_t Deform_PrivateData(int16_t type, Strm_Stream& stream, uint32_t code, DeformerSettings& s) {
    using namespace deform_param;
    if (!Deform_HasPrivateData(type, code)) return kDeformNotHandled;
    const bool write = code == Deform_Code("PDWT");
    auto flag = [&](std::size_t at) {
        if (write) Strm_WriteUInt8(stream, Deform_ParamByte(s, at));
        else Deform_SetParamByte(s, at, Strm_ReadUInt8(stream) != 0 ? 1 : 0);
    };
    auto real = [&](std::size_t at) {
        if (write) Strm_WriteFloat64(stream, Deform_ParamDouble(s, at));
        else Deform_SetParamDouble(s, at, Strm_ReadFloat64(stream));
    };
    auto word = [&](std::size_t at) {
        if (write) Strm_WriteUInt16(stream, uint16_t(Deform_ParamInt16(s, at)));
        else Deform_SetParamInt16(s, at, int16_t(Strm_ReadUInt16(stream)));
    };
    switch (type) {
        case kDeformTaper: flag(kTaperEaseIn), flag(kTaperEaseOut); break;
        case kDeformBend: flag(kBendMode); break;
        case kDeformBulge: flag(kBulgeMode); break;
        case kDeformWaveLinear: real(kWaveLinearWaves), real(kWaveLinearPhase), word(kWaveLinearMode); break;
        case kDeformWaveCircular: word(kWaveCircularWaves); break;
        case kDeformStretch:
            for (int i = 0; i < 39; ++i) real(kStretchSourceLow + 8 * std::size_t(i));
            flag(kStretchCaptured);
            break;
        default: return kDeformNotHandled;
    }
    return kDeformOk;
}
