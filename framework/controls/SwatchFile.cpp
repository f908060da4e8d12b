// Swatch files, the built-in sets and the program-wide swatch list.
#include "framework/controls/SwatchFile.h"

#include "framework/controls/ColorConversions.h"
#include "framework/util/FWException.h"
#include "framework/util/FWFileStream.h"
#include "framework/util/IFFBlocks.h"
#include "framework/util/IFFDispatcher.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

// ---- blocks --------------------------------------------------------------------------------------

void Swatch_WriteSetBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatchSet& set) {
    dispatcher.BeginBlock(stream, kSwatchSetTag);
    stream.WriteUInt8(1);
    IFF_WriteString(stream, dispatcher, set.name);
    stream.WriteUInt32(uint32_t(set.colors.size()));
    for (const SwatchColor& c : set.colors) {
        stream.WriteUInt8(c.red);
        stream.WriteUInt8(c.green);
        stream.WriteUInt8(c.blue);
    }
    dispatcher.EndBlock(stream, kSwatchSetTag);
}

void Swatch_WriteListBlock(FWStream& stream, IFFDispatcher& dispatcher, const CSwatchList& list) {
    dispatcher.BeginBlock(stream, kSwatchListTag);
    stream.WriteUInt8(1);
    stream.WriteUInt32(uint32_t(list.GetCount()));
    for (int32_t i = 0; i < list.GetCount(); ++i) Swatch_WriteSetBlock(stream, dispatcher, *list.GetAt(uint32_t(i)));
    dispatcher.EndBlock(stream, kSwatchListTag);
}

void Swatch_ReadSetBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatchSet& set) {
    uint32_t size = 0;
    if (dispatcher.OpenBlock(stream, size) != kSwatchSetTag) throw IFFUnexpectedIFF();
    const uint32_t start = stream.GetPosition();
    if (stream.ReadUInt8() == 0) throw IFFUnknownVersion();
    char name[32] = {};
    IFF_ReadCString(stream, dispatcher, name, 31);
    const uint32_t count = stream.ReadUInt32();
    const uint32_t used = stream.GetPosition() - start;
    // The stored count is 32 bits but a set holds at most 32,767 colours: check it, and that the
    // colours fit in the block, before anything is allocated.
    if (count > uint32_t(CSwatchSet::kMaxColors) || used > size || uint64_t(count) * 3 > size - used)
        throw IFFUnexpectedSize();
    set.name.AssignCString(name);
    set.SetCount(int16_t(count));
    for (SwatchColor& c : set.colors) {
        c.red = stream.ReadUInt8();
        c.green = stream.ReadUInt8();
        c.blue = stream.ReadUInt8();
    }
    dispatcher.CloseBlock(stream, kSwatchSetTag, size);
}

void Swatch_ReadListBlock(FWStream& stream, IFFDispatcher& dispatcher, CSwatchList& list) {
    uint32_t size = 0;
    if (dispatcher.OpenBlock(stream, size) != kSwatchListTag) throw IFFUnexpectedIFF();
    if (stream.ReadUInt8() == 0) throw IFFUnknownVersion();
    const int32_t count = int32_t(stream.ReadUInt32());   // 2^31 and more read no sets
    for (int32_t i = 0; i < count; ++i) {
        auto set = std::make_unique<CSwatchSet>();
        Swatch_ReadSetBlock(stream, dispatcher, *set);
        list.Append(set.release());
    }
    dispatcher.CloseBlock(stream, kSwatchListTag, size);
}

// ---- files ---------------------------------------------------------------------------------------

namespace {

template <typename Body>
void WriteSwatchFile(const FWString& path, IFFTag signature, Body body) {
    FWSafeFileWriter writer(kFWBigEndian, path, 0);
    FWStream& stream = writer.GetStream();
    IFFDispatcher dispatcher;
    IFF_WriteSignature(stream, dispatcher, signature);
    IFF_WriteVersion(stream, dispatcher, kSwatchFileVersion);
    body(stream, dispatcher);
    writer.Commit();
}

uint32_t ReadSwatchHeader(FWStream& stream, IFFDispatcher& dispatcher, IFFTag signature, const char* wrongSignature) {
    if (IFF_ReadSignature(stream, dispatcher) != signature) throw FWException(wrongSignature);
    const uint32_t version = IFF_ReadVersion(stream, dispatcher);
    if (version < kSwatchFileVersion) throw FWException("the version of the swatches file was unknown");
    return version;
}

}  // namespace

void Swatch_WriteCollection(const FWString& path, const CSwatchList& list) {
    WriteSwatchFile(path, kSwatchCollectionSignature,
                    [&](FWStream& s, IFFDispatcher& d) { Swatch_WriteListBlock(s, d, list); });
}

void Swatch_WriteFile(const FWString& path, const CSwatchSet& set) {
    WriteSwatchFile(path, kSwatchFileSignature, [&](FWStream& s, IFFDispatcher& d) { Swatch_WriteSetBlock(s, d, set); });
}

void Swatch_ReadCollection(const FWString& path, CSwatchList& list, uint32_t* version) {
    FWFileStream stream(0, kFWBigEndian, path);
    IFFDispatcher dispatcher;
    const uint32_t read =
        ReadSwatchHeader(stream, dispatcher, kSwatchCollectionSignature, "the signature of the swatches file was wrong");
    if (version) *version = read;
    Swatch_ReadListBlock(stream, dispatcher, list);
}

