// Intrusive doubly linked lists: the element carries its own ListNode, so linking allocates nothing and
// an element can sit in several lists through several nodes. The list has a built-in cursor.
#pragma once

#include <cstdint>

template <class T> class FWList;

template <class T>
class ListNode {
public:
    ListNode() = default;
    virtual ~ListNode() = default;
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    T* GetOwner() const { return owner; }
    bool IsLinked() const { return owner != nullptr; }
    ListNode* GetPrevious() const { return previous; }
    ListNode* GetNext() const { return next; }

private:
    friend class FWList<T>;
    T* owner = nullptr;            // null while the node is in no list
    ListNode* previous = nullptr;
    ListNode* next = nullptr;
};

template <class T>
struct ListTraversal {
    FWList<T>* list = nullptr;
    ListNode<T>* current = nullptr;
};

template <class T>
class FWList {
public:
    FWList() { cursor.list = this; }
    virtual ~FWList() = default;
    FWList(const FWList&) = delete;
    FWList& operator=(const FWList&) = delete;

    // Nothing happens when the node is already linked.
    void Append(ListNode<T>& node, T* element) {
        if (node.owner) return;
        node.owner = element;
        node.previous = last;
        node.next = nullptr;
        if (last) last->next = &node;
        else first = &node;
        last = &node;
        ++count;
    }

    // Links the node right after `after` (a node of this list), or first in the list without one.
    // Nothing happens when the node is already linked.
    void InsertAfter(ListNode<T>& node, T* element, ListNode<T>* after) {
        if (node.owner) return;
        node.owner = element;
        node.previous = after;
        node.next = after ? after->next : first;
        if (node.next) node.next->previous = &node;
        else last = &node;
        if (after) after->next = &node;
        else first = &node;
        ++count;
    }

    // Links the node right before `before` (a node of this list), or last in the list without one.
    void InsertBefore(ListNode<T>& node, T* element, ListNode<T>* before) {
        if (!before) Append(node, element);
        else InsertAfter(node, element, before->previous);
    }

    // Nothing happens when the node is in no list.
    void Remove(ListNode<T>& node) {
        if (!node.owner) return;
        if (node.previous) node.previous->next = node.next;
        else first = node.next;
        if (node.next) node.next->previous = node.previous;
        else last = node.previous;
        if (cursor.current == &node) cursor.current = nullptr;
        node.owner = nullptr;
        node.previous = node.next = nullptr;
        if (--count == 0) first = last = nullptr;
    }

    int32_t GetCount() const { return count; }
    ListNode<T>* GetFirst() const { return first; }
    ListNode<T>* GetLast() const { return last; }
    void SetWraps(bool wrap) { wraps = wrap; }
    bool Wraps() const { return wraps; }

    // The built-in cursor; with wrapping set, stepping past either end continues at the other.
    void Reset() { cursor.current = first; }
    T* Current() const { return cursor.current ? cursor.current->owner : nullptr; }
    T* Next() {
        if (cursor.current) cursor.current = cursor.current->next ? cursor.current->next : (wraps ? first : nullptr);
        return Current();
    }
    T* Previous() {
        if (cursor.current) cursor.current = cursor.current->previous ? cursor.current->previous : (wraps ? last : nullptr);
        return Current();
    }
    // Points the cursor at a linked node.
    void SetCurrent(ListNode<T>& node) { cursor.current = node.owner ? &node : nullptr; }

private:
    int32_t count = 0;
    ListNode<T>* first = nullptr;
    ListNode<T>* last = nullptr;
    bool wraps = false;
    ListTraversal<T> cursor;
};
