// ENTITY: registration, ids, attribute chains, use counts, journalled changes, copies and the canonical dump.
#include "platform/kernel/Entity.h"

#include "platform/kernel/Attrib.h"
#include "platform/kernel/Journal.h"
#include "platform/kernel/SaveFile.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <vector>

// ---- Class registry ----------------------------------------------------------------------------------------
namespace {
std::vector<const entity_class_def*>& Registry() {
    static std::vector<const entity_class_def*> defs;
    return defs;
}
int& NextCode() {
    static int code = 1;
    return code;
}
long& NextId() {
    static long id = 1;
    return id;
}
}  // namespace

entity_class_def make_entity_class_def(const entity_class_def* parent, const char* type_id) {
    entity_class_def def{parent, type_id, parent ? parent->level + 1 : 0, NextCode()++};
    return def;
}

int entity_identity(const entity_class_def& def, int level) {
    if (level == 0) return def.code;
    if (level < 0) return def.parent ? entity_identity(*def.parent, level + 1) : -1;
    if (level > def.level) return -1;
    if (level == def.level) return def.code;
    return def.parent ? entity_identity(*def.parent, level) : -1;
}

bool kernel_register_class(const entity_class_def& def) {
    for (const entity_class_def* d : Registry())
        if (d == &def) return true;
    Registry().push_back(&def);
    return true;
}

const entity_class_def* find_entity_class(int code) {
    for (const entity_class_def* d : Registry())
        if (d->code == code) return d;
    return nullptr;
}

const entity_class_def* find_entity_class_by_name(const char* joined_id) {
    for (const entity_class_def* d : Registry()) {
        std::string name;
        for (const entity_class_def* p = d; p; p = p->parent) {
            if (!name.empty()) name += '-';
            name += p->type_id;
        }
        if (name == joined_id) return d;
    }
    return nullptr;
}

namespace {
std::vector<std::pair<const entity_class_def*, restore_function>>& RestoreTable() {
    static std::vector<std::pair<const entity_class_def*, restore_function>> table;
    return table;
}
int& GuardCount() {
    static int n = 0;
    return n;
}
}  // namespace

restore_def::restore_def(const entity_class_def& def, restore_function restore) {
    kernel_register_class(def);
    RestoreTable().emplace_back(&def, restore);
}

restore_function find_restore_function(const char* joined_id) {
    const entity_class_def* def = find_entity_class_by_name(joined_id);
    for (const auto& [d, f] : RestoreTable())
        if (d == def) return f;
    return nullptr;
}

nifty_mmgr_counter::nifty_mmgr_counter() { ++GuardCount(); }
nifty_mmgr_counter::~nifty_mmgr_counter() { --GuardCount(); }
int nifty_mmgr_counter::count() { return GuardCount(); }

const entity_class_def& ENTITY::class_def() {
    static const entity_class_def def = make_entity_class_def(nullptr, "entity");
    static const bool registered = kernel_register_class(def);
    (void)registered;
    return def;
}

// ---- Life ------------------------------------------------------------------------------------------------
ENTITY::ENTITY() : id_(NextId()++) {
    kernel_journal::register_entity(this);
    kernel_journal::record_create(this);
}

ENTITY::ENTITY(const ENTITY& o) : attrib_(o.attrib_), alive_(o.alive_), use_count_(o.use_count_), id_(o.id_), image_(true) {}

ENTITY& ENTITY::operator=(const ENTITY& o) {
    attrib_ = o.attrib_;
    alive_ = o.alive_;
    use_count_ = o.use_count_;
    return *this;
}

ENTITY::~ENTITY() {
    if (!image_) kernel_journal::unregister_entity(this);
}

void ENTITY::backup() { kernel_journal::record_change(this); }

void kernel_reset_copy_base(ENTITY& e) {
    e.attrib_ = nullptr;
    e.use_count_ = 0;
    e.alive_ = true;
}

long kernel_live_entity_count() { return kernel_journal::live_count(); }

// ---- Attributes ------------------------------------------------------------------------------------------
void ENTITY::add_attrib(ATTRIB* a) {
    if (!a) return;
    backup();
    if (!attrib_) {
        attrib_ = a;
        a->set_links(this, nullptr, nullptr);
        return;
    }
    ATTRIB* last = attrib_;
    while (last->next()) last = last->next();
    last->set_links(this, last->previous(), a);
    a->set_links(this, last, nullptr);
}

void ENTITY::remove_attrib(ATTRIB* a) {
    if (!a || a->entity() != this) return;
    ATTRIB* prev = a->previous();
    ATTRIB* next = a->next();
    if (prev) prev->set_links(this, prev->previous(), next);
    else {
        backup();
        attrib_ = next;
    }
    if (next) next->set_links(this, prev, next->next());
    a->set_links(nullptr, nullptr, nullptr);
}

// ---- Use counts and loss -------------------------------------------------------------------------------------
void ENTITY::set_use_count(int n) {
    backup();
    use_count_ = n;
}
void ENTITY::add() {
    backup();
    ++use_count_;
}
void ENTITY::remove(logical lose_if_zero) {
    backup();
    if (use_count_ > 0) --use_count_;
    if (use_count_ == 0 && lose_if_zero && is_use_counted()) lose();
}

void ENTITY::lose() {
    if (!alive_) return;
    backup();
    while (attrib_) {
        ATTRIB* a = attrib_;
        a->lose();
        // An attribute whose lose kept it on the chain is unhooked, so the walk ends.
        if (attrib_ == a) remove_attrib(a);
    }
    alive_ = false;
}

