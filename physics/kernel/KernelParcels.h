// The kernel's bodies and connectors in parcels for a step on several
// threads. The connectors join the bodies they act on into islands; a
// parcel holds whole islands (its bodies in kernel order, its connectors in
// list order), so a thread can take a parcel through every substep of a
// kernel step on its own: no body of the parcel takes a force from outside
// it, and each body still takes its forces in list order. What a step
// computes therefore depends neither on the parcels nor on the threads.
//
// Roots the kernel does not step (anchored or asleep) are shared by many
// islands: they are brought up to date before the step (refreshOutside) and
// are only read during it. The forces the parcels' connectors would add to
// them are not summed: nothing steps those roots, and a root takes fresh
// sums when it joins the kernel.
#pragma once

#include "physics/collision/CornerFaceBatch.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Array.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class Body;
class Connector;

class KernelParcels {
public:
    // A list position's part in the groups of a batch: the first of a group
    // holds the group's index, the other three kInGroup, the rest kSingle.
    static constexpr std::int32_t kSingle = -1;
    static constexpr std::int32_t kInGroup = -2;
    // A body's part in the runs of four that integrate together.
    static constexpr std::uint8_t kFour = 1;
    static constexpr std::uint8_t kFourMember = 2;

    // Groups the corner-on-face connectors of items[0, n) four at a time in
    // list order into `batch` (cleared first); groupAt gets each position's
    // part. With `outside`, the groups' forces on roots the kernel does not
    // step go to it (see CornerFaceBatch::add).
    static void planGroups(Connector* const* items, int n, CornerFaceBatch& batch, std::vector<std::int32_t>& groupAt,
                           SimBody* outside = nullptr);
    // Marks the runs of four childless roots of bodies[0, n) (kFour,
    // kFourMember, 0 elsewhere) and gives each body's integration state.
    static void planFours(Body* const* bodies, int n, std::vector<std::uint8_t>& plan, std::vector<SimBody*>& sims);

    struct Parcel {
        Parcel();
        // Groups the parcel's connectors and its bodies' fours, once after
        // the plan: it reads the connectors and the bodies and writes only
        // the parcel, so each parcel does it on the thread that steps it.
        void prepare();
        bool prepared = false;
        std::vector<Body*> bodies;
        std::vector<SimBody*> sims;
        // The bodies' places in the kernel's list (their stamps follow them).
        std::vector<std::int32_t> places;
        std::vector<std::uint8_t> fours;
        std::vector<std::uint8_t> moved;
        std::vector<Connector*> connectors;
        std::vector<std::int32_t> groupAt;
        // Per connector: whether one of its bodies has a root the kernel
        // does not step (its force goes to the other body only).
        std::vector<std::uint8_t> touchesOutside;
        CornerFaceBatch batch;
        // Children of the parcel's roots whose frames connectors read.
        std::vector<Body*> leaves;
        // Takes the batch's forces on roots outside the kernel.
        SimBody outside;
        // Connector evaluations of the last step: touching, all.
        std::int64_t touching = 0;
        std::int64_t contacts = 0;
    };

    // Whether every connector of the list is a contact connector (the
    // parcels step those only).
    static bool canStep(const V3D::Array<Connector*>& list);
    // Splits the kernel's bodies and the list into about `count` parcels of
    // like weight, whole islands each, of `leastBodies` bodies or more
    // where there are that many.
    void plan(const V3D::Array<Body*>& bodies, const V3D::Array<Connector*>& list, const V3D::Array<Body*>& leafBodies,
              int count, int leastBodies);
    // Whether the plan is for this list and the bodies' current trees.
    bool isPlannedFor(const V3D::Array<Connector*>& list, std::uint32_t trees) const {
        return planned == &list && plannedTrees == trees;
    }
    // Forgets the plan. The batches hold no state of their own between
    // steps (the step writes it back), so nothing is written.
    void forget();
    int size() const { return static_cast<int>(parcels.size()); }
    Parcel& at(int i) { return *parcels[static_cast<std::size_t>(i)]; }
    const Parcel& at(int i) const { return *parcels[static_cast<std::size_t>(i)]; }
    // Whether `threads` threads can pay on this plan: the largest island
    // leaves the others enough to do.
    bool pays(int threads) const;
    // Brings the bodies outside the kernel that the connectors read up to
    // date, so that the step only reads them.
    void refreshOutside() const;
    // The connector evaluations of the last step, summed over the parcels.
    void sumEvaluations(std::int64_t& touching, std::int64_t& contacts) const;

    // A split pays for more threads when the largest island weighs at most
    // this share of all.
    static constexpr double kLargestShare = 0.6;

private:
    std::vector<std::unique_ptr<Parcel>> parcels;
    std::vector<Body*> outsideBodies;
    std::int64_t totalWeight = 0;
    std::int64_t largestIsland = 0;
    const V3D::Array<Connector*>* planned = nullptr;
    std::uint32_t plannedTrees = 0;
};

}  // namespace VNT
