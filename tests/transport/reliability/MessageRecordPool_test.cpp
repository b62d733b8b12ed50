#include "transport/reliability/MessageRecordPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

using namespace VNT;

namespace {

bool isInitial(const MessageRecord& r) {
    return r.messageNumber == MessageRecord::unassignedNumber && !r.numberAssigned && r.datagramNumber == 0 &&
           r.splitCount == 0 && r.creationTime == 0 && r.nextActionTime == 0 && r.firstSendTime == 0 &&
           r.dataBits == 0 && !r.data && !r.whole && !r.piece;
}

// Records are made as they are first taken: across several pages every
// record is distinct and in its initial state, one given back (with its
// data) comes back initial, and the pool frees what its records still hold.
TEST(MessageRecordPool, RecordsAcrossPagesAreDistinctAndInitial) {
    MessageRecordPool pool;
    const int count = 2 * MessageRecordPool::recordsPerPage + 5;
    std::vector<MessageRecord*> taken;
    std::set<MessageRecord*> distinct;
    for (int i = 0; i < count; ++i) {
        MessageRecord* r = pool.Take();
        ASSERT_TRUE(isInitial(*r)) << "record " << i;
        r->messageNumber = std::uint32_t(i);
        r->dataBits = 64;
        r->data.reset(new std::uint8_t[8]);
        std::memset(r->data.get(), i & 0xFF, 8);
        if (i % 2) {  // a fragment's share of its message's block
            r->whole.reset(new std::uint8_t[4], std::default_delete<std::uint8_t[]>());
            r->piece = r->whole.get();
        }
        taken.push_back(r);
        distinct.insert(r);
    }
    EXPECT_EQ(distinct.size(), std::size_t(count));
    EXPECT_EQ(pool.InUse(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(taken[std::size_t(i)]->messageNumber, std::uint32_t(i));
        EXPECT_EQ(taken[std::size_t(i)]->data[7], std::uint8_t(i & 0xFF));
    }

    MessageRecord* back = taken[3];
    pool.Give(back);
    EXPECT_EQ(pool.InUse(), std::size_t(count - 1));
    MessageRecord* again = pool.Take();
    EXPECT_EQ(again, back);
    EXPECT_TRUE(isInitial(*again));
    // The other records keep their data: the pool's destructor frees it.
}

// A pool whose records are all back frees its pages, so that a link once
// made to hold many records keeps none of them for the next connection;
// while a record is out it frees nothing, and records taken after the
// release are fresh.
TEST(MessageRecordPool, PagesGoOnceEveryRecordIsBack) {
    MessageRecordPool pool;
    std::vector<MessageRecord*> taken;
    for (int i = 0; i < 3 * MessageRecordPool::recordsPerPage; ++i) {
        taken.push_back(pool.Take());
        taken.back()->data.reset(new std::uint8_t[4]);
    }
    const std::size_t made = pool.Made();
    EXPECT_GE(made, taken.size());
    MessageRecord* kept = taken.back();
    taken.pop_back();
    for (MessageRecord* r : taken)
        pool.Give(r);
    EXPECT_FALSE(pool.ReleasePages());
    EXPECT_EQ(pool.Made(), made);
    pool.Give(kept);
    EXPECT_TRUE(pool.ReleasePages());
    EXPECT_EQ(pool.Made(), std::size_t(MessageRecordPool::inlineRecords));
    std::set<MessageRecord*> again;
    for (int i = 0; i < MessageRecordPool::recordsPerPage + 3; ++i) {
        MessageRecord* r = pool.Take();
        ASSERT_TRUE(isInitial(*r)) << "record " << i;
        again.insert(r);
    }
    EXPECT_EQ(again.size(), std::size_t(MessageRecordPool::recordsPerPage + 3));
    for (MessageRecord* r : again)
        pool.Give(r);
}

}  // namespace
