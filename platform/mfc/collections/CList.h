// CList: a doubly linked list of values, walked with POSITION values.
#pragma once

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/collections/SerializeElements.h"

#include <stdexcept>

namespace win {

// Owns its nodes and frees them in RemoveAll, RemoveAt and the destructor. A POSITION is the
// address of a node, so it stays valid while other elements come and go, and ends with its own
// element.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct Node {
        Node* next;
        Node* prev;
        TYPE data;
    };
    // Only null and BEFORE_START_POSITION are caught here; another value is used as a node
    // address, so it must belong to an element still in the list.
    static Node* node(POSITION p) {
        if (!p || p == BEFORE_START_POSITION)
            throw std::out_of_range("CList: no element at this position");
        return reinterpret_cast<Node*>(p);
    }
    static POSITION pos(Node* n) { return reinterpret_cast<POSITION>(n); }

public:
    explicit CList(INT_PTR blockSize = 10) {}
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return count; }
    INT_PTR GetSize() const { return count; }
    BOOL IsEmpty() const { return count == 0; }

    // On an empty list head is null, so node() throws instead of reading through it.
    TYPE& GetHead() { return node(pos(head))->data; }
    const TYPE& GetHead() const { return node(pos(head))->data; }
    TYPE& GetTail() { return node(pos(tail))->data; }
    const TYPE& GetTail() const { return node(pos(tail))->data; }

    TYPE RemoveHead() {
        // Copied first, because RemoveAt deletes the node that holds it.
        TYPE value = GetHead();
        RemoveAt(pos(head));
        return value;
    }
    TYPE RemoveTail() {
        TYPE value = GetTail();
        RemoveAt(pos(tail));
        return value;
    }
    // The braces set next, prev and data in that order; link then joins the neighbours to the
    // node.
    POSITION AddHead(ARG_TYPE e) { return link(new Node{head, nullptr, e}); }
    POSITION AddTail(ARG_TYPE e) { return link(new Node{nullptr, tail, e}); }
    void AddTail(const CList* other) {
        for (Node* n = other->head; n; n = n->next)
            AddTail(n->data);
    }
    void RemoveAll() {
        for (Node* n = head; n;) {
            // Read before the delete, as the node is gone afterwards.
            Node* next = n->next;
            delete n;
            n = next;
        }
        head = tail = nullptr;
        count = 0;
    }

    POSITION GetHeadPosition() const { return pos(head); }
    POSITION GetTailPosition() const { return pos(tail); }
    // Returns the element at p and moves p to the following one, or to null after the last. Since
    // p has already moved on, the element just returned can be removed without disturbing the
    // walk.
    TYPE& GetNext(POSITION& p) {
        Node* n = node(p);
        p = pos(n->next);
        return n->data;
    }
    // The cast is sound because the other overload changes only p, not the list.
    const TYPE& GetNext(POSITION& p) const { return const_cast<CList*>(this)->GetNext(p); }
    TYPE& GetPrev(POSITION& p) {
        Node* n = node(p);
        p = pos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& p) const { return const_cast<CList*>(this)->GetPrev(p); }
    TYPE& GetAt(POSITION p) { return node(p)->data; }
    const TYPE& GetAt(POSITION p) const { return node(p)->data; }
    void SetAt(POSITION p, ARG_TYPE e) { node(p)->data = e; }

    // Where a neighbour is missing, head or tail is updated in its place; removing the sole
    // element makes both null.
    void RemoveAt(POSITION p) {
        Node* n = node(p);
        (n->prev ? n->prev->next : head) = n->next;
        (n->next ? n->next->prev : tail) = n->prev;
        delete n;
        --count;
    }
    // A null position adds at the head.
    POSITION InsertBefore(POSITION p, ARG_TYPE e) {
        if (!p)
            return AddHead(e);
        Node* at = node(p);
        Node* n = new Node{at, at->prev, e};
        (at->prev ? at->prev->next : head) = n;
        // Must follow the line above, which still needs the old at->prev to reach the preceding
        // node.
        at->prev = n;
        ++count;
        return pos(n);
    }
    // A null position adds at the tail.
    POSITION InsertAfter(POSITION p, ARG_TYPE e) {
        if (!p)
            return AddTail(e);
        Node* at = node(p);
        Node* n = new Node{at->next, at, e};
        (at->next ? at->next->prev : tail) = n;
        // Comes last for the same reason: the old at->next is needed until the following node
        // points back to n.
        at->next = n;
        ++count;
        return pos(n);
    }

    // The first element equal to `value` after `startAfter` (from the head
    // without one); null when there is none.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        // The element at startAfter is not compared, so passing the last match continues the
        // search: in 5, 7, 5, Find(5) gives the first element and Find(5, first) the third.
        for (Node* n = startAfter ? node(startAfter)->next : head; n; n = n->next)
            if (n->data == value)
                return pos(n);
        return nullptr;
    }
    // Walks from the head, so the cost grows with the index; an index out of range gives null and
    // does not throw.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= count)
            return nullptr;
        Node* n = head;
        while (index--)
            n = n->next;
        return pos(n);
    }

    // The count (WriteCount), then the elements from head to tail.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<std::uint64_t>(count));
            for (Node* n = head; n; n = n->next)
                SerializeElements(ar, &n->data, 1);
            return;
        }
        // Reading does not clear the list: elements already held stay in front of those read.
        for (std::uint64_t n = ReadElementCount<TYPE>(ar); n > 0; --n) {
            TYPE value{};
            SerializeElements(ar, &value, 1);
            AddTail(value);
        }
    }

private:
    // Expects next and prev of n to be set already. A missing neighbour means n is an end of the
    // list; in an empty list both are missing, so n becomes head and tail.
    POSITION link(Node* n) {
        if (n->next)
            n->next->prev = n;
        else
            tail = n;
        if (n->prev)
            n->prev->next = n;
        else
            head = n;
        ++count;
        return pos(n);
    }

    Node* head = nullptr;
    Node* tail = nullptr;
    INT_PTR count = 0;
};

}  // namespace win
