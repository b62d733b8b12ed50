#include "physics/stages/SleepStage.h"

#include "physics/assembly/Clump.h"
#include "physics/assembly/ExternalEdges.h"
#include "physics/collision/ConnectorPlans.h"
#include "physics/collision/Contact.h"
#include "physics/collision/ContactConnector.h"
#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/kernel/KernelWorkers.h"
#include "physics/kernel/SimBody.h"
#include "physics/Primitive.h"
#include "physics/stages/SimJobStage.h"
#include "physics/stages/SleepRecord.h"
#include "physics/World.h"
#include "V3D/Quat.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace VNT {

namespace {

Clump* assemblyOf(const Primitive* p) { return p ? p->getClump() : nullptr; }

Body* rootBodyOf(const Clump* c) { return c->getRootPrimitive()->getBody(); }

// How far ahead collisionPass fetches contacts and their primitives.
constexpr int kFetchContact = 8;
constexpr int kFetchPrimitives = 4;

// Asks for the two cache lines a pass reads of a primitive (its place in the
// world's list and its flags lie past the first).
void fetchPrimitive(const Primitive* p) {
    __builtin_prefetch(p);
    __builtin_prefetch(reinterpret_cast<const char*>(p) + 64);
}

// A contact spring's reference depth relaxes toward the rest depth of 0.01
// from the depth at which the shapes first met. A reference still deeper
// than this means the spring is pushing the shapes out of an overlap that
// began deeper than a resting one.
constexpr float kResolvedReference = -0.0125f;

// Whether a touching contact is still resolving such an overlap: a part
// put to sleep now would stay inside the other.
bool resolvingOverlap(const Contact* c) {
    const std::int32_t n = c->numConnectors();
    for (std::int32_t i = 0; i < n; ++i)
        if (c->getConnector(i)->penetrationRef < kResolvedReference)
            return true;
    return false;
}

bool bothThrottle(const Edge* e) {
    return e->primitive0->getBody()->getCanThrottle() && e->primitive1->getBody()->getCanThrottle();
}

}  // namespace

SleepStage::SleepStage(IStage* upstream, World* world)
    : IWorldStage(upstream, world),
      connectorPlans(std::make_unique<ConnectorPlans>()),
      profilerCollision(std::make_unique<Profiling::CodeProfiler>("Collision")),
      profilerWake(std::make_unique<Profiling::CodeProfiler>("Wake")),
      profilerSleep(std::make_unique<Profiling::CodeProfiler>("Sleep")) {
    downstream = std::make_unique<SimJobStage>(this, world);
}

SleepStage::~SleepStage() = default;

SimJobStage* SleepStage::simJobStage() const { return static_cast<SimJobStage*>(downstream.get()); }

bool SleepStage::inOrBelow(const Clump* c) const {
    return c && c->sleepRecord != nullptr && c->getStageType() >= SLEEP_STAGE;
}

std::int32_t SleepStage::getState(const Clump* c) const { return inOrBelow(c) ? c->sleepRecord->state : NOT_HERE; }

bool SleepStage::isAwake(const Clump* c) const {
    const std::int32_t s = getState(c);
    return s >= WOKEN_SPREADING && s <= AWAKE;
}

std::int64_t SleepStage::getNumAwake() const {
    std::int64_t n = 0;
    for (std::int32_t s = WOKEN_SPREADING; s <= AWAKE; ++s)
        n += static_cast<std::int64_t>(sets[s].size());
    return n;
}

std::set<Clump*, SerialOrder>& SleepStage::setFor(std::int32_t state) {
    return sets[state == NOT_HERE ? AWAKE : state];
}

void SleepStage::resetForces(Clump* c) { rootBodyOf(c)->getSimBody()->resetForces(); }

std::int32_t SleepStage::getMetric(std::int32_t kind) {
    switch (kind) {
    case 0: return numContacts;
    case 1: return steppingContacts.size();
    case 2: return numTouchingContacts;
    default: return IWorldStage::getMetric(kind);
    }
}

