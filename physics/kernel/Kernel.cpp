#include "physics/kernel/Kernel.h"

#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Connector.h"
#include "physics/kernel/FlushDenormals.h"
#include "physics/kernel/KernelParcels.h"
#include "physics/kernel/KernelWorkers.h"
#include "physics/kernel/LaneWidth.h"
#include "physics/kernel/Point.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Math.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include <xmmintrin.h>

namespace VNT {

namespace {

// Removes element at its stored index by moving the last element into the hole.
template <class T, class IndexOf>
void swapRemove(V3D::Array<T*>& list, T* item, IndexOf indexOf) {
    const int i = indexOf(item);
    T* last = list[list.size() - 1];
    list[i] = last;
    indexOf(last) = i;
    list.resize(list.size() - 1, false);
    indexOf(item) = -1;
}

std::int32_t& kernelIndexOf(KernelIndex* k) { return k->kernelIndex; }

// The bodies' plan: the first of four that integrate together, the others.
constexpr std::uint8_t kFour = KernelParcels::kFour;
constexpr std::uint8_t kFourMember = KernelParcels::kFourMember;

// A gather entry with kGatherSingle names a single contact connector's
// position in the list (shifted left by one, the side below it).
constexpr std::uint32_t kGatherSingle = 0x80000000u;
constexpr std::uint32_t kGatherIndex = 0x7fffffffu;

// One evaluation of a contact connector one of whose bodies has a root the
// kernel does not step: as evaluate, with the force going to the other body
// only. Answers whether the shapes touch.
bool evaluateInside(ContactConnector* contact, float dt) {
    ContactConnector::Slot slot;
    // Both bodies current first, so that prepare computes the whole
    // evaluation (the outside one is current already and stays as it is).
    contact->geoPair.bodyA->refreshFromParent();
    contact->geoPair.bodyB->refreshFromParent();
    contact->prepare(dt, slot);
    if (slot.state != ContactConnector::Slot::Touching)
        return false;
    Body* const ends[2] = {contact->geoPair.bodyA, contact->geoPair.bodyB};
    for (int side = 0; side < 2; ++side) {
        Body* root = ends[side]->getRoot();
        if (root->kernelIndex >= 0)
            root->getSimBody()->accumulateForceAtPoint(side == 0 ? -slot.force : slot.force, slot.point);
    }
    return true;
}

// The forces of items[0, n) in list order as the bodies see them: the
// batch's groups (by group, see Kernel::plan) two at a time where one
// follows the other, every other kind's computeForce in its place and each
// contact connector evaluated, or with `prepared` (its groups computed
// ahead as well) its kept force added. Contact connectors marked in
// `outside` push on one body only (evaluateInside).
void addForcesInOrder(Connector* const* items, int n, const std::int32_t* group, const std::uint8_t* outside,
                      CornerFaceBatch& batch, const ContactConnector::Slot* prepared, float dt, bool throttling,
                      std::int64_t& touching, std::int64_t& contacts) {
    const bool threaded = prepared != nullptr;
    for (int i = 0; i < n; ++i) {
        if (group[i] >= 0) {
            if (group[i] % 2 == 0 && i + 4 < n && group[i + 4] == group[i] + 1) {
                // The next group follows at once: both in one go.
                touching += threaded ? batch.applyTwo(group[i]) : batch.stepTwo(group[i], dt);
                contacts += 8;
                i += 7;
                continue;
            }
            touching += threaded ? batch.apply(group[i]) : batch.step(group[i], dt);
            contacts += 4;
            i += 3;
            continue;
        }
        Connector* c = items[i];
        if (c->getKind() != Connector::Contact) {
            c->computeForce(dt, throttling);
            continue;
        }
        ++contacts;
        ContactConnector* contact = static_cast<ContactConnector*>(c);
        if (outside && outside[i]) {
            touching += evaluateInside(contact, dt) ? 1 : 0;
            continue;
        }
        switch (prepared ? prepared[i].state : ContactConnector::Slot::Deferred) {
        case ContactConnector::Slot::Separated: break;
        case ContactConnector::Slot::Touching:
            ++touching;
            contact->apply(prepared[i]);
            break;
        case ContactConnector::Slot::Deferred: touching += contact->evaluate(dt) ? 1 : 0; break;
        }
    }
}

}  // namespace

Kernel::Kernel(IStage* upstream)
    : IStage(upstream),
      profiler(std::make_unique<Profiling::CodeProfiler>("Kernel")),
      threadCount(defaultThreadCount()),
      chooser(threadCount) {}

int Kernel::defaultThreadCount() { return std::min(kDefaultMaxThreads, KernelWorkers::availableCores()); }

void Kernel::setThreads(int count, int threshold) {
    choosing = count <= 0;
    threadCount = choosing ? defaultThreadCount() : std::max(1, std::min(64, count));
    chooser = ThreadChooser(choosing ? threadCount : 1);
    activeThreads = choosing ? chooser.next() : threadCount;
    parallelThreshold = std::max(1, threshold);
    workers.reset();
    // Whether the plan gathers forces per body depends on the count.
    unplan();
}

void Kernel::stepTaken(double seconds, bool throttled) {
    if (!choosing || throttled)
        return;
    chooser.record(seconds);
    activeThreads = chooser.next();
}

KernelWorkers* Kernel::workersFor(int work) {
    if (activeThreads <= 1 || work < parallelThreshold)
        return nullptr;
    if (!workers)
        workers = std::make_unique<KernelWorkers>(threadCount);
    workers->setActive(activeThreads);
    return workers.get();
}

KernelWorkers::Usage Kernel::getWorkerUsage() const { return workers ? workers->getUsage() : KernelWorkers::Usage(); }

void Kernel::plan(const V3D::Array<Connector*>& list) {
    unplan();
    const int n = list.size();
    Connector* const* items = list.getCArray();
    KernelParcels::planGroups(items, n, batch, groupAt);
    singleContacts.clear();
    for (int i = 0; i < n; ++i)
        if (groupAt[static_cast<std::size_t>(i)] == kSingle && items[i]->getKind() == Connector::Contact)
            singleContacts.push_back(i);
    planned = &list;
    plannedTrees = Body::getTreeGeneration();
    gatherable = threadCount > 1 && n >= parallelThreshold && planGather(list);
}

// Per place of a root that takes forces, the forces of the list's contact
// connectors it takes, in list order (for a group of four, lane by lane, A
// before B): the order one thread adds them in. A root outside the kernel
// (an anchored one) that takes forces gets a place after the kernel's
// bodies. An entry is kGatherSingle | position << 1 | side for a single
// connector, or group << 3 | lane << 1 | side.
bool Kernel::planGather(const V3D::Array<Connector*>& list) {
    const int n = list.size();
    const int bodyCount = bodies.size();
    Connector* const* items = list.getCArray();
    if (n >= (1 << 27))
        return false;
    gatherOutside.clear();
    gatherOutsidePlace.clear();
    // The place of the root that takes a body's forces; -1 for none (no
    // integration state). Roots outside the kernel get theirs in the order
    // the list first names them.
    auto ownerOf = [this, bodyCount](Body* b) -> std::int32_t {
        Body* root = b->getRoot();
        if (!root->getSimBody())
            return -1;
        if (root->kernelIndex >= 0)
            return root->kernelIndex;
        const auto found =
            gatherOutsidePlace.emplace(root, bodyCount + static_cast<std::int32_t>(gatherOutside.size()));
        if (found.second)
            gatherOutside.push_back(root);
        return found.first->second;
    };
    // (place, entry) in list order, then sorted by place keeping that order.
    std::vector<std::pair<std::int32_t, std::uint32_t>> taken;
    taken.reserve(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (items[i]->getKind() != Connector::Contact)
            return false;
        const std::int32_t g = groupAt[static_cast<std::size_t>(i)];
        if (g == kInGroup)
            continue;
        const int lanes = g >= 0 ? 4 : 1;
        for (int k = 0; k < lanes; ++k) {
            const GeoPair& pair = static_cast<ContactConnector*>(items[i + k])->geoPair;
            const std::int32_t owners[2] = {ownerOf(pair.bodyA), ownerOf(pair.bodyB)};
            for (std::uint32_t side = 0; side < 2; ++side) {
                if (owners[side] < 0)
                    continue;
                const std::uint32_t entry =
                    g >= 0 ? static_cast<std::uint32_t>(g) << 3 | static_cast<std::uint32_t>(k) << 1 | side
                           : kGatherSingle | static_cast<std::uint32_t>(i) << 1 | side;
                taken.emplace_back(owners[side], entry);
            }
        }
    }
    const std::size_t places = static_cast<std::size_t>(bodyCount) + gatherOutside.size();
    gatherStart.assign(places + 1, 0u);
    for (const auto& t : taken)
        ++gatherStart[static_cast<std::size_t>(t.first) + 1];
    for (std::size_t p = 0; p < places; ++p)
        gatherStart[p + 1] += gatherStart[p];
    gatherSims.resize(places);
    for (std::size_t p = 0; p < places; ++p)
        gatherSims[p] =
            (p < static_cast<std::size_t>(bodyCount) ? bodies[static_cast<int>(p)]
                                                     : gatherOutside[p - static_cast<std::size_t>(bodyCount)])
                ->getSimBody();
    gatherEntries.resize(taken.size());
    std::vector<std::uint32_t> fill(gatherStart.begin(), gatherStart.end() - 1);
    for (const auto& t : taken)
        gatherEntries[fill[static_cast<std::size_t>(t.first)]++] = t.second;
    return true;
}

void Kernel::gatherForces(int begin, int end) {
    const ContactConnector::Slot* single = slots.data();
    const std::uint32_t* entries = gatherEntries.data();
    SimBody* const* sims = gatherSims.data();
    // The forces of a body lie in blocks anywhere in the batch: those of the
    // body a few places on are fetched ahead, with its sums.
    constexpr int kAhead = 8;
    auto fetch = [this, entries, sims, end](int b) {
        if (b >= end)
            return;
        for (std::uint32_t e = gatherStart[static_cast<std::size_t>(b)];
             e < gatherStart[static_cast<std::size_t>(b) + 1]; ++e) {
            const std::uint32_t entry = entries[e];
            if (entry & kGatherSingle)
                continue;
            const std::uint32_t item = entry >> 3;
            const CornerFaceBatch::Forces& f = batch.forcesOf(static_cast<int>(item));
            _mm_prefetch(reinterpret_cast<const char*>(f.touching), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(f.records[4 * (item % 2) + (entry >> 1 & 3u)]), _MM_HINT_T0);
        }
        if (gatherStart[static_cast<std::size_t>(b)] != gatherStart[static_cast<std::size_t>(b) + 1]) {
            _mm_prefetch(reinterpret_cast<const char*>(&sims[b]->dirty), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(&sims[b]->force), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(&sims[b]->torque + 1), _MM_HINT_T0);
        }
    };
    for (int b = begin; b < begin + kAhead; ++b)
        fetch(b);
    for (int b = begin; b < end; ++b) {
        fetch(b + kAhead);
        const std::uint32_t first = gatherStart[static_cast<std::size_t>(b)];
        const std::uint32_t last = gatherStart[static_cast<std::size_t>(b) + 1];
        if (first == last)
            continue;
        SimBody* sim = sims[b];
        // The sums stay in registers across the body's records (the same
        // additions in the same order), and go back before a force that
        // takes the slow way. A record is four floats added to a sum of
        // three and the spare float after them: its fourth float is -0,
        // which leaves the spare as it is.
        __m128 force = _mm_setzero_ps(), torque = _mm_setzero_ps();
        bool held = false;
        auto putBack = [&held, &force, &torque, sim] {
            if (held) {
                _mm_storeu_ps(&sim->force.x, force);
                _mm_storeu_ps(&sim->torque.x, torque);
                held = false;
            }
        };
        for (std::uint32_t e = first; e < last; ++e) {
            const std::uint32_t entry = entries[e];
            const int side = static_cast<int>(entry & 1u);
            if (entry & kGatherSingle) {
                const ContactConnector::Slot& s = single[(entry & kGatherIndex) >> 1];
                if (s.state == ContactConnector::Slot::Touching) {
                    putBack();
                    sim->accumulateForceAtPoint(side == 0 ? -s.force : s.force, s.point);
                }
                continue;
            }
            const std::uint32_t item = entry >> 3;
            const int k = static_cast<int>(entry >> 1 & 3u);
            const CornerFaceBatch::Forces& f = batch.forcesOf(static_cast<int>(item));
            if (!(f.touching[item % 2] & (1 << k)))
                continue;
            const int l = 4 * static_cast<int>(item % 2) + k;
            // Only the first force can find the body dirty (held sums are
            // never dirty).
            if (!held && sim->dirty) {
                // Its first force refreshes the body's integration state,
                // which moves the arm of this force and the later ones.
                const V3D::Vector3 f3(f.force[0][l], f.force[1][l], f.force[2][l]);
                const V3D::Vector3 point(f.point[0][l], f.point[1][l], f.point[2][l]);
                sim->accumulateForceAtPoint(side == 0 ? -f3 : f3, point);
                continue;
            }
            if (!held) {
                force = _mm_loadu_ps(&sim->force.x);
                torque = _mm_loadu_ps(&sim->torque.x);
                held = true;
            }
            const float(*record)[4] = f.records[l] + 2 * side;
            force = _mm_add_ps(force, _mm_loadu_ps(record[0]));
            torque = _mm_add_ps(torque, _mm_loadu_ps(record[1]));
        }
        putBack();
    }
}

void Kernel::unplan() {
    if (springsAhead)
        batch.flush();
    else
        batch.clear();
    springsAhead = false;
    planned = nullptr;
    parcels.forget();
}

bool Kernel::evaluateConnectors(const V3D::Array<Connector*>& list, float dt, bool throttling) {
    if (planned != &list || static_cast<int>(groupAt.size()) != list.size() ||
        plannedTrees != Body::getTreeGeneration())
        plan(list);
    springsAhead = batch.size() > 0;
    std::int64_t touching = 0, contacts = 0;
    const int n = list.size();
    Connector* const* items = list.getCArray();
    const std::int32_t* group = groupAt.data();
    KernelWorkers* pool = workersFor(n);
    const bool threaded = pool != nullptr;
    if (threaded) {
        // The groups' springs by blocks of two groups, then the single
        // contact connectors: each item writes only its own block, slot and
        // connector.
        if (slots.size() < static_cast<std::size_t>(n))
            slots.resize(static_cast<std::size_t>(n));
        ContactConnector::Slot* out = slots.data();
        batch.startCompute();
        CornerFaceBatch* groups = &batch;
        const int blockCount = batch.blockCount();
        const std::int32_t* single = singleContacts.data();
        const int work = blockCount + static_cast<int>(singleContacts.size());
        std::atomic<bool> deferred{false};
        // The touching connectors, counted by each chunk while its forces
        // are at hand (a sum of whole numbers: the same in any order).
        std::atomic<std::int64_t> touchingSum{0};
        pool->run(work, [items, out, groups, blockCount, single, dt, &deferred, &touchingSum](int begin, int end) {
            std::int64_t touched = 0;
            for (int k = begin; k < end && k < blockCount; ++k) {
                groups->computeBlock(k, dt);
                touched += groups->touchingInBlock(k);
            }
            bool anyDeferred = false;
            for (int k = std::max(begin, blockCount); k < end; ++k) {
                const std::int32_t i = single[k - blockCount];
                static_cast<ContactConnector*>(items[i])->prepare(dt, out[i]);
                anyDeferred = anyDeferred || out[i].state == ContactConnector::Slot::Deferred;
                touched += out[i].state == ContactConnector::Slot::Touching ? 1 : 0;
            }
            if (anyDeferred)
                deferred.store(true, std::memory_order_relaxed);
            touchingSum.fetch_add(touched, std::memory_order_relaxed);
        });
        if (gatherable && !deferred.load(std::memory_order_relaxed)) {
            // Each body takes its forces on the thread that integrates it.
            touching = touchingSum.load(std::memory_order_relaxed);
            contacts = 4 * static_cast<std::int64_t>(batch.size()) + static_cast<std::int64_t>(singleContacts.size());
            ContactConnector::countEvaluations(touching, contacts - touching);
            return true;
        }
    }
    // The forces in list order, with every other kind's computeForce in its
    // place; on one thread each contact connector is computed here too.
    addForcesInOrder(items, n, group, nullptr, batch, threaded ? slots.data() : nullptr, dt, throttling, touching,
                     contacts);
    ContactConnector::countEvaluations(touching, contacts - touching);
    return false;
}

void Kernel::planBodies() {
    KernelParcels::planFours(bodies.getCArray(), bodies.size(), bodyGroupAt, bodySims);
    bodiesPlanned = true;
    bodiesPlannedTrees = Body::getTreeGeneration();
}

namespace {

bool fourToIntegrate(Body* const* first, int available, bool throttling) {
    if (available < 4)
        return false;
    for (int k = 0; k < 4; ++k)
        if (!first[k]->canIntegrateFour(throttling))
            return false;
    return true;
}

// Asks the processor for the states of the next count bodies that the
// integration reads and writes, so that they arrive during this step's
// arithmetic: each integration state's block of floats (pv to the angular
// impulse) and the body's pv.
void prefetchStates(Body* const* items, SimBody* const* sims, int count) {
    for (int k = 0; k < count; ++k) {
        const char* block = reinterpret_cast<const char*>(&sims[k]->pv);
        const char* blockEnd = reinterpret_cast<const char*>(&sims[k]->angularImpulse + 1);
        for (const char* p = block; p < blockEnd; p += 64)
            _mm_prefetch(p, _MM_HINT_T0);
        _mm_prefetch(blockEnd - 1, _MM_HINT_T0);
        const char* pv = reinterpret_cast<const char*>(&items[k]->getPVFast());
        _mm_prefetch(pv, _MM_HINT_T0);
        _mm_prefetch(pv + sizeof(PV) - 1, _MM_HINT_T0);
    }
}

// Whether none of the count integration states is dirty.
bool clean(SimBody* const* sims, int count) {
    for (int k = 0; k < count; ++k)
        if (sims[k]->dirty)
            return false;
    return true;
}

// integrate for bodies [begin, end), eight or four at a time where they can be;
// out[i] tells whether body i moved. With a plan (unthrottled steps only),
// the planned fours go together while their integration states are current.
void integrateRange(Body* const* items, const std::uint8_t* plan, SimBody* const* sims, int begin, int end,
                    bool throttling, std::uint8_t* out) {
    // Two planned fours in a row go eight wide.
    const bool eight = LaneWidth::get() == 8;
    int i = begin;
    while (i < end) {
        if (plan) {
            if (plan[i] == kFourMember) {
                // Of a four that starts before begin.
                ++i;
                continue;
            }
            if (plan[i] == kFour) {
                SimBody* const* four = sims + i;
                if (eight && i + 4 < end && plan[i + 4] == kFour && clean(sims + i, 8)) {
                    prefetchStates(items + i + 8, sims + i + 8, std::min(8, end - (i + 8)));
                    Body::integrateEight(items + i, sims + i);
                    std::fill(out + i, out + i + 8, static_cast<std::uint8_t>(1));
                    i += 8;
                    continue;
                }
                if (clean(four, 4)) {
                    Body::integrateFour(items + i, four);
                    out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 1;
                } else {
                    for (int k = 0; k < 4; ++k)
                        out[i + k] = items[i + k]->integrate(false) ? 1 : 0;
                }
                i += 4;
                continue;
            }
        } else if (fourToIntegrate(items + i, end - i, throttling)) {
            SimBody* four[4];
            for (int k = 0; k < 4; ++k)
                four[k] = items[i + k]->getSimBody();
            Body::integrateFour(items + i, four);
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 1;
            i += 4;
            continue;
        }
        out[i] = items[i]->integrate(throttling) ? 1 : 0;
        ++i;
    }
}

}  // namespace

// The bodies integrateRange(begin, end) integrates start at the first at or
// after begin that is not the member of a four started before it, and end
// at the same point for end.
static int ownedFrom(const std::uint8_t* plan, int i, int n) {
    if (plan)
        while (i < n && plan[i] == kFourMember)
            ++i;
    return i;
}

void Kernel::integrateBodies(bool throttling, bool gather) {
    const int n = bodies.size();
    if (moved.size() < static_cast<std::size_t>(n))
        moved.resize(static_cast<std::size_t>(n));
    if (!throttling && (!bodiesPlanned || static_cast<int>(bodyGroupAt.size()) != n ||
                        bodiesPlannedTrees != Body::getTreeGeneration()))
        planBodies();
    Body* const* items = bodies.getCArray();
    const std::uint8_t* plan = throttling ? nullptr : bodyGroupAt.data();
    SimBody* const* sims = bodySims.data();
    std::uint8_t* out = moved.data();
    if (n == 0)
        return;
    // Stamps come from one process-wide count: the step takes one for each
    // place of the list, and the body at place i that moves gets the i-th,
    // on whichever thread integrates it (the same stamps for every thread
    // count; they are only ever compared for equality).
    const std::int32_t firstStamp = Body::reserveStamps(n);
    auto task = [this, items, plan, sims, out, throttling, gather, n, firstStamp](int begin, int end) {
        const int from = ownedFrom(plan, begin, n), to = ownedFrom(plan, end, n);
        if (gather) {
            gatherForces(from, to);
            if (end == n)
                gatherForces(n, n + static_cast<int>(gatherOutside.size()));
        }
        integrateRange(items, plan, sims, begin, end, throttling, out);
        for (int i = from; i < to; ++i)
            if (out[i])
                items[i]->setStateStamp(Body::stampAt(firstStamp, i));
    };
    if (KernelWorkers* pool = workersFor(n))
        pool->run(n, task);
    else
        task(0, n);
}

void Kernel::integrateThoseThatMayNotWait() {
    const int n = bodies.size();
    if (n == 0)
        return;
    // The stamps as integrateBodies takes them: the body at place i that
    // moves gets the i-th.
    const std::int32_t firstStamp = Body::reserveStamps(n);
    Body* const* items = bodies.getCArray();
    const std::int32_t* places = mayNotWait.data();
    auto task = [items, places, firstStamp](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            Body* b = items[places[k]];
            if (b->integrate(true))
                b->setStateStamp(Body::stampAt(firstStamp, places[k]));
        }
    };
    const int count = static_cast<int>(mayNotWait.size());
    if (KernelWorkers* pool = workersFor(count))
        pool->run(count, task);
    else
        task(0, count);
}

