// The preferences file: defaults, the twenty sections with their older layouts, loading and saving.
//
// Sections: the record and its defaults; handing values to their modules; writing; reading the sections;
// reading the file; file names, loading and saving.
#include "animator/app/AppPreferences.h"

#include "animator/app/AppAlerts.h"
#include "animator/display/primitives/ViewState.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelVelocity.h"
#include "animator/scene/ElementServices.h"
#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_SafeSaveFile.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFile.h"
#include "util/CountedStrings.h"
#include "util/NumText.h"
#include "util/ResourceData.h"
#include "util/StringLists.h"

#include <cmath>
#include <exception>
#include <vector>

// ---- The record and its defaults ----------------------------------------------------------------------------------
namespace {
AppPreferences gPrefs;
FS_Path gNewerFile;   // the file a newer program wrote, which is never written over; empty when none

std::array<PrefColor, 15> DefaultDisplayColors() {
    return {PrefColor{255, 206, 209, 216}, PrefColor{255, 0, 0, 0},       PrefColor{0, 0, 0, 0},
            PrefColor{0, 0, 0, 255},       PrefColor{255, 180, 0, 0},     PrefColor{255, 0, 0, 180},
            PrefColor{255, 120, 120, 120}, PrefColor{255, 120, 120, 120}, PrefColor{255, 0, 0, 0},
            PrefColor{0, 255, 0, 0},       PrefColor{255, 181, 191, 214}, PrefColor{255, 0, 0, 0},
            PrefColor{255, 0, 0, 0},       PrefColor{255, 178, 163, 224}, PrefColor{255, 125, 115, 157}};
}
}  // namespace

AppPreferences& Pref_Get() { return gPrefs; }

int32_t Pref_DelayTicks(double seconds) { return static_cast<int32_t>(std::floor(seconds * 60 + 0.5)); }

void Pref_SetDefaults() {
    // A fresh record holds every default; the settings marked initial keep their present values.
    const AppPreferences fresh;
    AppPreferences& p = gPrefs;
    const AppPreferences kept = p;
    p = fresh;
    p.displayColors = DefaultDisplayColors();
    p.renderControlBits = kept.renderControlBits;
    p.imageZoomMode = kept.imageZoomMode;
    p.imageMonitor = kept.imageMonitor;
    p.imageFlagA = kept.imageFlagA;
    p.imageFlagB = kept.imageFlagB;
    p.imageBackColor = kept.imageBackColor;
    p.objectDefaultReal = kept.objectDefaultReal;
    p.objectDefaultColor = kept.objectDefaultColor;
    p.mapKindA = kept.mapKindA;
    p.mapKindB = kept.mapKindB;
    p.groupDisplayMode = kept.groupDisplayMode;
    p.groupDefaultValue = kept.groupDefaultValue;
    p.groupFlags = kept.groupFlags;
    p.effectorIconSize = kept.effectorIconSize;
    p.effectorIconValue = kept.effectorIconValue;
    p.lwImportValueA = kept.lwImportValueA;
    p.lwImportValueB = kept.lwImportValueB;
    p.lwImportFlag = kept.lwImportFlag;
    p.lwContentFolder = kept.lwContentFolder;
    p.manipulatorSettings = kept.manipulatorSettings;
    p.moveGizmo = kept.moveGizmo;
    p.rotateGizmo = kept.rotateGizmo;
    p.scaleGizmo = kept.scaleGizmo;
    p.lightIcon = kept.lightIcon;
    p.cameraIcon = kept.cameraIcon;
    // The snap grid starts as a copy of the display grid.
    p.snapGridOffset = p.gridOffset;
    p.snapGridSpacing = p.gridSpacing;
    Pref_Apply();
}

void Pref_ResetAll() {
    Pref_SetDefaults();
    gPrefs.pathWindowSwitch = true;
    gPrefs.idleDelayTicks = Pref_DelayTicks(gPrefs.interactionDelay);
}

// ---- Handing values to their modules ------------------------------------------------------------------------------
void Pref_Apply() {
    const AppPreferences& p = gPrefs;
    Chan_SetArcTolerance(p.pathStepFactor);
    Chan_SetHoldTolerance(p.pathTolerance);
    Elem_SetNoKeyingPreference(p.noKeying == 1);
    Pref_SetKeyNewElements(p.keyNewElements);
    Elem_SetVelocityCurvesPreference(p.newCurveFlag);
    View_SetNearClip(p.nearClip);
    int16_t decimals = 0, notation = 0;
    Num_GetFormatDefaults(&decimals, &notation);
    Num_SetFormatDefaults(static_cast<int16_t>(p.decimalPlaces), notation);
}