void SleepStage::setState(Clump* c, std::int32_t s) {
    SleepRecord* r = c->sleepRecord.get();
    const std::int32_t o = getState(c);
    setFor(o).erase(c);
    setFor(s).insert(c);
    const bool wasAsleep = o == LIGHT_SLEEP || o == DEEP_SLEEP;
    const bool asleep = s == LIGHT_SLEEP || s == DEEP_SLEEP;
    if (wasAsleep && !asleep)
        resetForces(c);
    if (s == AWAKE) {
        if (c->getStageType() <= SLEEP_STAGE)
            simJobStage()->onAssemblyAdded(c);
        r->stillCount = 0;
        r->state = AWAKE;
        return;
    }
    if (asleep)
        rootBodyOf(c)->setVelocity(Velocity());
    if ((asleep || s == LEAVING) && c->getStageType() > SLEEP_STAGE)
        simJobStage()->onAssemblyRemoving(c);
    r->stillCount = 0;
    r->state = s;
}

void SleepStage::wakeClump(Clump* c) {
    if (!inOrBelow(c))
        return;
    SleepRecord* r = c->sleepRecord.get();
    const std::int32_t o = r->state;
    if (o < AWAKE)
        return;
    setFor(o).erase(c);
    sets[WOKEN].insert(c);
    if (o == LIGHT_SLEEP || o == DEEP_SLEEP)
        resetForces(c);
    r->stillCount = 0;
    r->state = WOKEN;
}

void SleepStage::wakeClumpSpreading(Clump* c) {
    if (!inOrBelow(c))
        return;
    SleepRecord* r = c->sleepRecord.get();
    const std::int32_t o = r->state;
    if (o < WOKEN)
        return;
    setFor(o).erase(c);
    sets[WOKEN_SPREADING].insert(c);
    if (o == LIGHT_SLEEP || o == DEEP_SLEEP)
        resetForces(c);
    r->stillCount = 0;
    r->state = WOKEN_SPREADING;
}

void SleepStage::wakeAssembly(Clump* c, bool propagate) {
    if (!inOrBelow(c))
        return;
    if (propagate) {
        forceSpread = true;
        wakeClumpSpreading(c);
    } else {
        wakeClump(c);
    }
}

void SleepStage::onClumpAdded(Clump* c) {
    c->putInStage(this);
    c->sleepRecord = std::make_unique<SleepRecord>();
    resetForces(c);
    sets[WOKEN].insert(c);
    world->notifyAssemblyPhysics(c, true);
}

void SleepStage::onClumpRemoving(Clump* c) {
    SleepRecord* r = c->sleepRecord.get();
    const std::int32_t o = getState(c);
    setFor(o).erase(c);
    sets[LEAVING].insert(c);
    if (o == LIGHT_SLEEP || o == DEEP_SLEEP)
        resetForces(c);
    if (c->getStageType() > SLEEP_STAGE)
        simJobStage()->onAssemblyRemoving(c);
    r->stillCount = 0;
    r->state = LEAVING;
    world->notifyAssemblyPhysics(c, false);
    sets[LEAVING].erase(c);
    c->sleepRecord.reset();
    c->removeFromStage();
}

void SleepStage::onEdgeAdded(Edge* e) {
    e->putInStage(this);
    if (!e->isContact()) {
        setJointState(e, JOINT_DORMANT);
        setJointState(e, JOINT_ACTIVE);
        return;
    }
    Contact* c = static_cast<Contact*>(e);
    appendContact(steppingContacts, c);
    c->sleepState = CONTACT_STEPPING;
    ++numContacts;
}

