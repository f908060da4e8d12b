// IFF blocks: the dispatcher's framing and rules, the standard blocks, persistent objects with ids
// resolved on read through a real file, and a table of damaged files.
#include "framework/util/FWFileStream.h"
#include "framework/util/FWMemoryStream.h"
#include "framework/util/IFFBlocks.h"
#include "framework/util/IFFDispatcher.h"
#include "framework/util/PersistentObj.h"

#include "TestFiles.h"

#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Content(FWMemoryStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

Bytes Tagged(const char* tag, std::initializer_list<unsigned char> rest) {
    Bytes b(tag, tag + 4);
    b.insert(b.end(), rest);
    return b;
}

// --- Test classes and their handlers -------------------------------------------------------------

// A colour swatch that may refer to a partner swatch by id.
class Swatch : public PersistentObj {
public:
    std::string name;
    uint32_t colour = 0;
    Swatch* partner = nullptr;
    uint32_t storedPartner = 0;   // while loading
    int finished = 0;

    void FinishLoad() override {
        ++finished;
        if (storedPartner) partner = dynamic_cast<Swatch*>(FWU_FindPersistentObj(storedPartner));
    }
};
class SpecialSwatch : public Swatch {};
class Palette : public PersistentObj {};

constexpr IFFTag kSwatchTag = FW_FourCC("swch");
constexpr IFFTag kPaletteTag = FW_FourCC("pale");

class SwatchHandler : public IFFInterface {
public:
    void Register(IFFDispatcher& d) override { RegisterWith(d, typeid(Swatch), kSwatchTag); }
    void Write(FWStream& s, IFFDispatcher& d, IFFTag, PersistentObj* object) override {
        auto* swatch = dynamic_cast<Swatch*>(object);
        swatch->WriteObjectId(s, d);
        IFF_WriteStdString(s, d, swatch->name);
        s.WriteUInt32(swatch->colour);
        IFF_WriteObjectId(s, d, swatch->partner ? swatch->partner->GetObjectId() : 0);
    }
    void Read(FWStream& s, IFFDispatcher& d, IFFTag, uint32_t, PersistentObj* object) override {
        auto* swatch = dynamic_cast<Swatch*>(object);
        swatch->ReadObjectId(s, d);
        IFF_ReadStdString(s, d, swatch->name);
        swatch->colour = s.ReadUInt32();
        swatch->storedPartner = IFF_ReadObjectId(s, d);
    }
    PersistentObj* Create(IFFTag) override { return new Swatch; }
};

class PaletteHandler : public IFFInterface {
public:
    void Register(IFFDispatcher& d) override { RegisterWith(d, typeid(Palette), kPaletteTag); }
    void Write(FWStream& s, IFFDispatcher&, IFFTag, PersistentObj*) override { s.WriteUInt8(1); }
    void Read(FWStream& s, IFFDispatcher&, IFFTag, uint32_t size, PersistentObj*) override {
        FWU_SkipBytes(s, size);
    }
};

void RegisterAll(IFFDispatcher& d) {
    (new SwatchHandler)->Register(d);
    (new PaletteHandler)->Register(d);
}

// --- The dispatcher ----------------------------------------------------------------------------

