#include "physics/collision/BlockBlockContact.h"

#include "physics/collision/ConnectorPlans.h"
#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Block.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/Primitive.h"
#include "V3D/Matrix3.h"

#include <cmath>
#include <limits>

namespace VNT {

namespace {

// Vertex-table corners of each face (NormalId), in loop order; the loop
// turns counter-clockwise about the outward normal.
const int kFaceCorners[6][4] = {{0, 2, 3, 1}, {0, 1, 5, 4}, {0, 4, 6, 2}, {4, 5, 7, 6}, {2, 6, 7, 3}, {1, 3, 7, 5}};
// The edges bordering each face: entry k joins loop slots k and k + 1.
const int kFaceEdges[6][4] = {{4, 11, 5, 8}, {8, 3, 9, 0}, {0, 7, 1, 4}, {9, 6, 10, 7}, {1, 10, 2, 11}, {5, 2, 6, 3}};

// testAhead's answer: bit 0 says it ran, the others what it found.
constexpr std::uint8_t kAheadRan = 1;
constexpr std::uint8_t kAheadOverlap = 2;
constexpr std::uint8_t kAheadFaceAxisEnding = 4;
constexpr std::uint8_t kAheadFullFacePass = 8;

}  // namespace

// Process-wide counters of the statistics, changed and read on the
// simulation thread only (testAhead hands its counts to finishContact).
static std::int64_t connectorsReused = 0;
static std::int64_t connectorsCreated = 0;
static BlockBlockContact::Tally shapeTests;

namespace {

float ratio(std::int64_t count, std::int64_t other) {
    const std::int64_t total = count + other;
    return total == 0 ? -1.0f : static_cast<float>(double(count) / double(total));
}

struct Box {
    const V3D::Vector3* vertices;
    V3D::Matrix3 rotation;
    V3D::Vector3 center;
    V3D::Vector3 half;
    Body* body;

    explicit Box(Primitive* p) {
        const Block* block = static_cast<const Block*>(p->getGeometry());
        vertices = block->getVertices();
        const V3D::CoordinateFrame& f = p->getCoordinateFrame();
        rotation = f.rotation;
        center = f.translation;
        half = vertices[0];
        body = p->getBody();
    }

