// Records of one connection, taken from pages of 227 and given back, so that
// the steady flow of messages does not touch the heap for records. The first
// few records live in the pool itself, made with it: a fresh link's first
// messages (a request and its answer) take no page, so they meet no heap
// growth and no fresh memory. A page's records are made one at a time as
// they are first taken, so a link that carries a few messages more never
// touches most of its page.
#pragma once

#include "transport/reliability/MessageRecord.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace VNT {

class MessageRecordPool {
public:
    static constexpr int recordsPerPage = 227;
    static constexpr int inlineRecords = 8;

    MessageRecordPool();
    ~MessageRecordPool();
    MessageRecordPool(const MessageRecordPool&) = delete;
    MessageRecordPool& operator=(const MessageRecordPool&) = delete;

    // A record in its initial state.
    MessageRecord* Take();
    // Frees the record's data and gives the record back.
    void Give(MessageRecord* record);
    std::size_t InUse() const { return inUse; }
    // Records made so far, the pool's own included: what its memory holds.
    std::size_t Made() const;
    // With every record given back, frees the pages, so that a connection
    // that once held many records leaves none of them to the next one.
    // False (and nothing freed) while a record is out.
    bool ReleasePages();

private:
    struct Page;
    void destroyPages();
    MessageRecord first[inlineRecords];
    // Every page but the last holds recordsPerPage records; the last holds
    // madeInLastPage of them, the others are raw memory.
    std::vector<std::unique_ptr<Page>> pages;
    int madeInLastPage = recordsPerPage;
    std::vector<MessageRecord*> free;
    std::size_t inUse = 0;
};

}  // namespace VNT