void SleepStage::onEdgeRemoving(Edge* e) {
    if (e->isContact()) {
        Contact* c = static_cast<Contact*>(e);
        if (c->sleepState == CONTACT_TOUCHING || c->sleepState == CONTACT_TOUCHING_ASLEEP) {
            wakeClump(assemblyOf(c->primitive0));
            wakeClump(assemblyOf(c->primitive1));
        }
        if (c->sleepState != CONTACT_IDLE)
            setContactState(c, CONTACT_IDLE);
        --numContacts;
    } else if (e->sleepState == JOINT_DORMANT) {
        wakeClump(assemblyOf(e->primitive0));
        wakeClump(assemblyOf(e->primitive1));
    } else {
        setJointState(e, JOINT_DORMANT);
    }
    e->sleepState = 0;
    e->removeFromStage();
}

void SleepStage::setJointState(Edge* e, std::int32_t s) {
    const std::int32_t o = e->sleepState;
    if ((o == JOINT_ACTIVE) != (s == JOINT_ACTIVE)) {
        if (o == JOINT_ACTIVE) {
            activeJoints.erase(e);
            simJobStage()->onEdgeRemoving(e);
        } else {
            activeJoints.insert(e);
            simJobStage()->onEdgeAdded(e);
        }
    }
    e->sleepState = s;
}

void SleepStage::appendContact(V3D::Array<Contact*>& list, Contact* c) {
    c->listIndex = list.size();
    list.append(c);
    if (&list == &steppingContacts) {
        // Grown by a quarter: a pile's stepping list holds a dozen or more
        // contacts per part, and doubling would leave up to half unused.
        if (steppingPairs.size() == steppingPairs.capacity())
            steppingPairs.reserve(steppingPairs.size() + steppingPairs.size() / 4 + 64);
        steppingPairs.push_back({c->primitive0->getWorldIndex(), c->primitive1->getWorldIndex()});
        restingApart.push_back(0);
    }
}

void SleepStage::removeContact(V3D::Array<Contact*>& list, Contact* c) {
    const int i = c->listIndex;
    const int last = list.size() - 1;
    list[i] = list[last];
    list[i]->listIndex = i;
    list.resize(last, false);
    c->listIndex = -1;
    if (&list == &steppingContacts) {
        steppingPairs[static_cast<std::size_t>(i)] = steppingPairs.back();
        restingApart[static_cast<std::size_t>(i)] = restingApart.back();
        steppingPairs.pop_back();
        restingApart.pop_back();
    }
}

void SleepStage::onPrimitiveIndexChanged(Primitive* p) {
    const std::int32_t index = p->getWorldIndex();
    for (Edge* e = p->firstContact(); e; e = p->nextContact(e)) {
        Contact* c = static_cast<Contact*>(e);
        const int i = steppingIndexOf(c);
        if (i < 0)
            continue;
        SteppingPair& pair = steppingPairs[static_cast<std::size_t>(i)];
        (c->primitive0 == p ? pair.first : pair.second) = index;
    }
}

void SleepStage::onContactTested(Contact* c) {
    const int i = steppingIndexOf(c);
    if (i >= 0)
        restingApart[static_cast<std::size_t>(i)] = 0;
}

int SleepStage::steppingIndexOf(const Contact* c) const {
    if (c->sleepState == CONTACT_STEPPING && c->listIndex >= 0 && c->listIndex < steppingContacts.size() &&
        steppingContacts[c->listIndex] == c)
        return c->listIndex;
    return -1;
}

void SleepStage::setContactState(Contact* c, std::int32_t s) {
    const std::int32_t o = c->sleepState;
    if (o == CONTACT_STEPPING && s != CONTACT_STEPPING)
        removeContact(steppingContacts, c);
    if (o == CONTACT_TOUCHING && s != CONTACT_TOUCHING)
        removeContact(touchingContacts, c);
    if (s == CONTACT_STEPPING && o != CONTACT_STEPPING)
        appendContact(steppingContacts, c);
    if (s == CONTACT_TOUCHING && o != CONTACT_TOUCHING)
        appendContact(touchingContacts, c);
    if ((o == CONTACT_TOUCHING) != (s == CONTACT_TOUCHING)) {
        if (o == CONTACT_TOUCHING) {
            simJobStage()->onEdgeRemoving(c);
            --numTouchingContacts;
        } else {
            simJobStage()->onEdgeAdded(c);
            ++numTouchingContacts;
        }
    }
    if (o == CONTACT_STEPPING && s == CONTACT_TOUCHING) {
        wakeClumpSpreading(assemblyOf(c->primitive0));
        wakeClumpSpreading(assemblyOf(c->primitive1));
    } else if (o == CONTACT_TOUCHING && s == CONTACT_STEPPING) {
        wakeClump(assemblyOf(c->primitive0));
        wakeClump(assemblyOf(c->primitive1));
    }
    c->sleepState = s;
}