void Kernel::listThoseThatMayNotWait() {
    mayNotWait.clear();
    for (int i = 0; i < bodies.size(); ++i)
        if (!bodies[i]->getCanThrottle())
            mayNotWait.push_back(i);
    if (readingTheirBodies.empty())
        return;
    // The roots whose sums a connector reads are cleared in every substep
    // too, as integrateBodies clears them; a waiting body's integration
    // only clears its sums.
    const std::size_t own = mayNotWait.size();
    for (Connector* c : readingTheirBodies) {
        for (std::int32_t k = 0; k < 2; ++k) {
            Body* b = c->getBody(k);
            Body* root = b ? b->getRoot() : nullptr;
            const std::int32_t place = root ? root->kernelIndex : -1;
            if (place >= 0 && place < bodies.size() && bodies[place] == root && root->getCanThrottle())
                mayNotWait.push_back(place);
        }
    }
    std::sort(mayNotWait.begin() + static_cast<std::ptrdiff_t>(own), mayNotWait.end());
    std::inplace_merge(mayNotWait.begin(), mayNotWait.begin() + static_cast<std::ptrdiff_t>(own), mayNotWait.end());
    mayNotWait.erase(std::unique(mayNotWait.begin(), mayNotWait.end()), mayNotWait.end());
}