TEST(IFFDispatcher, NestedBlocksAndEmptyBlocks) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    IFFDispatcher d;
    d.BeginBlock(s, FW_FourCC("abcd"));
    d.BeginBlock(s, FW_FourCC("wxyz"));
    s.WriteUInt32(0x01020304);
    d.EndBlock(s, FW_FourCC("wxyz"));
    d.EndBlock(s, FW_FourCC("abcd"));
    d.BeginBlock(s, FW_FourCC("null"));
    d.EndBlock(s, FW_FourCC("null"));
    EXPECT_EQ(d.GetMode(), IFFDispatcher::kIdle);
    Bytes expected = Tagged("abcd", {0, 0, 0, 12});
    Bytes inner = Tagged("wxyz", {0, 0, 0, 4, 1, 2, 3, 4});
    Bytes empty = Tagged("null", {0, 0, 0, 0});
    expected.insert(expected.end(), inner.begin(), inner.end());
    expected.insert(expected.end(), empty.begin(), empty.end());
    EXPECT_EQ(Content(s), expected);

    s.SetPosition(0);
    uint32_t size;
    EXPECT_EQ(d.PeekBlock(s, size), FW_FourCC("abcd"));
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(s.GetPosition(), 0u);
    EXPECT_EQ(d.OpenBlock(s, size), FW_FourCC("abcd"));
    uint32_t innerSize;
    EXPECT_EQ(d.OpenBlock(s, innerSize), FW_FourCC("wxyz"));
    EXPECT_EQ(s.ReadUInt32(), 0x01020304u);
    d.CloseBlock(s, FW_FourCC("wxyz"), innerSize);
    d.CloseBlock(s, FW_FourCC("abcd"), size);
    EXPECT_EQ(d.OpenBlock(s, size), FW_FourCC("null"));
    EXPECT_EQ(size, 0u);
    d.CloseBlock(s, FW_FourCC("null"), 0);
    EXPECT_EQ(d.GetMode(), IFFDispatcher::kIdle);
}

TEST(IFFDispatcher, UnbalancedAndMixedOperationsThrowAndRollBack) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    IFFDispatcher d;
    EXPECT_THROW(d.EndBlock(s, FW_FourCC("abcd")), IFFBlockNotOpen);
    EXPECT_THROW(d.CloseBlock(s, FW_FourCC("abcd"), 0), IFFBlockNotOpen);
    d.BeginBlock(s, FW_FourCC("abcd"));
    s.WriteUInt8(1);
    uint32_t size;
    EXPECT_THROW(d.OpenBlock(s, size), IFFUnexpectedMode);
    EXPECT_THROW(d.EndBlock(s, FW_FourCC("wxyz")), IFFUnexpectedIFF);
    EXPECT_EQ(d.GetOpenBlockCount(), 1);   // still open, stream where it was
    EXPECT_EQ(s.GetPosition(), 9u);
    d.EndBlock(s, FW_FourCC("abcd"));

    s.SetPosition(0);
    d.OpenBlock(s, size);
    EXPECT_THROW(d.BeginBlock(s, FW_FourCC("abcd")), IFFUnexpectedMode);
    EXPECT_THROW(d.CloseBlock(s, FW_FourCC("abcd"), size), IFFUnexpectedSize);   // nothing read
    s.ReadUInt8();
    EXPECT_THROW(d.CloseBlock(s, FW_FourCC("abcd"), size + 1), IFFUnexpectedSize);   // another size
    d.CloseBlock(s, FW_FourCC("abcd"), size);

    FWMemoryStream t(kFWReadWrite, kFWBigEndian);
    d.BeginBlock(t, FW_FourCC("abcd"));
    t.WriteUInt16(7);
    d.EndBlock(t, FW_FourCC("abcd"));
    t.WriteUInt8(0);
    t.SetPosition(0);
    d.OpenBlock(t, size);
    t.ReadUInt16();
    t.ReadUInt8();   // one byte too many
    EXPECT_THROW(d.CloseBlock(t, FW_FourCC("abcd"), size), IFFUnexpectedSize);
}

TEST(IFFDispatcher, Registry) {
    IFFDispatcher d;
    auto* handler = new SwatchHandler;
    d.RegisterType(typeid(Swatch), FW_FourCC("aaaa"), handler);
    auto* again = new SwatchHandler;
    EXPECT_THROW(d.RegisterType(typeid(Swatch), FW_FourCC("bbbb"), again), IFFAlreadyRegisteredType);
    EXPECT_THROW(d.RegisterType(typeid(Palette), FW_FourCC("aaaa"), again), IFFAlreadyRegisteredIFF);
    delete again;   // a refused handler stays the caller's

    Swatch swatch;
    SpecialSwatch special;
    EXPECT_TRUE(d.IsRegistered(&swatch));
    EXPECT_FALSE(d.IsRegistered(&special));
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    EXPECT_THROW(d.WriteObject(s, &special), IFFCantFindType);   // a subclass needs its own registration
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_THROW(d.CreateByTag(FW_FourCC("zzzz")), IFFCantFindIFF);
    EXPECT_NE(d.FindByTag(FW_FourCC("aaaa")), nullptr);
    d.UnregisterHandler(handler);
    EXPECT_EQ(d.FindByType(typeid(Swatch)), nullptr);
}