void SleepStage::step(std::int32_t stepId, std::int32_t envStep, bool throttle, bool funnyPhysics) {
    envStepId = envStep;
    throttling = throttle;
    if (funnyPhysics) {
        contactsTested = 0;
        wakePass(WOKEN, 0);
        wakePass(WOKEN_SPREADING, 0);
        wakePass(LIGHT_SLEEP, 0);
        wakePass(DEEP_SLEEP, 0);
    } else {
        sleepStep(stepId);
    }
    downstream->step(stepId, envStep, throttle, funnyPhysics);
}

void SleepStage::sleepStep(std::int32_t stepId) {
    contactsTested = 0;
    world->getKernel()->openConnectorBudget(bounds.connectorsPerStep);
    {
        Profiling::CodeProfilerScope scope(*profilerWake);
        wakePass(WOKEN_SPREADING, 8);
        wakePass(WOKEN, 0);
    }
    {
        Profiling::CodeProfilerScope scope(*profilerCollision);
        collisionPass(steppingContacts, true);
        wakePass(WOKEN_SPREADING, 8);
        wakePass(WOKEN, 0);
    }
    {
        Profiling::CodeProfilerScope scope(*profilerSleep);
        stillPass();
        if (stepId % 4 == 0)
            lightSleepPass();
        wakePass(WOKEN, 0);
    }
    collisionPass(touchingContacts, false);
    world->getKernel()->closeConnectorBudget();
    wakePass(WOKEN_SPREADING, 8);
    wakePass(WOKEN, 0);
    jointPass();
    trimLists();
}

namespace {

// Room kept whatever the list's use: below it a list never gives room back.
constexpr std::size_t kKeptRoom = 1024;

// Whether a list of `used` entries holding room for `room` gives it back: a
// list that holds less than a quarter of its room (past the room kept) does,
// so that a list which shrinks as a pile goes to sleep does not keep the
// room of the awake pile, and one that shrinks and grows a little in turn
// does not move each step.
bool givesBack(std::size_t used, std::size_t room) { return room > kKeptRoom && used < room / 4; }

template <class T>
void fitRoom(std::vector<T>& v) {
    if (givesBack(v.size(), v.capacity()))
        std::vector<T>(v.begin(), v.end()).swap(v);
}

template <class T>
void fitRoom(V3D::Array<T>& a) {
    if (givesBack(static_cast<std::size_t>(a.size()), static_cast<std::size_t>(a.capacity())))
        a = V3D::Array<T>(a);  // a copy takes only the room its entries need
}

}  // namespace

void SleepStage::trimLists() {
    // The pending changes are empty between passes.
    for (std::vector<Contact*>& changes : contactChanges)
        if (changes.capacity() > kKeptRoom)
            std::vector<Contact*>().swap(changes);
    fitRoom(steppingContacts);
    fitRoom(steppingPairs);
    fitRoom(restingApart);
    fitRoom(touchingContacts);
    // The answers of a pass on helper threads, one per contact of the longer list.
    const std::size_t longest = static_cast<std::size_t>(std::max(steppingContacts.size(), touchingContacts.size()));
    if (givesBack(longest, testedAhead.capacity()))
        std::vector<std::uint8_t>().swap(testedAhead);
    if (givesBack(longest, skipAhead.capacity()))
        std::vector<std::uint8_t>().swap(skipAhead);
    // The reads of the primitives, one per primitive of the world, serve
    // passes over contacts only: a world whose lists are empty (a pile gone
    // to sleep) keeps none.
    if (longest == 0) {
        std::vector<PassRead>().swap(passReads);
        std::vector<Extents>().swap(passExtents);
    }
}

