// ENTITY, the root of the kernel layer's entity graph: serial ids, registered type codes with levels, the
// attribute chain, use counts, journalled changes, copies and the canonical dump.
//
// Every class of the graph (the layer's own and the modelling program's) declares itself with
// KERNEL_ENTITY_DECL in its body and KERNEL_ENTITY_DEF in one source file. Type codes are handed out when a
// class is first registered; a class's definition always registers its parent first, so codes and levels are
// right whatever order static initialisers run in.
//
// Changes: every setter calls backup() before it writes, so the journal holds the entity's before image
// (see Journal.h). State that the journal swaps lives in ordinary data members, copied by the class's
// assignment operator; the id and the journal's own bookkeeping never move.
#pragma once

#include "platform/kernel/EntityList.h"
#include "platform/kernel/KernelValues.h"

#include <cstdio>
#include <string>
#include <unordered_map>

class ENTITY;
class ATTRIB;
class FileInterface;

// A registered class: parent, type id text, level below the root and type code.
struct entity_class_def {
    const entity_class_def* parent;
    const char* type_id;
    int level;
    int code;
};

// Registers a class under its parent; answers the definition with a fresh type code.
entity_class_def make_entity_class_def(const entity_class_def* parent, const char* type_id);
// Adds a definition to the registry (answers true).
bool kernel_register_class(const entity_class_def& def);
// identity(level) of a class: 0 gives the own code, a negative level asks the parent one level nearer,
// a level deeper than the class gives -1, the class's own level its code, a shallower one the ancestor's.
int entity_identity(const entity_class_def& def, int level);
// The class with this type code, or null.
const entity_class_def* find_entity_class(int code);
// The class with this type id whose ancestors' ids, joined with '-', give the rest ("color-ov-attrib").
const entity_class_def* find_entity_class_by_name(const char* joined_id);

enum SCAN_TYPE { SCAN_COPY = 0, SCAN_DUMP = 1, SCAN_DELETE = 2 };
enum BULLETIN_TYPE { NO_BULLETIN = 0, CREATE_BULLETIN = 1, CHANGE_BULLETIN = 2, DELETE_BULLETIN = 3 };

// Maps original entities to their copies while a set of entities is copied (null for one not copied).
class copy_map {
public:
    void set(const ENTITY* from, ENTITY* to) { map_[from] = to; }
    ENTITY* operator()(const ENTITY* from) const;
    template <class T> T* map(T* from) const { return static_cast<T*>((*this)(from)); }

private:
    std::unordered_map<const ENTITY*, ENTITY*> map_;
};

// Writes the canonical dump of a walk: references as walk indices, reals exactly.
class entity_dump {
public:
    entity_dump(const ENTITY_LIST& walk, bool with_ids) : walk_(walk), with_ids_(with_ids) {}
    void ref(const char* name, const ENTITY* e);
    void real(const char* name, double v);
    void integer(const char* name, long v);
    void text(const char* name, const std::string& v);
    void pos(const char* name, const position& p);
    void vec(const char* name, const vector& v);
    void begin_entity(int index, const ENTITY* e);
    void end_entity() { out_ += '\n'; }
    const std::string& str() const { return out_; }

private:
    const ENTITY_LIST& walk_;
    bool with_ids_;
    std::string out_;
};

// Method calls by name (call_method); the layer keeps the tables empty.
struct METHOD_ID {
    const char* name;
    const char* arg_type;
};
struct METHOD_ARGS {
    const char* id;
};

class ENTITY {
public:
    ENTITY();
    virtual ~ENTITY();

    static const entity_class_def& class_def();
    static int type_code() { return class_def().code; }
    virtual int identity(int level = 0) const { return entity_identity(class_def(), level); }
    virtual const char* type_name() const { return class_def().type_id; }
    virtual int size() const { return sizeof(ENTITY); }

    // Serial id: never reused while the program runs.
    long id() const { return id_; }
    // True once the entity was lost (it is kept as a tombstone while the history can bring it back).
    bool is_deleted() const { return !alive_; }

    // The entity that owns this one, or null for a top-level entity.
    virtual ENTITY* owner() const { return nullptr; }

    // Attribute chain, in the order the attributes joined it.
    ATTRIB* attrib() const { return attrib_; }
    void add_attrib(ATTRIB* a);     // appends
    void remove_attrib(ATTRIB* a);  // unlinks, when a is in the chain

    // Use counting of shared geometry: add() takes a use; remove() drops one and loses the entity at zero.
    virtual logical is_use_counted() const { return FALSE; }
    int use_count() const { return use_count_; }
    void set_use_count(int n);
    void add();
    void remove(logical lose_if_zero = TRUE);

    // Removes the entity: its attributes are lost, then it becomes a tombstone of the journal.
    virtual void lose();
    virtual logical deletable() const { return TRUE; }

    // Records the before image with the journal; called by every setter before it writes.
    void backup();

    // Copies: copy_scan adds every entity a copy must take along; copy_data makes the copy (pointers still the
    // originals'); fix_pointers then maps them.
    virtual void copy_scan(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY, logical dpcpy_skip = FALSE) const;
    virtual ENTITY* copy_data(ENTITY_LIST& list, SCAN_TYPE reason = SCAN_COPY) const = 0;
    virtual void fix_pointers(const copy_map& map) { fix_common(map); }
    void fix_common(const copy_map& map);
    void copy_common(ENTITY_LIST& list, const ENTITY* from);

