// Save files: SAT text and SAB binary round trips of a model with every record kind, the binary encoding,
// save versions, an outside reader of the text grammar, and damaged files.
#include "platform/kernel/SabFile.h"
#include "platform/kernel/SatFile.h"
#include "platform/kernel/tests/KernelTestSupport.h"
#include "platform/kernel/tests/SaveModels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace kernel_test;

namespace {

class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        api_start_modeller(0);
        api_save_version(6, 0);
        api_set_int_option("bin#ary_format", 0);
        init_warnings();
    }
    void TearDown() override {
        api_set_int_option("bin#ary_format", 0);
        api_stop_modeller();
    }
};

// Saving, restoring and saving again gives the same bytes, and the restored model dumps like the original but
// for ids: in text, and in binary in both byte orders.
TEST_F(SaveFiles, EveryRecordKindRoundTripsByteForByte) {
    const ENTITY_LIST model = ListOf(MakeEveryKindModel());
    const std::string want_dump = DumpAll(model);
    struct Case {
        const char* name;
        bool text;
        int order;
    } cases[] = {{"sat", true, 0}, {"sab big-endian", false, 1}, {"sab little-endian", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api_set_int_option("bin#ary_format", c.order);
        const std::string first = SaveToString(model, c.text);
        ASSERT_FALSE(first.empty());
        ENTITY_LIST back;
        ASSERT_TRUE(RestoreFromString(first, c.text, back).ok()) << last_file_error_detail();
        ASSERT_EQ(back.count(), model.count());
        for (int i = 0; i < back.count(); ++i) EXPECT_NE(back[i], model[i]);
        EXPECT_EQ(DumpAll(back), want_dump);
        EXPECT_EQ(SaveToString(back, c.text), first);
        int* none = nullptr;
        EXPECT_EQ(get_warnings(none), 0);
    }
}

TEST_F(SaveFiles, BinaryByteOrderFollowsTheOptionAndIsFoundByTheReader) {
    ENTITY_LIST one;
    one.add(MakeSquareSheet(2));
    api_set_int_option("bin#ary_format", 1);
    const std::string be = SaveToString(one, false);
    api_set_int_option("bin#ary_format", 2);
    const std::string le = SaveToString(one, false);
    ASSERT_GE(be.size(), 31u);
    EXPECT_EQ(be.substr(0, 15), "ACIS BinaryFile");
    // The first header number is the save version, 600.
    EXPECT_EQ(be.substr(15, 4), std::string("\x00\x00\x02\x58", 4));
    EXPECT_EQ(le.substr(15, 4), std::string("\x58\x02\x00\x00", 4));
    EXPECT_NE(be, le);
    for (const std::string* data : {&be, &le}) {
        ENTITY_LIST back;
        ASSERT_TRUE(RestoreFromString(*data, false, back).ok());
        EXPECT_EQ(DumpAll(back), DumpAll(one));
    }
}

// The tagged encoding: text lengths pick their tag, type ids are split into parts, and a header without the
// signature leaves the file where it was.
TEST_F(SaveFiles, BinaryTagsOfTextsIdsAndHeader) {
    FILE* f = std::tmpfile();
    {
        SabFile sab(f);
        sab.write_string(std::string(255, 'a').c_str());
        sab.write_string(std::string(256, 'b').c_str());
        sab.write_string(std::string(65536, 'c').c_str());
        sab.write_id("color-ov-attrib", 1);
        sab.write_id("color-ov", 2);
    }
    std::rewind(f);
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
    size_t at = 0;
    EXPECT_EQ(bytes[at], 7);
    at += 2 + 255;
    EXPECT_EQ(bytes[at], 8);
    at += 3 + 256;
    EXPECT_EQ(bytes[at], 9);
    at += 5 + 65536;
    const unsigned char ids[] = {14, 5, 'c', 'o', 'l', 'o', 'r', 14, 2, 'o', 'v', 13, 6, 'a', 't', 't', 'r', 'i', 'b',
                                 14, 5, 'c', 'o', 'l', 'o', 'r', 14, 2, 'o', 'v'};
    ASSERT_EQ(bytes.size(), at + sizeof ids);
    EXPECT_EQ(0, std::memcmp(bytes.data() + at, ids, sizeof ids));
    std::rewind(f);
    {
        SabFile sab(f);
        EXPECT_EQ(sab.read_string().size(), 255u);
        char buf[300];
        EXPECT_EQ(sab.read_string(buf, 0), 256);  // capacity 0: no limit
        EXPECT_EQ(sab.read_string().size(), 65536u);
        EXPECT_EQ(sab.read_id(), "color-ov-attrib");
        // An id whose last part is tagged "more" runs on into whatever follows: here the end of the file.
        API_BEGIN
            sab.read_id();
        API_END
        EXPECT_EQ(result.error_number(), kernel_fileio_errmod.message_code(1));
    }
    std::fclose(f);

    FILE* g = std::tmpfile();
    std::fputs("not a binary save file at all, long enough", g);
    std::rewind(g);
    SabFile sab(g);
    int a, b, c, d;
    EXPECT_FALSE(sab.read_header(a, b, c, d));
    EXPECT_EQ(std::ftell(g), 0);
    std::fclose(g);
}

TEST_F(SaveFiles, ReadStringIntoABufferTooSmallIsRefused) {
    FILE* f = std::tmpfile();
    {
        SabFile sab(f);
        sab.write_string("four");
    }
    std::rewind(f);
    SabFile sab(f);
    char buf[8];
    API_BEGIN
        sab.read_string(buf, 4);  // the terminator would not fit
    API_END
    EXPECT_EQ(result.error_number(), kernel_fileio_errmod.message_code(0));
    std::fclose(f);
}

TEST_F(SaveFiles, SaveVersionIsWrittenAndOnlyKnownOnesAreTaken) {
    ENTITY_LIST one;
    one.add(MakeSquareSheet(1));
    ASSERT_TRUE(api_save_version(4, 0).ok());
    EXPECT_EQ(SaveToString(one, true).substr(0, 4), "400 ");
    EXPECT_EQ(api_save_version(7, 0).error_number(), kernel_fileio_errmod.message_code(7));
    EXPECT_EQ(api_save_version(5, 1).error_number(), kernel_fileio_errmod.message_code(7));
    EXPECT_EQ(get_save_version(), 400);
    api_save_version(5, 0);
    const std::string v5 = SaveToString(one, true);
    EXPECT_EQ(v5.substr(0, 4), "500 ");
    ENTITY_LIST back;
    EXPECT_TRUE(RestoreFromString(v5, true, back).ok());
    // Any other version in a header is refused.
    std::string v7 = v5;
    v7.replace(0, 3, "700");
    ENTITY_LIST none;
    EXPECT_EQ(RestoreFromString(v7, true, none).error_number(), kernel_fileio_errmod.message_code(7));
    EXPECT_EQ(none.count(), 0);
}

TEST_F(SaveFiles, FileInfoAndCrlfLineEnds) {
    FileInfo info;
    info.product_id = "Orvane Duzorav";
    info.units = 25.4;
    api_set_file_info(FileId | FileUnits, info);
    ENTITY_LIST one;
    one.add(MakeBlock(position(0, 0, 0), position(1, 1, 1)));
    const std::string sat = SaveToString(one, true);
    EXPECT_NE(sat.find("@14 Orvane Duzorav 25.399999999999999"), std::string::npos);
    std::string crlf;
    for (char c : sat) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ENTITY_LIST back;
    ASSERT_TRUE(RestoreFromString(crlf, true, back).ok()) << last_file_error_detail();
    EXPECT_EQ(SaveToString(back, true), sat);
}

// Restores append the top-level entities in file order after what the list held.
TEST_F(SaveFiles, RestoreAppendsInFileOrder) {
    std::vector<BODY*> bodies = {MakeSquareSheet(1), MakeWireBody(), MakeSquareSheet(2)};
    const std::string sat = SaveToString(ListOf(bodies), true);
    ENTITY_LIST list;
    ENTITY* before = MakeSquareSheet(3);
    list.add(before);
    ASSERT_TRUE(RestoreFromString(sat, true, list).ok());
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list[0], before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(debug_dump(list[i + 1], false), debug_dump(bodies[static_cast<size_t>(i)], false));
}

// A reader written in python from the grammar in the README parses the text file and counts records by type.
TEST_F(SaveFiles, OutsideReaderCountsRecordsByType) {
    const ENTITY_LIST model = ListOf(MakeEveryKindModel());
    const auto dir = TempDir("satreader");
    const auto path = dir / "model.sat";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(api_save_entity_list(f, TRUE, model).ok());
        std::fclose(f);
    }
    std::map<std::string, int> want;
    ENTITY_LIST walk;
    for (int i = 0; i < model.count(); ++i) walk.add(model[i]);
    for (int i = 0; i < walk.count(); ++i) walk[i]->copy_scan(walk, SCAN_DUMP);
    for (int i = 0; i < walk.count(); ++i) {
        std::string id;
        for (const entity_class_def* d = find_entity_class(walk[i]->identity(0)); d && d->level >= 1; d = d->parent)
            id += std::string(id.empty() ? "" : "-") + d->type_id;
        ++want[id];
    }
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(src ? src : ".") + "/platform/kernel/tests/sat_reader.py";
    const auto out = dir / "counts.txt";
    const std::string cmd = "python3 '" + script + "' '" + path.string() + "' > '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::map<std::string, int> got;
    std::string type;
    int n;
    while (in >> type >> n) got[type] = n;
    EXPECT_EQ(got, want);
    std::filesystem::remove_all(dir);
}

