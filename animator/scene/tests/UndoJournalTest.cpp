// The undo journal: framing of steps and records, the transfer primitives, every channel, key and
// parent record type in a round trip (state, record, change, undo, compare), faults of a damaged or
// empty journal, and an independent reader of the file.
#include "animator/scene/UndoJournal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/ProjectModified.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoSnapshots.h"

namespace {

std::map<const NodeHeader*, ChannelRecord*> gChannels;

const SceneElementAccess kAccess{
    [](const NodeHeader* e) { return reinterpret_cast<const FullElementHead*>(e)->flags; },
    [](NodeHeader* e, uint32_t f) { reinterpret_cast<FullElementHead*>(e)->flags = f; },
    [](const NodeHeader* e) {
        auto it = gChannels.find(e);
        return it == gChannels.end() ? static_cast<ChannelRecord*>(nullptr) : it->second;
    },
    [](NodeHeader* e, ChannelRecord* list) { gChannels[e] = list; },
    [](const NodeHeader*) { return false; },
};

// Elements the replay of a deletion makes again; freed with the fixture.
std::vector<FullElementHead*> gMade;

NodeHeader* MakeGroup(const char*) {
    auto* e = &(new ElementRecord{})->head;   // a whole record: the replay updates the placement
    AttachmentMap_Construct(&e->hierarchy.attachments);
    Node_InitFull(&e->header, kKindGroup);
    gMade.push_back(e);
    return &e->header;
}

void GroupFlags(UndoStream& s, NodeHeader* e, int16_t mode) {
    Xfer_UInt32(s, &reinterpret_cast<FullElementHead*>(e)->flags, mode);
    Xfer_Int32(s, &reinterpret_cast<FullElementHead*>(e)->label, mode);
    Xfer_ReplaceChannelList(s, e, mode);
}

const UndoServices kServices{nullptr};

// A scene of full elements with channels, and the journal in a private folder.
class Journal : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Scene_SetElementAccess(&kAccess);
        Undo_SetServices(&kServices);
        Prj_ModifiedCount = 0;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/undo-test-XXXXXX";
        folder = pattern;
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Undo_OpenLog(folder.c_str());
    }
    void TearDown() override {
        Undo_CloseLog();
        Undo_SetServices(nullptr);
        for (auto& [e, list] : gChannels) Chan_DestroyList(&list);
        gChannels.clear();
        for (FullElementHead* e : gMade) {
            Scene_RemoveElement(&e->header);
            AttachmentMap_Free(&e->hierarchy.attachments);
            delete reinterpret_cast<ElementRecord*>(e);
        }
        gMade.clear();
        Elem_ClearKindFunctions();
        Undo_RegisterStandardSnapshotBodies();
        for (ElementRecord& r : records) AttachmentMap_Free(&r.head.hierarchy.attachments);
        Scene_SetElementAccess(nullptr);
        Scene_Reset();
        Notify_DestroyHub();
        rmdir(folder.c_str());
    }
    NodeHeader* Make(int16_t kind) {
        FullElementHead& e = records.emplace_back().head;
        AttachmentMap_Construct(&e.hierarchy.attachments);
        Node_InitFull(&e.header, kind);
        Scene_AddElement(&e.header);
        gChannels[&e.header] = nullptr;
        return &e.header;
    }
    static ChannelRecord* AddChannel(NodeHeader* e, int16_t kind, int32_t id, int16_t interpolation = kInterpTcb,
                                     ChannelRecord* parent = nullptr) {
        ChannelRecord* c = Chan_Create(kind, id, 0, 1, 2, int16_t(id / 10), e, parent, 0, 0, 5, nullptr,
                                       interpolation, kind == kChannelColour ? 2 : 4, nullptr);
        ChannelRecord* list = gChannels[e];
        Chan_Insert(&list, c, nullptr);
        Chan_RebuildFolderCounts(list);
        gChannels[e] = list;
        return c;
    }
    static void AddKeys(KeyCurve* curve, std::initializer_list<std::pair<double, double>> timeValues) {
        for (auto [t, v] : timeValues) Key_AppendKey(curve, Key_New(v, t, curve->interpolation));
        Key_SortKeys(curve);
        Key_UpdateTimeRange(curve);
    }
    std::string folder;
    std::deque<ElementRecord> records;
};

