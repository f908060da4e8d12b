// Dependency trees and the two notices that travel through them.
#include "framework/app/Dependable.h"

#include <set>

namespace {

bool IsStoredId(const void* p) { return !p || FWU_IsStoredReference(p); }

// Sets a flag for a scope, and clears it again even when a reaction throws.
struct FlagScope {
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    bool& flag;
};

}  // namespace

DNode* DNode::FirstChild() const { return owner ? owner->GetNode().OwnFirstChild() : nullptr; }

Dependable::Dependable() : typeName("Dependable"), node(this) {}

Dependable::~Dependable() {
    while (DNode* child = node.OwnFirstChild()) {
        child->Unlink();
        delete child;
    }
}

bool Dependable::AddDependent(Dependable* dependent) {
    node.AddLastChild(new DNode(dependent));
    return true;
}

void Dependable::RemoveDependent(Dependable* object, Dependable* dependent) {
    if (IsStoredId(object) || IsStoredId(dependent)) return;
    for (DNode* n = object->node.OwnFirstChild(); n; n = n->NextPeer()) {
        if (FWU_IsStoredReference(n)) return;
        if (n->GetOwner() == dependent) {
            n->Unlink();
            delete n;
            return;
        }
    }
}

void Dependable::AddReferenceLink(ReferenceLink* link) {
    if (!firstLink) {
        firstLink = link;
        return;
    }
    ReferenceLink* last = firstLink;
    while (last->GetNextLink()) last = last->GetNextLink();
    last->SetNextLink(link);
}

void Dependable::NotifyDependents(Dependable* object, int32_t code) {
    if (IsStoredId(object) || object->busy) return;
    FlagScope scope(object->busy);
    object->DependableChanged(object, code);
}

bool Dependable::DependableChanged(Dependable* source, int32_t code) {
    if (code == 0) {
        // A dependency cycle would lead the walk back into nodes it has visited, or into this
        // object's walk again through a dependent's reaction: neither is entered twice.
        if (!node.OwnFirstChild() || walking) return true;
        FlagScope scope(walking);
        PreorderTraversal<DNode> walk(30);
        std::set<DNode*> visited;
        walk.Start(&node);
        for (DNode* n = walk.Next(); n; n = walk.Next()) {
            if (!visited.insert(n).second) {
                walk.SkipChildren();
                continue;
            }
            DNode* parent = n->GetParent();
            Dependable* dependent = n->GetOwner();
            if (!dependent || !parent) continue;
            if (!dependent->DependableChanged(parent->GetOwner(), 0)) walk.SkipChildren();
        }
        return true;
    }
    if (code == 1 && source == this) {
        for (ReferenceLink* link = firstLink; link; link = link->GetNextLink()) link->Notify(this, 1);
        while (DNode* first = node.OwnFirstChild()) {
            first->GetOwner()->DependableChanged(this, 1);
            // A dependent that kept its node loses it here, so that the loop ends.
            if (node.OwnFirstChild() == first) {
                first->Unlink();
                delete first;
            }
        }
    }
    return true;
}