TEST(IFFDispatcher, ObjectReadsCheckTheirClassAndLeaveTheStreamBeforeTheHeader) {
    IFFDispatcher d;
    RegisterAll(d);
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    Palette palette;
    d.WriteObject(s, &palette);
    EXPECT_EQ(Content(s), Tagged("pale", {0, 0, 0, 1, 1}));

    s.SetPosition(0);
    Swatch swatch;
    EXPECT_THROW(d.ReadObject(s, &swatch), IFFUnexpectedType);
    EXPECT_EQ(s.GetPosition(), 0u);
    EXPECT_EQ(d.GetOpenBlockCount(), 0);
    EXPECT_EQ(d.GetMode(), IFFDispatcher::kIdle);
    d.ReadObject(s, &palette);
    EXPECT_EQ(s.GetPosition(), 9u);

    FWMemoryStream u(kFWReadWrite, kFWBigEndian);
    d.BeginBlock(u, FW_FourCC("what"));
    d.EndBlock(u, FW_FourCC("what"));
    u.SetPosition(0);
    EXPECT_THROW(d.CreateObject(u), IFFCantFindIFF);
    EXPECT_EQ(u.GetPosition(), 0u);
    EXPECT_THROW(d.CreateObject(u), IFFCantFindIFF);   // the dispatcher is usable again
    uint32_t size;
    EXPECT_EQ(d.OpenBlock(u, size), FW_FourCC("what"));   // a caller may skip it
    IFF_SkipBlock(u, d, FW_FourCC("what"), size);
}

// --- Standard blocks -----------------------------------------------------------------------------

TEST(IFFBlocks, ByteLayouts) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    IFFDispatcher d;
    IFF_WriteVersion(s, d, 2);
    EXPECT_EQ(Content(s), (Bytes{0x76, 0x65, 0x72, 0x73, 0, 0, 0, 4, 0, 0, 0, 2}));

    FWMemoryStream e(kFWReadWrite, kFWBigEndian);
    IFF_WriteCString(e, d, "");
    EXPECT_EQ(Content(e), Tagged("strg", {0, 0, 0, 1, 1}));

    FWMemoryStream f(kFWReadWrite, kFWBigEndian);
    IFF_WriteFileRef(f, d, FWFilePath("a/b"));
    Bytes fref = Tagged("fref", {0, 0, 0, 14, 1});
    Bytes strg = Tagged("strg", {0, 0, 0, 4, 1, 'a', '/', 'b'});
    fref.insert(fref.end(), strg.begin(), strg.end());
    fref.push_back('/');
    EXPECT_EQ(Content(f), fref);
    EXPECT_EQ(fref.size(), 22u);
}

TEST(IFFBlocks, TextsCutToCapacityAndReadWhole) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    IFFDispatcher d;
    for (int i = 0; i < 3; ++i) IFF_WriteCString(s, d, "abcdef");
    std::string big(300, 'q');
    IFF_WriteStdString(s, d, big);
    s.SetPosition(0);
    char buffer[11];
    IFF_ReadCString(s, d, buffer, 4);
    EXPECT_STREQ(buffer, "abcd");
    IFF_ReadCString(s, d, buffer, 6);
    EXPECT_STREQ(buffer, "abcdef");
    IFF_ReadCString(s, d, buffer, 10);
    EXPECT_STREQ(buffer, "abcdef");
    FWDynamicString text;
    IFF_ReadString(s, d, text);
    EXPECT_EQ(std::string(text.GetText()), big);
    EXPECT_EQ(d.GetOpenBlockCount(), 0);
}