    float projectedRadius(const V3D::Vector3& axis) const {
        float r = 0.0f;
        for (int i = 0; i < 3; ++i)
            r += std::fabs(axis.dot(rotation.getColumn(i))) * half[i];
        return r;
    }
};

struct Point2 {
    float x, y;
};

// (a - o) x (b - o) in the plane.
float cross(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

BlockBlockContact::~BlockBlockContact() = default;

float BlockBlockContact::pairHitRatio() { return ratio(connectorsReused, connectorsCreated); }

float BlockBlockContact::featureHitRatio() { return ratio(shapeTests.faceAxisEndings, shapeTests.fullFacePasses); }

std::int32_t BlockBlockContact::edgeToward(int axis, const V3D::Vector3& d) {
    static const int firstOf[3] = {1, 2, 0};
    static const int secondOf[3] = {2, 0, 1};
    const float first = d[firstOf[axis]];
    const float second = d[secondOf[axis]];
    int q;
    if (second > 0.0f)
        q = first > 0.0f ? 0 : 1;
    else
        q = first > 0.0f ? 3 : 2;
    return 4 * axis + q;
}

std::int32_t BlockBlockContact::edgeDirection(std::int32_t edge) {
    const int axis = edge / 4;
    return (edge % 4) % 2 == 1 ? axis + 3 : axis;
}

int BlockBlockContact::edgeCorner(std::int32_t edge) { return kFaceCorners[edge / 4][edge % 4]; }

void BlockBlockContact::deleteConnectors() {
    // In list order, as the connectors were made.
    for (int i = 0; i < connectors.size(); ++i)
        destroyConnector(std::unique_ptr<ContactConnector>(connectors[i]));
    connectors.forget();
}

bool BlockBlockContact::overlaps(float margin) { return overlaps(margin, shapeTests); }

bool BlockBlockContact::overlaps(float margin, Tally& tally) {
    if (!primitive0->getFastFuzzyExtents().intersectsWithMargin(primitive1->getFastFuzzyExtents(), 0.0f))
        return false;
    return separatingAxisTest(margin, tally);
}

std::uint8_t BlockBlockContact::testAhead(ConnectorPlanChunk* plans, std::int32_t index) {
    if (!primitive0->hasFreshExtents() || !primitive1->hasFreshExtents())
        return 0;
    Tally tally;
    const bool overlap = overlaps(0.0f, tally);
    // The step takes the plan only while the contact is in the kernel,
    // which nothing changes before the steps of the pass.
    if (overlap && plans && inKernel() && connectorsFresh()) {
        ConnectorClaim claims[ConnectorPlan::kMaxClaims];
        std::uint64_t keep = 0;
        const int count = planConnectors(claims, keep);
        plans->add(index, claims, count, keep);
    }
    return static_cast<std::uint8_t>(kAheadRan | (overlap ? kAheadOverlap : 0) |
                                     (tally.faceAxisEndings ? kAheadFaceAxisEnding : 0) |
                                     (tally.fullFacePasses ? kAheadFullFacePass : 0));
}

bool BlockBlockContact::staysApartAhead(std::uint8_t ahead, SkippedSteps& skipped) const {
    // Apart with no features, connectors or touch, the step only counts the
    // test and writes what is already there (see finishContact and step).
    if (!(ahead & kAheadRan) || (ahead & kAheadOverlap) || !restsApart())
        return false;
    skipped.faceAxisEndings += (ahead & kAheadFaceAxisEnding) ? 1 : 0;
    skipped.fullFacePasses += (ahead & kAheadFullFacePass) ? 1 : 0;
    return true;
}

void Contact::countSkippedSteps(const SkippedSteps& skipped) {
    shapeTests.faceAxisEndings += skipped.faceAxisEndings;
    shapeTests.fullFacePasses += skipped.fullFacePasses;
}

bool BlockBlockContact::finishContact(std::uint8_t ahead, const ConnectorPlan* plan, const ConnectorClaim* claims) {
    shapeTests.faceAxisEndings += (ahead & kAheadFaceAxisEnding) ? 1 : 0;
    shapeTests.fullFacePasses += (ahead & kAheadFullFacePass) ? 1 : 0;
    apart = (ahead & kAheadOverlap) == 0;
    if (plan && !apart)
        applyConnectors(claims, plan->claimCount, plan->keep);
    else
        updateConnectors();
    return !apart;
}

bool BlockBlockContact::separatingAxisTest(float margin, Tally& tally) {
    const Box box[2] = {Box(primitive0), Box(primitive1)};
    const V3D::Vector3 d = box[1].center - box[0].center;
    auto penetration = [&](const V3D::Vector3& axis) {
        return box[0].projectedRadius(axis) + box[1].projectedRadius(axis) - std::fabs(d.dot(axis));
    };

    const float inf = std::numeric_limits<float>::infinity();
    float best = inf;
    const std::int32_t previous[2] = {feature[0], feature[1]};
    const bool previousFace = (previous[0] >= 0 && previous[0] < 6) || (previous[1] >= 0 && previous[1] < 6);
    float previousPenetration = inf;

    // The cached box and axis go first; when they change during the walk the
    // walk continues from the new ones.
    for (int bi = 0; bi < 2; ++bi) {
        const int b = (cachedBox + bi) % 2;
        for (int ai = 0; ai < 3; ++ai) {
            const int axis = (cachedAxis + ai) % 3;
            const V3D::Vector3 u = box[b].rotation.getColumn(axis);
            const float c = penetration(u);
            if (c <= margin) {
                cachedBox = static_cast<std::uint8_t>(b);
                cachedAxis = static_cast<std::uint8_t>(axis);
                ++tally.faceAxisEndings;
                return false;
            }
            if (previous[b] >= 0 && previous[b] < 6 && previous[b] % 3 == axis)
                previousPenetration = c;
            if (c < best) {
                best = c;
                const V3D::Vector3 toOther = b == 0 ? d : -d;
                feature[b] = static_cast<std::int8_t>(toOther.dot(u) > 0.0f ? axis : axis + 3);
                feature[1 - b] = -1;
                cachedBox = static_cast<std::uint8_t>(b);
                cachedAxis = static_cast<std::uint8_t>(axis);
                faceFeature = true;
            }
        }
    }
    ++tally.fullFacePasses;
    // Keep the previous face unless the new one is clearly better.
    if (previousFace && (feature[0] != previous[0] || feature[1] != previous[1]) &&
        previousPenetration <= 1.01f * best) {
        feature[0] = static_cast<std::int8_t>(previous[0]);
        feature[1] = static_cast<std::int8_t>(previous[1]);
        best = previousPenetration;
    }

    float bestEdge = inf;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            V3D::Vector3 axis = box[0].rotation.getColumn(i).cross(box[1].rotation.getColumn(j));
            const float length = axis.length();
            if (length <= 0.001f)
                return faceFeature;
            axis = axis * (1.0f / length);
            const float u = penetration(axis);
            if (u <= margin)
                return false;
            if (u < bestEdge) {
                bestEdge = u;
                if (10.0f * u < best) {
                    const V3D::Vector3 dir = axis.dot(d) > 0.0f ? axis : -axis;
                    feature[0] = static_cast<std::int8_t>(edgeToward(i, box[0].rotation.transpose() * dir) + 6);
                    feature[1] = static_cast<std::int8_t>(edgeToward(j, box[1].rotation.transpose() * -dir) + 6);
                    faceFeature = false;
                }
            }
        }
    }
    return true;
}

bool BlockBlockContact::computeContact() {
    apart = !overlaps(0.0f);
    updateConnectors();
    return !apart;
}

void BlockBlockContact::removeConnectorAt(int i) { destroyConnector(connectors.takeAt(i)); }

void BlockBlockContact::updateConnectors() {
    if (apart) {
        deleteConnectors();
        feature[0] = feature[1] = -1;
        return;
    }
    if (!inKernel())
        return;
    ConnectorClaim claims[ConnectorPlan::kMaxClaims];
    std::uint64_t keep = 0;
    const int count = planConnectors(claims, keep);
    applyConnectors(claims, count, keep);
}

bool BlockBlockContact::connectorsFresh() const {
    for (int i = 0; i < numConnectors(); ++i) {
        const GeoPair& g = connectors[i]->geoPair;
        if (!g.bodyA->isFresh() || !g.bodyB->isFresh())
            return false;
    }
    return true;
}

namespace {

// The bodies and vertex tables of the two boxes, by box.
struct ClaimEnds {
    Body* body[2];
    const V3D::Vector3* vertices[2];

