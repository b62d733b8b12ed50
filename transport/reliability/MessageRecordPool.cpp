/*
 * Reuses records through a free list and builds a new one in the last page only when that list is
 * empty. A record keeps its address while pages are added, since the page list holds pointers to
 * them. Pages are freed only when no record is out, or with the pool itself.
 */
#include "transport/reliability/MessageRecordPool.h"

#include <new>

namespace VNT {

struct MessageRecordPool::Page {
    alignas(MessageRecord) unsigned char bytes[recordsPerPage * sizeof(MessageRecord)];

    MessageRecord* at(int i) { return reinterpret_cast<MessageRecord*>(bytes) + i; }
};

MessageRecordPool::MessageRecordPool() {
    free.reserve(inlineRecords);
    // Pushed in reverse, as Take pops from the back: first[0] goes out first.
    for (int i = inlineRecords - 1; i >= 0; --i)
        free.push_back(&first[i]);
}

MessageRecordPool::~MessageRecordPool() { destroyPages(); }

void MessageRecordPool::destroyPages() {
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Slots past madeInLastPage were never constructed, so no destructor may run on them.
        const int made = p + 1 == pages.size() ? madeInLastPage : recordsPerPage;
        for (int i = 0; i < made; ++i)
            pages[p]->at(i)->~MessageRecord();
    }
}

std::size_t MessageRecordPool::Made() const {
    if (pages.empty())
        return inlineRecords;
    return inlineRecords + (pages.size() - 1) * recordsPerPage + std::size_t(madeInLastPage);
}

bool MessageRecordPool::ReleasePages() {
    if (inUse != 0)
        return false;
    if (pages.empty())
        return true;
    destroyPages();
    pages.clear();
    // A full count makes the next Take that finds the list empty open a page.
    madeInLastPage = recordsPerPage;
    // The list still points into the freed pages, so it is rebuilt from the inline records alone.
    free.clear();
    free.shrink_to_fit();
    free.reserve(inlineRecords);
    for (int i = inlineRecords - 1; i >= 0; --i)
        free.push_back(&first[i]);
    return true;
}

MessageRecord* MessageRecordPool::Take() {
    MessageRecord* r;
    if (!free.empty()) {
        r = free.back();
        free.pop_back();
    } else {
        // The page's memory is left untouched until its records are taken.
        if (madeInLastPage == recordsPerPage) {
            pages.push_back(std::unique_ptr<Page>(new Page));
            madeInLastPage = 0;
        }
        r = new (pages.back()->at(madeInLastPage)) MessageRecord();
        ++madeInLastPage;
    }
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