TEST(IFFBlocks, FormsAndFileReferences) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    IFFDispatcher d;
    IFF_BeginForm(s, d, FW_FourCC("TEST"));
    IFF_WriteSignature(s, d, FW_FourCC("SWTC"));
    IFF_EndForm(s, d);
    IFF_WriteFileRef(s, d, FWFilePath("/data/c.swt"));
    s.SetPosition(0);
    uint32_t size;
    EXPECT_EQ(IFF_OpenForm(s, d, size), FW_FourCC("TEST"));
    EXPECT_EQ(size, 16u);
    FWU_SkipBytes(s, size - 4);   // pass over the rest of a group whose type was read
    IFF_CloseForm(s, d, size);
    FWFilePath path;
    IFF_ReadFileRef(s, d, path);
    EXPECT_STREQ(path.GetText(), "/data/c.swt");

    // A reference stored with '\' comes back in the host's syntax.
    FWMemoryStream w(kFWReadWrite, kFWBigEndian);
    FWFilePath stored;
    stored.ChangeSeparator('\\');
    stored.AssignCString("dir\\c.swt");
    IFF_WriteFileRef(w, d, stored);
    w.SetPosition(0);
    IFF_ReadFileRef(w, d, path);
    EXPECT_STREQ(path.GetText(), "dir/c.swt");
    EXPECT_EQ(path.GetSeparator(), '/');
}

// --- Object ids ----------------------------------------------------------------------------------

TEST(PersistentObj, IdsAreOddRegisteredAndForgotten) {
    Swatch a, b;
    uint32_t first = a.GetObjectId();
    EXPECT_EQ(first % 2, 1u);
    EXPECT_EQ(b.GetObjectId(), first + 2);
    EXPECT_EQ(FWU_FindPersistentObj(first), &a);
    Swatch copy(a);
    EXPECT_FALSE(copy.HasObjectId());
    copy = b;
    EXPECT_FALSE(copy.HasObjectId());
    int32_t count = FWU_CountPersistentObjs();
    auto* gone = new Swatch;
    uint32_t id = gone->GetObjectId();
    EXPECT_EQ(FWU_CountPersistentObjs(), count + 1);
    delete gone;
    EXPECT_EQ(FWU_FindPersistentObj(id), nullptr);
    EXPECT_EQ(FWU_CountPersistentObjs(), count);
    EXPECT_TRUE(FWU_IsStoredReference(uintptr_t(5)));
    EXPECT_FALSE(FWU_IsStoredReference(&a));
}

TEST(PersistentObj, IdTranslationOfALoad) {
    uint32_t next = FWU_GetNextFreeId();
    EXPECT_EQ(FWU_BeginIdTranslation(1, 9), next + 10);
    EXPECT_EQ(FWU_GetIdOffset(), static_cast<int32_t>(next - 1));
    Swatch loaded;
    loaded.SetObjectId(5 + static_cast<uint32_t>(FWU_GetIdOffset()));
    EXPECT_EQ(loaded.GetObjectId(), next + 4);
    EXPECT_EQ(FWU_FindPersistentObj(5), &loaded);
    FWU_EndIdTranslation();
    EXPECT_EQ(FWU_GetIdOffset(), 0);

    uint32_t before = FWU_GetNextFreeId();
    FWU_BeginIdTranslation(0xFFFFFFFFu, 0xFFFFFFFFu);   // a registry of a file without ids
    EXPECT_EQ(FWU_GetIdOffset(), static_cast<int32_t>(before + 1));
    EXPECT_EQ(FWU_GetNextFreeId(), before + 2);
    FWU_EndIdTranslation();
}

