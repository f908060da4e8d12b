// Attributes: ATTRIB, the chain member every attribute class derives from, the generic named attributes with
// their split, merge, transform and copy actions, the lookups, and the notifications operations send.
//
// A counted record (kernel_record / record_ref) is how an attribute owns data that copies, images of the
// journal and restored states may share: each holder keeps its own reference, and the record goes with the
// last one. An attribute that "frees" its record on lose, split, merge or roll only drops its own reference.
#pragma once

#include "platform/kernel/Entity.h"

#include <string>
#include <utility>

class ATTRIB : public ENTITY {
    KERNEL_ENTITY_DECL(ATTRIB, ENTITY)
public:
    // With an owner the attribute joins the end of the owner's chain.
    explicit ATTRIB(ENTITY* owner = nullptr);
    KERNEL_ENTITY_COPY_DATA(ATTRIB)

    ENTITY* entity() const { return entity_; }
    ENTITY* owner() const override { return entity_; }
    ATTRIB* next() const { return next_; }
    ATTRIB* previous() const { return prev_; }
    // Detaches the attribute from its owner; it lives on without one.
    void unhook();
    // Unhooks, then loses the entity part.
    void lose() override;

    virtual logical copyable() const { return TRUE; }
    virtual logical duplicatable() const { return TRUE; }
    virtual logical savable() const { return TRUE; }

    // Notifications from the operations that change the owner. The base keeps the attribute as it is.
    virtual void split_owner(ENTITY* new_piece);
    virtual void merge_owner(ENTITY* other, logical deleting_owner);
    virtual void trans_owner(const transf& t);
    virtual void copy_owner(ENTITY* copy);

    void dump_data(entity_dump& d) const override;
    void save() const override;
    // The common part of every attribute record: the "attrib" id part, then save_links. Hides ENTITY's, so
    // the save bodies of derived classes reach it through save_common().
    void save_common() const;
    // The entity's attribute link, then owner, next and previous.
    void save_links() const;
    // Reads the four links for the restore's second pass, which hooks the attribute onto its owner.
    void restore_common();
    // Chain links (the journal keeps them); used by ENTITY's chain edits.
    void set_links(ENTITY* owner, ATTRIB* prev, ATTRIB* next);

private:
    ENTITY* entity_ = nullptr;
    ATTRIB* prev_ = nullptr;
    ATTRIB* next_ = nullptr;
};

// A record several holders share: attributes, their copies and journal images.
class kernel_record {
public:
    kernel_record() = default;
    kernel_record(const kernel_record&) = delete;
    kernel_record& operator=(const kernel_record&) = delete;
    virtual ~kernel_record() = default;
    void add_ref() { ++refs_; }
    void release() {
        if (--refs_ == 0) delete this;
    }
    int ref_count() const { return refs_; }

private:
    int refs_ = 0;
};

// A counted reference to a kernel_record subclass.
template <class T> class record_ref {
public:
    record_ref() = default;
    explicit record_ref(T* r) : r_(r) { if (r_) r_->add_ref(); }
    record_ref(const record_ref& o) : r_(o.r_) { if (r_) r_->add_ref(); }
    record_ref& operator=(const record_ref& o) {
        record_ref keep(o);
        std::swap(r_, keep.r_);
        return *this;
    }
    ~record_ref() { if (r_) r_->release(); }
    void reset() { *this = record_ref(); }
    T* get() const { return r_; }
    T* operator->() const { return r_; }
    explicit operator bool() const { return r_ != nullptr; }

private:
    T* r_ = nullptr;
};

// Actions of the generic named attributes when their owner changes.
enum split_action { SplitLose = 0, SplitKeep = 1, SplitCopy = 2 };
enum merge_action { MergeLose = 0, MergeKeepKept = 1, MergeKeepAll = 2 };
enum trans_action { TransLose = 0, TransIgnore = 1, TransApply = 2 };
enum copy_action { CopyLose = 0, CopyKeep = 1, CopyCopy = 2 };

// A named attribute with actions: the base of the generic value attributes.
class ATTRIB_GEN_NAME : public ATTRIB {
    KERNEL_ENTITY_DECL(ATTRIB_GEN_NAME, ATTRIB)
public:
    ATTRIB_GEN_NAME();
    ATTRIB_GEN_NAME(ENTITY* owner, const char* name, split_action sa = SplitKeep, merge_action ma = MergeKeepKept,
                    trans_action ta = TransIgnore, copy_action ca = CopyCopy);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_GEN_NAME)

    const char* name() const { return name_.c_str(); }
    split_action split_act() const { return split_; }
    merge_action merge_act() const { return merge_; }
    trans_action trans_act() const { return trans_; }
    copy_action copy_act() const { return copy_; }

    // Only CopyCopy goes along with a copy of the owner.
    logical copyable() const override { return copy_ == CopyCopy; }
    // SplitLose: lost; SplitKeep: the new piece gets none; SplitCopy: the new piece gets a copy.
    void split_owner(ENTITY* new_piece) override;
    // MergeLose: lost; MergeKeepKept: the survivor's stays, the other's goes; MergeKeepAll: the other's moves
    // over to the survivor.
    void merge_owner(ENTITY* other, logical deleting_owner) override;
    // TransLose: lost; TransIgnore: kept; TransApply: the value is transformed (transform_value).
    void trans_owner(const transf& t) override;
    void dump_data(entity_dump& d) const override;