Kernel::~Kernel() = default;

void Kernel::insertBody(Body* b) {
    bodiesPlanned = false;
    unplan();
    b->kernelIndex = bodies.size();
    bodies.append(b);
    addLeafBodies(b);
    b->getSimBody()->dt = kKernelSubstepDt;
}

void Kernel::removeBody(Body* b) {
    bodiesPlanned = false;
    unplan();
    swapRemove(bodies, b, [](Body* x) -> std::int32_t& { return x->kernelIndex; });
    b->refreshFromParent();
    removeLeafBodies(b);
    if (b->getSimBody())
        b->getSimBody()->dt = 0.0f;
}

void Kernel::addLeafBodies(Body* b) {
    for (int i = 0; i < b->numChildren(); ++i) {
        Body* c = b->getChild(i);
        if (c->connectorCount > 0 && c->leafIndex < 0) {
            c->leafIndex = leafBodies.size();
            leafBodies.append(c);
        }
        addLeafBodies(c);
    }
}

void Kernel::removeLeaf(Body* b) {
    swapRemove(leafBodies, b, [](Body* x) -> std::int32_t& { return x->leafIndex; });
}

void Kernel::removeLeafBodies(Body* b) {
    for (int i = 0; i < b->numChildren(); ++i) {
        Body* c = b->getChild(i);
        if (c->leafIndex >= 0)
            removeLeaf(c);
        removeLeafBodies(c);
    }
}