TEST(PersistentObj, RegistryRangeOfWrittenIds) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    IFFDispatcher d;
    IFF_BeginObjectRegistry(s, d);
    for (uint32_t id : {7u, 3u, 11u}) IFF_WriteObjectId(s, d, id);
    IFF_PatchObjectRegistry(s);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    Bytes bytes = Content(s);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 17), Tagged("oreg", {0, 0, 0, 9, 1, 0, 0, 0, 3, 0, 0, 0, 11}));

    FWMemoryStream e(kFWReadWrite, kFWBigEndian);
    IFF_BeginObjectRegistry(e, d);
    IFF_PatchObjectRegistry(e);
    EXPECT_EQ(Content(e), Tagged("oreg", {0, 0, 0, 9, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// --- A whole file -------------------------------------------------------------------------------

constexpr IFFTag kFileSignature = FW_FourCC("SWTC");
constexpr IFFTag kListForm = FW_FourCC("SWLS");

void WriteSwatchFile(FWStream& s, const std::vector<Swatch*>& swatches) {
    IFFDispatcher d;
    RegisterAll(d);
    IFF_WriteSignature(s, d, kFileSignature);
    IFF_WriteVersion(s, d, 2);
    IFF_BeginForm(s, d, kListForm);
    IFF_BeginObjectRegistry(s, d);
    s.WriteUInt32(static_cast<uint32_t>(swatches.size()));
    for (Swatch* swatch : swatches) d.WriteObject(s, swatch);
    IFF_WriteFileRef(s, d, FWFilePath("/pictures/ref.png"));
    IFF_EndForm(s, d);
    IFF_PatchObjectRegistry(s);
}

// Reads the file back; any failure ends the load and frees what was made.
std::vector<std::unique_ptr<Swatch>> ReadSwatchFile(FWStream& s) {
    std::vector<std::unique_ptr<Swatch>> swatches;
    IFFDispatcher d;
    RegisterAll(d);
    try {
        if (IFF_ReadSignature(s, d) != kFileSignature) throw FWException("not a swatch file");
        if (IFF_ReadVersion(s, d) != 2) throw FWException("unknown version");
        uint32_t size;
        if (IFF_OpenForm(s, d, size) != kListForm) throw IFFUnexpectedIFF();
        IFF_ReadObjectRegistry(s, d);
        uint32_t count = s.ReadUInt32();
        for (uint32_t i = 0; i < count; ++i) {
            PersistentObj* object = d.CreateObject(s);
            swatches.emplace_back(dynamic_cast<Swatch*>(object));
            if (!swatches.back()) {
                delete object;
                throw IFFUnexpectedType();
            }
        }
        FWFilePath reference;
        IFF_ReadFileRef(s, d, reference);
        IFF_CloseForm(s, d, size);
        IFF_EndObjectRegistry();
    } catch (...) {
        FWU_EndIdTranslation();
        throw;
    }
    return swatches;
}

class SwatchFiles : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        red.name = "Red";
        red.colour = 0xFF0000FF;
        pink.name = "Pink";
        pink.colour = 0xFFC0CBFF;
        pink.partner = &red;
        red.partner = &pink;
        grey.name = std::string(400, 'g');   // longer than the stack buffer of short texts
        WriteSwatchFile(*std::make_unique<FWFileStream>(kFWWriteOnly, kFWBigEndian, FileName()).get(),
                        {&red, &pink, &grey});
        good = ReadFile(Path("good.swt"));
    }
    FWDynamicString FileName(const char* name = "good.swt") const { return FWDynamicString(Path(name).c_str()); }

    Swatch red, pink, grey;
    Bytes good;
};

TEST_F(SwatchFiles, RoundTripResolvesReferencesToFreshIds) {
    FWFileStream in(kFWReadOnly, kFWBigEndian, FileName());
    auto loaded = ReadSwatchFile(in);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->name, "Red");
    EXPECT_EQ(loaded[1]->colour, 0xFFC0CBFFu);
    EXPECT_EQ(loaded[2]->name, grey.name);
    EXPECT_EQ(loaded[0]->partner, loaded[1].get());   // ids resolved on read, to the loaded objects
    EXPECT_EQ(loaded[1]->partner, loaded[0].get());
    EXPECT_EQ(loaded[2]->partner, nullptr);
    EXPECT_EQ(loaded[0]->finished, 1);
    EXPECT_NE(loaded[0]->GetObjectId(), red.GetObjectId());   // fresh ids beside the originals
    EXPECT_EQ(loaded[1]->GetObjectId() - loaded[0]->GetObjectId(), pink.GetObjectId() - red.GetObjectId());
    EXPECT_EQ(FWU_GetIdOffset(), 0);
    EXPECT_EQ(FWU_FindPersistentObj(red.GetObjectId()), &red);
}

