// Intrusive trees: the element derives from TreeNode<T>, the links hold element pointers, and a
// pre-order traversal walks a subtree over an explicit stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A growable stack of pointers.
template <class P>
class FWStack {
public:
    explicit FWStack(int32_t room = 0) { items.reserve(room > 0 ? static_cast<size_t>(room) : 0); }
    virtual ~FWStack() = default;

    void Push(P item) { items.push_back(item); }
    P Pop() {   // null when empty
        if (items.empty()) return nullptr;
        P top = items.back();
        items.pop_back();
        return top;
    }
    int32_t GetCount() const { return static_cast<int32_t>(items.size()); }
    void Clear() { items.clear(); }

private:
    std::vector<P> items;
};

template <class T>
class TreeNode {
public:
    TreeNode() = default;
    virtual ~TreeNode() = default;
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    virtual void AddFirstChild(T* child) {
        TreeNode* c = child;
        c->parent = Self();
        c->nextSibling = firstChild;
        c->previousSibling = nullptr;
        if (firstChild) Node(firstChild)->previousSibling = child;
        firstChild = child;
    }

    virtual void AddLastChild(T* child) {
        TreeNode* c = child;
        c->parent = Self();
        T* lastChild = GetLastChild();
        c->previousSibling = lastChild;
        c->nextSibling = nullptr;
        if (lastChild) Node(lastChild)->nextSibling = child;
        else firstChild = child;
    }

    // Leaves the tree; the node keeps its own children.
    virtual void Unlink() {
        if (previousSibling) Node(previousSibling)->nextSibling = nextSibling;
        if (nextSibling) Node(nextSibling)->previousSibling = previousSibling;
        if (parent && Node(parent)->firstChild == Self()) Node(parent)->firstChild = nextSibling;
        parent = previousSibling = nextSibling = nullptr;
    }

    virtual T* GetParent() const { return parent; }
    virtual T* FirstChild() const { return firstChild; }
    virtual T* GetLastChild() const {
        T* child = FirstChild();
        if (!child) return nullptr;
        while (Node(child)->NextPeer()) child = Node(child)->NextPeer();
        return child;
    }
    virtual T* NextPeer() const { return nextSibling; }
    virtual T* GetPrevSibling() const { return previousSibling; }

private:
    T* Self() { return static_cast<T*>(this); }
    static TreeNode* Node(T* element) { return element; }

    T* parent = nullptr;
    T* firstChild = nullptr;
    T* previousSibling = nullptr;
    T* nextSibling = nullptr;
};

// The tree part of an element that has the dependency base as a virtual base.
template <class T>
class DependableTreeNode : public TreeNode<T> {};

// Depth-first pre-order over the subtree of the start node (first child before next sibling); the
// walk never leaves that subtree. for (T* n = walk.Start(root); n; n = walk.Next()) ...
template <class T>
class PreorderTraversal {
public:
    explicit PreorderTraversal(int32_t stackRoom = 30) : path(stackRoom) {}
    virtual ~PreorderTraversal() = default;

    T* Start(T* node) {
        start = current = node;
        skipChildren = false;
        path.Clear();
        return current;
    }

    T* Next() {
        if (!current) return nullptr;
        T* child = skipChildren ? nullptr : current->FirstChild();
        skipChildren = false;
        if (child) {
            path.Push(current);
            current = child;
            return current;
        }
        for (T* n = current; n;) {
            if (n == start) {
                current = nullptr;
                return nullptr;
            }
            if (T* sibling = n->NextPeer()) {
                current = sibling;
                return current;
            }
            n = path.Pop();
        }
        current = nullptr;
        return nullptr;
    }

    // The next step passes over the children of the node just visited.
    void SkipChildren() { skipChildren = true; }

private:
    T* start = nullptr;
    T* current = nullptr;
    bool skipChildren = false;
    FWStack<T*> path;
};