// ---- Writing ------------------------------------------------------------------------------------------------------
namespace {
struct SectionInfo {
    uint32_t tag;
    uint8_t version;
};
constexpr SectionInfo kSections[] = {
    {FourCC("keyf"), 1}, {FourCC("hier"), 1}, {FourCC("grid"), 3}, {FourCC("rulr"), 1}, {FourCC("dtad"), 5},
    {FourCC("mthd"), 1}, {FourCC("uind"), 2}, {FourCC("rtod"), 1}, {FourCC("colr"), 3}, {FourCC("fcht"), 1},
    {FourCC("prvw"), 2}, {FourCC("rend"), 1}, {FourCC("proj"), 1}, {FourCC("disp"), 2}, {FourCC("invk"), 3},
    {FourCC("dynm"), 1}, {FourCC("entr"), 1}, {FourCC("objt"), 3}, {FourCC("lwav"), 1}, {FourCC("icon"), 2},
};
constexpr int kSectionCount = sizeof kSections / sizeof kSections[0];
constexpr int kChartFileOrder[5] = {0, 1, 4, 2, 3};

void PutU8(Strm_Stream& s, uint32_t v) { Strm_WriteUInt8(s, static_cast<uint8_t>(v)); }
void PutU16(Strm_Stream& s, int32_t v) { Strm_WriteUInt16(s, static_cast<uint16_t>(v)); }
void PutU32(Strm_Stream& s, int64_t v) { Strm_WriteUInt32(s, static_cast<uint32_t>(v)); }
void PutFlag(Strm_Stream& s, bool v) { PutU8(s, v ? 1 : 0); }
void PutF64(Strm_Stream& s, double v) { Strm_WriteFloat64(s, v); }
void PutF32(Strm_Stream& s, double v) { Strm_WriteFloat32(s, static_cast<float>(v)); }
void PutVector(Strm_Stream& s, const PrefVector& v) { PutF64(s, v.x); PutF64(s, v.y); PutF64(s, v.z); }
void Pref_WriteColor(Strm_Stream& s, const PrefColor& c) {
    PutU8(s, c.alpha); PutU8(s, c.red); PutU8(s, c.green); PutU8(s, c.blue);
}
void PutGroup(Strm_Stream& s, const PrefIconGroup& g) { for (float v : g) Strm_WriteFloat32(s, v); }

void WriteSection(Strm_Stream& s, int index, const AppPreferences& p) {
    switch (index) {
    case 0:   // keyf
        PutU16(s, 1);
        PutF64(s, p.pathStepFactor); PutF64(s, p.pathTolerance);
        PutFlag(s, p.autoKey);
        PutU32(s, p.frameNumberOffset); PutU32(s, p.noKeying); PutU32(s, p.keyNewElements);
        PutU32(s, p.newCurveFlag); PutU32(s, p.newChannelInterpolation);
        PutFlag(s, false);   // the project window's switch: no project window is open in this program yet
        PutU32(s, p.newRotationLayout); PutU32(s, p.newPositionLayout); PutU32(s, p.newCameraLightRotationLayout);
        break;
    case 1: PutU32(s, p.hierarchyLinkMode); break;
    case 2:   // grid
        PutFlag(s, p.gridVisible); PutFlag(s, p.snapGridOn);
        PutVector(s, p.gridOffset); PutVector(s, p.gridSpacing); PutVector(s, p.gridMajorSpacing);
        PutVector(s, p.snapGridOffset); PutVector(s, p.snapGridSpacing);
        PutF64(s, p.gridScale); PutF64(s, 0.0);
        PutU16(s, p.gridResolution);
        for (const PrefColor& c : p.gridColors) Pref_WriteColor(s, c);
        break;
    case 3: PutFlag(s, p.rulerFlag); PutU16(s, p.rulerKind); PutU16(s, p.rulerMajor); PutU16(s, p.rulerMinor); break;
    case 4:   // dtad
        PutF64(s, p.nearClip); PutU16(s, p.viewQuality); PutU16(s, p.viewEngineType);
        PutFlag(s, p.viewFlag0); PutFlag(s, p.viewFlag1); PutFlag(s, p.viewFlag2); PutFlag(s, p.shadeFlag);
        PutFlag(s, p.shadeLightsFlag);
        break;
    case 5: PutU16(s, p.decimalPlaces); PutU16(s, p.unitKind); PutF64(s, p.unitScale); break;
    case 6:
        PutU16(s, p.windowActivation); PutFlag(s, p.openDisplayFlag); PutFlag(s, p.uindReserved);
        PutFlag(s, p.mapDisplayFlag);
        break;
    case 7: PutU32(s, 0); break;
    case 8: for (const PrefColor& c : p.displayColors) Pref_WriteColor(s, c); break;
    case 9:
        PutU16(s, p.chartValue); PutU32(s, p.chartFlags);
        for (int i : kChartFileOrder) Pref_WriteColor(s, p.chartColors[i]);
        break;
    case 10:
        PutU16(s, p.previewDepth); PutU16(s, p.previewOutput); PutU16(s, p.previewBackground);
        PutFlag(s, p.previewFlagA); PutU32(s, p.previewVisibility); PutFlag(s, p.previewFlagB);
        PutU32(s, p.previewEngine); PutU32(s, p.previewBlur); PutU32(s, p.previewFrameLimit);
        break;
    case 11:
        PutU16(s, p.renderOptionByte); PutFlag(s, p.renderDialogFlag); PutF64(s, p.renderValueDefault);
        PutU32(s, p.renderControlBits);
        break;
    case 12:
        PutFlag(s, p.writeTargetData); PutFlag(s, p.saveExtraData); PutU8(s, 1); PutFlag(s, p.keepPrefColors);
        PutFlag(s, p.validateFileRefs);
        break;
    case 13:
        PutU16(s, p.imageZoomMode); PutU16(s, p.imageMonitor); PutU16(s, p.imageFlagA ? 1 : 0);
        PutU16(s, p.imageFlagB ? 1 : 0); PutU32(s, p.imageBackColor);
        break;
    case 14:
        PutF64(s, p.ikWeightA); PutF64(s, p.ikWeightB); PutF64(s, p.ikToleranceA); PutF64(s, p.ikToleranceB);
        PutU32(s, p.ikOptionBits); PutU32(s, p.ikHandleDefault);
        break;
    case 15: PutF64(s, 0.0); PutF64(s, 0.0); PutF64(s, 0.0); break;
    case 16:
        PutF32(s, p.redrawDelay); PutF32(s, p.interactionDelay); PutF32(s, p.ikTimerDelay);
        PutF32(s, p.drawInterruptDelay);
        break;
    case 17:
        PutF32(s, p.objectDefaultReal); Pref_WriteColor(s, p.objectDefaultColor);
        PutU32(s, p.mapKindA); PutU32(s, p.mapKindB); PutU32(s, p.groupDisplayMode); PutU32(s, p.groupDefaultValue);
        PutFlag(s, p.groupFlags[0]); PutFlag(s, p.groupFlags[1]);
        break;
    case 18:
        PutU32(s, p.lwImportValueA); PutU32(s, p.lwImportValueB); PutU32(s, p.lwImportFlag ? 1 : 0);
        Api_WritePath(s, p.lwContentFolder);
        break;
    case 19:
        PutGroup(s, p.manipulatorSettings); PutGroup(s, p.moveGizmo); PutGroup(s, p.rotateGizmo);
        PutGroup(s, p.scaleGizmo); PutGroup(s, p.lightIcon); PutGroup(s, p.cameraIcon);
        PutGroup(s, {static_cast<float>(p.effectorIconSize), 3.0f, 6.0f, static_cast<float>(p.effectorIconValue)});
        PutGroup(s, {8.0f, 3.0f, 6.0f, 1.0f});
        break;
    default: break;
    }
}
}  // namespace

