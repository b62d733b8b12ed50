/*
 * Divides the kernel's bodies and connectors into parcels of whole islands and sets up each
 * parcel's groups of four. plan() drops the old plan, joins bodies through their roots'
 * kernelIndex, weighs the islands, cuts their sequence into parcels and hands out bodies,
 * connectors and leaves in list order. It uses kernelIndex as a position in `bodies`, so the two
 * must agree when it runs. Parcel::prepare() then fills the batch and the fours on its first call
 * after a plan, and pays() judges the split by the weights plan() left.
 */
#include "physics/kernel/KernelParcels.h"

#include "physics/collision/ContactConnector.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Connector.h"

#include <algorithm>

namespace VNT {

namespace {

// The islands of bodies [0, n) that connectors join: a forest of places,
// each pointing toward its island's representative.
class Islands {
public:
    explicit Islands(int n) : up(static_cast<std::size_t>(n)) {
        for (int i = 0; i < n; ++i)
            up[static_cast<std::size_t>(i)] = i;
    }
    std::int32_t find(std::int32_t i) {
        // Links only ever lead to smaller places, so the walk ends at a place that points to
        // itself. With up = {0, 0, 1, 2}, find(3) points 3 at 1, moves to 1, then to 0, and
        // returns 0.
        while (up[static_cast<std::size_t>(i)] != i) {
            // Halves the path on the way.
            std::int32_t& next = up[static_cast<std::size_t>(i)];
            next = up[static_cast<std::size_t>(next)];
            i = next;
        }
        return i;
    }
    void join(std::int32_t a, std::int32_t b) {
        a = find(a);
        b = find(b);
        // The smaller place stays the representative: the same forest for
        // the same list, whatever the order of the joins.
        if (a != b)
            up[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<std::int32_t> up;
};

// The kernel place of the root that steps a body; -1 for a root outside the
// kernel.
std::int32_t placeOf(const Body* b) { return b->getRoot()->kernelIndex; }

}  // namespace

KernelParcels::Parcel::Parcel() : outside(nullptr) {
    // Never refreshed: it only collects forces no one reads.
    outside.dirty = false;
}

// Tries each window of four neighbours: a fit claims all four positions, a miss moves on by one.
// If n is 6 and only items 1 to 4 fit, with g the index from add(), groupAt becomes {-1, g, -2,
// -2, -2, -1}. Fewer than four items at the end stay kSingle.
void KernelParcels::planGroups(Connector* const* items, int n, CornerFaceBatch& batch,
                               std::vector<std::int32_t>& groupAt, SimBody* outside) {
    batch.clear();
    groupAt.assign(static_cast<std::size_t>(n), kSingle);
    batch.reserveFor(n);
    for (int i = 0; i + 4 <= n;) {
        if (!CornerFaceBatch::canGroup(items + i)) {
            ++i;
            continue;
        }
        groupAt[static_cast<std::size_t>(i)] = batch.add(items + i, outside);
        for (int k = 1; k < 4; ++k)
            groupAt[static_cast<std::size_t>(i + k)] = kInGroup;
        i += 4;
    }
}

void KernelParcels::planFours(Body* const* bodies, int n, std::vector<std::uint8_t>& plan,
                              std::vector<SimBody*>& sims) {
    plan.assign(static_cast<std::size_t>(n), static_cast<std::uint8_t>(0));
    // Filled for every body, whether or not it ends up in a four.
    sims.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        sims[static_cast<std::size_t>(i)] = bodies[i]->getSimBody();
    for (int i = 0; i + 4 <= n;) {
        bool four = true;
        for (int k = 0; k < 4 && four; ++k)
            four = bodies[i + k]->isChildlessRoot();
        if (!four) {
            ++i;
            continue;
        }
        plan[static_cast<std::size_t>(i)] = kFour;
        for (int k = 1; k < 4; ++k)
            plan[static_cast<std::size_t>(i + k)] = kFourMember;
        i += 4;
    }
}

// An empty list passes.
bool KernelParcels::canStep(const V3D::Array<Connector*>& list) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->getKind() != Connector::Contact)
            return false;
    return true;
}

// Destroys the parcels, so references from at() end here. The weights keep their old values, but
// pays() is false while there are no parcels.
void KernelParcels::forget() {
    parcels.clear();
    outsideBodies.clear();
    planned = nullptr;
}

void KernelParcels::plan(const V3D::Array<Body*>& bodies, const V3D::Array<Connector*>& list,
                         const V3D::Array<Body*>& leafBodies, int count, int leastBodies) {
    forget();
    const int n = bodies.size();
    const int m = list.size();
    Connector* const* items = list.getCArray();
    Islands islands(n);
    for (int i = 0; i < m; ++i) {
        const std::int32_t a = placeOf(items[i]->getBody(0)), b = placeOf(items[i]->getBody(1));
        // A root outside the kernel joins nothing. Otherwise all the bodies touching one anchored
        // root would fuse into a single island and leave nothing to split.
        if (a >= 0 && b >= 0)
            islands.join(a, b);
    }
    // The islands numbered in the order of their first bodies, weighed by
    // their bodies and connectors.
    std::vector<std::int32_t> islandOf(static_cast<std::size_t>(n));
    std::vector<std::int32_t> number(static_cast<std::size_t>(n), -1);
    std::vector<std::int64_t> weight;
    for (int i = 0; i < n; ++i) {
        std::int32_t& k = number[static_cast<std::size_t>(islands.find(i))];
        if (k < 0) {
            k = static_cast<std::int32_t>(weight.size());
            weight.push_back(0);
        }
        islandOf[static_cast<std::size_t>(i)] = k;
        ++weight[static_cast<std::size_t>(k)];
    }
    // A connector goes with the island of its bodies; one between two roots
    // outside the kernel with the first island.
    std::vector<std::int32_t> connectorIsland(static_cast<std::size_t>(m));
    std::vector<std::uint8_t> outsideFlag(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        Body* ends[2] = {items[i]->getBody(0), items[i]->getBody(1)};
        const std::int32_t a = placeOf(ends[0]), b = placeOf(ends[1]);
        // When both roots are in the kernel they were joined above, so either one names the
        // island.
        const std::int32_t inside = a >= 0 ? a : b;
        const std::int32_t k = inside >= 0 ? islandOf[static_cast<std::size_t>(inside)] : 0;
        connectorIsland[static_cast<std::size_t>(i)] = k;
        outsideFlag[static_cast<std::size_t>(i)] = a < 0 || b < 0 ? 1 : 0;
        if (!weight.empty())
            ++weight[static_cast<std::size_t>(k)];
        for (Body* e : ends)
            if (placeOf(e) < 0)
                outsideBodies.push_back(e);
    }
    // Refreshing them in any order gives the same frames.
    std::sort(outsideBodies.begin(), outsideBodies.end());
    // unique() drops only neighbouring duplicates, hence the sort before it.
    outsideBodies.erase(std::unique(outsideBodies.begin(), outsideBodies.end()), outsideBodies.end());
    totalWeight = static_cast<std::int64_t>(n) + m;
    largestIsland = weight.empty() ? totalWeight : *std::max_element(weight.begin(), weight.end());
    // Runs of islands in their order, cut where the weight so far passes
    // the next share.
    const int wanted = std::max(1, std::min(count, n / std::max(1, leastBodies)));
    std::vector<std::int32_t> parcelOf(weight.size());
    std::int64_t sofar = 0;
    int p = 0;
    for (std::size_t k = 0; k < weight.size(); ++k) {
        parcelOf[k] = p;
        sofar += weight[k];
        // Compares sofar / totalWeight with (p + 1) / wanted, without dividing. For weights {5, 3,
        // 4} and wanted 2, 5 * 2 is below 12, 8 * 2 is not, so parcelOf becomes {0, 0, 1}. One
        // island moves p by at most one, so no parcel number is skipped.
        if (p + 1 < wanted && sofar * wanted >= static_cast<std::int64_t>(p + 1) * totalWeight)
            ++p;
    }
    // Counted from the last island's parcel, not from p: p may step once more after that island,
    // and that parcel would be empty. Without bodies, one parcel still takes all the connectors.
    const int made = parcelOf.empty() ? 1 : parcelOf.back() + 1;
    for (int k = 0; k < made; ++k)
        parcels.push_back(std::make_unique<Parcel>());
    for (int i = 0; i < n; ++i) {
        Parcel& to = *parcels[static_cast<std::size_t>(
            parcelOf[static_cast<std::size_t>(islandOf[static_cast<std::size_t>(i)])])];
        to.bodies.push_back(bodies[i]);
        to.places.push_back(i);
    }
    for (int i = 0; i < m; ++i) {
        const std::int32_t k = connectorIsland[static_cast<std::size_t>(i)];
        Parcel& to = *parcels[weight.empty() ? 0 : static_cast<std::size_t>(parcelOf[static_cast<std::size_t>(k)])];
        to.connectors.push_back(items[i]);
        to.touchesOutside.push_back(outsideFlag[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < leafBodies.size(); ++i) {
        const std::int32_t root = placeOf(leafBodies[i]);
        // A leaf whose root is outside the kernel belongs to no parcel.
        if (root >= 0)
            parcels[static_cast<std::size_t>(
                        parcelOf[static_cast<std::size_t>(islandOf[static_cast<std::size_t>(root)])])]
                ->leaves.push_back(leafBodies[i]);
    }
    // Only the list's address is kept, so isPlannedFor() does not notice changes to its contents;
    // those need a new plan() or a forget().
    planned = &list;
    plannedTrees = Body::getTreeGeneration();
}

void KernelParcels::Parcel::prepare() {
    if (prepared)
        return;
    // Passing the parcel's own `outside` keeps the batch's forces off roots that other parcels may
    // share.
    planGroups(connectors.data(), static_cast<int>(connectors.size()), batch, groupAt, &outside);
    planFours(bodies.data(), static_cast<int>(bodies.size()), fours, sims);
    moved.resize(bodies.size());
    prepared = true;
}

// With a total weight of 100, a largest island of 50 pays and one of 70 does not.
bool KernelParcels::pays(int threads) const {
    return threads > 1 && parcels.size() > 1 &&
           static_cast<double>(largestIsland) <= kLargestShare * static_cast<double>(totalWeight);
}

void KernelParcels::refreshOutside() const {
    for (Body* b : outsideBodies)
        b->refreshFromParent();
}

// Overwrites both arguments; without parcels they become 0.
void KernelParcels::sumEvaluations(std::int64_t& touching, std::int64_t& contacts) const {
    touching = contacts = 0;
    for (const std::unique_ptr<Parcel>& parcel : parcels) {
        touching += parcel->touching;
        contacts += parcel->contacts;
    }
}

}  // namespace VNT
