// The preferences a project carries: the 'prfs' body, written in one fixed order and read in any order.
#include "animator/files/project/PreferenceChunks.h"

#include "animator/display/primitives/ViewState.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/scene/ElementLabels.h"
#include "framework/plugin_api/ApiStreams.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/util/FWString.h"
#include "util/ChunkFields.h"
#include "util/ChunkFile.h"

namespace {
constexpr uint32_t kColourTags[13] = {FourCC("excl"), FourCC("vtcl"), FourCC("bgcl"), FourCC("fgcl"), FourCC("rfcl"),
                                      FourCC("brcl"), FourCC("frcl"), FourCC("cpcl"), FourCC("kpcl"), FourCC("krcl"),
                                      FourCC("kkcl"), FourCC("khcl"), FourCC("fpcl")};
// The option flag chunks of 'fcht' and their bits.
struct FlagTag {
    uint32_t tag;
    int bit;
};
constexpr FlagTag kFlagTags[] = {{FourCC("dsab"), 31}, {FourCC("grid"), 0}, {FourCC("tvsf"), 1},
                                 {FourCC("acsf"), 4},  {FourCC("crss"), 2}, {FourCC("htch"), 3}};
constexpr int32_t kAppFolderNumber = 1005;
constexpr int32_t kLabelFieldBytes = 32;

double ReadReal(Strm_Stream& s) { return Chunk_ReadReal(s, Prj_FileVersion < 210); }

void WriteColour(Strm_Stream& s, const PrjColour& c) { s.Write(c.data(), 4); }
void ReadColour(Strm_Stream& s, PrjColour& c) { s.Read(c.data(), 4); }

void WriteI16(Strm_Stream& s, uint32_t tag, int16_t v) {
    Chunk_WriteHeader(s, tag, 2);
    Strm_WriteUInt16(s, uint16_t(v));
}
void WriteI32(Strm_Stream& s, uint32_t tag, int32_t v) {
    Chunk_WriteHeader(s, tag, 4);
    Strm_WriteUInt32(s, uint32_t(v));
}
void WriteBool(Strm_Stream& s, uint32_t tag, bool v) {
    Chunk_WriteHeader(s, tag, 1);
    Strm_WriteUInt8(s, v ? 1 : 0);
}
void WriteTriple(Strm_Stream& s, uint32_t tag, const double v[3]) {
    Chunk_WriteHeader(s, tag, 24);
    for (int i = 0; i < 3; ++i) Strm_WriteFloat64(s, v[i]);
}
void ReadTriple(Strm_Stream& s, double v[3]) {
    for (int i = 0; i < 3; ++i) v[i] = ReadReal(s);
}
int16_t ReadI16(Strm_Stream& s) { return int16_t(Strm_ReadUInt16(s)); }
int32_t ReadI32(Strm_Stream& s) { return int32_t(Strm_ReadUInt32(s)); }

template <class Content>
void Form(Strm_Stream& s, uint32_t type, Content&& content) {
    ChunkWriter form;
    form.OpenForm(s, type);
    content();
    form.Close();
}

void ReadDisplayOptions(Strm_Stream& s, int64_t size, ProjectPreferences& p) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("dspw")) {
            const int32_t format = ReadI32(b);
            p.displayNumbers[0] = ReadI32(b);
            p.displayNumbers[1] = ReadI32(b);
            p.displayFlags[0] = ReadI32(b) == 1;
            p.displayFlags[1] = ReadI32(b) == 1;
            if (format == 2) {
                p.displayFlags[2] = ReadI32(b) == 1;
                p.displayFlags[4] = ReadI32(b) == 1;
            } else if (format == 3) {
                for (int i = 2; i < 5; ++i) p.displayFlags[size_t(i)] = ReadI32(b) == 1;
            }
        } else if (it.tag == FourCC("dspv")) {
            p.displayFlags[0] = ReadI32(b) == 1;
            p.displayNumbers[0] = ReadI32(b);
        } else if (it.tag == FourCC("zclp")) {
            p.nearClip = double(Strm_ReadFloat32(b));
            View_SetNearClip(p.nearClip);
        } else if (!p.ignoreProjectColours) {
            for (int i = 0; i < 13; ++i) {
                if (it.tag != kColourTags[i]) continue;
                ReadColour(b, p.displayColours[size_t(i)]);
                if (i < 2) p.displayColours[size_t(i)][0] = 0;   // 'excl' and 'vtcl' carry no first byte
            }
        }
    });
}