void Pref_WriteFile(Strm_Stream& s) {
    ChunkWriter signature;
    signature.OpenChunk(s, FourCC("sgtr"));
    PutU32(s, FourCC("pref"));
    signature.Close();
    ChunkWriter version;
    version.OpenChunk(s, FourCC("vers"));
    PutU32(s, kPrefFileVersion);
    version.Close();
    ChunkWriter all;
    all.OpenChunk(s, FourCC("pref"));
    for (int i = 0; i < kSectionCount; ++i) {
        ChunkWriter section;
        section.OpenChunk(s, kSections[i].tag);
        PutU8(s, kSections[i].version);
        WriteSection(s, i, gPrefs);
        section.Close();
    }
    all.Close();
}

// ---- Reading the sections -----------------------------------------------------------------------------------------
namespace {
uint8_t U8(Strm_Stream& s) { return Strm_ReadUInt8(s); }
int32_t I16(Strm_Stream& s) { return static_cast<int16_t>(Strm_ReadUInt16(s)); }
int32_t I32(Strm_Stream& s) { return static_cast<int32_t>(Strm_ReadUInt32(s)); }
bool FlagNonZero(Strm_Stream& s) { return U8(s) != 0; }
bool FlagOne(Strm_Stream& s) { return U8(s) == 1; }
double F64(Strm_Stream& s) { return Strm_ReadFloat64(s); }
double F32(Strm_Stream& s) { return Strm_ReadFloat32(s); }
void Skip(Strm_Stream& s, uint64_t n) { Strm_Skip(s, n); }
PrefVector Vector(Strm_Stream& s) {
    PrefVector v;
    v.x = F64(s); v.y = F64(s); v.z = F64(s);
    return v;
}
PrefColor Color(Strm_Stream& s) {
    PrefColor c;
    c.alpha = U8(s); c.red = U8(s); c.green = U8(s); c.blue = U8(s);
    return c;
}
PrefIconGroup Group(Strm_Stream& s) {
    PrefIconGroup g;
    for (float& v : g) v = Strm_ReadFloat32(s);
    return g;
}

// Values that the program divides by or sizes drawings with are kept positive and finite.
double PositiveSpacing(double v) {
    if (!(v >= 1e-10)) return 1e-10;
    return v > 1e12 ? 1e12 : v;
}
PrefVector PositiveSpacing(const PrefVector& v) {
    return {PositiveSpacing(v.x), PositiveSpacing(v.y), PositiveSpacing(v.z)};
}
float IconSize(float v, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return v < 0.01f ? 0.01f : v > 1000.0f ? 1000.0f : v;
}
PrefIconGroup SaneGroup(const PrefIconGroup& g, const PrefIconGroup& fallback) {
    PrefIconGroup out = g;
    out[0] = IconSize(g[0], fallback[0]);   // scale
    out[2] = IconSize(g[2], fallback[2]);   // axis length
    return out;
}

// Reads one section's fields of the given version; false when the version is one that a section with
// several layouts does not know (the section then keeps its defaults).
bool ReadSection(Strm_Stream& s, int index, uint8_t version, AppPreferences& p) {
    switch (index) {
    case 0:   // keyf: one layout
        Skip(s, 2);
        p.pathStepFactor = F64(s); p.pathTolerance = F64(s);
        p.autoKey = FlagNonZero(s);
        p.frameNumberOffset = I32(s); p.noKeying = I32(s); p.keyNewElements = I32(s);
        p.newCurveFlag = I32(s); p.newChannelInterpolation = I32(s);
        Skip(s, 1);   // the project window's switch: dropped while no project window is open
        p.newRotationLayout = I32(s); p.newPositionLayout = I32(s); p.newCameraLightRotationLayout = I32(s);
        return true;
    case 1: p.hierarchyLinkMode = I32(s); return true;
    case 2:   // grid
        if (version < 1 || version > 3) return false;
        p.gridVisible = FlagNonZero(s); p.snapGridOn = FlagNonZero(s);
        p.gridOffset = Vector(s); p.gridSpacing = PositiveSpacing(Vector(s));
        if (version >= 2) p.gridMajorSpacing = PositiveSpacing(Vector(s));
        p.snapGridOffset = Vector(s); p.snapGridSpacing = PositiveSpacing(Vector(s));
        p.gridScale = F64(s); Skip(s, 8);
        p.gridResolution = I16(s);
        if (version == 3)
            for (PrefColor& c : p.gridColors) c = Color(s);
        return true;
    case 3:
        p.rulerFlag = FlagOne(s); p.rulerKind = I16(s); p.rulerMajor = I16(s); p.rulerMinor = I16(s);
        return true;
    case 4:   // dtad
        if (version < 1 || version > 5) return false;
        p.nearClip = F64(s);
        if (version == 1) {
            p.viewFlag0 = Strm_ReadUInt16(s) == 1;
            p.viewQuality = static_cast<uint16_t>(Strm_ReadUInt16(s));
            Skip(s, 6 + 4);
            return true;
        }
        p.viewQuality = I16(s); p.viewEngineType = I16(s);
        p.viewFlag0 = FlagOne(s); p.viewFlag1 = FlagOne(s);
        if (version == 2) { Skip(s, 1); return true; }
        p.viewFlag2 = FlagOne(s);
        if (version >= 4) p.shadeFlag = FlagOne(s);
        p.shadeLightsFlag = FlagOne(s);
        return true;
    case 5: p.decimalPlaces = I16(s); p.unitKind = static_cast<int16_t>(I16(s)); p.unitScale = F64(s); return true;
    case 6:   // uind
        if (version == 1) {
            Skip(s, 4); p.windowActivation = static_cast<int16_t>(I16(s)); Skip(s, 3);
            p.openDisplayFlag = FlagNonZero(s); p.uindReserved = FlagNonZero(s); Skip(s, 1);
            p.mapDisplayFlag = FlagNonZero(s); Skip(s, 1);
            return true;
        }
        if (version != 2) return false;
        p.windowActivation = static_cast<int16_t>(I16(s)); p.openDisplayFlag = FlagNonZero(s);
        p.uindReserved = FlagNonZero(s); p.mapDisplayFlag = FlagNonZero(s);
        return true;
    case 7: Skip(s, 4); return true;
    case 8:   // colr
        if (version < 1 || version > 3) return false;
        for (int i = 0; i < (version == 3 ? 15 : 13); ++i) {
            const PrefColor c = Color(s);
            if (!(version == 1 && i == 2)) p.displayColors[i] = c;
        }
        return true;
    case 9:
        p.chartValue = static_cast<int16_t>(I16(s)); p.chartFlags = Strm_ReadUInt32(s);
        for (int i : kChartFileOrder) p.chartColors[i] = Color(s);
        return true;
    case 10:   // prvw
        if (version < 1 || version > 2) return false;
        p.previewDepth = I16(s); p.previewOutput = I16(s); p.previewBackground = I16(s);
        p.previewFlagA = FlagOne(s); p.previewVisibility = I32(s); p.previewFlagB = FlagOne(s);
        p.previewEngine = I32(s);
        if (version == 2) { p.previewBlur = I32(s); p.previewFrameLimit = I32(s); }
        return true;
    case 11:
        p.renderOptionByte = I16(s); p.renderDialogFlag = FlagNonZero(s); p.renderValueDefault = F64(s);
        p.renderControlBits = I32(s);
        return true;
    case 12:
        p.writeTargetData = FlagNonZero(s); p.saveExtraData = FlagNonZero(s); Skip(s, 1);
        p.keepPrefColors = FlagNonZero(s); p.validateFileRefs = FlagNonZero(s);
        return true;
    case 13:   // disp
        if (version == 1) {
            const int32_t code = I16(s);
            const uint32_t flags = Strm_ReadUInt32(s);
            p.imageMonitor = static_cast<int16_t>(I16(s));
            Skip(s, 2);
            p.imageBackColor = Strm_ReadUInt32(s);
            static constexpr int32_t kMap[][2] = {{3, 1}, {4, 2}, {7, 3}, {8, 4}, {9, 5}, {10, 6}};
            int32_t mode = code;
            for (const auto& m : kMap)
                if (m[0] == code) mode = m[1];
            p.imageZoomMode = mode == 0 ? 1 : mode;
            p.imageFlagA = (flags >> 3) & 1;
            p.imageFlagB = (flags >> 2) & 1;
            return true;
        }
        if (version != 2) return false;
        p.imageZoomMode = I16(s);
        if (p.imageZoomMode == 0) p.imageZoomMode = 1;
        p.imageMonitor = static_cast<int16_t>(I16(s));
        p.imageFlagA = Strm_ReadUInt16(s) == 1; p.imageFlagB = Strm_ReadUInt16(s) == 1;
        p.imageBackColor = Strm_ReadUInt32(s);
        return true;
    case 14:   // invk
        if (version < 1 || version > 3) return false;
        p.ikWeightA = F64(s); p.ikWeightB = F64(s); p.ikToleranceA = F64(s); p.ikToleranceB = F64(s);
        if (version == 1) { Skip(s, 8); p.ikOptionBits = I32(s); Skip(s, 8); return true; }
        p.ikOptionBits = I32(s); p.ikHandleDefault = I32(s);
        if (version == 2) Skip(s, 8);
        return true;
    case 15: Skip(s, 24); return true;
    case 16:
        p.redrawDelay = F32(s); p.interactionDelay = F32(s); p.ikTimerDelay = F32(s); p.drawInterruptDelay = F32(s);
        return true;
    case 17:   // objt
        if (version < 1 || version > 3) return false;
        if (version == 2) p.effectorIconSize = F32(s);
        p.objectDefaultReal = F32(s); p.objectDefaultColor = Color(s);
        p.mapKindA = I32(s); p.mapKindB = I32(s); p.groupDisplayMode = I32(s); p.groupDefaultValue = I32(s);
        p.groupFlags[0] = FlagNonZero(s); p.groupFlags[1] = FlagNonZero(s);
        return true;
    case 18:
        p.lwImportValueA = I32(s); p.lwImportValueB = I32(s); p.lwImportFlag = I32(s) != 0;
        Api_ReadPath(s, p.lwContentFolder);
        return true;
    case 19: {   // icon
        if (version < 1 || version > 2) return false;
        const AppPreferences fresh;
        PrefIconGroup group7;
        if (version == 1) {
            p.manipulatorSettings = SaneGroup(Group(s), fresh.manipulatorSettings);
            p.moveGizmo = p.rotateGizmo = p.scaleGizmo = p.manipulatorSettings;
        } else {
            p.manipulatorSettings = SaneGroup(Group(s), fresh.manipulatorSettings);
            p.moveGizmo = SaneGroup(Group(s), fresh.moveGizmo);
            p.rotateGizmo = SaneGroup(Group(s), fresh.rotateGizmo);
            p.scaleGizmo = SaneGroup(Group(s), fresh.scaleGizmo);
        }
        p.lightIcon = SaneGroup(Group(s), fresh.lightIcon);
        p.cameraIcon = SaneGroup(Group(s), fresh.cameraIcon);
        group7 = Group(s);
        p.effectorIconSize = group7[0];
        p.effectorIconValue = group7[3];
        Skip(s, 16);
        return true;
    }
    default: return false;
    }
}

// The sections whose version number tells a layout apart; the others read their one layout whatever the number.
bool HasSeveralLayouts(int index) {
    return index == 2 || index == 4 || index == 6 || index == 8 || index == 10 || index == 13 || index == 14 ||
           index == 17 || index == 19;
}
}  // namespace