void SleepStage::wakePass(std::int32_t state, std::int32_t limit) {
    ++passStamp;
    queue.clear();
    for (Clump* c : sets[state]) {
        c->wakeStamp = passStamp;
        c->wakeDepth = 0;
        queue.push_back(c);
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Clump* c = queue[i];
        visit(c, limit);
        c->wakeDepth = -1;
    }
    queue.clear();
    forceSpread = false;
}

// Whether an edge in or below this stage links its assemblies for waking
// and resting: a joint, or a contact whose shapes touch.
bool SleepStage::leadsToOther(const Edge* e) const {
    if (e->getStageType() < SLEEP_STAGE)
        return false;
    return !e->isContact() || e->sleepState == CONTACT_TOUCHING || e->sleepState == CONTACT_TOUCHING_ASLEEP;
}

void SleepStage::visit(Clump* c, std::int32_t limit) {
    const std::int32_t depth = c->wakeDepth;
    const std::int32_t s = getState(c);
    if (s == NOT_HERE)
        return;
    if (s != AWAKE)
        setState(c, AWAKE);
    forEachExternalEdge(c, [&](Edge* e) {
        if (e->getStageType() < SLEEP_STAGE)
            return true;
        if (e->isContact()) {
            Contact* contact = static_cast<Contact*>(e);
            if (contact->sleepState == CONTACT_TOUCHING_ASLEEP)
                setContactState(contact, CONTACT_TOUCHING);
            else if (contact->sleepState == CONTACT_IDLE)
                setContactState(contact, CONTACT_STEPPING);
        } else if (e->sleepState == JOINT_DORMANT) {
            setJointState(e, JOINT_ACTIVE);
        }
        if (!leadsToOther(e))
            return true;
        Clump* other = c->getOtherClump(e);
        if (!other)
            return true;
        if (depth >= limit) {
            if (inOrBelow(other) && getState(other) == DEEP_SLEEP)
                setState(other, LIGHT_SLEEP);
        } else if ((forceSpread || getState(other) != AWAKE) && other->wakeStamp != passStamp) {
            other->wakeStamp = passStamp;
            other->wakeDepth = depth + 1;
            queue.push_back(other);
        }
        return true;
    });
}

bool SleepStage::awakeInPass(std::int32_t primitive) {
    PassRead& r = passReads[static_cast<std::size_t>(primitive)];
    if (r.awakePass != collisionStamp) {
        r.awakePass = collisionStamp;
        r.awake = isAwake(assemblyOf(world->getPrimitive(primitive)));
    }
    return r.awake;
}

const Extents& SleepStage::extentsInPass(std::int32_t primitive) {
    const std::size_t i = static_cast<std::size_t>(primitive);
    PassRead& r = passReads[i];
    if (r.extentsPass != collisionStamp) {
        r.extentsPass = collisionStamp;
        passExtents[i] = world->getPrimitive(primitive)->getFastFuzzyExtents();
    }
    return passExtents[i];
}

void SleepStage::readAhead(std::int32_t begin, std::int32_t end) {
    for (std::int32_t i = begin; i < end; ++i) {
        const Primitive* p = world->getPrimitive(i);
        PassRead& r = passReads[static_cast<std::size_t>(i)];
        r.awakePass = collisionStamp;
        r.awake = isAwake(assemblyOf(p));
        // Extents that are not current are brought up to date on the
        // caller's thread when the pass first reads them.
        if (p->hasFreshExtents()) {
            r.extentsPass = collisionStamp;
            passExtents[static_cast<std::size_t>(i)] = p->getStoredFuzzyExtents();
        }
    }
}

