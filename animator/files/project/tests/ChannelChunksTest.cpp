// Channels: a list of every kind and interpolation type through 'chll' (packed bodies) and through the
// standalone FORM (explicit bodies), compared by evaluation and by a second write; updates of existing
// channels; renumbering of old ids; and the table of damaged lists that the readers must refuse.
#include "animator/files/project/ChannelChunks.h"

#include <gtest/gtest.h>

#include <functional>

#include "animator/files/project/KeyCurveChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyEvaluation.h"
#include "util/StringLists.h"

using namespace prj_test;

namespace {

class ChannelChunks : public ::testing::Test {
protected:
    void SetUp() override {
        StringList_OpenShared();
        savedVersion = Prj_FileVersion;
        Prj_FileVersion = kPrjCurrentVersion;
    }
    void TearDown() override {
        for (NodeHeader*& e : elements) Elem_FreeRecord(&e);
        StringList_CloseShared();
        Prj_FileVersion = savedVersion;
    }
    NodeHeader* Element(int16_t kind) {
        elements.push_back(Elem_CreateRecord(kind));
        return elements.back();
    }
    int16_t Name(const char* text) {
        PStr p[256];
        Str_CopyCToPascal(p, text);
        return int16_t(StringList_Shared()->FindOrAddPascal(p));
    }
    ChannelRecord* Add(NodeHeader* e, int16_t kind, int32_t id, ChannelRecord* parent, int16_t type, const char* name,
                       uint32_t velocity = 0) {
        ChannelRecord* list = Elem_GetChannels(e);
        ChannelRecord* c = Chan_Create(kind, id, 0x11223344, 2, 3, Name(name), e, parent, 0x5, velocity, 0, nullptr,
                                       type, 0, nullptr);
        Chan_Insert(&list, c, nullptr);
        Elem_SetChannels(e, list);
        return c;
    }
    static void Keys(KeyCurve* curve, double scale) {
        const double times[] = {0.0, 0.4, 1.0, 1.7};
        const double values[] = {1.0, 4.0, -2.0, 3.5};
        for (int i = 0; i < 4; ++i) Key_AppendKey(curve, Key_New(values[i] * scale, times[i], curve->interpolation));
        Key_SetTcb(curve->firstKey, 1, 0.5);
        Key_SetTcb(curve->firstKey, 3, -0.25);
    }
    // Folders, a scalar channel of every stored type, a scalar and a 3-vector with velocity curves, a
    // colour channel with alpha, and a per-frame cache.
    NodeHeader* RichElement() {
        NodeHeader* e = Element(kKindGroup);
        ChannelRecord* folder = Add(e, kChannelFolder, 30000, nullptr, 0, "Folder");
        ChannelRecord* inner = Add(e, kChannelFolder, 30100, folder, 0, "Inner");
        for (int16_t type = 0; type <= 6; ++type) {
            ChannelRecord* c = Add(e, kChannelScalar, 2000 + 10 * type, type % 2 ? inner : folder, type, "Scalar");
            Keys(Chan_GetCurve(c, 0), 1.0 + type);
        }
        ChannelRecord* moving = Add(e, kChannelScalar, 2100, nullptr, kInterpTcb, "Moving");
        Keys(Chan_GetCurve(moving, 0), 2.0);
        Chan_SetVelocityCurve(moving, true);
        ChannelRecord* position = Add(e, kChannelVector, 1010, nullptr, kInterpHermite, "Position");
        for (int16_t s = 2; s <= 4; ++s) Keys(Chan_GetCurve(position, s), s);
        Chan_SetVelocityCurve(position, true);
        ChannelRecord* colour = Add(e, kChannelColour, 2200, folder, kInterpLinear, "Colour");
        for (int16_t s = 2; s <= 5; ++s) Keys(Chan_GetCurve(colour, s), 10.0 * s);
        Chan_SetAlpha(colour, 1);
        KeyCurve* cached = Chan_GetCurve(Chan_Find(Elem_GetChannels(e), 2010), 0);
        Key_AllocFrameCache(cached, 5);
        FrameCacheEntry* entries = FrameCache_Entries(cached->frameCache);
        for (int i = 0; i < 5; ++i) FrameCache_InitEntry(&entries[i], i == 2, i + 1, 0.25 * i);
        for (ChannelRecord* c = Elem_GetChannels(e); c; c = Chan_GetNext(c)) Chan_RebuildCurves(c);
        Chan_RebuildFolderCounts(Elem_GetChannels(e));
        return e;
    }
    static std::vector<uint8_t> WriteList(NodeHeader* e) {
        Strm_MemoryStream out;
        Prj_WriteChannelList(out, e);
        return StreamBytes(out);
    }
    bool ReadList(const std::vector<uint8_t>& bytes, NodeHeader* e) {
        return Prj_ReadGroupBytes(bytes.data(), bytes.size(), "list.prj",
                                  [&](Strm_Stream& body, uint32_t, int64_t size) { Prj_ReadChannelList(body, size, e); });
    }
    // Same structure, and every curve evaluates the same at a run of times.
    static void ExpectSameChannels(ChannelRecord* a, ChannelRecord* b) {
        for (; a && b; a = Chan_GetNext(a), b = Chan_GetNext(b)) {
            SCOPED_TRACE(Chan_GetId(a));
            EXPECT_EQ(Chan_GetId(a), Chan_GetId(b));
            EXPECT_EQ(a->kind, b->kind);
            EXPECT_EQ(Chan_GetId(a->parent), Chan_GetId(b->parent));
            EXPECT_EQ(a->nameIndex, b->nameIndex);
            EXPECT_EQ(a->ownerWord, b->ownerWord);
            EXPECT_EQ(a->stateFlags, b->stateFlags);
            EXPECT_EQ(Chan_HasVelocityCurve(a), Chan_HasVelocityCurve(b));
            EXPECT_EQ(Chan_HasAlpha(a), Chan_HasAlpha(b));
            for (int16_t s = 0; s <= 5; ++s) {
                KeyCurve* ca = Chan_GetCurve(a, s);
                KeyCurve* cb = Chan_GetCurve(b, s);
                ASSERT_EQ(ca == nullptr, cb == nullptr);
                if (!ca) continue;
                EXPECT_EQ(ca->interpolation, cb->interpolation);
                EXPECT_EQ(ca->keyCount, cb->keyCount);
                EXPECT_EQ(Key_FrameCacheCount(ca), Key_FrameCacheCount(cb));
                for (double t = -0.3; t < 2.2; t += 0.05) EXPECT_EQ(Key_EvalCurve(ca, t, 0.0), Key_EvalCurve(cb, t, 0.0));
            }
        }
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
    std::vector<NodeHeader*> elements;
    int16_t savedVersion = 0;
};

}  // namespace

TEST_F(ChannelChunks, ListRoundTripsThroughPackedBodies) {
    NodeHeader* original = RichElement();
    const std::vector<uint8_t> first = WriteList(original);
    NodeHeader* copy = Element(kKindGroup);
    ASSERT_TRUE(ReadList(first, copy)) << Prj_LastReadError();
    ExpectSameChannels(Elem_GetChannels(original), Elem_GetChannels(copy));
    EXPECT_EQ(FirstDifference(WriteList(copy), first), "");
    const KeyRecord* tcb = Chan_GetCurve(Chan_Find(Elem_GetChannels(copy), 2020), 0)->firstKey;
    EXPECT_EQ(Key_GetTcb(tcb, 1), 0.5);
    EXPECT_EQ(Key_GetTcb(tcb, 3), -0.25);

    TempFolder folder;
    WriteFile(folder / "list.chll", first);
    const std::string decoded = Decode("chll", folder / "list.chll");
    EXPECT_EQ(decoded.find("BAD"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("channel 2000 kind=1 name=Scalar"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("curve velo type=1000 keys=4"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("curve data type=2 keys=4"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("@ten runs"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("@ina runs"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("@vel runs"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("curve cola type=0 keys=4"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("cache @idx"), std::string::npos) << decoded;
}

TEST_F(ChannelChunks, ListRoundTripsThroughStandaloneForms) {
    NodeHeader* original = RichElement();
    Strm_MemoryStream out;
    for (ChannelRecord* c = Elem_GetChannels(original); c; c = Chan_GetNext(c)) Prj_WriteChannelChunk(out, FourCC("chnl"), c);
    const std::vector<uint8_t> first = StreamBytes(out);

    ChannelRecord* head = nullptr;
    Strm_MemoryStream in(const_cast<uint8_t*>(first.data()), first.size());
    while (in.GetPosition() < in.GetSize()) {
        Strm_ReadUInt32(in);
        const uint32_t size = Strm_ReadUInt32(in);
        Strm_ReadUInt32(in);
        Prj_ReadChannelChunk(in, size - 4, &head);
    }
    ExpectSameChannels(Elem_GetChannels(original), head);
    Strm_MemoryStream again;
    for (ChannelRecord* c = head; c; c = Chan_GetNext(c)) Prj_WriteChannelChunk(again, FourCC("chnl"), c);
    EXPECT_EQ(FirstDifference(StreamBytes(again), first), "");
    Chan_DestroyList(&head);
}

TEST_F(ChannelChunks, StoredChannelOfAnExistingIdOnlyUpdatesFlagsAndCurves) {
    NodeHeader* stored = Element(kKindGroup);
    ChannelRecord* s = Add(stored, kChannelScalar, 2500, nullptr, kInterpLinear, "Stored");
    Keys(Chan_GetCurve(s, 0), 1.0);
    s->stateFlags = 0xE0000009;   // bits 29-31 are never restored
    const std::vector<uint8_t> bytes = WriteList(stored);

    NodeHeader* target = Element(kKindGroup);
    ChannelRecord* existing = Add(target, kChannelScalar, 2500, nullptr, kInterpStep, "Existing");
    const int16_t name = existing->nameIndex;
    ASSERT_TRUE(ReadList(bytes, target)) << Prj_LastReadError();
    EXPECT_EQ(Elem_GetChannels(target), existing);
    EXPECT_EQ(Chan_GetNext(existing), nullptr);
    EXPECT_EQ(existing->nameIndex, name);
    EXPECT_EQ(existing->stateFlags, 0x9u);
    EXPECT_EQ(Chan_GetKeyCount(existing), 4);
}

TEST_F(ChannelChunks, OldChannelIdsAreRenumberedByElementKind) {
    struct Case {
        int16_t kind;
        int32_t oldId, newId;
    } cases[] = {{kKindLight, 2080, 1000}, {kKindLight, 2090, 2170}, {kKindSmoke, 1010, 1930},
                 {kKindCamera, 1040, 1000}, {kKindWorld, 2080, 2080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldId);
        NodeHeader* source = Element(kKindWorld);
        Add(source, kChannelScalar, c.oldId, nullptr, kInterpLinear, "Old");
        const std::vector<uint8_t> bytes = WriteList(source);
        Prj_FileVersion = 269;
        NodeHeader* target = Element(c.kind);
        ChannelRecord* defaults = Elem_GetChannels(target);
        Chan_DestroyList(&defaults);
        Elem_SetChannels(target, nullptr);
        ASSERT_TRUE(ReadList(bytes, target)) << Prj_LastReadError();
        Prj_FileVersion = kPrjCurrentVersion;
        ASSERT_NE(Elem_GetChannels(target), nullptr);
        EXPECT_EQ(Chan_GetId(Elem_GetChannels(target)), c.newId);
    }
}

TEST_F(ChannelChunks, DamagedListsFailWithFileOffsetAndTag) {
    auto header = [](uint32_t id) {
        return Bytes().U32(id).U16(1).U16(1).U16(1).U32(0).U16(0).U16(0).U16(0).U8(1).U8('s').U32(0).U32(1);
    };
    auto list = [&](const Bytes& curveBody) {
        return Bytes().Form("chll", Bytes().Form("chnl", Bytes()
                                                             .Chunk("hder", header(10))
                                                             .Form("sngl", Bytes().Form("data", curveBody))));
    };
    const Bytes flags3 = Bytes().Chunk("@flg", Bytes().U16(0).U16(0).U16(0));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* expected;
    } cases[] = {
        {"key columns after a count of 1",
         list(Bytes().Chunk("#key", Bytes().U16(1).U16(1)).Form("key!", Bytes().Chunk("@dat", RunF64({{1, 1.0}})))),
         "KeyIOException 1"},
        {"key runs short of the keys",
         list(Bytes().Chunk("#key", Bytes().U16(3).U16(1)).Form("key!", Bytes().Chunk("@dat", RunF64({{2, 1.0}})))),
         "KeyIOException 3"},
        {"cache runs short of the entries",
         list(Bytes().Chunk("#frm", Bytes().U32(3)).Form("frm!", Bytes().Chunk("@dat", Bytes().U16(2).U16(2).F64(1.0)))),
         "KeyIOException 4"},
        {"a column shorter than its keys",
         list(Bytes().Chunk("#key", Bytes().U16(4).U16(1)).Form("key!", flags3)), "shorter than its fields"},
        {"a header shorter than its fields",
         Bytes().Form("chll", Bytes().Form("chnl", Bytes().Chunk("hder", Bytes().U32(10).U16(1)))), "'hder'"},
        {"a key count beyond a curve's",
         list(Bytes().Chunk("#key", Bytes().U16(40000).U16(1))), "key count"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlertLog alerts;
        NodeHeader* e = Element(kKindGroup);
        EXPECT_FALSE(ReadList(c.bytes.data, e));
        const std::string& message = Prj_LastReadError();
        EXPECT_NE(message.find("list.prj at 0x"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    // A size past the end of the data.
    Bytes cut = list(Bytes().Chunk("ckyd", Bytes().F64(1.0)));
    cut.data.resize(cut.data.size() - 3);
    NodeHeader* e = Element(kKindGroup);
    EXPECT_FALSE(ReadList(cut.data, e));
    EXPECT_NE(Prj_LastReadError().find("list.prj at 0x"), std::string::npos) << Prj_LastReadError();
}

TEST_F(ChannelChunks, KeyCountBelowTwoWarnsAndMakesNoKeys) {
    AlertLog alerts;
    const Bytes bytes = Bytes().Form(
        "chll", Bytes().Form("chnl", Bytes()
                                         .Chunk("hder", Bytes().U32(10).U16(1).U16(1).U16(1).U32(0).U16(0).U16(0).U16(0)
                                                            .U8(1).U8('s').U32(0).U32(1))
                                         .Form("sngl", Bytes().Form("data", Bytes().Chunk("#key", Bytes().U16(1).U16(1))))));
    NodeHeader* e = Element(kKindGroup);
    ASSERT_TRUE(ReadList(bytes.data, e)) << Prj_LastReadError();
    EXPECT_EQ(Chan_GetKeyCount(Elem_GetChannels(e)), 1);
    EXPECT_EQ(alerts.Count(), 1u);
}

TEST_F(ChannelChunks, EveryDamagedByteIsReadSafely) {
    // Each byte of a written list in turn flipped: the reader answers, under the sanitizers, without
    // reading outside the data. (Frame caches are left out: a flipped count may ask for gigabytes.)
    NodeHeader* original = Element(kKindGroup);
    ChannelRecord* folder = Add(original, kChannelFolder, 30000, nullptr, 0, "Folder");
    ChannelRecord* moving = Add(original, kChannelScalar, 2100, folder, kInterpBezier, "Moving");
    Keys(Chan_GetCurve(moving, 0), 2.0);
    Chan_SetVelocityCurve(moving, true);
    ChannelRecord* colour = Add(original, kChannelColour, 2200, folder, kInterpTcb, "Colour");
    for (int16_t s = 2; s <= 5; ++s) Keys(Chan_GetCurve(colour, s), 10.0 * s);
    for (ChannelRecord* c = Elem_GetChannels(original); c; c = Chan_GetNext(c)) Chan_RebuildCurves(c);
    const std::vector<uint8_t> bytes = WriteList(original);
    size_t failures = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0x5A;
        AlertLog alerts;
        NodeHeader* e = Elem_CreateRecord(kKindGroup);
        if (!ReadList(damaged, e)) {
            ++failures;
            EXPECT_EQ(Prj_LastReadError().rfind("list.prj at 0x", 0), 0u) << at << ": " << Prj_LastReadError();
        }
        Elem_FreeRecord(&e);
    }
    EXPECT_GT(failures, 0u);
}