void ReadGridDisplay(Strm_Stream& s, int64_t size, ProjectPreferences& p) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        switch (it.tag) {
        case FourCC("gena"): p.gridOn = Chunk_ReadFlag(b, it.size); break;
        case FourCC("goff"): ReadTriple(b, p.gridOffset); break;
        case FourCC("gscl"):
            ReadTriple(b, p.gridScale);
            for (int i = 0; i < 3; ++i) p.gridMajorScale[i] = 5 * p.gridScale[i];
            break;
        case FourCC("gscM"): ReadTriple(b, p.gridMajorScale); break;
        case FourCC("cscl"): p.gridCellScale = ReadReal(b); break;
        case FourCC("gres"): p.gridResolution = ReadI16(b); break;
        case FourCC("gclr"):
            (void)ReadI32(b);
            for (PrjColour& c : p.gridColours) ReadColour(b, c);
            break;
        default: break;
        }
    });
}

void ReadGridLayout(Strm_Stream& s, int64_t size, ProjectPreferences& p) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        switch (it.tag) {
        case FourCC("gena"): p.snapGridOn = Chunk_ReadFlag(b, it.size); break;
        case FourCC("goff"): ReadTriple(b, p.snapGridOffset); break;
        case FourCC("gscl"): ReadTriple(b, p.snapGridScale); break;
        default: break;
        }
    });
}

void ReadOptionFlags(Strm_Stream& s, int64_t size, ProjectPreferences& p) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        for (const FlagTag& f : kFlagTags) {
            if (it.tag != f.tag) continue;
            if (ReadI16(b) != 0) p.optionFlags |= 1u << f.bit;
            else p.optionFlags &= ~(1u << f.bit);
        }
        if (it.tag == FourCC("type")) {
            p.optionType = ReadI16(b);
        } else if (it.tag == FourCC("colr")) {
            if (Prj_FileVersion > 110) {
                for (PrjColour& c : p.interfaceColours) ReadColour(b, c);
            } else {
                PrjColour one;
                ReadColour(b, one);
                p.interfaceColours.fill(one);
            }
        }
    });
}

void ReadUnits(Strm_Stream& s, int64_t size, ProjectPreferences& p) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("dcml")) p.decimalPlaces = ReadI16(b);
        else if (it.tag == FourCC("scle")) (void)ReadReal(b);
        else if (it.tag == FourCC("type")) (void)ReadI16(b);
        // A project never changes the units: whatever it stored, they stay at 1.0 and type 1.
        p.unitScale = 1.0;
        p.unitType = 1;
    });
}

void ReadPreview(Strm_Stream& s, int64_t size, ProjectPreferences& p) {
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        switch (it.tag) {
        case FourCC("outp"): p.previewOutput = ReadI16(b); break;
        case FourCC("outd"): p.previewDetail = ReadI16(b); break;
        case FourCC("bgrn"): p.previewBackground = ReadI16(b); break;
        case FourCC("engi"): p.previewEngine = ReadI32(b); break;
        case FourCC("visi"): p.previewVisibility = ReadI32(b); break;
        case FourCC("blur"): p.previewBlur = ReadI32(b); break;
        case FourCC("tbrr"): p.previewFrameLimit = ReadI32(b); break;
        case FourCC("detl"): {
            const int16_t level = ReadI16(b);
            constexpr int16_t kDetail[] = {0, 3, 7, 9};
            p.previewDetail = level >= 1 && level <= 4 ? kDetail[level - 1] : level;
            break;
        }
        case FourCC("effc"): p.previewVisibility |= int32_t(1u << 3); break;
        case FourCC("path"): p.previewVisibility = int32_t(uint32_t(p.previewVisibility) | (1u << 31)); break;
        default: break;
        }
    });
}