// Damaged files fail with a file error, leave no entity behind and never read out of bounds.
TEST_F(SaveFiles, DamagedFilesFailCleanly) {
    ENTITY_LIST model = ListOf(MakeEveryKindModel());
    const std::string sat = SaveToString(model, true);
    const std::string sab = SaveToString(model, false);
    auto replace_first = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    std::string count_beyond = sat;
    count_beyond.replace(sat.find(' '), sat.find(' ', sat.find(' ') + 1) - sat.find(' '), " 99999999");
    struct Case {
        const char* name;
        std::string data;
        bool text;
        int error;  // file error message
    } cases[] = {
        {"sat cut in the header", sat.substr(0, 5), true, 1},
        {"sat cut in a record", sat.substr(0, sat.size() / 2), true, 1},
        {"sat cut before the end record", sat.substr(0, sat.rfind("end_of_data")), true, 1},
        // Cut short, the binary file no longer holds the data its next count announces.
        {"sab cut short", sab.substr(0, sab.size() * 2 / 3), false, 4},
        {"sab signature only", sab.substr(0, 20), false, 7},
        {"record count beyond the data", count_beyond, true, 8},
        {"pointer out of range", replace_first(sat, "$1 ", "$4000 "), true, 6},
        {"negative pointer", replace_first(sat, "$1 ", "$-7 "), true, 6},
        {"real where a pointer stands", replace_first(sat, "$1 ", "1.5 "), true, 4},
        {"knot count off by one", replace_first(sat, " 4 8 \n", " 4 9 \n"), true, 4},
        {"control point count beyond the data", replace_first(sat, " 4 8 \n", " 40000000 40000004 \n"), true, 4},
        {"pointer to the wrong kind", replace_first(sat, "-0 body $5 $4 ", "-0 body $5 $5 "), true, 6},
        {"garbage", std::string("\x01\x02 # $ @99999999999 {"), true, 4},
    };
    const long live = kernel_live_entity_count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ENTITY_LIST back;
        const outcome r = RestoreFromString(c.data, c.text, back);
        EXPECT_EQ(r.error_number(), kernel_fileio_errmod.message_code(c.error)) << last_file_error_detail();
        EXPECT_EQ(back.count(), 0);
        EXPECT_EQ(kernel_live_entity_count(), live);
    }
}