void Kernel::insertConnector(Connector* c) {
    unplan();
    c->kernelIndex = connectors.size();
    connectors.append(c);
    ++connectorsInserted;
    for (int i = 0; i < 2; ++i) {
        Body* b = c->getBody(i);
        if (!b)
            continue;
        ++b->connectorCount;
        if (b->getRoot()->kernelIndex >= 0 && b->getRoot() != b && b->leafIndex < 0) {
            b->leafIndex = leafBodies.size();
            leafBodies.append(b);
        }
    }
}

void Kernel::removeConnector(Connector* c) {
    unplan();
    for (int i = 0; i < 2; ++i) {
        Body* b = c->getBody(i);
        if (!b)
            continue;
        --b->connectorCount;
        if (b->connectorCount == 0 && b->leafIndex >= 0)
            removeLeaf(b);
    }
    throttledConnectors.resize(0, false);
    swapRemove(connectors, c, [](Connector* x) -> std::int32_t& { return kernelIndexOf(x); });
}

void Kernel::insertRealTimeConnector(Connector* c) {
    if (c->readsWaitingForces() && c->readsOnlyItsBodiesForces())
        readingTheirBodies.push_back(c);
    else if (c->readsWaitingForces())
        ++realTimeReadingWaiting;
    c->kernelIndex = realTimeConnectors.size();
    realTimeConnectors.append(c);
}

