// Attributes: the chain member, the generic named attributes, lookups and owner notifications.
#include "platform/kernel/Attrib.h"

#include "platform/kernel/SaveFile.h"

#include <cstring>
#include <vector>

KERNEL_ENTITY_DEF(ATTRIB, ENTITY, "attrib")
KERNEL_ENTITY_DEF(ATTRIB_GEN_NAME, ATTRIB, "name_attrib")
KERNEL_ENTITY_DEF(ATTRIB_GEN_INTEGER, ATTRIB_GEN_NAME, "integer_attrib")
KERNEL_ENTITY_DEF(ATTRIB_GEN_REAL, ATTRIB_GEN_NAME, "real_attrib")
KERNEL_ENTITY_DEF(ATTRIB_GEN_STRING, ATTRIB_GEN_NAME, "string_attrib")

// ---- ATTRIB ------------------------------------------------------------------------------------------------
ATTRIB::ATTRIB(ENTITY* owner) {
    if (owner) owner->add_attrib(this);
}

void ATTRIB::set_links(ENTITY* owner, ATTRIB* prev, ATTRIB* next) {
    backup();
    entity_ = owner;
    prev_ = prev;
    next_ = next;
}

void ATTRIB::unhook() {
    if (entity_) entity_->remove_attrib(this);
}

void ATTRIB::lose() {
    if (is_deleted()) return;
    unhook();
    ENTITY::lose();
}

void ATTRIB::split_owner(ENTITY*) {}
void ATTRIB::merge_owner(ENTITY*, logical) {}
void ATTRIB::trans_owner(const transf&) {}
void ATTRIB::copy_owner(ENTITY*) {}

void ATTRIB::dump_data(entity_dump& d) const {
    ENTITY::dump_data(d);
    d.ref("owner", entity_);
    d.ref("next", next_);
}

void ATTRIB::save() const {
    save_begin(0);
    // The class's own id parts down to level 2; save_common adds "attrib" at level 1.
    for (const entity_class_def* def = find_entity_class(identity(0)); def && def->level >= 2; def = def->parent)
        write_id_level(def->type_id, def->level);
    save_common();
    save_end();
}
void ATTRIB::save_common() const {
    write_id_level("attrib", 1);
    save_links();
}
void ATTRIB::save_links() const {
    ENTITY::save_common();
    write_pointer(entity_);
    write_pointer(next_);
    write_pointer(prev_);
}
void ATTRIB::restore_common() {
    ENTITY::restore_common();
    read_pointer();
    read_pointer();
    read_pointer();
}

// ---- Lookups -----------------------------------------------------------------------------------------------
namespace {
bool MatchesCode(const ATTRIB* a, int code) {
    if (code == -1) return true;
    const entity_class_def* def = find_entity_class(code);
    return def && a->identity(def->level) == code;
}
bool Matches(const ATTRIB* a, int t, int s, int ss, int sss) {
    return MatchesCode(a, t) && MatchesCode(a, s) && MatchesCode(a, ss) && MatchesCode(a, sss);
}
}  // namespace

ATTRIB* find_attrib(const ENTITY* e, int type, int subtype, int subsubtype, int subsubsubtype) {
    if (!e) return nullptr;
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (Matches(a, type, subtype, subsubtype, subsubsubtype)) return a;
    return nullptr;
}

ATTRIB* find_next_attrib(const ATTRIB* after, int type, int subtype, int subsubtype, int subsubsubtype) {
    if (!after) return nullptr;
    for (ATTRIB* a = after->next(); a; a = a->next())
        if (Matches(a, type, subtype, subsubtype, subsubsubtype)) return a;
    return nullptr;
}

ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* e, const char* name) {
    if (!e || !name) return nullptr;
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (is_entity_of<ATTRIB_GEN_NAME>(a)) {
            auto* n = static_cast<ATTRIB_GEN_NAME*>(a);
            if (std::strcmp(n->name(), name) == 0) return n;
        }
    return nullptr;
}

ATTRIB_GEN_NAME* find_next_named_attrib(const ATTRIB_GEN_NAME* after) {
    if (!after) return nullptr;
    for (ATTRIB* a = after->next(); a; a = a->next())
        if (is_entity_of<ATTRIB_GEN_NAME>(a)) {
            auto* n = static_cast<ATTRIB_GEN_NAME*>(a);
            if (std::strcmp(n->name(), after->name()) == 0) return n;
        }
    return nullptr;
}

// ---- Notifications -----------------------------------------------------------------------------------------
namespace {
// The chain as it is now: notifications may add to or remove from it while they run.
std::vector<ATTRIB*> Chain(const ENTITY* e) {
    std::vector<ATTRIB*> out;
    for (ATTRIB* a = e ? e->attrib() : nullptr; a; a = a->next()) out.push_back(a);
    return out;
}
}  // namespace

void split_attrib(ENTITY* owner, ENTITY* new_piece) {
    for (ATTRIB* a : Chain(owner))
        if (!a->is_deleted() && a->entity() == owner) a->split_owner(new_piece);
}

