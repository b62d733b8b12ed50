// The corner-on-face contact connectors of one kernel step, four to a group
// in list order, with what they read through the step copied side by side:
// the corner and face points, the spring constants and the spring states.
// A group's four springs move on together in the lanes of SSE registers, and
// its forces go to the bodies lane by lane, each lane's first body and then
// its second, so every body's force and torque sums see the same additions
// in the same order as one connector at a time: the results are the same bit
// for bit. The states go back to the connectors when the batch is flushed.
#pragma once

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
    // Packs four such connectors as a new group; answers its index.
    int add(Connector* const* four);
    // Writes every group's spring states back to its connectors and forgets
    // the groups.
    void flush();
    int size() const { return static_cast<int>(groups.size()); }

    // The springs of group g move on one substep and their forces go to the
    // bodies; answers the number of touching lanes.
    int step(int g, float dt);
    // The same in two halves, for several threads: compute touches only the
    // group (it reads the bodies), apply adds the forces it kept. Call
    // startCompute once before computing the groups.
    void startCompute();
    void compute(int g, float dt);
    int apply(int g);

    // The packed form (lane l of every row belongs to the group's connector l).
    struct alignas(16) Group {
        float corner[3][4];  // in body A
        float onFace[3][4];  // a point of the face, in body B
        float stiffness[4];
        float elastic[4];
        float friction[4];
        float ref[4];
        float lag[4];
        float normal[4];
        float tangent[3][4];
        // Body B's rotation column c gives the face normal where column[c] is
        // all ones; sign holds the sign bit that negates it.
        std::int32_t column[3][4];
        std::int32_t sign[4];
        Body* bodyA[4];
        Body* bodyB[4];
        SimBody* simA[4];
        SimBody* simB[4];
        ContactConnector* connectors[4];
        // Every lane has the same body A (B).
        bool sharedA;
        bool sharedB;
    };
    struct alignas(16) Forces {
        float force[3][4];  // on body B; body A takes its negation
        float point[3][4];
        std::int32_t touching;  // lane mask
    };

private:
    std::vector<Group> groups;
    // Filled by compute only.
    std::vector<Forces> forces;
};

}  // namespace VNT