void ReadFolder(Strm_Stream& s, int64_t size, ProjectPreferences& p, int selector) {
    int32_t oldDrive = 0, oldVolume = 0;
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == FourCC("mode")) p.folderModes[selector] = ReadI16(b);
        else if (it.tag == FourCC("fldr")) Api_ReadPath(b, p.folders[selector]);
        else if (it.tag == FourCC("drid")) oldDrive = ReadI32(b);
        else if (it.tag == FourCC("vlid")) oldVolume = ReadI32(b);
    });
    // Older files named the folder by numbers of another system: the program's folder stands in.
    if (oldDrive != 0 || oldVolume != 0) FS_GetFolderPath(kAppFolderNumber, p.folders[selector]);
}

void WriteFolder(Strm_Stream& s, uint32_t type, int16_t mode, const FS_Path& folder) {
    Form(s, type, [&] {
        WriteI16(s, FourCC("mode"), mode);
        ChunkWriter chunk;
        chunk.OpenChunk(s, FourCC("fldr"));
        Api_WritePath(s, folder);
        chunk.Close();
    });
}
}  // namespace

ProjectPreferences& Prj_Preferences() {
    static ProjectPreferences preferences;
    return preferences;
}

void Prj_WritePreferences(Strm_Stream& s) {
    const ProjectPreferences& p = Prj_Preferences();
    Form(s, FourCC("dopt"), [&] {
        Chunk_WriteHeader(s, FourCC("dspw"), 32);
        Strm_WriteUInt32(s, 3);
        Strm_WriteUInt32(s, uint32_t(p.displayNumbers[0]));
        Strm_WriteUInt32(s, uint32_t(p.displayNumbers[1]));
        for (bool b : p.displayFlags) Strm_WriteUInt32(s, b ? 1 : 0);
        Chunk_WriteHeader(s, FourCC("zclp"), 4);
        Strm_WriteFloat32(s, float(p.nearClip));
        for (int i = 0; i < 13; ++i) {
            Chunk_WriteHeader(s, kColourTags[i], 4);
            WriteColour(s, p.displayColours[size_t(i)]);
        }
    });
    Form(s, FourCC("grdd"), [&] {
        WriteBool(s, FourCC("gena"), p.gridOn);
        WriteTriple(s, FourCC("goff"), p.gridOffset);
        WriteTriple(s, FourCC("gscl"), p.gridScale);
        WriteTriple(s, FourCC("gscM"), p.gridMajorScale);
        Chunk_WriteHeader(s, FourCC("cscl"), 8);
        Strm_WriteFloat64(s, p.gridCellScale);
        WriteI16(s, FourCC("gres"), p.gridResolution);
        Chunk_WriteHeader(s, FourCC("gclr"), 16);
        Strm_WriteUInt32(s, 1);
        for (const PrjColour& c : p.gridColours) WriteColour(s, c);
    });
    Form(s, FourCC("grdl"), [&] {
        WriteBool(s, FourCC("gena"), p.snapGridOn);
        WriteTriple(s, FourCC("goff"), p.snapGridOffset);
        WriteTriple(s, FourCC("gscl"), p.snapGridScale);
    });
    Form(s, FourCC("fcht"), [&] {
        WriteI16(s, FourCC("dsab"), int16_t((p.optionFlags >> 31) & 1));
        WriteI16(s, FourCC("type"), p.optionType);
        for (const FlagTag& f : kFlagTags)
            if (f.bit != 31) WriteI16(s, f.tag, int16_t((p.optionFlags >> f.bit) & 1));
        Chunk_WriteHeader(s, FourCC("colr"), 20);
        for (const PrjColour& c : p.interfaceColours) WriteColour(s, c);
    });
    Form(s, FourCC("unit"), [&] {
        WriteI16(s, FourCC("type"), p.unitType);
        Chunk_WriteHeader(s, FourCC("scle"), 8);
        Strm_WriteFloat64(s, p.unitScale);
        WriteI16(s, FourCC("dcml"), p.decimalPlaces);
    });
    Form(s, FourCC("prvw"), [&] {
        WriteI16(s, FourCC("outp"), p.previewOutput);
        WriteI16(s, FourCC("outd"), p.previewDetail);
        WriteI32(s, FourCC("engi"), p.previewEngine);
        WriteI16(s, FourCC("bgrn"), p.previewBackground);
        WriteI32(s, FourCC("visi"), p.previewVisibility);
        WriteI32(s, FourCC("blur"), p.previewBlur);
        WriteI32(s, FourCC("tbrr"), p.previewFrameLimit);
    });
    WriteFolder(s, FourCC("rdvw"), p.folderModes[0], p.folders[0]);
    WriteFolder(s, FourCC("rsvw"), p.folderModes[1], p.folders[1]);
    WriteI32(s, FourCC("memo"), p.memo);
    WriteI16(s, FourCC("wact"), p.windowActivation);
    WriteBool(s, FourCC("auto"), p.autoFlag);
    WriteI32(s, FourCC("modm"), p.modm);
    WriteI32(s, FourCC("tviw"), p.tviw);
    Chunk_WriteHeader(s, FourCC("labn"), kLabelCount * kLabelFieldBytes);
    for (int32_t label = 0; label < kLabelCount; ++label) {
        FWStr<255> name;
        Elem_GetLabelName(label, name);
        Chunk_WriteFixedString(s, name, kLabelFieldBytes);
    }
}