// ---- Reading the file ---------------------------------------------------------------------------------------------
namespace {
constexpr uint64_t kMaxSectionBytes = 1 << 20;

// The next chunk header when it carries the tag; otherwise the stream goes back to where it was.
bool ChunkTag(Strm_Stream& s, uint32_t tag, uint32_t& size) {
    const uint64_t start = s.GetPosition();
    if (s.GetSize() - start < 8) return false;
    if (Strm_ReadUInt32(s) != tag) {
        s.SetPosition(start);
        return false;
    }
    size = Strm_ReadUInt32(s);
    return true;
}
}  // namespace

PrefReadResult Pref_ReadFile(Strm_Stream& s) {
    PrefReadResult result;
    uint32_t size = 0;
    if (!ChunkTag(s, FourCC("sgtr"), size) || size < 4 || Strm_ReadUInt32(s) != FourCC("pref"))
        throw OV_PrefsSignatureX();
    Skip(s, size - 4);
    if (!ChunkTag(s, FourCC("vers"), size) || size < 4) throw OV_PrefsVersionX();
    const uint32_t fileVersion = Strm_ReadUInt32(s);
    if (fileVersion < kPrefFileVersion) throw OV_PrefsVersionX();
    if (fileVersion > kPrefFileVersion) result.newer = true;
    Skip(s, size - 4);
    if (!ChunkTag(s, FourCC("pref"), size)) throw OV_PrefsX();

    const uint64_t left = s.GetSize() - s.GetPosition();
    const uint64_t end = s.GetPosition() + (size < left ? size : left);
    if (size > left) result.damaged = true;
    bool seen[kSectionCount] = {};
    while (end - s.GetPosition() >= 8) {
        const uint32_t tag = Strm_ReadUInt32(s);
        const uint64_t bodySize = Strm_ReadUInt32(s);
        if (bodySize > end - s.GetPosition() || bodySize > kMaxSectionBytes) {
            result.damaged = true;   // a size that runs past the file: nothing after it can be found
            break;
        }
        std::vector<uint8_t> body(bodySize);
        if (bodySize) s.Read(body.data(), bodySize);
        int index = -1;
        for (int i = 0; i < kSectionCount; ++i)
            if (kSections[i].tag == tag) index = i;
        if (index < 0 || seen[index]) continue;
        seen[index] = true;
        if (body.empty() || body[0] < 1) {
            result.damaged = true;
            continue;
        }
        const uint8_t version = body[0];
        if (HasSeveralLayouts(index) && version > kSections[index].version) {
            result.newer = true;
            continue;
        }
        // Each section is read into a copy and taken only when it was read whole.
        AppPreferences trial = gPrefs;
        Strm_MemoryStream content(body.data() + 1, body.size() - 1);
        try {
            if (!ReadSection(content, index, version, trial)) {
                result.damaged = true;
                continue;
            }
        } catch (const FS_Exception&) {
            result.damaged = true;
            continue;
        }
        gPrefs = trial;
        if (index == 0) gPrefs.newRotationLayout = 0;
    }
    for (bool found : seen)
        if (!found) result.damaged = true;
    gPrefs.newRotationLayout = 0;
    return result;
}

