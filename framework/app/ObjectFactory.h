// Creators of views by class name: a stored window layout names each view's class, and the reader
// asks the creator registered under that name for a fresh view to read the record into.
#pragma once

#include "framework/util/FWList.h"
#include "framework/util/FWString.h"

#include <cstring>

// One creator, linked into the program-wide list of its family from construction to destruction.
// Classes register by a static SubClassFactory in their own source file; a source file that holds
// nothing else must be referenced from somewhere, or a static library leaves it out of the program.
template <class T>
class ObjectFactory {
public:
    ObjectFactory() {
        if (!registry) registry = new FWList<ObjectFactory>;
        registry->Append(link, this);
    }
    // The last creator to go takes the list with it.
    virtual ~ObjectFactory() {
        if (!registry) return;
        registry->Remove(link);
        if (registry->GetCount() == 0) {
            delete registry;
            registry = nullptr;
        }
    }
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // A new object of the class, constructed as the most derived one; the caller owns it.
    virtual T* Create() = 0;
    virtual const FWString& GetClassName() = 0;

    // The first creator registered under exactly this name (case counts); null when none is, and for
    // a null name.
    static ObjectFactory* Find(const char* className) {
        if (!registry || !className) return nullptr;
        for (ListNode<ObjectFactory>* n = registry->GetFirst(); n; n = n->GetNext())
            if (std::strcmp(n->GetOwner()->GetClassName().GetText(), className) == 0) return n->GetOwner();
        return nullptr;
    }
    // The creators in registration order; null while none is registered.
    static FWList<ObjectFactory>* GetRegistry() { return registry; }

private:
    ListNode<ObjectFactory> link;
    static inline FWList<ObjectFactory>* registry = nullptr;
};

// The creator of class U under a name: `static SubClassFactory<FWView, PushButton> factory("PushButton");`
template <class T, class U>
class SubClassFactory final : public ObjectFactory<T> {
public:
    explicit SubClassFactory(const char* className) : name(className) {}
    T* Create() override { return new U(); }
    const FWString& GetClassName() override { return name; }

private:
    FWStr<255> name;
};