// ---- Copies ------------------------------------------------------------------------------------------------
ENTITY* copy_map::operator()(const ENTITY* from) const {
    if (!from) return nullptr;
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
}

void ENTITY::copy_scan(ENTITY_LIST& list, SCAN_TYPE reason, logical) const {
    for (ATTRIB* a = attrib_; a; a = a->next())
        if (reason != SCAN_COPY || a->copyable()) list.add(a);
}

void ENTITY::fix_common(const copy_map&) {}
void ENTITY::copy_common(ENTITY_LIST&, const ENTITY*) {}

void kernel_scan(const ENTITY* root, ENTITY_LIST& walk, SCAN_TYPE reason) {
    walk.add(const_cast<ENTITY*>(root));
    for (int i = 0; i < walk.count(); ++i) walk[i]->copy_scan(walk, reason);
}

void kernel_copy_entities(const ENTITY_LIST& roots, ENTITY_LIST& copies) {
    ENTITY_LIST walk;
    for (int i = 0; i < roots.count(); ++i) walk.add(roots[i]);
    for (int i = 0; i < walk.count(); ++i) walk[i]->copy_scan(walk, SCAN_COPY);
    copy_map map;
    std::vector<ENTITY*> made(walk.count(), nullptr);
    for (int i = 0; i < walk.count(); ++i) {
        made[i] = walk[i]->copy_data(walk, SCAN_COPY);
        map.set(walk[i], made[i]);
    }
    for (int i = 0; i < walk.count(); ++i) made[i]->fix_pointers(map);
    // Attribute chains: the copied attributes of each entity, in the original order.
    for (int i = 0; i < walk.count(); ++i) {
        if (is_entity_of<ATTRIB>(walk[i])) continue;
        for (ATTRIB* a = walk[i]->attrib(); a; a = a->next())
            if (ATTRIB* c = map.map(a)) made[i]->add_attrib(c);
    }
    copies.clear();
    for (int i = 0; i < roots.count(); ++i) copies.add(map(roots[i]));
}

// ---- Dump and debug ----------------------------------------------------------------------------------------
void entity_dump::begin_entity(int index, const ENTITY* e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "#%d %s", index, e->type_name());
    out_ += buf;
    if (with_ids_) {
        std::snprintf(buf, sizeof buf, " id=%ld", e->id());
        out_ += buf;
    }
}
void entity_dump::ref(const char* name, const ENTITY* e) {
    out_ += ' ';
    out_ += name;
    out_ += '=';
    if (!e) {
        out_ += '$';
        return;
    }
    const int i = walk_.lookup(e);
    char buf[48];
    if (i >= 0) std::snprintf(buf, sizeof buf, "#%d", i);
    else if (with_ids_) std::snprintf(buf, sizeof buf, "@%ld", e->id());
    else std::snprintf(buf, sizeof buf, "@");
    out_ += buf;
}
void entity_dump::real(const char* name, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s=%.17g", name, v);
    out_ += buf;
}
void entity_dump::integer(const char* name, long v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s=%ld", name, v);
    out_ += buf;
}
void entity_dump::text(const char* name, const std::string& v) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += v;
    out_ += '"';
}
void entity_dump::pos(const char* name, const position& p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, " %s=(%.17g %.17g %.17g)", name, p.x(), p.y(), p.z());
    out_ += buf;
}
void entity_dump::vec(const char* name, const vector& v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, " %s=[%.17g %.17g %.17g]", name, v.x(), v.y(), v.z());
    out_ += buf;
}

void ENTITY::dump_data(entity_dump& d) const {
    d.ref("attrib", attrib_);
    if (is_use_counted()) d.integer("uses", use_count_);
}

void ENTITY::debug_ent(FILE* fp) const {
    if (!fp) return;
    std::fprintf(fp, "%s id %ld%s\n", type_name(), id_, alive_ ? "" : " (deleted)");
}

std::string debug_dump(const ENTITY* root, bool with_ids) {
    if (!root) return std::string();
    ENTITY_LIST walk;
    kernel_scan(root, walk, SCAN_DUMP);
    entity_dump d(walk, with_ids);
    for (int i = 0; i < walk.count(); ++i) {
        d.begin_entity(i, walk[i]);
        walk[i]->dump_data(d);
        d.end_entity();
    }
    return d.str();
}

// ---- Saving ------------------------------------------------------------------------------------------------
void ENTITY::save() const {
    save_begin(0);
    // The class's id parts from its own down to level 1, then the common data.
    for (const entity_class_def* def = find_entity_class(identity(0)); def && def->level >= 1; def = def->parent)
        write_id_level(def->type_id, def->level);
    save_common();
    save_end();
}
void ENTITY::save_begin(int) const {
    if (FileInterface* f = get_savres_file()) f->begin_record(this);
}
void ENTITY::save_end() const {
    if (FileInterface* f = get_savres_file()) f->end_record(this);
}
void ENTITY::save_common() const { write_pointer(attrib_); }
void ENTITY::restore_common() {
    // The attribute link is restored by the file reader's second pass.
    read_pointer();
}

void ENTITY::apply_transform(const transf&, ENTITY_LIST&) {}

int ENTITY::call_method(const METHOD_ID& id, const METHOD_ARGS& args) {
    if (!id.arg_type || !args.id || std::strcmp(id.arg_type, args.id) != 0) return 0;
    return 0;  // the layer's method tables are empty
}