void Swatch_ReadFile(const FWString& path, CSwatchSet& set) {
    FWFileStream stream(0, kFWBigEndian, path);
    IFFDispatcher dispatcher;
    ReadSwatchHeader(stream, dispatcher, kSwatchFileSignature, "the signature of the swatch file was wrong");
    Swatch_ReadSetBlock(stream, dispatcher, set);
}

CSwatchSet* Swatch_ReadColorTable(const FWString& path) {
    FWFileStream stream(0, kFWBigEndian, path);
    FWFilePath filePath(path);
    FWStr<31> leaf;
    filePath.GetName(leaf);
    auto set = std::make_unique<CSwatchSet>(int16_t(256), &leaf);
    for (SwatchColor& c : set->colors) {
        c.red = stream.ReadUInt8();
        c.green = stream.ReadUInt8();
        c.blue = stream.ReadUInt8();
    }
    return set.release();
}

// ---- built-in sets -------------------------------------------------------------------------------

namespace {

CSwatchSet* NewSet(const char* name) {
    FWStr<31> text(name);
    return new CSwatchSet(int16_t(256), &text);
}

SwatchColor Rgb(int r, int g, int b) { return SwatchColor{uint8_t(r), uint8_t(g), uint8_t(b)}; }

SwatchColor Hsv(int h, int s, int v) {
    SwatchColor c;
    FW_HSVToRGB8(uint8_t(h), uint8_t(s), uint8_t(v), &c.red, &c.green, &c.blue);
    return c;
}

}  // namespace

void Swatch_AppendBuiltInSets(CSwatchList& list) {
    CSwatchSet* system = NewSet("System");
    int j = 0;
    for (int r = 5; r >= 0; --r)
        for (int g = 5; g >= 0; --g)
            for (int b = 5; b >= 0; --b)
                if (r || g || b) system->colors[size_t(j++)] = Rgb(51 * r, 51 * g, 51 * b);
    for (int ramp = 0; ramp < 4; ++ramp)
        for (int k = 15; k >= 1; --k) {
            if (k % 3 == 0) continue;
            const int v = 17 * k;
            system->colors[size_t(j++)] = ramp == 0 ? Rgb(v, 0, 0) : ramp == 1 ? Rgb(0, v, 0) : ramp == 2 ? Rgb(0, 0, v) : Rgb(v, v, v);
        }
    system->colors[size_t(j)] = Rgb(0, 0, 0);
    list.Append(system);

    CSwatchSet* blackBody = NewSet("Black Body");
    for (j = 0; j < 256; ++j)
        blackBody->colors[size_t(j)] = j <= 85 ? Rgb(3 * j, 0, 0) : j <= 170 ? Rgb(255, 3 * (j - 85), 0) : Rgb(255, 255, 3 * (j - 170));
    list.Append(blackBody);

    CSwatchSet* grey = NewSet("Gray Scale");
    for (j = 0; j < 256; ++j) grey->colors[size_t(j)] = Rgb(j, j, j);
    list.Append(grey);

    CSwatchSet* spectrum = NewSet("Spectrum");
    for (j = 0; j < 256; ++j) spectrum->colors[size_t(j)] = Hsv(j * 210 / 255, 255, 255);
    list.Append(spectrum);

    CSwatchSet* metals = NewSet("Metals");
    for (j = 0; j < 256; ++j) metals->colors[size_t(j)] = Hsv(150, 180 - j * 127 / 255, j * 179 / 255 + 76);
    list.Append(metals);
}

// ---- the program-wide list -----------------------------------------------------------------------

namespace {

struct SwatchStore {
    CSwatchList list;
    FWStr<31> rememberedName;
    bool changed = false;
    // Set when the stored file must not be replaced this run: it failed to read part-way (the sets
    // after the failure would be lost) or a later version wrote it (it would go back in the old format).
    bool keepStoredFile = false;
};

SwatchStore& Store() {
    static SwatchStore store;
    return store;
}

std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "/tmp") + "/.config";
}

}  // namespace

CSwatchList& Swatch_GetList() { return Store().list; }
FWStr<31>& Swatch_RememberedSetName() { return Store().rememberedName; }

void Swatch_GetCollectionPath(FWFilePath& path) {
    const std::string base = ConfigFolder();
    const std::string folder = base + "/Talvern";
    ::mkdir(base.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    path.AssignCString((folder + "/Color Swatches").c_str());
}

void Swatch_LoadSwatchSets() {
    SwatchStore& store = Store();
    if (store.list.GetCount() > 0) return;
    FWFilePath path;
    Swatch_GetCollectionPath(path);
    if (path.Exists()) {
        uint32_t version = 0;
        try {
            Swatch_ReadCollection(path, store.list, &version);
            if (version != kSwatchFileVersion) store.keepStoredFile = true;
        } catch (const FWException&) {
            store.keepStoredFile = true;
        }
    }
    if (store.list.GetCount() == 0) {
        Swatch_AppendBuiltInSets(store.list);
        if (!store.keepStoredFile) {
            try {
                Swatch_WriteCollection(path, store.list);
            } catch (const FWException&) {
                store.changed = true;   // try again when the picker closes
            }
        }
    }
}

void Swatch_NoteListChanged() { Store().changed = true; }

bool Swatch_SaveSwatchSets() {
    SwatchStore& store = Store();
    if (!store.changed || store.keepStoredFile) return false;
    FWFilePath path;
    Swatch_GetCollectionPath(path);
    Swatch_WriteCollection(path, store.list);
    store.changed = false;
    return true;
}

void Swatch_ResetForTests() {
    SwatchStore& store = Store();
    store.list.Clear();
    store.rememberedName.SetLength(0);
    store.changed = false;
    store.keepStoredFile = false;
}
