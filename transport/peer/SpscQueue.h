// A single-producer single-consumer queue that never blocks: a ring of
// singly linked nodes (8 at first) with a ready flag each. The producer fills
// the node at its cursor; when the node after it still holds an entry the
// consumer has not released, a fresh node is linked in first, so the ring
// grows instead of making the producer wait.
#pragma once

#include <atomic>
#include <utility>

namespace VNT {

template <class T>
class SpscQueue {
public:
    static constexpr int initialNodes = 8;

    SpscQueue() {
        Node* first = new Node;
        Node* last = first;
        for (int i = 1; i < initialNodes; ++i) {
            last->next = new Node;
            last = last->next;
        }
        last->next = first;
        writeNode = readNode = first;
    }
    ~SpscQueue() {
        Node* n = writeNode->next;
        while (n != writeNode) {
            Node* next = n->next;
            delete n;
            n = next;
        }
        delete writeNode;
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    // Producer thread only.
    void Push(T value) {
        Node* after = writeNode->next;
        if (after->ready.load(std::memory_order_acquire)) {
            Node* fresh = new Node;
            fresh->next = after;
            writeNode->next = fresh;
        }
        writeNode->value = std::move(value);
        writeNode->ready.store(true, std::memory_order_release);
        writeNode = writeNode->next;
    }

    // Consumer thread only: false when nothing is ready.
    bool Pop(T& out) {
        if (!readNode->ready.load(std::memory_order_acquire))
            return false;
        out = std::move(readNode->value);
        readNode->value = T();
        Node* next = readNode->next;
        readNode->ready.store(false, std::memory_order_release);
        readNode = next;
        return true;
    }

private:
    struct Node {
        T value{};
        std::atomic<bool> ready{false};
        Node* next = nullptr;
    };
    Node* writeNode;  // producer's cursor
    Node* readNode;   // consumer's cursor
};

}  // namespace VNT
