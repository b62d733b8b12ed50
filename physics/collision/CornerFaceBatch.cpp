/*
 * Packs contact connectors side by side into blocks, moves their springs four or eight lanes at a
 * time and adds the resulting forces to the bodies. A group is half a block, and its index alone
 * gives both block and lanes. A substep runs either straight through step or stepTwo, or through
 * startCompute, compute and apply, with the forces array carrying the results between the halves.
 * Spring states advance only in the blocks, so the connectors hold old values until writeBack.
 * Emptying the batch resets just the group count, and the vectors keep their storage for the next
 * fill.
 */
#include "physics/collision/CornerFaceBatch.h"

#include "physics/collision/ContactConnector.h"
#include "physics/collision/CornerFaceSprings.h"
#include "physics/collision/GeoPair.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/FourLanes.h"
#include "physics/kernel/SimBody.h"

#include <cstddef>

#include <xmmintrin.h>

namespace VNT {

// The bodies' states are read four floats at a time.
static_assert(sizeof(PV) == 18 * sizeof(float), "a PV is its rotation rows, translation and velocities");
static_assert(offsetof(SimBody, torque) == offsetof(SimBody, force) + 4 * sizeof(float),
              "a force sum is added four floats at a time");
static_assert(offsetof(SimBody, impulse) == offsetof(SimBody, torque) + 4 * sizeof(float),
              "a torque sum is added four floats at a time");

namespace {

typedef CornerFaceSprings<FourLanes> Four;

}  // namespace

CornerFaceBatch::CornerFaceBatch() = default;

CornerFaceBatch::~CornerFaceBatch() = default;

bool CornerFaceBatch::canGroup(Connector* const* four) {
    for (int l = 0; l < 4; ++l) {
        // The kind has to be tested before the cast, because geoPair belongs to ContactConnector.
        if (four[l]->getKind() != Connector::Contact)
            return false;
        const GeoPair& p = static_cast<const ContactConnector*>(four[l])->geoPair;
        // The lanes read getPVFast without the refreshFromParent that GeoPair::compute does, so a
        // body with a parent is refused. Both SimBody pointers are later followed without a null
        // test.
        if (p.kind != GeoPair::CORNER_FACE || p.bodyA->getParent() || p.bodyB->getParent() || !p.bodyA->getSimBody() ||
            !p.bodyB->getSimBody())
            return false;
    }
    return true;
}

// An eighth to spare, so that a list growing by a few connectors does not
// move the blocks at every plan; doubling instead would hold up to twice
// the room a large pile needs, and old and new blocks at once while moving.
void CornerFaceBatch::reserveFor(int connectors) {
    // The division rounds down and the added one covers a partial block: 800 connectors need 101
    // blocks, and a reallocation then reserves 113 blocks and 904 connector pointers.
    const std::size_t need = static_cast<std::size_t>(connectors) / 8 + 1;
    if (blocks.capacity() < need) {
        blocks.reserve(need + need / 8);
        laneConnectors.reserve(8 * (need + need / 8));
    }
}

// The four connectors must have passed canGroup. An even index opens a block and an odd one fills
// its upper half: index 5 goes to block 2, lanes 4 to 7, with its connectors at 20 to 23.
int CornerFaceBatch::add(Connector* const* four, SimBody* outside) {
    const int index = groups++;
    if (index % 2 == 0) {
        // A new block; an odd count leaves its second half as zeros, which
        // the eight-lane code never reads back.
        if (blocks.size() <= static_cast<std::size_t>(index / 2)) {
            blocks.emplace_back();
            laneConnectors.resize(laneConnectors.size() + 8);
        }
        // A block kept from an earlier fill still holds old lanes, so it is cleared before its
        // first half is written.
        blocks[static_cast<std::size_t>(index / 2)] = Block();
    }
    Block& g = blocks[static_cast<std::size_t>(index / 2)];
    const int half = index % 2;
    for (int k = 0; k < 4; ++k) {
        const int l = 4 * half + k;
        ContactConnector* c = static_cast<ContactConnector*>(four[k]);
        const GeoPair& p = c->geoPair;
        laneConnectors[static_cast<std::size_t>(8 * (index / 2) + l)] = c;
        g.bodyA[l] = p.bodyA;
        g.bodyB[l] = p.bodyB;
        // Only the receiver of the forces is redirected; the motion is still read from the real
        // body. The choice is made once here, so a later change of kernelIndex is not noticed
        // until the group is packed again.
        g.simA[l] = outside && p.bodyA->kernelIndex < 0 ? outside : p.bodyA->getSimBody();
        g.simB[l] = outside && p.bodyB->kernelIndex < 0 ? outside : p.bodyB->getSimBody();
        for (int i = 0; i < 3; ++i) {
            g.corner[i][l] = (*p.pointA)[i];
            g.onFace[i][l] = (*p.pointB)[i];
            g.tangent[i][l] = c->tangentDisplacement[i];
        }
        g.stiffness[l] = c->stiffness;
        g.elastic[l] = c->elasticStiffness();
        g.friction[l] = c->friction;
        g.ref[l] = c->penetrationRef;
        g.lag[l] = c->penetrationLag;
        g.normal[l] = c->normalForce;
        const std::int32_t face = p.paramB.index;
        // Faces 0 to 2 take the negated column.
        const float column = static_cast<float>(face % 3);
        // The sign must survive even for column 0: face 0 stores -0, which compares equal to 0 but
        // still carries the sign bit that move extracts. Face 1 stores -1 and face 4 stores 1.
        g.face[l] = face < 3 ? -column : column;
    }
    const int first = 4 * half;
    auto same = [first](Body* const* bodies) {
        return bodies[first + 1] == bodies[first] && bodies[first + 2] == bodies[first] &&
               bodies[first + 3] == bodies[first];
    };
    // Comparing bodies is enough for the SimBody pointers too, since each follows from its body
    // and the one outside argument. The springs code relies on that when it reads one translation
    // for the whole half.
    g.sharedA[half] = same(g.bodyA);
    g.sharedB[half] = same(g.bodyB);
    return index;
}

void CornerFaceBatch::flush() {
    // This must come before the reset, as writeBack visits only the groups still counted.
    writeBack();
    groups = 0;
}

void CornerFaceBatch::writeBack() const {
    for (int index = 0; index < groups; ++index) {
        const Block& g = blocks[static_cast<std::size_t>(index / 2)];
        for (int l = 4 * (index % 2); l < 4 * (index % 2) + 4; ++l) {
            ContactConnector* c = laneConnectors[static_cast<std::size_t>(8 * (index / 2) + l)];
            c->penetrationRef = g.ref[l];
            c->penetrationLag = g.lag[l];
            c->normalForce = g.normal[l];
            c->tangentDisplacement = V3D::Vector3(g.tangent[0][l], g.tangent[1][l], g.tangent[2][l]);
        }
    }
}

// move advances the spring states in the block, so each call is one substep of motion. apply adds
// to sums that other groups may share, so the order of the calls fixes the order of the additions.
int CornerFaceBatch::step(int index, float dt) {
    Block& g = blocks[static_cast<std::size_t>(index / 2)];
    const int lane0 = 4 * (index % 2);
    Four::V3 force, point;
    const int touching = Four::move(g, lane0, dt, force, point);
    return Four::apply(g, lane0, touching, force, point);
}

void CornerFaceBatch::prefetchBlock(int k) const {
    // A block past the end is ignored, which lets stepTwo ask for the next one without a test.
    if (k < 0 || 2 * k >= groups)
        return;
    const Block& g = blocks[static_cast<std::size_t>(k)];
    // With an odd group count the last block's upper lanes hold null bodies, which fetch must not
    // follow: of 5 groups, block 2 stops after lane 3.
    const int lanes = 2 * k + 1 < groups ? 8 : 4;
    // The body's pv, and what apply reads and writes of its integration
    // state: whether it is dirty, the translation, the force and the torque
    // sums.
    auto fetch = [](const Body* body, const SimBody* sim) {
        const char* pv = reinterpret_cast<const char*>(&body->getPVFast());
        _mm_prefetch(pv, _MM_HINT_T0);
        _mm_prefetch(pv + sizeof(PV) - 1, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&sim->dirty), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&sim->pv.coordinateFrame.translation), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&sim->force), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&sim->torqueSpare), _MM_HINT_T0);
    };
    for (int l = 0; l < lanes; ++l) {
        // A shared body is fetched once per half, at lane 0 or 4.
        if (l % 4 == 0 || !g.sharedA[l / 4])
            fetch(g.bodyA[l], g.simA[l]);
        if (l % 4 == 0 || !g.sharedB[l / 4])
            fetch(g.bodyB[l], g.simB[l]);
    }
    // Fetching ahead counts as no effect to the compiler, which would then
    // find this function free of effects and drop every call to it: an
    // empty statement it must keep says otherwise.
    __asm__ volatile("");
}