// Links that run round a cycle are refused: a face list whose last face points back at the first, and an
// attribute that owns itself.
TEST_F(SaveFiles, CyclesInTheGraphAreRefused) {
    ENTITY_LIST one;
    one.add(MakeBlock(position(0, 0, 0), position(1, 1, 1)));
    const std::string sat = SaveToString(one, true);
    // Record 3 is the first face (body, lump, shell, face...): its next pointer is the second field.
    std::istringstream lines(sat);
    std::string line, out;
    std::string first_face_index;
    while (std::getline(lines, line)) {
        if (line.rfind("-3 face ", 0) == 0) first_face_index = "$3";
        out += line + "\n";
    }
    ASSERT_EQ(first_face_index, "$3");
    // The last face's next is $-1: point it back at the first face.
    const size_t last_face = out.rfind(" face ");
    const size_t next_at = out.find("$-1", out.find(' ', last_face + 6));
    std::string cyclic = out;
    cyclic.replace(next_at, 3, "$3");
    ENTITY_LIST back;
    const long live = kernel_live_entity_count();
    EXPECT_EQ(RestoreFromString(cyclic, true, back).error_number(), kernel_fileio_errmod.message_code(6));
    EXPECT_NE(last_file_error_detail().find("cycle"), std::string::npos) << last_file_error_detail();
    EXPECT_EQ(kernel_live_entity_count(), live);

    ENTITY_LIST two;
    BODY* b = MakeSquareSheet(1);
    new ATTRIB_GEN_INTEGER(b, "n", 1);
    two.add(b);
    const std::string with_attr = SaveToString(two, true);
    const size_t at = with_attr.find("integer_attrib-name_attrib-attrib ");
    ASSERT_NE(at, std::string::npos);
    // Its links: attribute link, owner, next, previous. Make the owner the attribute itself.
    const size_t seq_start = with_attr.rfind('-', at - 2);
    const std::string self = "$" + with_attr.substr(seq_start + 1, at - seq_start - 2);
    std::string owned_by_self = with_attr;
    const size_t owner_at = owned_by_self.find(' ', owned_by_self.find(' ', at) + 1) + 1;
    owned_by_self.replace(owner_at, owned_by_self.find(' ', owner_at) - owner_at, self);
    ENTITY_LIST back2;
    EXPECT_EQ(RestoreFromString(owned_by_self, true, back2).error_number(), kernel_fileio_errmod.message_code(6));
    EXPECT_EQ(back2.count(), 0);
}