void Kernel::removeRealTimeConnector(Connector* c) {
    if (c->readsWaitingForces() && c->readsOnlyItsBodiesForces())
        readingTheirBodies.erase(std::remove(readingTheirBodies.begin(), readingTheirBodies.end(), c),
                                 readingTheirBodies.end());
    else if (c->readsWaitingForces())
        --realTimeReadingWaiting;
    swapRemove(realTimeConnectors, c, [](Connector* x) -> std::int32_t& { return kernelIndexOf(x); });
}

void Kernel::chooseRealTime(std::int32_t& first, std::int32_t& count) {
    const std::int32_t n = realTimeConnectors.size();
    first = 0;
    count = n;
    if (n <= realTimePerStep)
        return;
    // Removals may have shortened the list behind the place to start at.
    first = realTimeNext < n ? realTimeNext : 0;
    count = realTimePerStep;
    realTimeNext = static_cast<std::int32_t>((std::int64_t(first) + count) % n);
}

void Kernel::serveRealTime(std::int32_t first, std::int32_t count, float dt, bool throttling) {
    std::int32_t i = first;
    // The list is read afresh for each: it is never longer than `count`
    // past the step's start, and a shorter one wraps sooner.
    for (std::int32_t k = 0; k < count && k < realTimeConnectors.size(); ++k) {
        if (i >= realTimeConnectors.size())
            i = 0;
        realTimeConnectors[i++]->computeForce(dt, throttling);
    }
}

