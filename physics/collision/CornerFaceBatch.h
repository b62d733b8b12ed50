// The corner-on-face contact connectors of one kernel step, four to a group
// in list order, with what they read through the step copied side by side:
// the corner and face points, the spring constants and the spring states.
// A group's four springs move on together in the lanes of SSE registers (two
// groups in the lanes of AVX registers where the processor has them), and
// the forces go to the bodies lane by lane, each lane's first body and then
// its second, so every body's force and torque sums see the same additions
// in the same order as one connector at a time: the results are the same bit
// for bit. The states go back to the connectors when the batch is flushed.
#pragma once

#include "physics/kernel/LaneWidth.h"
#include "V3D/Vector3.h"

#include <cstdint>
#include <vector>

namespace VNT {

class Body;
class Connector;
class ContactConnector;
class SimBody;

class CornerFaceBatch {
public:
    CornerFaceBatch();
    ~CornerFaceBatch();
    CornerFaceBatch(const CornerFaceBatch&) = delete;
    CornerFaceBatch& operator=(const CornerFaceBatch&) = delete;

    // Whether four connectors can form a group: contact connectors that
    // measure a corner against a face, between root bodies (whose frames are
    // always current).
    static bool canGroup(Connector* const* four);
    // Makes room for the groups of a list of that many connectors before
    // they are added.
    void reserveFor(int connectors);
    // Packs four such connectors as a new group; answers its index. With
    // `outside`, the forces on bodies whose roots the kernel does not step
    // go to it instead.
    int add(Connector* const* four, SimBody* outside = nullptr);
    // Writes every group's spring states back to its connectors and forgets
    // the groups.
    void flush();
    // Writes every group's spring states back to its connectors and keeps
    // the groups: as long as nothing else changes the connectors' states,
    // the groups may step on from where they are.
    void writeBack() const;
    // Forgets the groups without writing anything (their states went back
    // already).
    void clear() { groups = 0; }
    int size() const { return groups; }

    // The springs of group g move on one substep and their forces go to the
    // bodies; answers the number of touching lanes.
    int step(int g, float dt);
    // The same for groups g and g + 1 (g even, g + 1 < size()), one after
    // the other as the bodies see it: eight lanes wide where LaneWidth says
    // so.
    int stepTwo(int g, float dt);
    // Asks the processor for the body states that block k's springs read
    // and the sums they add to, so that they arrive while the blocks before
    // it move on.
    void prefetchBlock(int k) const;
    // The same in two halves, for several threads: compute touches only the
    // group (it reads the bodies), apply adds the forces it kept. Call
    // startCompute once before computing the groups. computeBlock does the
    // compute of groups 2k and 2k + 1 (eight lanes wide where LaneWidth says
    // so), applyTwo the apply of groups g and g + 1 as stepTwo would.
    void startCompute();
    void compute(int g, float dt);
    void computeBlock(int k, float dt);
    int blockCount() const { return (groups + 1) / 2; }
    int apply(int g);
    int applyTwo(int g);
    // The touching lanes of block k's groups, once computeBlock(k) has run.
    int touchingInBlock(int k) const;

    // The packed form of two groups: group 2k in lanes 0 to 3 of block k,
    // group 2k + 1 in lanes 4 to 7 (lane 4h + l of every row belongs to
    // connector l of half h).
    struct alignas(32) Block {
        float corner[3][8];  // in body A
        float onFace[3][8];  // a point of the face, in body B
        float stiffness[8];
        float elastic[8];
        float friction[8];
        float ref[8];
        float lag[8];
        float normal[8];
        float tangent[3][8];
        // The face normal is body B's rotation column face % 3, negated
        // for faces 0 to 2: the column's index as a float, with the sign
        // bit set where the column is negated.
        float face[8];
        Body* bodyA[8];
        Body* bodyB[8];
        SimBody* simA[8];
        SimBody* simB[8];
        // Per half: every lane has the same body A (B).
        bool sharedA[2];
        bool sharedB[2];
    };
    // What compute keeps for apply, laid out as the block.
    struct alignas(32) Forces {
        float force[3][8];  // on body B; body A takes its negation
        float point[3][8];
        std::int32_t touching[2];  // lane mask per half
        // Per lane, what apply adds where the body is not dirty: body A's
        // force and torque, then body B's, each as x, y, z and -0.
        float records[8][4][4];
    };
    // What compute kept for group g.
    const Forces& forcesOf(int g) const { return forces[static_cast<std::size_t>(g / 2)]; }

private:
    VNT_AVX_FUNCTION static int stepEight(Block& block, float dt);
    VNT_AVX_FUNCTION static void computeEight(Block& block, float dt, Forces& out);
    VNT_AVX_FUNCTION static int applyEight(const Block& block, const Forces& in);

    std::vector<Block> blocks;
    // Lane l of block k belongs to laneConnectors[8 k + l]: only flush reads
    // them, so they stay out of the blocks that every substep streams.
    std::vector<ContactConnector*> laneConnectors;
    int groups = 0;
    // Filled by compute only, one per block.
    std::vector<Forces> forces;
};

}  // namespace VNT