int CornerFaceBatch::stepTwo(int index, float dt) {
    prefetchBlock(index / 2 + 1);
    if (LaneWidth::get() == 8)
        return stepEight(blocks[static_cast<std::size_t>(index / 2)], dt);
    // Two statements, because the operands of one addition could be evaluated in either order and
    // the bodies' sums depend on it.
    const int touching = step(index, dt);
    return touching + step(index + 1, dt);
}

void CornerFaceBatch::startCompute() {
    // Growing happens here, before the groups are computed, because a resize during compute would
    // move entries that other threads are writing.
    if (forces.size() < blocks.size())
        forces.resize(blocks.size());
}

void CornerFaceBatch::compute(int index, float dt) {
    Forces& out = forces[static_cast<std::size_t>(index / 2)];
    const int lane0 = 4 * (index % 2);
    Four::V3 force, point;
    const Block& g = blocks[static_cast<std::size_t>(index / 2)];
    // The group writes only its own half's lanes and its own mask, so the two groups of a block do
    // not overwrite each other.
    out.touching[index % 2] = Four::move(blocks[static_cast<std::size_t>(index / 2)], lane0, dt, force, point);
    Four::store(out.force, lane0, force);
    Four::store(out.point, lane0, point);
    // Records are filled for separated lanes too, so a reader has to consult the touching mask.
    Four::records(g, lane0, force, point, out.records);
}