    ClaimEnds(Primitive* p0, Primitive* p1) {
        body[0] = p0->getBody();
        body[1] = p1->getBody();
        vertices[0] = static_cast<const Block*>(p0->getGeometry())->getVertices();
        vertices[1] = static_cast<const Block*>(p1->getGeometry())->getVertices();
    }
    int first(const ConnectorClaim& c) const { return (c.flags & ConnectorClaim::kSecondBoxFirst) ? 1 : 0; }
    Body* a(const ConnectorClaim& c) const { return body[first(c)]; }
    Body* b(const ConnectorClaim& c) const { return body[1 - first(c)]; }
    const V3D::Vector3* pointA(const ConnectorClaim& c) const { return &vertices[first(c)][c.cornerA]; }
    const V3D::Vector3* pointB(const ConnectorClaim& c) const { return &vertices[1 - first(c)][c.cornerB]; }
};

ConnectorClaim makeClaim(GeoPair::Kind kind, int firstBox, int cornerA, int cornerB, int paramA, int paramB,
                         int paramC) {
    ConnectorClaim c;
    c.kind = static_cast<std::uint8_t>(kind);
    c.flags = firstBox ? ConnectorClaim::kSecondBoxFirst : 0;
    c.cornerA = static_cast<std::uint8_t>(cornerA);
    c.cornerB = static_cast<std::uint8_t>(cornerB);
    c.paramA = static_cast<std::int8_t>(paramA);
    c.paramB = static_cast<std::int8_t>(paramB);
    c.paramC = static_cast<std::int8_t>(paramC);
    c.match = -1;
    return c;
}

}  // namespace

int BlockBlockContact::match(const ConnectorClaim& claim, Body* a, Body* b, const V3D::Vector3* pointA,
                             std::uint64_t taken, bool& reversed) const {
    const std::int32_t kind = claim.kind, paramA = claim.paramA, paramB = claim.paramB;
    reversed = false;
    const int count = numConnectors();
    for (int i = 0; i < count; ++i) {
        if (taken >> i & 1u)
            continue;
        const GeoPair& g = connectors[i]->geoPair;
        if (g.kind != kind)
            continue;
        bool found;
        if (kind == GeoPair::CORNER_FACE) {
            // The corner itself, not its slot in the face loop: when the
            // incident face changes (a box tipping over an edge), slot s
            // names another corner, and a connector kept for the slot would
            // go on measuring the corner it was made for, at the pivot,
            // while the corners that sink into the face have none.
            found = g.bodyA == a && g.bodyB == b && g.pointA == pointA && g.paramB.index == paramB;
        } else if (kind == GeoPair::EDGE_EDGE_PLANE) {
            found = g.bodyA == a && g.bodyB == b && g.paramA.index == paramA && g.paramB.index == paramB;
        } else {
            found = g.bodyA == a && g.bodyB == b && g.paramA.index == paramA && g.paramB.index == paramB;
            if (!found) {
                found = g.bodyA == b && g.bodyB == a && g.paramA.index == paramB && g.paramB.index == paramA;
                reversed = found;
            }
        }
        if (found)
            return i;
    }
    return -1;
}

int BlockBlockContact::planConnectors(ConnectorClaim* claims, std::uint64_t& keep) const {
    // The connectors lie anywhere in the heap: fetched while the features
    // are clipped, they are there when the claims are matched to them.
    for (int i = 0; i < numConnectors(); ++i)
        __builtin_prefetch(&connectors[i]->geoPair);
    int count;
    if (faceFeature) {
        count = faceClaims(claims);
    } else {
        const std::int32_t e0 = feature[0] - 6, e1 = feature[1] - 6;
        claims[0] =
            makeClaim(GeoPair::EDGE_EDGE, 0, edgeCorner(e0), edgeCorner(e1), edgeDirection(e0), edgeDirection(e1), 0);
        count = 1;
    }
    // Each claim takes the first matching connector not taken before it. A
    // contact keeps no more connectors than one matching claims, so the
    // existing ones and the new ones fit the 64 bits.
    const ClaimEnds ends(primitive0, primitive1);
    const int existing = numConnectors();
    std::uint64_t taken = 0;
    int made = 0;
    keep = 0;
    for (int k = 0; k < count; ++k) {
        ConnectorClaim& c = claims[k];
        bool reversed = false;
        const int i = existing ? match(c, ends.a(c), ends.b(c), ends.pointA(c), taken, reversed) : -1;
        c.match = static_cast<std::int8_t>(i);
        if (i >= 0) {
            taken |= std::uint64_t(1) << i;
            if (reversed)
                c.flags |= ConnectorClaim::kReversed;
            continue;
        }
        // A new corner stays only while its corner is not clear of the face.
        bool stays = true;
        if (c.kind == GeoPair::CORNER_FACE) {
            GeoPair g;
            g.setCornerFace(ends.a(c), ends.b(c), ends.pointA(c), ends.pointB(c), c.paramB, c.paramC);
            stays = g.compute().overlap < 0.02f;
        }
        if (stays)
            keep |= std::uint64_t(1) << (existing + made);
        ++made;
    }
    for (int i = 0; i < existing; ++i) {
        if (!(taken >> i & 1u))
            continue;
        const GeoPair& g = connectors[i]->geoPair;
        if (g.kind != GeoPair::CORNER_FACE || g.compute().overlap < 0.02f)
            keep |= std::uint64_t(1) << i;
    }
    return count;
}

void BlockBlockContact::applyConnectors(const ConnectorClaim* claims, int count, std::uint64_t keep) {
    const ClaimEnds ends(primitive0, primitive1);
    // Past the kernel's budget the contact makes none of its new connectors
    // (their keep bits follow the existing ones', so those stay as planned).
    const bool mayMake = !getKernel()->connectorBudgetSpent();
    for (int k = 0; k < count; ++k) {
        const ConnectorClaim& c = claims[k];
        Body* a = ends.a(c);
        Body* b = ends.b(c);
        if (c.match >= 0) {
            // A reused connector keeps the features it was made for: its
            // spring state (penetration reference, friction displacement)
            // belongs to them. Pointing it at the features found now would
            // make the spring jump by the difference of the two depths within
            // one substep.
            ++connectorsReused;
            GeoPair& g = connectors[c.match]->geoPair;
            const bool reversed = (c.flags & ConnectorClaim::kReversed) != 0;
            g.bodyA = reversed ? b : a;
            g.bodyB = reversed ? a : b;
            if (c.kind == GeoPair::CORNER_FACE)
                g.paramC = c.paramC;
            continue;
        }
        if (!mayMake)
            continue;
        connectors.pushBack(createConnector(a, b));
        GeoPair& g = connectors.back()->geoPair;
        ++connectorsCreated;
        if (c.kind == GeoPair::CORNER_FACE)
            g.setCornerFace(a, b, ends.pointA(c), ends.pointB(c), c.paramB, c.paramC);
        else
            g.setEdgeEdge(c.kind, a, b, ends.pointA(c), ends.pointB(c), c.paramA, c.paramB, c.paramC);
    }
    for (int i = numConnectors() - 1; i >= 0; --i)
        if (!(keep >> i & 1u))
            removeConnectorAt(i);
}

int BlockBlockContact::faceClaims(ConnectorClaim* claims) const {
    int count = 0;
    const int referenceBox = feature[0] >= 0 && feature[0] < 6 ? 0 : 1;
    const int incidentBox = 1 - referenceBox;
    const int referenceFace = feature[referenceBox];
    const Box ref(referenceBox == 0 ? primitive0 : primitive1);
    const Box inc(incidentBox == 0 ? primitive0 : primitive1);

    // The incident box in the reference box's frame.
    const V3D::Matrix3 refT = ref.rotation.transpose();
    const V3D::Matrix3 rel = refT * inc.rotation;
    const V3D::Vector3 relPos = refT * (inc.center - ref.center);

    // The incident face: the one whose normal is closest to the reversed
    // reference normal; ties go to the later axis.
    const int a = referenceFace % 3;
    V3D::Vector3 refNormal;
    refNormal[a] = referenceFace < 3 ? 1.0f : -1.0f;
    const V3D::Vector3 v = rel.transpose() * -refNormal;
    int k = 0;
    for (int t = 1; t < 3; ++t)
        if (std::fabs(v[t]) >= std::fabs(v[k]))
            k = t;
    const int incidentFace = v[k] > 0.0f ? k : k + 3;

    // Plane coordinates of the reference face: (u, w, outward normal) is
    // right-handed, so the face loops turn counter-clockwise in the plane and
    // reference corner slot s lies at rect[s].
    const int u = referenceFace < 3 ? (a + 1) % 3 : (a + 2) % 3;
    const int w = referenceFace < 3 ? (a + 2) % 3 : (a + 1) % 3;
    const float hu = ref.half[u], hw = ref.half[w];
    const Point2 rect[4] = {{hu, hw}, {-hu, hw}, {-hu, -hw}, {hu, -hw}};
    Point2 quad[4];
    for (int s = 0; s < 4; ++s) {
        const V3D::Vector3 p = rel * inc.vertices[kFaceCorners[incidentFace][s]] + relPos;
        quad[s] = Point2{p[u], p[w]};
    }

    const int refFirstCorner = kFaceCorners[referenceFace][0];
    bool allIncidentInside = true;
    bool anyIncidentInside = false;
    for (int s = 3; s >= 0; --s) {
        if (quad[s].x >= -hu && quad[s].x <= hu && quad[s].y >= -hw && quad[s].y <= hw) {
            anyIncidentInside = true;
            claims[count++] = makeClaim(GeoPair::CORNER_FACE, incidentBox, kFaceCorners[incidentFace][s],
                                        refFirstCorner, 0, referenceFace, s);
        } else {
            allIncidentInside = false;
        }
    }
    if (allIncidentInside)
        return count;

    // outside[c][e]: reference corner c lies outside incident edge e.
    bool outside[4][4];
    bool allReferenceInside = true;
    const int incFirstCorner = kFaceCorners[incidentFace][0];
    for (int c = 0; c < 4; ++c) {
        bool inside = true;
        for (int cur = 3; cur >= 0; --cur) {
            const int prev = (cur + 3) % 4;
            outside[c][prev] = cross(quad[cur], quad[prev], rect[c]) < 0.0f;
            inside = inside && !outside[c][prev];
        }
        if (inside)
            claims[count++] = makeClaim(GeoPair::CORNER_FACE, referenceBox, kFaceCorners[referenceFace][c],
                                        incFirstCorner, 0, incidentFace, c);
        else
            allReferenceInside = false;
    }
    if (!anyIncidentInside && allReferenceInside)
        return count;

    static const int incidentOrder[4] = {2, 1, 0, 3};
    for (int j = 0; j < 4; ++j) {
        const int refEdge = kFaceEdges[referenceFace][j];
        const Point2& r0 = rect[j];
        const Point2& r1 = rect[(j + 1) % 4];
        for (int e : incidentOrder) {
            if (outside[j][e] == outside[(j + 1) % 4][e])
                continue;
            const bool side0 = cross(r0, r1, quad[e]) < 0.0f;
            const bool side1 = cross(r0, r1, quad[(e + 1) % 4]) < 0.0f;
            if (side0 == side1)
                continue;
            const int incEdge = kFaceEdges[incidentFace][e];
            claims[count++] = makeClaim(GeoPair::EDGE_EDGE_PLANE, incidentBox, edgeCorner(incEdge), edgeCorner(refEdge),
                                        edgeDirection(incEdge), edgeDirection(refEdge), referenceFace);
        }
    }
    return count;
}

}  // namespace VNT