Point* Kernel::newPoint(Body* body, const V3D::Vector3& worldPosition) {
    Body* b = body ? body : Body::getWorldBody();
    const V3D::CoordinateFrame& frame = b->getCoordinateFrame();
    const V3D::Vector3 local = frame.pointToObjectSpace(worldPosition);
    for (const std::unique_ptr<Point>& p : points) {
        if (p->body == b && p->localPosition.x == local.x && p->localPosition.y == local.y &&
            p->localPosition.z == local.z) {
            ++p->refCount;
            return p.get();
        }
    }
    auto p = std::make_unique<Point>(b);
    p->worldPosition = worldPosition;
    p->localPosition = local;
    p->kernelIndex = static_cast<std::int32_t>(points.size());
    points.push_back(std::move(p));
    return points.back().get();
}

void Kernel::releasePoint(Point* p) {
    if (!p)
        return;
    if (--p->refCount > 0)
        return;
    // The last point takes the released one's slot; the released one goes.
    const std::int32_t i = p->kernelIndex;
    points[i].swap(points.back());
    points[i]->kernelIndex = i;
    p->kernelIndex = -1;
    points.pop_back();
}

void Kernel::step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) {
    const FlushDenormals floatMode;
    if (funnyPhysics) {
        funnyPhysicsStep(stepId);
        return;
    }
    Profiling::CodeProfilerScope scope(*profiler);
    if (throttling) {
        // A list made anew: a plan for the last one does not fit it.
        if (planned == &throttledConnectors)
            unplan();
        throttledConnectors.resize(0, false);
        for (int i = 0; i < connectors.size(); ++i)
            if (!connectors[i]->canThrottle())
                throttledConnectors.append(connectors[i]);
    }
    // A plan for the list says it has contact connectors only.
    if (!throttling && points.empty() && realTimeConnectors.size() == 0 &&
        (parcels.isPlannedFor(connectors, Body::getTreeGeneration()) || KernelParcels::canStep(connectors)))
        stepInParcels();
    else
        stepWholeList(throttling);
    for (int i = 0; i < bodies.size(); ++i) {
        const Velocity& v = bodies[i]->getPVFast().velocity;
        const V3D::Vector3 limited = SimBody::limitSpin(v.angular);
        if (limited != v.angular) {
            Velocity slower = v;
            slower.angular = limited;
            bodies[i]->setVelocity(slower);
        }
    }
}

