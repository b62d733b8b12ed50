// The connector matching of block contacts, worked out on the kernel's
// helper threads during a collision pass's look-ahead and applied on the
// main thread in list order. A plan only reads the contact, its connectors
// and its primitives, so many contacts may be planned at once; applying it
// makes and removes the connectors in the kernel as the serial matching
// would, in the same order.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace VNT {

// One connector a contact's features ask for: a new one, or one of the
// connectors the contact already has (match, an index into its list).
struct ConnectorClaim {
    enum : std::uint8_t { kSecondBoxFirst = 1, kReversed = 2 };
    std::uint8_t kind;     // GeoPair::Kind
    std::uint8_t flags;    // kSecondBoxFirst: the first feature (point A, body A) is on primitive1's box
    std::uint8_t cornerA;  // vertex-table corner of point A on its box
    std::uint8_t cornerB;  // vertex-table corner of point B on the other box
    std::int8_t paramA, paramB, paramC;
    std::int8_t match;  // -1: a new connector
};

// A contact's matching: its claims in order, and which connectors stay (bit
// i for list position i once the new connectors are appended).
struct ConnectorPlan {
    // Most claims one matching makes: four corners of each face and sixteen
    // edge crossings. A contact keeps at most this many connectors after a
    // matching, so existing and new ones together fit the keep mask.
    static constexpr int kMaxClaims = 24;
    std::int32_t contact = -1;  // the contact's place in the pass's list
    std::int32_t firstClaim = 0;
    std::int32_t claimCount = 0;
    std::uint64_t keep = 0;
};

// The plans of one chunk of a pass, in increasing contact order.
struct ConnectorPlanChunk {
    std::int32_t begin = 0;
    std::vector<ConnectorPlan> plans;
    std::vector<ConnectorClaim> claims;
    void add(std::int32_t contact, const ConnectorClaim* made, int count, std::uint64_t keep);
};

class ConnectorPlans {
public:
    typedef ConnectorPlanChunk Chunk;

    ConnectorPlans();
    ~ConnectorPlans();
    ConnectorPlans(const ConnectorPlans&) = delete;
    ConnectorPlans& operator=(const ConnectorPlans&) = delete;

    // Forgets the previous pass's plans (main thread, before the helpers run).
    void startPass();
    // A chunk for the helper that plans the contacts from `begin` on, and
    // its filing when done; any thread.
    Chunk* openChunk(std::int32_t begin);
    void closeChunk(Chunk* chunk);
    // After the helpers: orders the chunks so that take walks the plans in
    // list order (main thread).
    void finishFiling();
    // The plan of the contact at `index`, or null; indices are asked in
    // increasing order, and plans of contacts passed over are dropped.
    const ConnectorPlan* take(std::int32_t index, const ConnectorClaim*& claims);

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<Chunk>> filed;
    std::vector<std::unique_ptr<Chunk>> spare;
    std::size_t chunkAt = 0;
    std::size_t planAt = 0;
};

}  // namespace VNT
