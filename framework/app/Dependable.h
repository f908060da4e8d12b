// Dependency notification between framework objects: change notices (code 0) travel to every
// dependent, dependents of dependents included; an object announces its going away (code 1) so
// that everybody holding it lets go.
#pragma once

#include "framework/util/DepReference.h"
#include "framework/util/FWString.h"
#include "framework/util/FWTree.h"
#include "framework/util/PersistentObj.h"

#include <cstdint>

class Dependable;

// A node of a dependency tree. A dependable's own node is embedded in it; each dependent has a heap
// node under the node of every object it depends on.
class DNode : public TreeNode<DNode> {
public:
    explicit DNode(Dependable* owner) : owner(owner) {}
    ~DNode() override = default;

    // The first child of the owner's own node, so that walks go on into the dependents' dependents.
    DNode* FirstChild() const override;
    DNode* OwnFirstChild() const { return TreeNode<DNode>::FirstChild(); }
    Dependable* GetOwner() const { return owner; }

private:
    Dependable* owner;
};

class Dependable : public PersistentObj {
public:
    Dependable();
    // Tells nobody: an object announces its going away before it is destroyed. Frees the nodes of
    // its own dependents that are still attached (their owners are not told).
    ~Dependable() override;
    Dependable(const Dependable&) = delete;
    Dependable& operator=(const Dependable&) = delete;

    // Code 0: tells every dependent in pre-order (source: the object it directly depends on); a
    // dependent answering false keeps the notice from its own dependents. Code 1 from this object
    // itself: tells its reference links, then each remaining dependent until none is left. Always true.
    virtual bool DependableChanged(Dependable* source, int32_t code);
    // Adds a node for the dependent as the last child; twice adds two nodes.
    virtual bool AddDependent(Dependable* dependent);

    // Removes the first node of the dependent directly under the object; nothing for stored ids.
    static void RemoveDependent(Dependable* object, Dependable* dependent);
    // Runs the object's DependableChanged with itself as source; nothing for a stored id or while
    // the object's own notice is running.
    static void NotifyDependents(Dependable* object, int32_t code);
    void AddReferenceLink(ReferenceLink* link);   // at the end of the chain

    DNode& GetNode() { return node; }
    bool IsBusy() const { return busy; }

protected:
    FWStr<31> typeName;

private:
    DNode node;
    ReferenceLink* firstLink = nullptr;
    bool busy = false;
    bool walking = false;   // this object's change walk is running (guards against dependency cycles)
};