void Kernel::stepInParcels() {
    // The whole list's groups gave their states back at the end of the last
    // step: they are forgotten, so that they start from the connectors when
    // the list is stepped whole again.
    if (planned) {
        batch.clear();
        planned = nullptr;
    }
    if (!parcels.isPlannedFor(connectors, Body::getTreeGeneration()))
        parcels.plan(bodies, connectors, leafBodies, threadCount * KernelWorkers::kChunksPerThread,
                     std::min(kLeastParcelBodies, parallelThreshold));
    parcels.refreshOutside();
    const int n = bodies.size();
    // The stamps of every substep at once: substep s gives the body at
    // place i the (s n + i)-th, as a substep at a time would.
    const std::int32_t firstStamp = n > 0 ? Body::reserveStamps(kKernelSubsteps * n) : 0;
    auto task = [this, firstStamp, n](int begin, int end) {
        for (int p = begin; p < end; ++p)
            stepParcel(parcels.at(p), firstStamp, n);
    };
    // One hand-off for the whole step, when the islands leave the threads
    // enough to share.
    KernelWorkers* pool = parcels.pays(activeThreads) ? workersFor(n) : nullptr;
    parcelsOnHelpers = pool != nullptr;
    if (pool)
        pool->run(parcels.size(), task);
    else
        task(0, parcels.size());
    std::int64_t touching = 0, contacts = 0;
    parcels.sumEvaluations(touching, contacts);
    ContactConnector::countEvaluations(touching, contacts - touching);
}

void Kernel::stepParcel(KernelParcels::Parcel& parcel, std::int32_t firstStamp, int bodyCount) {
    parcel.prepare();
    const float dt = kKernelSubstepDt;
    const int connectorCount = static_cast<int>(parcel.connectors.size());
    const int n = static_cast<int>(parcel.bodies.size());
    Body* const* items = parcel.bodies.data();
    std::uint8_t* out = parcel.moved.data();
    std::int64_t touching = 0, contacts = 0;
    for (int sub = 0; sub < kKernelSubsteps; ++sub) {
        addForcesInOrder(parcel.connectors.data(), connectorCount, parcel.groupAt.data(), parcel.touchesOutside.data(),
                         parcel.batch, nullptr, dt, false, touching, contacts);
        integrateRange(items, parcel.fours.data(), parcel.sims.data(), 0, n, false, out);
        for (int i = 0; i < n; ++i)
            if (out[i])
                items[i]->setStateStamp(
                    Body::stampAt(firstStamp, sub * bodyCount + parcel.places[static_cast<std::size_t>(i)]));
        for (Body* leaf : parcel.leaves)
            leaf->refreshFromParent();
    }
    // The springs' states go back to their connectors; the groups keep them
    // for the next step.
    parcel.batch.writeBack();
    parcel.touching = touching;
    parcel.contacts = contacts;
}

