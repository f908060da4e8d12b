// Typed back-references between dependable objects that clear themselves when the referenced object
// goes away. The dependency base class (Dependable) lives with the application core; these templates
// only reach it through the referenced type, so this header needs no more than its name.
#pragma once

#include <cstdint>

class Dependable;

// The object that owns a link and the referenced objects are Dependables; a value with bit 0 set is a
// stored reference from a layout not yet resolved, with which links never register.
class ReferenceLink {
public:
    ReferenceLink(Dependable* owner, bool registered) : owner(owner), registered(registered) {}
    virtual ~ReferenceLink() = default;
    ReferenceLink(const ReferenceLink&) = delete;
    ReferenceLink& operator=(const ReferenceLink&) = delete;

    // The owner's DependableChanged passes its own going-away notice (code 1) to every link.
    virtual bool Notify(Dependable* source, int32_t code) = 0;
    virtual bool Reserved() const = 0;

    ReferenceLink* GetNextLink() const { return nextLink; }
    void SetNextLink(ReferenceLink* link) { nextLink = link; }
    Dependable* GetOwner() const { return owner; }
    bool IsRegistered() const { return registered; }

    static bool IsTagged(const void* value) { return (reinterpret_cast<uintptr_t>(value) & 1) != 0; }

protected:
    ReferenceLink* nextLink = nullptr;
    Dependable* owner;
    bool registered;
};

// Names the dependency base for a referenced type; the indirection keeps every use dependent on T.
template <class T>
struct DependableOf {
    using Type = Dependable;
};

// T derives from Dependable, which offers: bool DependableChanged(Dependable* source, int32_t code),
// void AddDependent(Dependable* dependent), static void RemoveDependent(Dependable* object,
// Dependable* dependent) and void AddReferenceLink(ReferenceLink* link).
template <class T>
class DepReference : public ReferenceLink {
public:
    using Base = typename DependableOf<T>::Type;

    // Joins the end of the owner's chain of links.
    DepReference(Base* owner, bool registered) : ReferenceLink(owner, registered) {
        if (owner) owner->AddReferenceLink(this);
    }

    // A registered link moves its owner from the old target's dependents to the new target's.
    void Set(T* newTarget) {
        if (registered && owner) {
            if (target && !IsTagged(target)) Base::RemoveDependent(target, owner);
            target = newTarget;
            if (target && !IsTagged(target)) target->AddDependent(owner);
        } else {
            target = newTarget;
        }
    }
    T* Get() const { return target; }

    bool Notify(Dependable* source, int32_t code) override {
        if (target && !IsTagged(target)) {
            if (!target->DependableChanged(source, code)) return false;
            if (code == 1 && source == static_cast<Base*>(target)) Set(nullptr);
        }
        return true;
    }
    bool Reserved() const override { return false; }

private:
    T* target = nullptr;
};