protected:
    // A new attribute of the same class, name, actions and value on owner.
    virtual ATTRIB_GEN_NAME* duplicate_on(ENTITY* owner) const;
    virtual void transform_value(const transf&) {}

private:
    std::string name_;
    split_action split_ = SplitKeep;
    merge_action merge_ = MergeKeepKept;
    trans_action trans_ = TransIgnore;
    copy_action copy_ = CopyCopy;
};

class ATTRIB_GEN_INTEGER : public ATTRIB_GEN_NAME {
    KERNEL_ENTITY_DECL(ATTRIB_GEN_INTEGER, ATTRIB_GEN_NAME)
public:
    ATTRIB_GEN_INTEGER();
    ATTRIB_GEN_INTEGER(ENTITY* owner, const char* name, int value, split_action sa = SplitKeep,
                       merge_action ma = MergeKeepKept, trans_action ta = TransIgnore, copy_action ca = CopyCopy);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_GEN_INTEGER)
    int value() const { return value_; }
    void set_value(int v);
    void dump_data(entity_dump& d) const override;

protected:
    ATTRIB_GEN_NAME* duplicate_on(ENTITY* owner) const override;

private:
    int value_ = 0;
};

class ATTRIB_GEN_REAL : public ATTRIB_GEN_NAME {
    KERNEL_ENTITY_DECL(ATTRIB_GEN_REAL, ATTRIB_GEN_NAME)
public:
    ATTRIB_GEN_REAL();
    ATTRIB_GEN_REAL(ENTITY* owner, const char* name, double value, split_action sa = SplitKeep,
                    merge_action ma = MergeKeepKept, trans_action ta = TransIgnore, copy_action ca = CopyCopy);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_GEN_REAL)
    double value() const { return value_; }
    void set_value(double v);
    void dump_data(entity_dump& d) const override;

protected:
    ATTRIB_GEN_NAME* duplicate_on(ENTITY* owner) const override;

private:
    double value_ = 0;
};

class ATTRIB_GEN_STRING : public ATTRIB_GEN_NAME {
    KERNEL_ENTITY_DECL(ATTRIB_GEN_STRING, ATTRIB_GEN_NAME)
public:
    ATTRIB_GEN_STRING();
    ATTRIB_GEN_STRING(ENTITY* owner, const char* name, const char* value, split_action sa = SplitKeep,
                      merge_action ma = MergeKeepKept, trans_action ta = TransIgnore, copy_action ca = CopyCopy);
    KERNEL_ENTITY_COPY_DATA(ATTRIB_GEN_STRING)
    const char* value() const { return value_.c_str(); }
    void set_value(const char* v);
    void dump_data(entity_dump& d) const override;

protected:
    ATTRIB_GEN_NAME* duplicate_on(ENTITY* owner) const override;

private:
    std::string value_;
};

// The first attribute of e whose identity at each given code's level is that code (-1 matches anything).
ATTRIB* find_attrib(const ENTITY* e, int type = -1, int subtype = -1, int subsubtype = -1, int subsubsubtype = -1);
// The next attribute after a with the same test.
ATTRIB* find_next_attrib(const ATTRIB* a, int type = -1, int subtype = -1, int subsubtype = -1,
                         int subsubsubtype = -1);
// Generic named attributes by name: the first on e, then the next after a on the same owner.
ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* e, const char* name);
ATTRIB_GEN_NAME* find_next_named_attrib(const ATTRIB_GEN_NAME* a);

// Notifications the layer's operations send to every attribute of the entities they change.
void split_attrib(ENTITY* owner, ENTITY* new_piece);
void merge_attrib(ENTITY* survivor, ENTITY* merged_away);
void trans_attrib(ENTITY* owner, const transf& t);

#define ATTRIB_TYPE (ATTRIB::type_code())
#define ATTRIB_GEN_NAME_TYPE (ATTRIB_GEN_NAME::type_code())
#define ATTRIB_GEN_INTEGER_TYPE (ATTRIB_GEN_INTEGER::type_code())
#define ATTRIB_GEN_REAL_TYPE (ATTRIB_GEN_REAL::type_code())
#define ATTRIB_GEN_STRING_TYPE (ATTRIB_GEN_STRING::type_code())
inline bool is_ATTRIB(const ENTITY* e) { return is_entity_of<ATTRIB>(e); }
