#include "toolkit/reportcontrol/rows/ReportRowBatch.h"

#include <cstdint>
#include <functional>
#include <new>

namespace VNT {

// A slot holds the owning batch and, while free, the next free slot; the
// object follows.
struct CSTKBatchSlot {
    CSTKBatchAllocData::Batch* batch;
    CSTKBatchSlot* nextFree;
};

// A batch: its header, then its slots.
struct CSTKBatchAllocData::Batch {
    int inUse = 0;
    CSTKBatchSlot* firstFree = nullptr;
    Batch* prev = nullptr;
    Batch* next = nullptr;
    std::size_t slotSize = 0;
    int slots = 0;
};

namespace {

using Batch = CSTKBatchAllocData::Batch;
using Slot = CSTKBatchSlot;

constexpr std::size_t kBatchAlign = alignof(std::max_align_t);

std::size_t batchRoundUp(std::size_t n) { return (n + kBatchAlign - 1) / kBatchAlign * kBatchAlign; }
std::size_t batchHeaderSize() { return batchRoundUp(sizeof(Batch)); }
std::size_t batchSlotHeaderSize() { return batchRoundUp(sizeof(Slot)); }

char* batchFirstSlot(Batch* batch) { return reinterpret_cast<char*>(batch) + batchHeaderSize(); }

void batchUnlink(Batch*& head, Batch* batch) {
    if (batch->prev)
        batch->prev->next = batch->next;
    else
        head = batch->next;
    if (batch->next)
        batch->next->prev = batch->prev;
    batch->prev = batch->next = nullptr;
}

void batchPushFront(Batch*& head, Batch* batch) {
    batch->prev = nullptr;
    batch->next = head;
    if (head)
        head->prev = batch;
    head = batch;
}

std::size_t batchSizeOf(const Batch* batch) { return batchHeaderSize() + batch->slotSize * std::size_t(batch->slots); }

void batchGiveBack(Batch* batch) {
    const std::size_t bytes = batchSizeOf(batch);
    batch->~Batch();
    CSTKReportRowAllocator::Free(batch, bytes);
}

// The batch of these lists whose slots hold the object, or null.
Batch* batchOwner(Batch* list, const void* object) {
    const char* p = static_cast<const char*>(object);
    for (Batch* b = list; b; b = b->next) {
        const char* from = batchFirstSlot(b);
        const char* to = from + b->slotSize * std::size_t(b->slots);
        if (!std::less<const char*>()(p, from) && std::less<const char*>()(p, to))
            return b;
    }
    return nullptr;
}

}  // namespace

void* CSTKBatchAllocManager::AllocateInBatch(CSTKBatchAllocData& data, std::size_t bytes) {
    if (!data.useBatches || data.objectsPerBatch <= 0)
        return nullptr;
    if (data.objectSize == 0)
        data.objectSize = bytes;
    // A class derived further has objects of another size: not batched.
    if (bytes != data.objectSize)
        return nullptr;
    if (!data.withFreeSlots) {
        const std::size_t slot = batchSlotHeaderSize() + batchRoundUp(bytes);
        const std::size_t total = batchHeaderSize() + slot * std::size_t(data.objectsPerBatch);
        void* memory = nullptr;
        try {
            memory = CSTKReportRowAllocator::Allocate(total);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        auto* batch = new (memory) Batch;
        batch->slotSize = slot;
        batch->slots = data.objectsPerBatch;
        // The slots chained in order.
        Slot* next = nullptr;
        for (int i = batch->slots - 1; i >= 0; --i) {
            auto* s = reinterpret_cast<Slot*>(batchFirstSlot(batch) + slot * std::size_t(i));
            s->batch = batch;
            s->nextFree = next;
            next = s;
        }
        batch->firstFree = next;
        batchPushFront(data.withFreeSlots, batch);
    }
    Batch* batch = data.withFreeSlots;
    Slot* slot = batch->firstFree;
    batch->firstFree = slot->nextFree;
    ++batch->inUse;
    ++data.liveObjects;
    if (!batch->firstFree) {
        batchUnlink(data.withFreeSlots, batch);
        batchPushFront(data.full, batch);
    }
    return reinterpret_cast<char*>(slot) + batchSlotHeaderSize();
}

bool CSTKBatchAllocManager::FreeInBatch(CSTKBatchAllocData& data, void* object) {
    if (!object || (!data.withFreeSlots && !data.full))
        return false;
    auto* slot = reinterpret_cast<Slot*>(static_cast<char*>(object) - batchSlotHeaderSize());
    Batch* batch = batchOwner(data.withFreeSlots, object);
    const bool wasFull = !batch;
    if (!batch)
        batch = batchOwner(data.full, object);
    if (!batch || slot->batch != batch)
        return false;
    slot->nextFree = batch->firstFree;
    batch->firstFree = slot;
    --batch->inUse;
    --data.liveObjects;
    if (wasFull) {
        batchUnlink(data.full, batch);
        batchPushFront(data.withFreeSlots, batch);
    }
    if (data.freeEmptyBatches && batch->inUse == 0) {
        const bool onlyOne = data.withFreeSlots == batch && !batch->next;
        if (!onlyOne || data.freeLastBatch) {
            batchUnlink(data.withFreeSlots, batch);
            batchGiveBack(batch);
        }
    }
    return true;
}

void CSTKBatchAllocManager::FreeEmptyBatches(CSTKBatchAllocData& data) {
    for (Batch* b = data.withFreeSlots; b;) {
        Batch* next = b->next;
        if (b->inUse == 0) {
            batchUnlink(data.withFreeSlots, b);
            batchGiveBack(b);
        }
        b = next;
    }
}

int CSTKBatchAllocManager::CountBatches(const CSTKBatchAllocData& data) {
    int count = 0;
    for (const Batch* b = data.withFreeSlots; b; b = b->next)
        ++count;
    for (const Batch* b = data.full; b; b = b->next)
        ++count;
    return count;
}

CSTKBatchAllocData& CSTKReportRow_BatchData::Data() {
    static CSTKBatchAllocData* data = new CSTKBatchAllocData;
    return *data;
}

CSTKBatchAllocData& CSTKReportGroupRow_BatchData::Data() {
    static CSTKBatchAllocData* data = new CSTKBatchAllocData;
    return *data;
}

}  // namespace VNT