void Kernel::stepWholeList(bool throttling) {
    // The parcels' groups would miss what this step does to the springs.
    parcels.forget();
    parcelsOnHelpers = false;
    const float dt = kKernelSubstepDt;
    std::int32_t realTimeFirst = 0, realTimeCount = 0;
    chooseRealTime(realTimeFirst, realTimeCount);
    // A throttled step clears the force sums of the bodies that wait only in
    // its last substep when nothing reads them before: they add up unread
    // until then, and the last clear leaves them as a clear in every substep
    // would.
    const bool clearOnce = throttling && realTimeReadingWaiting == 0;
    if (clearOnce)
        listThoseThatMayNotWait();
    for (int sub = 0; sub < kKernelSubsteps; ++sub) {
        for (const std::unique_ptr<Point>& p : points) {
            p->worldPosition = p->body->getCoordinateFrameFast().pointToWorldSpace(p->localPosition);
            p->force = V3D::Vector3();
        }
        bool gather = evaluateConnectors(throttling ? throttledConnectors : connectors, dt, throttling);
        if (gather && (!points.empty() || realTimeConnectors.size() > 0)) {
            // The points' and real-time connectors' forces come after the
            // contacts' for every body.
            const int n = bodies.size();
            const int all = n + static_cast<int>(gatherOutside.size());
            if (KernelWorkers* pool = workersFor(all))
                pool->run(all, [this](int begin, int end) { gatherForces(begin, end); });
            else
                gatherForces(0, all);
            gather = false;
        }
        for (const std::unique_ptr<Point>& p : points) {
            if (SimBody* s = p->body->getRoot()->getSimBody())
                s->accumulateForceAtPoint(p->force, p->worldPosition);
        }
        serveRealTime(realTimeFirst, realTimeCount, dt, throttling);
        if (clearOnce && !gather && sub + 1 < kKernelSubsteps)
            integrateThoseThatMayNotWait();
        else
            integrateBodies(throttling, gather);
        for (int i = 0; i < leafBodies.size(); ++i)
            leafBodies[i]->refreshFromParent();
    }
    // The springs' states go back to their connectors; the groups stay for
    // the next kernel step while the list, the bodies and their trees stay
    // as they are (nothing outside the kernel changes a connector's spring
    // state, and what the groups copied is fixed for a connector's life).
    if (springsAhead) {
        batch.writeBack();
        springsAhead = false;
    }
}

void Kernel::funnyPhysicsStep(std::int32_t stepId) {
    if (stepId % 8 != 0)
        return;
    static const V3D::Vector3 directions[4] = {V3D::Vector3(1, 0, 0), V3D::Vector3(0, 1, 0), V3D::Vector3(-1, 0, 0),
                                               V3D::Vector3(0, -1, 0)};
    const int k = (stepId / 8) / 30;
    // A step counter that has wrapped past the int32 range is negative.
    translateAllBodies(directions[((k % 4) + 4) % 4] * 0.4f);
}

void Kernel::translateAllBodies(const V3D::Vector3& offset) {
    for (int i = 0; i < bodies.size(); ++i) {
        Body* b = bodies[i];
        V3D::CoordinateFrame frame = b->getCoordinateFrame();
        frame.translation += offset;
        Math::rotateAboutWorldY(frame.rotation, 0.01f);
        Math::orthonormalizeIfNecessary(frame.rotation);
        b->setCoordinateFrame(frame);
    }
}

std::int32_t Kernel::getMatrixSize() const { return connectors.size() + 6 * bodies.size(); }

std::int32_t Kernel::getSolverIterations() const {
    return static_cast<std::int32_t>(std::floor(std::sqrt(std::sqrt(double(getMatrixSize() + 4))))) + 1;
}

float Kernel::getBodyKineticEnergy() const {
    float sum = 0.0f;
    for (int i = 0; i < bodies.size(); ++i)
        sum += bodies[i]->getKineticEnergy();
    return sum;
}

float Kernel::getConnectorPotentialEnergy() const {
    float sum = 0.0f;
    for (int i = 0; i < connectors.size(); ++i)
        sum += connectors[i]->potentialEnergy();
    return sum;
}

}  // namespace VNT