// ---- File names, loading and saving -------------------------------------------------------------------------------
namespace {
// Entry 2 of the name list with its "^0" replaced by the generation, or entry 1 for generation 0.
void PrefFilePath(int32_t generation, FS_Path& path) {
    FWStr<255> name;
    if (generation > 0) {
        MacRes_GetString(name, kPrefNameList, 2);
        FWStr<15> number;
        number.SetInteger(generation);
        Str_ReplaceParam(name, number, 0);
    } else {
        MacRes_GetString(name, kPrefNameList, 1);
    }
    FS_GetFolderPath(kFS_PreferencesFolder, path);
    path.AppendName(name);
    path.SetFileType(FourCC("PREF"));
}

void ShowSaveFailure(int32_t entry, const char* detail) {
    FWStr<255> text;
    MacRes_GetString(text, kPrefNameList, entry);
    Str_ReplaceParam(text, FWStr<255>(detail ? detail : ""), 0);
    App_ShowAlert(2, text);
}
}  // namespace

int32_t Pref_FindFile(FS_Path& path) {
    for (int32_t generation = kPrefGeneration; generation >= 0; --generation) {
        PrefFilePath(generation, path);
        if (FS_FileExists(path)) return generation;
    }
    return -1;
}

int32_t Pref_MakeFilePath(FS_Path& path) {
    PrefFilePath(kPrefGeneration, path);
    if (!FS_FileExists(path)) FS_CreateFile(path);
    return kPrefGeneration;
}

