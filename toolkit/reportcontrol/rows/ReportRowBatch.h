// Rows made in batches: the body rows and group rows the control's
// factories make (CSTKReportRow_Batch, CSTKReportGroupRow_Batch) can come
// from batches of slots taken from the row allocator, so that a report
// that makes and drops a row per record on every Populate reuses the same
// memory. Batching is off unless switched on; then each class keeps its
// own batches of 1,024 slots: those with free slots and the full ones,
// newest first. An emptied batch is kept unless the empty-batch switch is
// on (and even then the only batch with free slots stays unless the
// last-batch switch is on too); FreeEmptyBatches gives back every empty
// one.
#pragma once

#include "toolkit/reportcontrol/records/ReportDataAllocator.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <cstddef>

namespace VNT {

struct CSTKBatchAllocData {
    struct Batch;
    bool useBatches = false;
    int objectsPerBatch = 1024;
    bool freeEmptyBatches = false;
    bool freeLastBatch = false;
    long liveObjects = 0;
    // The object size of this class's slots (set by the first batch).
    std::size_t objectSize = 0;
    Batch* withFreeSlots = nullptr;
    Batch* full = nullptr;
};

class CSTKBatchAllocManager {
public:
    // An object's memory from a batch; null when batching is off, the size
    // is not the class's, or a batch cannot be made.
    static void* AllocateInBatch(CSTKBatchAllocData& data, std::size_t bytes);
    // Puts the object's slot back; false when the object is not from one of
    // this class's batches.
    static bool FreeInBatch(CSTKBatchAllocData& data, void* object);
    // Gives back every batch with no object in use.
    static void FreeEmptyBatches(CSTKBatchAllocData& data);
    static int CountBatches(const CSTKBatchAllocData& data);
};

// The batch data of body rows and of group rows.
struct CSTKReportRow_BatchData {
    static CSTKBatchAllocData& Data();
};
struct CSTKReportGroupRow_BatchData {
    static CSTKBatchAllocData& Data();
};

// A class whose objects come from batches while batching is on, else from
// the row allocator.
template <class Base, class BatchData>
class CSTKBatchAllocObjT : public Base {
public:
    static void* operator new(std::size_t bytes) {
        if (void* object = CSTKBatchAllocManager::AllocateInBatch(BatchData::Data(), bytes))
            return object;
        return CSTKReportRowAllocator::Allocate(bytes);
    }
    static void operator delete(void* object, std::size_t bytes) {
        if (!CSTKBatchAllocManager::FreeInBatch(BatchData::Data(), object))
            CSTKReportRowAllocator::Free(object, bytes);
    }
};

class CSTKReportRow_Batch : public CSTKBatchAllocObjT<CSTKReportRow, CSTKReportRow_BatchData> {};
class CSTKReportGroupRow_Batch : public CSTKBatchAllocObjT<CSTKReportGroupRow, CSTKReportGroupRow_BatchData> {};
// The header and footer record rows: the control's default allocator.
class CSTKReportHeaderFooterRow : public CSTKHeapObjectT<CSTKReportRow, CSTKReportAllocatorDefault> {};

}  // namespace VNT
