/*
 * Collects the connector plans that several threads make during one pass and hands them back in
 * contact order. Each thread fills its own chunk between openChunk and closeChunk, so the mutex
 * guards just the two chunk lists. The calls run startPass, filing, finishFiling, then take with
 * rising indices. Used chunks return to the spare list and keep their vectors' capacity.
 */
#include "physics/collision/ConnectorPlans.h"

#include <algorithm>

namespace VNT {

void ConnectorPlanChunk::add(std::int32_t contact, const ConnectorClaim* made, int count, std::uint64_t keep) {
    ConnectorPlan plan;
    plan.contact = contact;
    // An index, not a pointer, because a growing vector may move its claims; after plans of 4 and
    // 2 claims the next starts at 6.
    plan.firstClaim = static_cast<std::int32_t>(claims.size());
    plan.claimCount = count;
    plan.keep = keep;
    plans.push_back(plan);
    claims.insert(claims.end(), made, made + count);
}

ConnectorPlans::ConnectorPlans() = default;

ConnectorPlans::~ConnectorPlans() = default;

void ConnectorPlans::startPass() {
    for (std::unique_ptr<Chunk>& c : filed)
        spare.push_back(std::move(c));
    filed.clear();
    chunkAt = planAt = 0;
}

ConnectorPlans::Chunk* ConnectorPlans::openChunk(std::int32_t begin) {
    std::unique_ptr<Chunk> chunk;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!spare.empty()) {
            chunk = std::move(spare.back());
            spare.pop_back();
        }
    }
    if (!chunk)
        chunk = std::make_unique<Chunk>();
    chunk->begin = begin;
    chunk->plans.clear();
    chunk->claims.clear();
    // The caller now owns the chunk and must pass it to closeChunk, or it leaks.
    return chunk.release();
}

void ConnectorPlans::closeChunk(Chunk* chunk) {
    std::unique_ptr<Chunk> owned(chunk);
    std::lock_guard<std::mutex> lock(mutex);
    if (owned->plans.empty())
        spare.push_back(std::move(owned));
    else
        filed.push_back(std::move(owned));
}

void ConnectorPlans::finishFiling() {
    std::sort(filed.begin(), filed.end(),
              [](const std::unique_ptr<Chunk>& a, const std::unique_ptr<Chunk>& b) { return a->begin < b->begin; });
    chunkAt = planAt = 0;
}

const ConnectorPlan* ConnectorPlans::take(std::int32_t index, const ConnectorClaim*& claims) {
    while (chunkAt < filed.size()) {
        const Chunk& chunk = *filed[chunkAt];
        if (planAt >= chunk.plans.size()) {
            ++chunkAt;
            planAt = 0;
            continue;
        }
        const ConnectorPlan& plan = chunk.plans[planAt];
        // This plan waits for a later call: with plans for 3 and 7, take(5) drops 3, answers null
        // and leaves 7 in place.
        if (plan.contact > index)
            return nullptr;
        ++planAt;
        if (plan.contact == index) {
            claims = chunk.claims.data() + plan.firstClaim;
            return &plan;
        }
    }
    return nullptr;
}

}  // namespace VNT
