#include "transport/reliability/MessageRecordPool.h"

namespace VNT {

MessageRecord* MessageRecordPool::Take() {
    if (free.empty()) {
        pages.emplace_back(new MessageRecord[recordsPerPage]);
        MessageRecord* page = pages.back().get();
        for (int i = recordsPerPage - 1; i >= 0; --i)
            free.push_back(page + i);
    }
    MessageRecord* r = free.back();
    free.pop_back();
    ++inUse;
    return r;
}

void MessageRecordPool::Give(MessageRecord* record) {
    if (!record)
        return;
    *record = MessageRecord();
    free.push_back(record);
    --inUse;
}

}  // namespace VNT