std::uint8_t SleepStage::skipOf(std::int32_t first, std::int32_t second) const {
    const PassRead& a = passReads[static_cast<std::size_t>(first)];
    const PassRead& b = passReads[static_cast<std::size_t>(second)];
    if (a.extentsPass != collisionStamp || b.extentsPass != collisionStamp)
        return kGoOn;
    if (passExtents[static_cast<std::size_t>(first)].intersectsWithMargin(passExtents[static_cast<std::size_t>(second)],
                                                                          0.0f))
        return kGoOn;
    return a.awake || b.awake ? kSkipAwake : kSkipAsleep;
}

bool SleepStage::awakeRead(std::int32_t primitive) const {
    return passReads[static_cast<std::size_t>(primitive)].awake;
}

void SleepStage::collisionPass(const V3D::Array<Contact*>& contacts, bool stepping) {
    for (auto& changes : contactChanges)
        changes.clear();
    // Nothing a step does changes what is awake or where the primitives are.
    ++collisionStamp;
    const std::size_t primitives = static_cast<std::size_t>(world->getNumPrimitives());
    // An empty list reads nothing (a sleeping world keeps no reads, see trimLists).
    if (contacts.size() > 0 && passReads.size() < primitives) {
        passReads.resize(primitives);
        passExtents.resize(primitives);
    }
    // The shape tests that only read the primitives run on the kernel's
    // helper threads first; the steps below then take their answers in list
    // order, so the results are those of one thread.
    // For a stepping contact they also settle the skip below where they
    // can (both primitives' extents current, so reading them changes
    // nothing): the contact rests apart and the boxes are apart.
    const std::uint8_t* ahead = nullptr;
    const std::uint8_t* skip = nullptr;
    connectorPlans->startPass();
    const int count = contacts.size();
    std::int32_t& cursor = stepping ? steppingCursor : touchingCursor;
    const bool windowed = count > bounds.contactsTestedPerPass;
    const int start = windowed ? cursor % count : 0;
    const int tested = windowed ? bounds.contactsTestedPerPass : count;
    cursor = windowed ? (start + tested) % count : 0;
    contactsTested += tested;
    if (KernelWorkers* pool = throttling || windowed || count == 0 ? nullptr : world->getKernel()->workersFor(count)) {
        testedAhead.resize(static_cast<std::size_t>(contacts.size()));
        std::uint8_t* out = testedAhead.data();
        Contact* const* items = contacts.getCArray();
        if (stepping) {
            // Each primitive's extents and whether it is awake are read once,
            // into arrays by place, so that the skips below read two small
            // entries per contact instead of two primitives and their bodies.
            const std::int32_t places = static_cast<std::int32_t>(primitives);
            pool->run(places, [this](int begin, int end) { readAhead(begin, end); });
            skipAhead.resize(static_cast<std::size_t>(contacts.size()));
            std::uint8_t* skips = skipAhead.data();
            const SteppingPair* pairs = steppingPairs.data();
            const std::uint8_t* apart = restingApart.data();
            // A contact resting apart whose test finds it apart again would
            // change nothing in its step but the count of shape tests: it is
            // skipped like the others, its test counted after the pass.
            std::atomic<std::int64_t> faceAxisEndings{0}, fullFacePasses{0};
            pool->run(contacts.size(), [this, items, out, skips, pairs, apart, &faceAxisEndings,
                                        &fullFacePasses](int begin, int end) {
                ConnectorPlanChunk* plans = connectorPlans->openChunk(begin);
                Contact::SkippedSteps skipped;
                for (int i = begin; i < end; ++i) {
                    skips[i] = apart[i] ? skipOf(pairs[i].first, pairs[i].second) : std::uint8_t{kGoOn};
                    out[i] = skips[i] == kGoOn ? items[i]->testAhead(plans, i) : 0;
                    if (apart[i] && out[i] && items[i]->staysApartAhead(out[i], skipped))
                        skips[i] = awakeRead(pairs[i].first) || awakeRead(pairs[i].second) ? kSkipAwake : kSkipAsleep;
                }
                connectorPlans->closeChunk(plans);
                faceAxisEndings.fetch_add(skipped.faceAxisEndings, std::memory_order_relaxed);
                fullFacePasses.fetch_add(skipped.fullFacePasses, std::memory_order_relaxed);
            });
            Contact::SkippedSteps skipped;
            skipped.faceAxisEndings = faceAxisEndings.load(std::memory_order_relaxed);
            skipped.fullFacePasses = fullFacePasses.load(std::memory_order_relaxed);
            Contact::countSkippedSteps(skipped);
            skip = skips;
        } else {
            pool->run(contacts.size(), [this, items, out](int begin, int end) {
                ConnectorPlanChunk* plans = connectorPlans->openChunk(begin);
                for (int i = begin; i < end; ++i)
                    out[i] = items[i]->testAhead(plans, i);
                connectorPlans->closeChunk(plans);
            });
        }
        connectorPlans->finishFiling();
        ahead = out;
    }
    // A pass over many contacts waits mostly for memory: each contact and its
    // primitives lie anywhere in the heap. The contact a few places on is
    // fetched ahead, and the primitives of a nearer one (unless it is one
    // the helpers found to skip).
    // The place k on from the window's start (the skips, from helpers, are
    // only there when the window is the whole list).
    Contact* const* list = contacts.getCArray();
    auto at = [start, count](int k) { return start + k < count ? start + k : start + k - count; };
    for (int k = 0; k < tested; ++k) {
        const int i = at(k);
        if (skip && skip[i] != kGoOn) {
            if (skip[i] == kSkipAsleep)
                contactChanges[CONTACT_IDLE].push_back(list[i]);
            continue;
        }
        if (k + kFetchContact < tested && !(skip && skip[i + kFetchContact] != kGoOn))
            __builtin_prefetch(list[at(k + kFetchContact)]);
        if (k + kFetchPrimitives < tested && !(skip && skip[i + kFetchPrimitives] != kGoOn)) {
            const Contact* next = list[at(k + kFetchPrimitives)];
            fetchPrimitive(next->primitive0);
            fetchPrimitive(next->primitive1);
        }
        std::int32_t first = -1, second = -1;
        if (stepping) {
            first = steppingPairs[static_cast<std::size_t>(i)].first;
            second = steppingPairs[static_cast<std::size_t>(i)].second;
            if (restingApart[static_cast<std::size_t>(i)] && !throttling &&
                !extentsInPass(first).intersectsWithMargin(extentsInPass(second), 0.0f)) {
                if (!awakeInPass(first) && !awakeInPass(second))
                    contactChanges[CONTACT_IDLE].push_back(contacts[i]);
                continue;
            }
        }
        Contact* c = contacts[i];
        if (throttling && bothThrottle(c))
            continue;
        const Primitive* a = c->primitive0;
        const Primitive* b = c->primitive1;
        if (!stepping) {
            first = a->getWorldIndex();
            second = b->getWorldIndex();
        }
        const bool awake = awakeInPass(first) || awakeInPass(second);
        const ConnectorClaim* claims = nullptr;
        const ConnectorPlan* plan = ahead ? connectorPlans->take(i, claims) : nullptr;
        const bool touching = c->step(envStepId, ahead ? ahead[i] : 0, plan, claims);
        if (stepping)
            restingApart[static_cast<std::size_t>(i)] = !touching && c->restsApart();
        const bool free =
            !(a->getDragAnchor() || a->getPreventCollide() || b->getDragAnchor() || b->getPreventCollide());
        const std::int32_t o = c->sleepState;
        std::int32_t s;
        if (awake)
            s = touching && free ? CONTACT_TOUCHING : CONTACT_STEPPING;
        else
            s = o == CONTACT_TOUCHING && touching && free ? CONTACT_TOUCHING_ASLEEP : CONTACT_IDLE;
        if (s != o)
            contactChanges[s].push_back(c);
    }
    for (std::int32_t s : {CONTACT_IDLE, CONTACT_STEPPING, CONTACT_TOUCHING, CONTACT_TOUCHING_ASLEEP})
        for (Contact* c : contactChanges[s])
            setContactState(c, s);
}

