// Report memory: the row family's live count and private heap, and body
// rows made in batches of 1,024 with the free switches.
#include "toolkit/reportcontrol/rows/ReportRowBatch.h"

#include "toolkit/reportcontrol/ReportFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VNT;

namespace {

// Restores the process-wide switches the test changes.
struct BatchSwitches {
    // Copies the switches on construction, so it has to be declared before a test changes any of
    // them.
    BatchSwitches() : saved(CSTKReportRow_BatchData::Data()) {}
    ~BatchSwitches() {
        CSTKBatchAllocData& data = CSTKReportRow_BatchData::Data();
        // Batches that a test left empty are dropped here, so the next test counts from zero. The
        // private heap switch is not saved; it is simply turned off.
        CSTKBatchAllocManager::FreeEmptyBatches(data);
        data.useBatches = saved.useBatches;
        data.freeEmptyBatches = saved.freeEmptyBatches;
        data.freeLastBatch = saved.freeLastBatch;
        CSTKReportRowAllocator::SetPrivateHeap(false);
    }
    struct Saved {
        // Takes just the three switches, not the live count, which belongs to the allocator and
        // must not be set back.
        explicit Saved(const CSTKBatchAllocData& d)
            : useBatches(d.useBatches), freeEmptyBatches(d.freeEmptyBatches), freeLastBatch(d.freeLastBatch) {}
        bool useBatches, freeEmptyBatches, freeLastBatch;
    } saved;
};

}  // namespace

TEST(ReportRowMemory, RowsComeFromTheRowFamily) {
    BatchSwitches restore;
    // The count covers the whole process, so the test compares against this starting value. The
    // report sits in an inner scope so that its rows are gone before the last comparison.
    const long before = CSTKReportRowAllocator::GetLiveCount();
    {
        reporttest::Report report;
        for (int i = 0; i < 10; ++i)
            report.add({"a", "b", "c"});
        report.Populate();
        // Populate must make rows of the batch class even while batching is off; they then come
        // from no batch.
        EXPECT_NE(dynamic_cast<CSTKReportRow_Batch*>(report.GetRows()->GetAt(0)), nullptr);
        EXPECT_EQ(CSTKReportRowAllocator::GetLiveCount(), before + 10);
        EXPECT_EQ(CSTKBatchAllocManager::CountBatches(CSTKReportRow_BatchData::Data()), 0) << "batching is off";
    }
    EXPECT_EQ(CSTKReportRowAllocator::GetLiveCount(), before);
}

TEST(ReportRowMemory, ThePrivateHeapGoesWithItsLastObject) {
    BatchSwitches restore;
    CSTKReportRowAllocator::SetPrivateHeap(true);
    // A running total of heaps made, which does not fall when a heap goes, so the checks use the
    // difference.
    const long made = CSTKReportRowAllocator::GetHeapsMade();
    auto* first = new CSTKReportRow_Batch;
    auto* second = new CSTKReportRow_Batch;
    EXPECT_TRUE(CSTKReportRowAllocator::HasPrivateHeap());
    // Both rows share one heap, so two allocations add one to the total.
    EXPECT_EQ(CSTKReportRowAllocator::GetHeapsMade(), made + 1);
    first->InternalRelease();
    EXPECT_TRUE(CSTKReportRowAllocator::HasPrivateHeap());
    second->InternalRelease();
    EXPECT_FALSE(CSTKReportRowAllocator::HasPrivateHeap());
    // The next allocation makes a new one.
    auto* third = new CSTKReportRow_Batch;
    EXPECT_EQ(CSTKReportRowAllocator::GetHeapsMade(), made + 2);
    third->InternalRelease();
}

TEST(ReportRowMemory, BatchesOfAThousandAndTwentyFourRows) {
    struct Case {
        const char* what;
        bool freeEmpty, freeLast;
        int batchesAfterFreeingTheNewest, batchesAfterFreeingAll;
    };
    // Of 1,025 rows, 1,024 fill the first batch and one starts the second. With freeEmpty alone,
    // releasing the newest row keeps the second batch, because the first is full and no other has
    // room; after the rest are released, one of the two empty batches goes. With freeLast as well,
    // the second batch goes at once (1 left), and then the first (0 left).
    const Case cases[] = {
        {"switches off: emptied batches stay", false, false, 2, 2},
        {"empty batches go, the only free one stays", true, false, 2, 1},
        {"every empty batch goes", true, true, 1, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each case: its destructor clears the batches and restores the switches
        // before the next case begins.
        BatchSwitches restore;
        CSTKBatchAllocData& data = CSTKReportRow_BatchData::Data();
        data.useBatches = true;
        data.freeEmptyBatches = c.freeEmpty;
        data.freeLastBatch = c.freeLast;
        std::vector<CSTKReportRow*> rows;
        for (int i = 0; i < 1025; ++i)
            rows.push_back(new CSTKReportRow_Batch);
        EXPECT_EQ(CSTKBatchAllocManager::CountBatches(data), 2) << c.what << ": the 1,025th row starts a second";
        // The newest row is alone in the second batch.
        rows.back()->InternalRelease();
        // Taken out of the list so that the loop below does not release it a second time.
        rows.pop_back();
        EXPECT_EQ(CSTKBatchAllocManager::CountBatches(data), c.batchesAfterFreeingTheNewest) << c.what;
        for (CSTKReportRow* row : rows)
            row->InternalRelease();
        EXPECT_EQ(CSTKBatchAllocManager::CountBatches(data), c.batchesAfterFreeingAll) << c.what;
        // Counts rows, not batches, so it reaches zero even in the case where both batches stay.
        EXPECT_EQ(data.liveObjects, 0) << c.what;
        // Rows made while batching was on are freed correctly after it is off.
        auto* kept = new CSTKReportRow_Batch;
        // The switch decides where new rows come from. A row already made has to go back to its
        // own batch whatever the switch says now.
        data.useBatches = false;
        kept->InternalRelease();
        // With freeEmpty off, the emptied batches stay until this call.
        CSTKBatchAllocManager::FreeEmptyBatches(data);
        EXPECT_EQ(CSTKBatchAllocManager::CountBatches(data), 0) << c.what;
    }
}