void merge_attrib(ENTITY* survivor, ENTITY* merged_away) {
    for (ATTRIB* a : Chain(merged_away))
        if (!a->is_deleted() && a->entity() == merged_away) a->merge_owner(survivor, TRUE);
    for (ATTRIB* a : Chain(survivor))
        if (!a->is_deleted() && a->entity() == survivor) a->merge_owner(merged_away, FALSE);
}

void trans_attrib(ENTITY* owner, const transf& t) {
    for (ATTRIB* a : Chain(owner))
        if (!a->is_deleted() && a->entity() == owner) a->trans_owner(t);
}

// ---- Generic named attributes ------------------------------------------------------------------------------
ATTRIB_GEN_NAME::ATTRIB_GEN_NAME() = default;
ATTRIB_GEN_NAME::ATTRIB_GEN_NAME(ENTITY* owner, const char* name, split_action sa, merge_action ma, trans_action ta,
                                 copy_action ca)
    : ATTRIB(owner), name_(name ? name : ""), split_(sa), merge_(ma), trans_(ta), copy_(ca) {}

ATTRIB_GEN_NAME* ATTRIB_GEN_NAME::duplicate_on(ENTITY* owner) const {
    return new ATTRIB_GEN_NAME(owner, name_.c_str(), split_, merge_, trans_, copy_);
}

void ATTRIB_GEN_NAME::split_owner(ENTITY* new_piece) {
    switch (split_) {
    case SplitLose: lose(); break;
    case SplitKeep: break;
    case SplitCopy:
        if (new_piece) duplicate_on(new_piece);
        break;
    }
}

void ATTRIB_GEN_NAME::merge_owner(ENTITY* other, logical deleting_owner) {
    switch (merge_) {
    case MergeLose: lose(); break;
    case MergeKeepKept:
        if (deleting_owner) lose();
        break;
    case MergeKeepAll:
        if (deleting_owner && other) {
            unhook();
            other->add_attrib(this);
        }
        break;
    }
}

void ATTRIB_GEN_NAME::trans_owner(const transf& t) {
    switch (trans_) {
    case TransLose: lose(); break;
    case TransIgnore: break;
    case TransApply: transform_value(t); break;
    }
}

void ATTRIB_GEN_NAME::dump_data(entity_dump& d) const {
    ATTRIB::dump_data(d);
    d.text("name", name_);
    d.integer("actions", split_ * 1000 + merge_ * 100 + trans_ * 10 + copy_);
}

ATTRIB_GEN_INTEGER::ATTRIB_GEN_INTEGER() = default;
ATTRIB_GEN_INTEGER::ATTRIB_GEN_INTEGER(ENTITY* owner, const char* name, int value, split_action sa, merge_action ma,
                                       trans_action ta, copy_action ca)
    : ATTRIB_GEN_NAME(owner, name, sa, ma, ta, ca), value_(value) {}
void ATTRIB_GEN_INTEGER::set_value(int v) {
    backup();
    value_ = v;
}
ATTRIB_GEN_NAME* ATTRIB_GEN_INTEGER::duplicate_on(ENTITY* owner) const {
    return new ATTRIB_GEN_INTEGER(owner, name(), value_, split_act(), merge_act(), trans_act(), copy_act());
}
void ATTRIB_GEN_INTEGER::dump_data(entity_dump& d) const {
    ATTRIB_GEN_NAME::dump_data(d);
    d.integer("value", value_);
}

ATTRIB_GEN_REAL::ATTRIB_GEN_REAL() = default;
ATTRIB_GEN_REAL::ATTRIB_GEN_REAL(ENTITY* owner, const char* name, double value, split_action sa, merge_action ma,
                                 trans_action ta, copy_action ca)
    : ATTRIB_GEN_NAME(owner, name, sa, ma, ta, ca), value_(value) {}
void ATTRIB_GEN_REAL::set_value(double v) {
    backup();
    value_ = v;
}
ATTRIB_GEN_NAME* ATTRIB_GEN_REAL::duplicate_on(ENTITY* owner) const {
    return new ATTRIB_GEN_REAL(owner, name(), value_, split_act(), merge_act(), trans_act(), copy_act());
}
void ATTRIB_GEN_REAL::dump_data(entity_dump& d) const {
    ATTRIB_GEN_NAME::dump_data(d);
    d.real("value", value_);
}

ATTRIB_GEN_STRING::ATTRIB_GEN_STRING() = default;
ATTRIB_GEN_STRING::ATTRIB_GEN_STRING(ENTITY* owner, const char* name, const char* value, split_action sa,
                                     merge_action ma, trans_action ta, copy_action ca)
    : ATTRIB_GEN_NAME(owner, name, sa, ma, ta, ca), value_(value ? value : "") {}
void ATTRIB_GEN_STRING::set_value(const char* v) {
    backup();
    value_ = v ? v : "";
}
ATTRIB_GEN_NAME* ATTRIB_GEN_STRING::duplicate_on(ENTITY* owner) const {
    return new ATTRIB_GEN_STRING(owner, name(), value_.c_str(), split_act(), merge_act(), trans_act(), copy_act());
}
void ATTRIB_GEN_STRING::dump_data(entity_dump& d) const {
    ATTRIB_GEN_NAME::dump_data(d);
    d.text("value", value_);
}
