// The modeller's entity and attribute classes on the kernel: identities, framing of saved records, the colour
// attribute's data, copies and notifications.
#include "modeler/scene/AttribMaterial.h"
#include "platform/kernel/KernelApi.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Records every value written, and answers reads from what was recorded.
class RecordingFile : public FileInterface {
public:
    std::vector<std::string> written;
    std::deque<double> reals;
    void write_id(const char* id, int level) override { written.push_back("id " + std::string(id) + " " + std::to_string(level)); }
    void write_int(int v) override { written.push_back("int " + std::to_string(v)); }
    void write_long(long v) override { written.push_back("long " + std::to_string(v)); }
    void write_real(double v) override {
        char buf[64];
        std::snprintf(buf, sizeof buf, "real %.17g", v);
        written.push_back(buf);
        reals.push_back(v);
    }
    void write_logical(logical v, const char* f, const char* t) override { written.push_back(v ? t : f); }
    void write_string(const char* s) override { written.push_back(std::string("string ") + s); }
    void write_position(const position&) override { written.push_back("position"); }
    void write_vector(const vector&) override { written.push_back("vector"); }
    void write_pointer(long index) override { written.push_back("pointer " + std::to_string(index)); }
    void write_newline(int) override {}
    int read_int() override { return 0; }
    long read_long() override { return 0; }
    double read_real() override {
        if (reals.empty()) sys_error(kernel_fileio_errmod.message_code(5));
        const double v = reals.front();
        reals.pop_front();
        return v;
    }
    logical read_logical(const char*, const char*) override { return FALSE; }
    std::string read_string() override { return {}; }
    position read_position() override { return {}; }
    vector read_vector() override { return {}; }
    long read_pointer() override { return -1; }
};

class ModelerAttribs : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override {
        set_savres_file(nullptr);
        api_stop_modeller();
    }
};

TEST_F(ModelerAttribs, IdentityAnswersByLevel) {
    ATTRIB_MATERIAL m;
    EXPECT_EQ(m.identity(0), ATTRIB_MATERIAL_TYPE);
    EXPECT_EQ(m.identity(3), ATTRIB_MATERIAL_TYPE);
    EXPECT_EQ(m.identity(4), -1);
    EXPECT_EQ(m.identity(2), ATTRIB_OV_TYPE);
    EXPECT_EQ(m.identity(-1), ATTRIB_OV_TYPE);
    EXPECT_EQ(m.identity(1), ATTRIB_TYPE);
    EXPECT_NE(ATTRIB_OV_TYPE, ENTITY_OV_TYPE);
    EXPECT_STREQ(m.type_name(), "color");
    EXPECT_EQ(ENTITY_OV::class_def().level, 1);
    EXPECT_EQ(ATTRIB_OV::class_def().level, 2);
    EXPECT_EQ(ATTRIB_MATERIAL::class_def().level, 3);
    EXPECT_EQ(find_entity_class_by_name("color-ov-attrib-entity"), &ATTRIB_MATERIAL::class_def());
    EXPECT_EQ(is_ATTRIB_MATERIAL(&m), 1);
    EXPECT_EQ(is_ATTRIB_OV(&m), 1);
    EXPECT_EQ(is_ENTITY_OV(&m), 0);
    EXPECT_EQ(is_ATTRIB_MATERIAL(nullptr), 0);
    ENTITY_OV plain;
    EXPECT_EQ(is_ENTITY_OV(&plain), 1);
    EXPECT_EQ(plain.identity(1), ENTITY_OV_TYPE);
    EXPECT_EQ(plain.identity(2), -1);
}

TEST_F(ModelerAttribs, ColourIsSavedAsRealsAlphaRedGreenBlueAndReadBack) {
    APOINT* owner = new APOINT(position());
    auto* m = new ATTRIB_MATERIAL(owner);
    ColorARGB c;
    c.Set(1.0f, 0.8f, 0.2f, 0.2f);
    m->SetColor(c);
    RecordingFile file;
    set_savres_file(&file);
    m->save();
    auto real = [](float f) {
        char b[64];
        std::snprintf(b, sizeof b, "real %.17g", double(f));
        return std::string(b);
    };
    // Each channel is written as the double of its float.
    // Outside a save no entity has an index: the attribute link, owner, next and previous are all -1.
    const std::vector<std::string> want = {"id color 3", "id ov 2", "id attrib 1", "pointer -1", "pointer -1",
                                           "pointer -1", "pointer -1", real(1.0f), real(0.8f), real(0.2f), real(0.2f)};
    EXPECT_EQ(file.written, want);
    restore_function restore = find_restore_function("color-ov-attrib-entity");
    ASSERT_EQ(restore, &ATTRIB_MATERIAL::restore);
    ENTITY* back = restore();
    const ColorARGB& r = static_cast<ATTRIB_MATERIAL*>(back)->GetColor();
    EXPECT_EQ(r.alpha, 1.0f);
    EXPECT_EQ(r.red, 0.8f);
    EXPECT_EQ(r.green, 0.2f);
    EXPECT_EQ(r.blue, 0.2f);
    // An attribute whose colour was never set saves four zeros.
    ATTRIB_MATERIAL blank;
    file.written.clear();
    blank.save();
    EXPECT_EQ(std::vector<std::string>(file.written.end() - 4, file.written.end()),
              std::vector<std::string>(4, "real 0"));
}

TEST_F(ModelerAttribs, FoundByTypeCodesCopiedWithBodiesAndNotGivenToSplitPieces) {
    APOINT* a = new APOINT(position());
    APOINT* b = new APOINT(position(1, 0, 0));
    auto* m = new ATTRIB_MATERIAL(a);
    ColorARGB c;
    c.Set(1, 0.5f, 0.25f, 0.125f);
    m->SetColor(c);
    EXPECT_EQ(find_attrib(a, ATTRIB_OV_TYPE, ATTRIB_MATERIAL_TYPE, -1, -1), m);
    EXPECT_EQ(find_attrib(b, ATTRIB_OV_TYPE, ATTRIB_MATERIAL_TYPE, -1, -1), nullptr);
    split_attrib(a, b);
    EXPECT_EQ(find_attrib(b, ATTRIB_OV_TYPE, ATTRIB_MATERIAL_TYPE, -1, -1), nullptr);
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(a, copy).ok());
    auto* mc = static_cast<ATTRIB_MATERIAL*>(find_attrib(copy, ATTRIB_OV_TYPE, ATTRIB_MATERIAL_TYPE, -1, -1));
    ASSERT_NE(mc, nullptr);
    EXPECT_NE(mc, m);
    EXPECT_EQ(mc->GetColor().red, 0.5f);
    auto* dup = static_cast<ATTRIB_MATERIAL*>(m->make_copy());
    EXPECT_EQ(dup->GetColor().blue, 0.125f);
    EXPECT_EQ(dup->entity(), nullptr);
    dup->lose();  // never attached: nothing happens, the data stays
    EXPECT_FALSE(dup->is_deleted());
    EXPECT_EQ(dup->GetColor().blue, 0.125f);
    m->lose();
    EXPECT_TRUE(m->is_deleted());
    EXPECT_EQ(a->attrib(), nullptr);
}

}  // namespace