bool Pref_FileIsNewer() { return gNewerFile.GetNumNames() > 0; }

void Pref_Load() {
    Pref_ResetAll();
    gNewerFile.Clear();
    int32_t generation = -1;
    bool intact = false;
    try {
        FS_Path path;
        generation = Pref_FindFile(path);
        if (generation >= 0) {
            Strm_FileStream stream(path, 0);
            const PrefReadResult read = Pref_ReadFile(stream);
            intact = !read.damaged;
            if (read.newer) gNewerFile = path;
        }
    } catch (...) {
        intact = false;   // whatever was read before the failure stays, and the file is written again below
    }
    Pref_Apply();
    gPrefs.idleDelayTicks = Pref_DelayTicks(gPrefs.interactionDelay);
    if (generation == kPrefGeneration && (intact || Pref_FileIsNewer())) return;
    Pref_Save();
}

bool Pref_Save() {
    FS_Path path;
    Pref_MakeFilePath(path);
    if (Pref_FileIsNewer() && FS_Path::IsEqual(path, gNewerFile)) {
        // A newer program wrote this file: it keeps it, and these settings live for this run only.
        ShowSaveFailure(4, nullptr);
        return false;
    }
    try {
        FS_SafeSaveFile save(path, kStrm_Write);
        Pref_WriteFile(*save.GetStream());
        save.Commit();
        return true;
    } catch (const FWException& failure) {
        ShowSaveFailure(3, failure.GetMessage());
    } catch (const Env_ExceptionX& failure) {
        ShowSaveFailure(3, failure.name());
    } catch (const std::exception& failure) {
        ShowSaveFailure(3, failure.what());
    }
    return false;
}