void Prj_ReadPreferences(Strm_Stream& s, int64_t size) {
    ProjectPreferences& p = Prj_Preferences();
    Prj_WalkBody(s, size, [&](const ChunkIterator& it, Prj_ChunkBody& b) {
        if (it.tag == kChunkForm) {
            switch (it.type) {
            case FourCC("dopt"): ReadDisplayOptions(b, it.size, p); break;
            case FourCC("grdd"): ReadGridDisplay(b, it.size, p); break;
            case FourCC("grdl"): ReadGridLayout(b, it.size, p); break;
            case FourCC("fcht"): ReadOptionFlags(b, it.size, p); break;
            case FourCC("unit"): ReadUnits(b, it.size, p); break;
            case FourCC("prvw"): ReadPreview(b, it.size, p); break;
            case FourCC("rdvw"): ReadFolder(b, it.size, p, 0); break;
            case FourCC("rsvw"): ReadFolder(b, it.size, p, 1); break;
            default: break;
            }
            return;
        }
        switch (it.tag) {
        case FourCC("memo"): p.memo = ReadI32(b); break;
        case FourCC("modm"): p.modm = ReadI32(b); break;
        case FourCC("tviw"): p.tviw = ReadI32(b); break;
        case FourCC("wact"): p.windowActivation = ReadI16(b); break;
        case FourCC("auto"): p.autoFlag = Chunk_ReadFlag(b, it.size); break;
        case FourCC("labn"):
            for (int32_t label = 0; label < kLabelCount; ++label) {
                FWStr<255> name;
                Chunk_ReadFixedString(b, name, kLabelFieldBytes, kLabelFieldBytes);
                Elem_SetLabelName(label, name);
            }
            break;
        case FourCC("kpcl"):
            if (!p.ignoreProjectColours) ReadColour(b, p.displayColours[8]);
            break;
        case FourCC("krcl"):
            if (!p.ignoreProjectColours) ReadColour(b, p.displayColours[9]);
            break;
        default: break;
        }
    });
}