// Sets a big-endian 32-bit number inside the bytes.
Bytes With32(Bytes b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
    return b;
}

size_t Find(const Bytes& b, const char* tag, size_t from = 0) {
    for (size_t i = from; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], tag, 4) == 0) return i;
    ADD_FAILURE() << tag;
    return 0;
}

template <typename E>
bool Throws(const std::function<void()>& f) {
    try {
        f();
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

TEST_F(SwatchFiles, DamagedFilesGiveTheLayersErrors) {
    size_t strg = Find(good, "strg");
    size_t bigStrg = Find(good, "strg", Find(good, "swch", Find(good, "swch", Find(good, "swch") + 4) + 4));
    size_t form = Find(good, "FORM");
    size_t swch = Find(good, "swch");
    size_t vers = Find(good, "vers");
    size_t oreg = Find(good, "oreg");
    Bytes wrongVersion = good;
    wrongVersion[strg + 8] = 2;
    Bytes unknownTag = good;
    std::memcpy(&unknownTag[swch], "swcX", 4);
    Bytes notForm = good;
    std::memcpy(&notForm[form], "FORN", 4);
    Bytes wrongOreg = good;
    wrongOreg[oreg + 8] = 3;

    struct Case {
        const char* what;
        Bytes bytes;
        std::function<bool(const std::function<void()>&)> expect;
    } cases[] = {
        {"'strg' of size 0", With32(good, strg + 4, 0), Throws<IFFUnexpectedSize>},
        {"'strg' claiming 4 GB", With32(good, strg + 4, 0xFFFFFFF0u), Throws<IFFUnexpectedSize>},
        {"long 'strg' one byte beyond the file", With32(good, bigStrg + 4, uint32_t(good.size() - bigStrg - 7)),
         Throws<IFFUnexpectedSize>},
        {"'strg' of version 2", wrongVersion, Throws<IFFUnknownVersion>},
        {"'oreg' of version 3", wrongOreg, Throws<IFFUnknownVersion>},
        {"'vers' of size 8", With32(good, vers + 4, 8), Throws<IFFUnexpectedSize>},
        {"'FORM' one byte longer", With32(good, form + 4, uint32_t(good.size() - form - 8 + 1)), Throws<IFFUnexpectedSize>},
        {"'FORM' of size 2", With32(good, form + 4, 2), Throws<IFFUnexpectedSize>},
        {"'swch' one byte shorter", With32(good, swch + 4, 40 - 1), Throws<IFFUnexpectedSize>},
        {"object of an unknown tag", unknownTag, Throws<IFFCantFindIFF>},
        {"group that is not 'FORM'", notForm, Throws<IFFUnexpectedIFF>},
        {"object count beyond the objects", With32(good, oreg + 17, 1000), Throws<FWException>},
    };
    int index = 0;
    for (const auto& c : cases) {
        std::string name = "bad" + std::to_string(index++) + ".swt";
        WriteFile(Path(name), c.bytes);
        FWFileStream in(kFWReadOnly, kFWBigEndian, FileName(name.c_str()));
        EXPECT_TRUE(c.expect([&] { ReadSwatchFile(in); })) << c.what;
        EXPECT_EQ(FWU_GetIdOffset(), 0) << c.what;
    }
}

TEST_F(SwatchFiles, EveryTruncationIsRejected) {
    int32_t objects = FWU_CountPersistentObjs();
    for (size_t length = 0; length < good.size(); ++length) {
        WriteFile(Path("cut.swt"), Bytes(good.begin(), good.begin() + static_cast<long>(length)));
        FWFileStream in(kFWReadOnly, kFWBigEndian, FileName("cut.swt"));
        EXPECT_THROW(ReadSwatchFile(in), FWException) << "cut at " << length;
        EXPECT_EQ(FWU_CountPersistentObjs(), objects) << "cut at " << length;
    }
}

}  // namespace