void DumpCurve(std::ostringstream& out, const KeyCurve* c) {
    out << " curve " << c->interpolation << '/' << c->filter << '/' << c->keyCount;
    if (c->keyCount < 2 || !c->firstKey) out << " const " << c->constant;
    else {
        for (const KeyRecord* k = c->firstKey; k; k = Key_GetNext(k))
            out << " [" << k->time << ' ' << k->value << ' ' << Key_GetFlags(k) << ' ' << k->params.tension << ' '
                << k->params.continuity << ' ' << k->params.bias << ' ' << k->params.velocity << ']';
    }
    const int32_t n = Key_FrameCacheCount(c);
    const FrameCacheEntry* entries = FrameCache_Entries(c->frameCache);
    for (int32_t i = 0; i < n; ++i) out << " f" << entries[i].frame << '=' << entries[i].value;
}

// Everything the channel, key and parent records may restore. The replay leaves the transient mark
// (flag bit 16) on the elements it did not touch, so that bit is left out.
std::string SceneState() {
    std::ostringstream out;
    out.precision(17);
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
        out << "element " << Node_GetKind(e) << " id " << Node_GetId(e) << " label "
            << reinterpret_cast<const FullElementHead*>(e)->label << " parent " << Node_GetId(Node_GetParent(e)) << " links "
            << Node_GetLinkFlags(e) << " flags " << (Scene_ElementFlags(e) & ~(1u << 16)) << '\n';
        for (ChannelRecord* c = Scene_ElementChannels(e); c; c = Chan_GetNext(c)) {
            out << " channel " << Chan_GetId(c) << ' ' << c->kind << ' ' << c->category << ' ' << c->group << ' '
                << c->nameIndex << ' ' << c->stateFlags << " in " << Chan_GetId(c->parent) << " d "
                << c->descendantCount;
            for (int16_t sel : {0, 1, 2, 3, 4, 5})
                if (KeyCurve* k = Chan_GetCurve(c, sel)) DumpCurve(out, k);
            out << '\n';
        }
    }
    return out.str();
}