bool SleepStage::atRest(Clump* c, float tolerance, bool updateAverages) {
    SleepRecord* r = c->sleepRecord.get();
    const V3D::CoordinateFrame pose = rootBodyOf(c)->getCenterOfMassFrame();
    const float radius = c->getRadius();
    const V3D::Quat q(pose.rotation);
    const float scaled[4] = {radius * q.x, radius * q.y, radius * q.z, radius * q.w};
    if (updateAverages) {
        r->averagePosition = r->averagePosition * 0.75f + pose.translation * 0.25f;
        for (int k = 0; k < 4; ++k)
            r->averageOrientation[k] = 0.75f * r->averageOrientation[k] + 0.25f * scaled[k];
    }
    const V3D::Vector3 d = r->averagePosition - pose.translation;
    if (std::max(std::fabs(d.x), std::max(std::fabs(d.y), std::fabs(d.z))) > tolerance)
        return false;
    for (int k = 0; k < 4; ++k)
        if (std::fabs(r->averageOrientation[k] - scaled[k]) > tolerance)
            return false;
    return true;
}

bool SleepStage::isStill(Clump* c) {
    if (!c->getAllCanSleep())
        return false;
    if (!atRest(c, 0.02f, true))
        return false;
    bool still = true;
    forEachExternalEdge(c, [&](Edge* e) {
        if (!leadsToOther(e))
            return true;
        if (e->isContact() && resolvingOverlap(static_cast<const Contact*>(e)))
            still = false;
        else if (Clump* other = c->getOtherClump(e))
            still = !(getState(other) == AWAKE && !atRest(other, 0.02f, false));
        return still;
    });
    return still;
}

