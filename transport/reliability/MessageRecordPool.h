// Records of one connection, taken from pages of 227 and given back, so that
// the steady flow of messages does not touch the heap for records.
#pragma once

#include "transport/reliability/MessageRecord.h"

#include <memory>
#include <vector>

namespace VNT {

class MessageRecordPool {
public:
    static constexpr int recordsPerPage = 227;

    // A record in its initial state.
    MessageRecord* Take();
    // Frees the record's data and gives the record back.
    void Give(MessageRecord* record);
    std::size_t InUse() const { return inUse; }

private:
    std::vector<std::unique_ptr<MessageRecord[]>> pages;
    std::vector<MessageRecord*> free;
    std::size_t inUse = 0;
};

}  // namespace VNT