void CornerFaceBatch::computeBlock(int k, float dt) {
    const int first = 2 * k;
    // A half-filled last block takes the four-lane path, since eight lanes would follow its null
    // bodies.
    if (first + 1 < groups && LaneWidth::get() == 8) {
        computeEight(blocks[static_cast<std::size_t>(k)], dt, forces[static_cast<std::size_t>(k)]);
        return;
    }
    compute(first, dt);
    if (first + 1 < groups)
        compute(first + 1, dt);
}

int CornerFaceBatch::touchingInBlock(int k) const {
    const Forces& f = forces[static_cast<std::size_t>(k)];
    // An unfilled second half may still have a mask from an earlier, longer list, so it is left
    // out of the count.
    const bool full = 2 * k + 1 < groups;
    return __builtin_popcount(static_cast<unsigned>(f.touching[0])) +
           (full ? __builtin_popcount(static_cast<unsigned>(f.touching[1])) : 0);
}

int CornerFaceBatch::applyTwo(int index) {
    if (LaneWidth::get() == 8)
        return applyEight(blocks[static_cast<std::size_t>(index / 2)], forces[static_cast<std::size_t>(index / 2)]);
    const int touching = apply(index);
    return touching + apply(index + 1);
}

// Torques are worked out again from the kept point and the SimBody's present translation; the
// stored records are not used here.
int CornerFaceBatch::apply(int index) {
    const Forces& in = forces[static_cast<std::size_t>(index / 2)];
    const int lane0 = 4 * (index % 2);
    return Four::apply(blocks[static_cast<std::size_t>(index / 2)], lane0, in.touching[index % 2],
                       Four::load(in.force, lane0), Four::load(in.point, lane0));
}

}  // namespace VNT