std::string RunReader(const std::string& path) {
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/animator/scene/tests/read_undo_journal.py";
    FILE* pipe = popen(("/usr/bin/python3 " + script + " '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return "no python";
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

}  // namespace

TEST_F(Journal, FileIsPrivateAndGoneAfterClosing) {
    struct stat st {};
    ASSERT_EQ(stat(Undo_LogPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 4);
    const std::string path = Undo_LogPath();
    Undo_CloseLog();
    EXPECT_NE(stat(path.c_str(), &st), 0);
    Undo_OpenLog(folder.c_str());
    EXPECT_NE(Undo_LogPath(), path);   // never the name of an earlier journal
}

TEST_F(Journal, EmptyStepAndSecondUndoChangeNothing) {
    Undo_BeginStep();
    Undo_EndStep();
    EXPECT_FALSE(Undo_CanUndo());
    Undo_UndoLastStep();
    EXPECT_EQ(Prj_ModifiedCount, 0);

    NodeHeader* e = Make(kKindGroup);
    Undo_BeginStep();
    Undo_RecordParent(e);
    Undo_EndStep();
    EXPECT_TRUE(Undo_CanUndo());
    Undo_UndoLastStep();
    EXPECT_EQ(Prj_ModifiedCount, -1);
    EXPECT_FALSE(Undo_CanUndo());
    Undo_UndoLastStep();   // nothing left: the document's change count stays
    EXPECT_EQ(Prj_ModifiedCount, -1);
}

TEST_F(Journal, NothingIsWrittenOutsideAStep) {
    NodeHeader* e = Make(kKindGroup);
    Undo_RecordParent(e);
    EXPECT_EQ(Undo_Stream()->GetSize(), 4);
}

TEST_F(Journal, TransferPrimitivesRoundTripAndSkip) {
    UndoStream& s = *Undo_Stream();
    s.SetPosition(4);
    std::string longest(255, 'x'), tooLong(300, 'y');
    uint8_t counted[256] = {3, 'a', 'b', 'c'};
    int16_t rect[4] = {1, -2, 3, -4};
    std::vector<std::string> path{"home", "", "scene.prj"};
    bool flag = true;
    double d = -0.125;
    Xfer_String(s, &longest, kXferWrite);
    Xfer_String(s, &tooLong, kXferWrite);
    Xfer_Str255(s, counted, kXferWrite);
    Xfer_Rect(s, rect, kXferWrite);
    Xfer_Path(s, &path, kXferWrite);
    Xfer_Bool(s, &flag, kXferWrite);
    Xfer_Double(s, &d, kXferWrite);
    const int64_t end = s.GetPosition();
    EXPECT_EQ(end, 4 + 256 + 256 + 4 + 8 + (4 + 8 + 4 + 13) + 1 + 8);

    s.SetPosition(4);
    std::string a, b;
    uint8_t c[256] = {};
    int16_t r[4] = {};
    std::vector<std::string> p{"stale"};
    bool f = false;
    double x = 0;
    Xfer_String(s, &a, kXferRead);
    Xfer_String(s, &b, kXferRead);
    Xfer_Str255(s, c, kXferRead);
    Xfer_Rect(s, r, kXferRead);
    Xfer_Path(s, &p, kXferRead);
    Xfer_Bool(s, &f, kXferRead);
    Xfer_Double(s, &x, kXferRead);
    EXPECT_EQ(a, longest);
    EXPECT_EQ(b, std::string(255, 'y'));
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[3], 'c');
    EXPECT_EQ(r[1], -2);
    EXPECT_EQ(p, path);
    EXPECT_TRUE(f);
    EXPECT_EQ(x, -0.125);
    EXPECT_EQ(s.GetPosition(), end);

    s.SetPosition(4);
    Xfer_String(s, nullptr, kXferSkip);
    Xfer_String(s, nullptr, kXferSkip);
    Xfer_Str255(s, nullptr, kXferSkip);
    Xfer_Rect(s, nullptr, kXferSkip);
    Xfer_Path(s, nullptr, kXferSkip);
    Xfer_Bool(s, nullptr, kXferSkip);
    Xfer_Double(s, nullptr, kXferSkip);
    EXPECT_EQ(s.GetPosition(), end);
}

TEST_F(Journal, KeyBodyWidthsAndFlagBits) {
    UndoStream& s = *Undo_Stream();
    const std::pair<int16_t, int64_t> widths[] = {{0, 32}, {1, 32}, {2, 32}, {3, 20}, {4, 48},
                                                  {5, 52}, {6, 20}, {1000, 36}, {77, 20}};
    for (auto [type, bytes] : widths) {
        KeyRecord* key = Key_New(2.5, 1.0, type);
        Node_SetRecordWord(&key->header, 0xFFFF0030u);   // bits 4 and 5 set, high bits set
        s.SetPosition(4);
        Xfer_Key(s, key, type, kXferWrite);
        EXPECT_EQ(s.GetPosition() - 4, bytes) << "type " << type;
        s.SetPosition(4);
        Xfer_Key(s, key, type, kXferRead);
        EXPECT_EQ(Node_GetRecordWord(&key->header), 0u) << "type " << type;
        EXPECT_EQ(key->value, 2.5);
        Key_Free(&key);
    }
}

// ---- Every record type built here, in one table ----

struct RoundTrip {
    const char* name;
    // Builds the scene; returns the element the case works on.
    std::function<void(Journal&, NodeHeader*)> setUp;
    std::function<void(NodeHeader*)> record;   // before the change
    std::function<void(NodeHeader*)> change;
    std::function<void(NodeHeader*)> recordAfter;   // records that describe what the change made
    int32_t records;
};

class JournalRoundTrip : public Journal, public ::testing::WithParamInterface<RoundTrip> {
public:
    using Journal::AddChannel;
    using Journal::AddKeys;
};

ChannelRecord* Find(NodeHeader* e, int32_t id) { return Chan_Find(Scene_ElementChannels(e), id); }

void StandardChannels(Journal&, NodeHeader* e) {
    ChannelRecord* s = JournalRoundTrip::AddChannel(e, kChannelScalar, 1000);
    JournalRoundTrip::AddKeys(Chan_GetMainCurve(s), {{0.0, 1.0}, {1.0, 3.0}, {2.0, -1.0}});
    ChannelRecord* v = JournalRoundTrip::AddChannel(e, kChannelVector, 1010);
    Chan_SetVelocityFlag(v, 1);
    JournalRoundTrip::AddKeys(Chan_GetCurve(v, 2), {{0.0, 1.0}, {0.5, 2.0}});
    JournalRoundTrip::AddKeys(Chan_GetCurve(v, 4), {{0.0, 4.0}, {0.5, 5.0}, {1.5, 6.0}});
    JournalRoundTrip::AddKeys(Chan_GetVelocityCurve(v), {{0.0, 0.0}, {1.0, 1.0}});
    ChannelRecord* folder = JournalRoundTrip::AddChannel(e, kChannelFolder, 3000);
    ChannelRecord* colour = JournalRoundTrip::AddChannel(e, kChannelColour, 3010, kInterpLinear, folder);
    Chan_SetAlpha(colour, 1);
    JournalRoundTrip::AddKeys(Chan_GetCurve(colour, 2), {{0.0, 10.0}, {1.0, 200.0}});
    Key_PutFrameEntry(Chan_GetCurve(colour, 3), FrameCacheEntry{0, 4, 17.0});
    Key_PutFrameEntry(Chan_GetMainCurve(s), FrameCacheEntry{1, 2, 5.0});
}

const RoundTrip kRoundTrips[] = {
    {"KeyListOfEveryCurve", StandardChannels, [](NodeHeader* e) { Undo_RecordKeys(e, -1010); },
     [](NodeHeader* e) {
         Key_FreeKeys(Chan_GetCurve(Find(e, 1010), 2));
         Key_InsertKey(Chan_GetCurve(Find(e, 1010), 3), Key_New(9, 0.25, kInterpTcb));
         Key_InsertKey(Chan_GetCurve(Find(e, 1010), 3), Key_New(8, 0.75, kInterpTcb));
     },
     nullptr, 4},
    {"KeyListOfOneCurve", StandardChannels, [](NodeHeader* e) { Undo_RecordKeys(e, 1000); },
     [](NodeHeader* e) { Key_DeleteKeys(Chan_GetMainCurve(Find(e, 1000)), kSelectAllKeys, 0, 7.0); }, nullptr, 1},
    {"CurveValuesKeepTheKeys", StandardChannels, [](NodeHeader* e) { Undo_RecordCurveValues(e, -1000); },
     [](NodeHeader* e) {
         KeyCurve* c = Chan_GetMainCurve(Find(e, 1000));
         Key_SetKeyValue(c, -1, 42.0);
         c->constant = 3;
     },
     nullptr, 1},
    {"KeyAttributeValueOfTheSecondKey", StandardChannels,
     [](NodeHeader* e) { Undo_RecordKeyAttribute(e, 1000, kAttrValue, 2); },
     [](NodeHeader* e) { Key_SetKeyValue(Chan_GetMainCurve(Find(e, 1000)), 2, -8.0); }, nullptr, 1},
    {"KeyAttributeOfAConstantCurveIsItsValue", StandardChannels,
     [](NodeHeader* e) { Undo_RecordKeyAttribute(e, 1013, kAttrValue, 0); },
     [](NodeHeader* e) { Chan_GetCurve(Find(e, 1010), 3)->constant = 77; }, nullptr, 1},
    {"KeyAttributeTensionAndFlags", StandardChannels,
     [](NodeHeader* e) {
         Undo_RecordKeyAttribute(e, 1000, kAttrTension, 1);
         Undo_RecordKeyAttribute(e, 1000, kAttrFlags, 1);
         Undo_RecordKeyAttribute(e, 1000, kAttrInterpolation, 0);
     },
     [](NodeHeader* e) {
         KeyCurve* c = Chan_GetMainCurve(Find(e, 1000));
         Key_SetKeyTcb(c, 1, 1, 0.75);
         Key_SetKeyFlags(c, 1, 1u << kKeyStep);
         c->interpolation = kInterpLinear;
     },
     nullptr, 3},
    {"DeletedCurrentKey", StandardChannels,
     [](NodeHeader* e) {
         Key_SelectKey(Chan_GetMainCurve(Find(e, 1000)), 2);
         Undo_RecordDeletedKey(e, 1000);
     },
     [](NodeHeader* e) { Key_DeleteKeys(Chan_GetMainCurve(Find(e, 1000)), kSelectCurrentKey, 0, 0); }, nullptr, 1},
    {"DeletingOneOfTwoKeysRecordsBoth", StandardChannels, [](NodeHeader* e) { Undo_RecordDeletedKey(e, 1012); },
     [](NodeHeader* e) { Key_DeleteKeys(Chan_GetCurve(Find(e, 1010), 2), kSelectCurrentKey, 0, 0); }, nullptr, 2},
    {"CurveTablesOfTheColour", StandardChannels, [](NodeHeader* e) { Undo_RecordCurveTable(e, -3010); },
     [](NodeHeader* e) {
         Key_PutFrameEntry(Chan_GetCurve(Find(e, 3010), 3), FrameCacheEntry{0, 4, 99.0});
         Key_PutFrameEntry(Chan_GetCurve(Find(e, 3010), 5), FrameCacheEntry{0, 9, 1.0});
     },
     nullptr, 4},
    {"ChannelCreation", StandardChannels, nullptr,
     [](NodeHeader* e) { JournalRoundTrip::AddChannel(e, kChannelScalar, 4000); },
     [](NodeHeader* e) { Undo_RecordChannelCreation(e, 4000); }, 1},
    {"ChannelDeletionOfAColourInItsFolder", StandardChannels,
     [](NodeHeader* e) { Undo_RecordChannelDeletion(e, 3010); },
     [](NodeHeader* e) {
         ChannelRecord* list = Scene_ElementChannels(e);
         ChannelRecord* c = Chan_Find(list, 3010);
         Chan_Remove(&list, c);
         Chan_Destroy(&c);
         Chan_RebuildFolderCounts(list);
         Scene_SetElementChannels(e, list);
     },
     nullptr, 1},
    {"FolderWithItsContentsComesBackInOrder", StandardChannels,
     [](NodeHeader* e) { Undo_RecordChannelFolder(Find(e, 3000), true, 11); },
     [](NodeHeader* e) {
         ChannelRecord* list = Scene_ElementChannels(e);
         ChannelRecord* chain = Chan_DetachFolder(&list, Find(e, 3000));
         Chan_DestroyList(&chain);
         Scene_SetElementChannels(e, list);
     },
     nullptr, 2},
    {"StaticValues", StandardChannels,
     [](NodeHeader* e) {
         Undo_RecordChannelStaticValue(e, 1010);
         Undo_RecordChannelStaticValue(e, 3010);
     },
     [](NodeHeader* e) {
         Chan_GetCurve(Find(e, 1010), 3)->constant = -5;
         Chan_GetCurve(Find(e, 3010), 4)->constant = 128;
     },
     nullptr, 2},
    {"ChannelFlags", StandardChannels, [](NodeHeader* e) { Undo_RecordChannelFlags(e, 1000); },
     [](NodeHeader* e) { Find(e, 1000)->stateFlags = 0x12; }, nullptr, 1},
    {"BulkKeyListsOfACategory", StandardChannels,
     [](NodeHeader* e) { Undo_RecordChannels(e, 0, 0, 1, 1); },
     [](NodeHeader* e) {
         for (ChannelRecord* c = Scene_ElementChannels(e); c; c = Chan_GetNext(c))
             for (int16_t sel : {0, 1, 2, 3, 4, 5}) Key_FreeKeys(Chan_GetCurve(c, sel));
     },
     nullptr, 1 + 4 + 4},
    {"DeletionOfAnElementWithChannels",
     [](Journal& j, NodeHeader* e) {
         StandardChannels(j, e);
         ElementKindFunctions group{};
         group.create = MakeGroup;
         Elem_RegisterKindFunctions(kKindGroup, group);
         Undo_RegisterSnapshotBody(kKindGroup, GroupFlags);
         reinterpret_cast<FullElementHead*>(e)->label = 7;
     },
     [](NodeHeader* e) { Undo_RecordDeletion(e); },
     [](NodeHeader* e) { Scene_RemoveElement(e); },   // the fixture still owns the record
     nullptr, 1},
    {"Parent", [](Journal&, NodeHeader*) {},
     [](NodeHeader* e) { Undo_RecordParent(e); },
     [](NodeHeader* e) {
         Node_SetParent(e, Scene_GetFirst());
         Node_SetLinkFlags(e, 0x40);
     },
     nullptr, 1},
};

TEST_P(JournalRoundTrip, UndoGivesBackTheRecordedState) {
    const RoundTrip& c = GetParam();
    Make(kKindCamera);
    NodeHeader* e = Make(kKindGroup);
    Make(kKindGroup);
    c.setUp(*this, e);
    Scene_RebuildAllCurves();
    Hier_RebuildLinks();
    const std::string before = SceneState();

    Undo_BeginStep();
    if (c.record) c.record(e);
    c.change(e);
    if (c.recordAfter) c.recordAfter(e);
    Undo_EndStep();
    ASSERT_NE(SceneState(), before) << "the change must change something";
    EXPECT_EQ(RunReader(Undo_LogPath()).rfind("types ", 0), 0u);

    // Count the records through the trailer chain.
    UndoStream& s = *Undo_Stream();
    s.SetPosition(0);
    int32_t length = 0;
    Xfer_Int32(s, &length, kXferRead);
    int32_t records = 0;
    for (int64_t trailer = 4 + length - 8;;) {
        int32_t start = 0, previous = 0;
        s.SetPosition(trailer);
        Xfer_Int32(s, &start, kXferRead);
        Xfer_Int32(s, &previous, kXferRead);
        ++records;
        if (!previous) break;
        trailer = start - 8;
    }
    EXPECT_EQ(records, c.records);

    Undo_UndoLastStep();
    EXPECT_EQ(SceneState(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryRecordType, JournalRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

TEST_F(Journal, IndependentReaderSeesFramingAndContinuedSteps) {
    NodeHeader* e = Make(kKindGroup);
    JournalRoundTrip::AddChannel(e, kChannelScalar, 1000);
    Undo_BeginStep();
    Undo_RecordKeys(e, 1000);
    Undo_RecordParent(e);
    Undo_RecordChannelFlags(e, 1000);
    Undo_EndStep();
    EXPECT_EQ(RunReader(Undo_LogPath()), "types 10 14 33\n");

    Undo_ContinueStep();   // the bake adds to the user's last step
    Undo_RecordCurveTable(e, 1000);
    Undo_EndStep();
    EXPECT_EQ(RunReader(Undo_LogPath()), "types 10 14 33 13\n");

    Undo_BeginStep();      // a shorter step: stale bytes behind it are never read
    Undo_RecordChannelCreation(e, 1000);
    Undo_EndStep();
    EXPECT_EQ(RunReader(Undo_LogPath()), "types 30\n");
    Undo_UndoLastStep();
    EXPECT_EQ(RunReader(Undo_LogPath()), "empty\n");
    EXPECT_EQ(Scene_ElementChannels(e), nullptr);

    Undo_ContinueStep();   // after an undo: a new chain at offset 4
    Undo_RecordParent(e);
    Undo_EndStep();
    EXPECT_EQ(RunReader(Undo_LogPath()), "types 14\n");
}

TEST_F(Journal, DamagedChainEndsTheReplayWithoutHarm) {
    NodeHeader* e = Make(kKindGroup);
    NodeHeader* p = Make(kKindGroup);
    Undo_BeginStep();
    Undo_RecordParent(e);
    Undo_RecordParent(e);
    Undo_EndStep();
    Node_SetParent(e, p);
    // The last record's trailer now claims a start beyond itself.
    UndoStream& s = *Undo_Stream();
    s.SetPosition(0);
    int32_t length = 0;
    Xfer_Int32(s, &length, kXferRead);
    s.PatchUInt32At(0x7fff0000u, 4 + length - 8);
    Undo_UndoLastStep();
    EXPECT_EQ(Node_GetParent(e), p);   // nothing was replayed
    EXPECT_FALSE(Undo_CanUndo());
}

TEST_F(Journal, FailedRecordLeavesTheStepAsItWas) {
    NodeHeader* e = Make(kKindGroup);
    Undo_BeginStep();
    Undo_RecordParent(e);
    const int64_t before = Undo_Stream()->GetPosition();
    EXPECT_THROW(Undo_WriteRecord(kUndoParent, [](UndoStream& s) {
                     int32_t x = 1;
                     Xfer_Int32(s, &x, kXferWrite);
                     throw UndoIOError("disk full");
                 }),
                 UndoIOError);
    EXPECT_EQ(Undo_Stream()->GetPosition(), before);
    Undo_EndStep();
    EXPECT_EQ(RunReader(Undo_LogPath()), "types 14\n");
}

TEST_F(Journal, ReplayPostsWhatTheChangeBitsAsk) {
    NodeHeader* e = Make(kKindGroup);
    Undo_BeginStep();
    Undo_RecordParent(e);
    Undo_EndStep();
    Notify_DestroyHub();
    Undo_UndoLastStep();
    std::vector<std::pair<int32_t, intptr_t>> seen;
    while (!Notify_IsEmpty()) {
        int32_t code;
        intptr_t argument;
        Notify_PeekHead(&code, &argument, nullptr);
        Notify_RemoveHead();
        seen.emplace_back(code, argument);
    }
    using P = std::pair<int32_t, intptr_t>;
    // Bits 4, 9 (group), 22-25: hierarchy rebuild, views, layout, dialogs, then 41.
    const std::vector<P> expected{{33, 0}, {47, 140}, {1, 1}, {1, 2}, {1, 3}, {5, 4}, {1, 4}, {31, 0}, {23, 0},
                                  {29, 0}, {30, 0}, {17, 0}, {44, 0}, {51, 0}, {24, 1}, {24, 2}, {24, 3}, {13, 0},
                                  {16, 8100}, {10, 402}, {7, 0}, {41, 0}};
    EXPECT_EQ(seen, expected);
}