void SleepStage::stillPass() {
    toSleep.clear();
    for (Clump* c : sets[AWAKE]) {
        if (throttling && rootBodyOf(c)->getCanThrottle())
            continue;
        SleepRecord* r = c->sleepRecord.get();
        if (isStill(c)) {
            if (++r->stillCount > kStillSteps)
                toSleep.push_back(c);
        } else {
            r->stillCount = 0;
        }
    }
    for (Clump* c : toSleep)
        setState(c, LIGHT_SLEEP);
}

void SleepStage::lightSleepPass() {
    toWake.clear();
    toSleep.clear();
    for (Clump* c : sets[LIGHT_SLEEP]) {
        if (!c->getAllCanSleep()) {
            toWake.push_back(c);
            continue;
        }
        bool wake = false;
        bool awakeNeighbour = false;
        forEachExternalEdge(c, [&](Edge* e) {
            if (!leadsToOther(e))
                return true;
            Clump* other = c->getOtherClump(e);
            if (!other || getState(other) != AWAKE)
                return true;
            if (!atRest(other, 0.04f, false))
                wake = true;
            else
                awakeNeighbour = true;
            return !wake;
        });
        if (wake)
            toWake.push_back(c);
        else if (!awakeNeighbour)
            toSleep.push_back(c);
    }
    for (Clump* c : toWake)
        setState(c, WOKEN);
    for (Clump* c : toSleep)
        setState(c, DEEP_SLEEP);
}

void SleepStage::jointPass() {
    toDormant.clear();
    for (Edge* e : activeJoints) {
        if (throttling && bothThrottle(e))
            continue;
        if (!isAwake(assemblyOf(e->primitive0)) && !isAwake(assemblyOf(e->primitive1)))
            toDormant.push_back(e);
    }
    for (Edge* e : toDormant)
        setJointState(e, JOINT_DORMANT);
}

}  // namespace VNT