// A record of an unknown type is skipped to its terminator with a warning; the rest reads.
TEST_F(SaveFiles, UnknownRecordTypesAreSkippedWithAWarning) {
    ENTITY_LIST one;
    BODY* b = MakeSquareSheet(1);
    new ATTRIB_GEN_STRING(b, "EntityName", "Plate");
    one.add(b);
    std::string sat = SaveToString(one, true);
    const size_t at = sat.find("string_attrib-name_attrib-attrib ");
    ASSERT_NE(at, std::string::npos);
    sat.replace(at, std::strlen("string_attrib-name_attrib-attrib"), "mystery_attrib-name_attrib-attrib");
    ENTITY_LIST back;
    ASSERT_TRUE(RestoreFromString(sat, true, back).ok()) << last_file_error_detail();
    ASSERT_EQ(back.count(), 1);
    err_mess_type* warnings = nullptr;
    ASSERT_EQ(get_warnings(warnings), 1);
    EXPECT_EQ(warnings[0], kernel_fileio_errmod.message_code(10));
    EXPECT_NE(get_warning_details()[0].find("mystery_attrib"), std::string::npos);
    EXPECT_EQ(back[0]->attrib(), nullptr);  // the chain stops at the record it could not read
    init_warnings();
    EXPECT_EQ(get_warnings(warnings), 0);
}

}  // namespace