    // The layer's canonical dump of this entity's own data (after the class name, id and attribute link).
    virtual void dump_data(entity_dump& d) const;
    virtual void debug_ent(FILE* fp) const;

    // Saving through the current file interface: save() frames the record, save_common writes the links.
    virtual void save() const;
    void save_begin(int level) const;
    void save_end() const;
    void save_common() const;
    void restore_common();

    // Carries the entity's geometry by t (geometry entities override).
    virtual void apply_transform(const transf& t, ENTITY_LIST& done);

    virtual int call_method(const METHOD_ID& id, const METHOD_ARGS& args);

    // A duplicate that shares what the original holds by pointer; classes that can be duplicated implement it
    // (the base answers null). fixup_copy finishes a duplicate (nothing to do in this layer).
    virtual ENTITY* make_copy() const { return nullptr; }
    void fixup_copy(ENTITY* copy) const { (void)copy; }

    // Journal hooks (see Journal.cpp).
    virtual ENTITY* make_image() const = 0;
    virtual void swap_image(ENTITY* image) = 0;
    // Called on attributes after the journal rolled them; the base does nothing.
    virtual void roll_notify(BULLETIN_TYPE, ENTITY*) {}

protected:
    // Image copies: same state, no id, no journal.
    ENTITY(const ENTITY& o);
    ENTITY& operator=(const ENTITY& o);

private:
    friend class kernel_journal;
    friend class kernel_journal_access;
    friend void kernel_reset_copy_base(ENTITY& e);
    friend void kernel_copy_entities(const ENTITY_LIST& roots, ENTITY_LIST& copies);
    // State swapped by the journal.
    ATTRIB* attrib_ = nullptr;
    bool alive_ = true;
    int use_count_ = 0;
    // Bookkeeping that stays with the object.
    long id_ = 0;
    bool image_ = false;
    int journal_refs_ = 0;
};

// Declares the registration and journal hooks of class T (derived from PARENT).
#define KERNEL_ENTITY_DECL(T, PARENT)                                                                     \
public:                                                                                                    \
    static const entity_class_def& class_def();                                                            \
    static int type_code() { return class_def().code; }                                                   \
    int identity(int level = 0) const override { return entity_identity(class_def(), level); }           \
    const char* type_name() const override { return class_def().type_id; }                                \
    int size() const override { return sizeof(T); }                                                        \
    ENTITY* make_image() const override { return new T(*this); }                                           \
    void swap_image(ENTITY* image) override {                                                              \
        T keep(*this);                                                                                     \
        *this = static_cast<const T&>(*image);                                                             \
        static_cast<T&>(*image) = keep;                                                                    \
    }                                                                                                      \
                                                                                                           \
protected:                                                                                                 \
    T(const T&) = default;                                                                                 \
    T& operator=(const T&) = default;                                                                      \
                                                                                                           \
public:

// The default copy_data: a default-made object with every member copied (pointers fixed later by
// fix_pointers); the copy's attribute chain and use count are rebuilt by the copy walk.
#define KERNEL_ENTITY_COPY_DATA(T)                                                                        \
    ENTITY* copy_data(ENTITY_LIST&, SCAN_TYPE = SCAN_COPY) const override {                               \
        T* c = new T;                                                                                      \
        *c = *this;                                                                                        \
        kernel_reset_copy_base(*c);                                                                        \
        return c;                                                                                          \
    }

// Defines the registration of class T under PARENT with type id ID.
// The class registers at static initialisation too, so a reader finds it by name before first use.
#define KERNEL_ENTITY_DEF(T, PARENT, ID)                                                                  \
    const entity_class_def& T::class_def() {                                                               \
        static const entity_class_def def = make_entity_class_def(&PARENT::class_def(), ID);              \
        static const bool registered = kernel_register_class(def);                                         \
        (void)registered;                                                                                  \
        return def;                                                                                        \
    }                                                                                                      \
    static const bool kernel_class_registered_##T = (T::class_def(), true);

// After a member-wise copy: a fresh live entity with no attributes and no uses.
void kernel_reset_copy_base(ENTITY& e);

// Registration records the program's classes make at start-up, in the kernel's terms: the restore function
// of a class (found again by the joined type id a file names), its method table (kept empty) and the memory
// manager's start-up guard (one per module; the layer has nothing to start, it only counts the guards).
typedef ENTITY* (*restore_function)();
class restore_def {
public:
    restore_def(const entity_class_def& def, restore_function restore);
};
restore_function find_restore_function(const char* joined_id);
class METHOD_TABLE {};
class nifty_mmgr_counter {
public:
    nifty_mmgr_counter();
    ~nifty_mmgr_counter();
    static int count();
};

template <class T> bool is_entity_of(const ENTITY* e) {
    return e && e->identity(T::class_def().level) == T::type_code();
}

// Copies the entities of `roots` and everything they take along; `copies` gets the copies of the roots in
// order. Attributes follow their own copy rules. Must run inside a frame or outside any (journalled alike).
void kernel_copy_entities(const ENTITY_LIST& roots, ENTITY_LIST& copies);
// The entities a copy of root takes along, in walk order (root first).
void kernel_scan(const ENTITY* root, ENTITY_LIST& walk, SCAN_TYPE reason);
// The canonical dump of everything reachable from root: one line per entity in walk order. With ids, each line
// carries the entity's serial id too (for "the same objects in place"); without, copies dump alike.
std::string debug_dump(const ENTITY* root, bool with_ids = true);
// Live entities of the layer (test hook).
long kernel_live_entity_count();
