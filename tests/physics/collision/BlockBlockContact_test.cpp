#include "physics/collision/BlockBlockContact.h"
#include "physics/collision/ConnectorPlans.h"
#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Block.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Kernel.h"
#include "physics/PhysicsScene.h"
#include "physics/Primitive.h"
#include "physics/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace VNT;

namespace {

V3D::CoordinateFrame frame(const V3D::Vector3& at, const V3D::Matrix3& r = V3D::Matrix3::identity()) {
    return V3D::CoordinateFrame(r, at);
}

struct Pair {
    World world;
    Primitive a{Geometry::BLOCK}, b{Geometry::BLOCK};
    BlockBlockContact contact{&a, &b};

    Pair(const V3D::Vector3& sizeA, const V3D::CoordinateFrame& fa, const V3D::Vector3& sizeB,
         const V3D::CoordinateFrame& fb) {
        a.setSize(sizeA);
        b.setSize(sizeB);
        a.setCoordinateFrame(fa);
        b.setCoordinateFrame(fb);
    }
    ~Pair() {
        contact.deleteConnectors();
        contact.clearStage();
    }
    void toKernel() { contact.putInStage(world.getKernel()); }
};

}  // namespace

TEST(BlockBlockContact, EdgeIndicesAndCorners) {
    // Edge 4a + q runs along axis a; its reference corner is its end on the
    // positive side of a.
    struct Case {
        int axis;
        V3D::Vector3 toward;
        int edge;
        int corner;
        int direction;
    } cases[] = {
        {0, V3D::Vector3(0, 1, 1), 0, 0, 0},    {0, V3D::Vector3(0, -1, 1), 1, 2, 3},
        {0, V3D::Vector3(0, -1, -1), 2, 3, 0},  {0, V3D::Vector3(0, 1, -1), 3, 1, 3},
        {1, V3D::Vector3(1, 0, 1), 4, 0, 1},    {1, V3D::Vector3(1, 0, -1), 5, 1, 4},
        {1, V3D::Vector3(-1, 0, -1), 6, 5, 1},  {1, V3D::Vector3(-1, 0, 1), 7, 4, 4},
        {2, V3D::Vector3(1, 1, 0), 8, 0, 2},    {2, V3D::Vector3(-1, 1, 0), 9, 4, 5},
        {2, V3D::Vector3(-1, -1, 0), 10, 6, 2}, {2, V3D::Vector3(1, -1, 0), 11, 2, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlockBlockContact::edgeToward(c.axis, c.toward), c.edge) << c.edge;
        EXPECT_EQ(BlockBlockContact::edgeCorner(c.edge), c.corner) << c.edge;
        EXPECT_EQ(BlockBlockContact::edgeDirection(c.edge), c.direction) << c.edge;
    }
}

TEST(BlockBlockContact, FeaturesAndConnectors) {
    const V3D::Vector3 unit(1, 1, 1);
    const float q = 0.70710678f;
    const V3D::Matrix3 aboutZ = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.78539816f);
    const V3D::Matrix3 aboutX = V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 0.78539816f);
    struct Case {
        const char* name;
        V3D::Vector3 sizeA;
        V3D::CoordinateFrame fa;
        V3D::Vector3 sizeB;
        V3D::CoordinateFrame fb;
        bool touching;
        int connectors;
        int kind;          // of every connector
        int firstBodyBox;  // which box every connector has first (0 a, 1 b, -1 any)
    } cases[] = {
        {"cube on cube", unit, frame(V3D::Vector3()), unit, frame(V3D::Vector3(0, 0.99f, 0)), true, 4,
         GeoPair::CORNER_FACE, -1},
        {"exactly touching", unit, frame(V3D::Vector3()), unit, frame(V3D::Vector3(0, 1, 0)), false, 0, 0, -1},
        {"apart", unit, frame(V3D::Vector3()), unit, frame(V3D::Vector3(0, 0, 1.5f)), false, 0, 0, -1},
        // The plate first: its face is the reference, the cube's corners are
        // incident corners inside it.
        {"plate then cube", V3D::Vector3(10, 1, 10), frame(V3D::Vector3()), unit, frame(V3D::Vector3(1, 0.99f, 2)),
         true, 4, GeoPair::CORNER_FACE, 1},
        // The cube first: the cube's face is the reference and its corners lie
        // inside the plate's incident face.
        {"cube then plate", unit, frame(V3D::Vector3(1, 0.99f, 2)), V3D::Vector3(10, 1, 10), frame(V3D::Vector3()),
         true, 4, GeoPair::CORNER_FACE, 0},
        {"edge across edge", unit, frame(V3D::Vector3(), aboutZ), unit,
         frame(V3D::Vector3(0, 2 * q - 0.01f, 0), aboutX), true, 1, GeoPair::EDGE_EDGE, 0},
    };
    for (const Case& c : cases) {
        Pair p(c.sizeA, c.fa, c.sizeB, c.fb);
        p.toKernel();
        EXPECT_EQ(p.contact.computeContact(), c.touching) << c.name;
        EXPECT_EQ(p.contact.getSeparation(), c.touching ? -1.0f : 1e9f) << c.name;
        ASSERT_EQ(p.contact.numConnectors(), c.connectors) << c.name;
        EXPECT_EQ(p.world.getKernel()->getNumConnectors(), c.connectors) << c.name;
        std::set<const V3D::Vector3*> points;
        for (int i = 0; i < c.connectors; ++i) {
            const GeoPair& g = p.contact.getConnector(i)->geoPair;
            EXPECT_EQ(g.kind, c.kind) << c.name;
            if (c.firstBodyBox >= 0) {
                EXPECT_EQ(g.bodyA, (c.firstBodyBox == 0 ? p.a : p.b).getBody()) << c.name;
            }
            points.insert(g.pointA);
            // Every connector measures the same small overlap here.
            EXPECT_NEAR(g.compute().overlap, -0.01f, 1e-4f) << c.name;
        }
        EXPECT_EQ(static_cast<int>(points.size()), c.connectors) << c.name;
        if (!c.touching) {
            EXPECT_EQ(p.contact.getFeature(0), -1);
            EXPECT_EQ(p.contact.getFeature(1), -1);
        }
    }
}

TEST(BlockBlockContact, SeparatedBoxesAreRejectedOnTheCachedAxis) {
    Pair p(V3D::Vector3(1, 1, 1), frame(V3D::Vector3()), V3D::Vector3(1, 1, 1), frame(V3D::Vector3(0, 0, 1.5f)));
    EXPECT_FALSE(p.contact.overlaps(0.0f));
    EXPECT_EQ(p.contact.getCachedBox(), 0);
    EXPECT_EQ(p.contact.getCachedAxis(), 2);
    // Apart along b's own x axis after b turns a quarter about y.
    p.b.setCoordinateFrame(
        frame(V3D::Vector3(0, 0, 1.5f), V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 1.5707964f)));
    EXPECT_FALSE(p.contact.overlaps(0.0f));
    EXPECT_EQ(p.contact.getCachedBox(), 0);  // still found first on a's z axis
    EXPECT_EQ(p.contact.getCachedAxis(), 2);
    // A margin counts a shallow overlap as apart.
    p.b.setCoordinateFrame(frame(V3D::Vector3(0, 0, 0.95f)));
    EXPECT_TRUE(p.contact.overlaps(0.0f));
    EXPECT_TRUE(p.contact.overlapsEitherWay(0.1f));
    EXPECT_FALSE(p.contact.overlaps(0.1f));
}

TEST(BlockBlockContact, ConnectorsPersistAndLiftedCornersGo) {
    Pair p(V3D::Vector3(10, 1, 10), frame(V3D::Vector3()), V3D::Vector3(1, 1, 1), frame(V3D::Vector3(0, 0.99f, 0)));
    p.toKernel();
    ASSERT_TRUE(p.contact.computeContact());
    ASSERT_EQ(p.contact.numConnectors(), 4);
    std::set<ContactConnector*> first;
    for (int i = 0; i < 4; ++i)
        first.insert(p.contact.getConnector(i));
    const float ratioBefore = BlockBlockContact::pairHitRatio();

    // The same features next step: the same connectors.
    p.b.setCoordinateFrame(frame(V3D::Vector3(0.1f, 0.985f, 0)));
    ASSERT_TRUE(p.contact.computeContact());
    ASSERT_EQ(p.contact.numConnectors(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first.count(p.contact.getConnector(i)), 1u);
    EXPECT_GE(BlockBlockContact::pairHitRatio(), ratioBefore);
    EXPECT_GE(BlockBlockContact::featureHitRatio(), 0.0f);

    // Tilted about z so one side lifts by about 0.05: its corners go.
    const V3D::Matrix3 tilt = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.05f);
    const float lowCorner = 0.5f * std::cos(0.05f) + 0.5f * std::sin(0.05f);
    p.b.setCoordinateFrame(frame(V3D::Vector3(0, 0.5f + lowCorner - 0.01f, 0), tilt));
    ASSERT_TRUE(p.contact.computeContact());
    ASSERT_EQ(p.contact.numConnectors(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(p.contact.getConnector(i)->geoPair.compute().overlap, 0.0f);

    // Apart: every connector goes.
    p.b.setCoordinateFrame(frame(V3D::Vector3(0, 3, 0)));
    EXPECT_FALSE(p.contact.computeContact());
    EXPECT_EQ(p.contact.numConnectors(), 0);
    EXPECT_EQ(p.world.getKernel()->getNumConnectors(), 0);
}

TEST(BlockBlockContact, CrossedFacesClipIntoCornersAndEdgeCrossings) {
    // A long bar across a cube, turned 45 degrees about y: the bar's ends stick
    // out of the cube's face and its sides cross the face's edges.
    const V3D::Matrix3 turn = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.78539816f);
    Pair p(V3D::Vector3(2, 2, 2), frame(V3D::Vector3()), V3D::Vector3(6, 1, 0.5f),
           frame(V3D::Vector3(0, 1.49f, 0), turn));
    p.toKernel();
    ASSERT_TRUE(p.contact.computeContact());
    int corners = 0, crossings = 0;
    for (int i = 0; i < p.contact.numConnectors(); ++i) {
        const GeoPair& g = p.contact.getConnector(i)->geoPair;
        corners += g.kind == GeoPair::CORNER_FACE;
        crossings += g.kind == GeoPair::EDGE_EDGE_PLANE;
        EXPECT_NEAR(g.compute().overlap, -0.01f, 1e-3f);
    }
    // Two of the cube's top corners lie under the bar; the bar's two long
    // sides each cross two edges of the cube's top face.
    EXPECT_EQ(corners, 2);
    EXPECT_EQ(crossings, 4);
}

namespace {

// The fastest any of the bricks moves while the world steps.
float peakSpeed(test::Scene& s, const std::vector<Primitive*>& bricks, int worldSteps) {
    float peak = 0.0f;
    for (int i = 0; i < worldSteps; ++i) {
        s.step();
        for (Primitive* p : bricks)
            peak = std::max(peak, p->getBody()->getPV().velocity.linear.length());
    }
    return peak;
}

}  // namespace

TEST(BlockBlockContact, ABrickStartingInsideAnotherSeparatesGently) {
    // The upper brick, turned 60 degrees about z, starts deep in the lower
    // one. Its connectors keep the features they were made for, so the
    // springs push from the depth they started at; re-pointing them at the
    // features found later made the springs jump and threw the brick at
    // hundreds of studs per second.
    test::ThrottleMode mode(World::Disabled);
    test::Scene s;
    s.plate();
    Primitive* lower = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 1.1f, 0));
    Primitive* upper = s.add(V3D::Vector3(4, 1.2f, 2), V3D::Vector3(0, 2.1f, 0));
    upper->setCoordinateFrame(
        frame(V3D::Vector3(0, 2.1f, 0), V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 1.0471976f)));
    EXPECT_LT(peakSpeed(s, {lower, upper}, 90), 20.0f);
    for (Primitive* p : {lower, upper}) {
        const V3D::Vector3 at = p->getCoordinateFrame().translation;
        EXPECT_GT(at.y, 0.5f);
        EXPECT_LT(std::fabs(at.x), 8.0f);
    }
}

TEST(BlockBlockContact, ABrickTippingOverAPlateEdgeIsNotThrown) {
    // The brick's face crosses the plate's long top edges far from their
    // reference corners; the crossing must be found where it is, not six
    // studs from the corner, or its depth reads as whole studs.
    test::ThrottleMode mode(World::Disabled);
    struct Case {
        const char* name;
        V3D::Vector3 at;
        float turn;
    } cases[] = {{"over the +x edge", V3D::Vector3(31.5f, 1.1f, 0), 0.35f},
                 {"over the -z edge", V3D::Vector3(-10, 1.1f, -31.2f), 1.2f},
                 {"over a corner", V3D::Vector3(31.2f, 1.1f, 31.2f), 0.8f}};
    for (const Case& c : cases) {
        test::Scene s;
        s.plate();
        Primitive* brick = s.add(V3D::Vector3(4, 1.2f, 2), c.at);
        brick->setCoordinateFrame(frame(c.at, V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), c.turn)));
        float peak = 0.0f;
        for (int i = 0; i < 45; ++i) {
            s.step();
            V3D::Vector3 v = brick->getBody()->getPV().velocity.linear;
            v.y = 0.0f;  // falling off the edge is fine; being thrown sideways is not
            peak = std::max(peak, v.length());
        }
        EXPECT_LT(peak, 20.0f) << c.name;
    }
}

namespace {

// Everything a connector's matching decides: its kind, ends and features.
std::vector<std::vector<std::intptr_t>> connectorRecords(const BlockBlockContact& c, const Primitive& a,
                                                         const Primitive& b) {
    std::vector<std::vector<std::intptr_t>> out;
    const Body* first = a.getBody();
    auto vertices = [&](const Body* body) {
        return static_cast<const Block*>((body == first ? a : b).getGeometry())->getVertices();
    };
    for (int i = 0; i < c.numConnectors(); ++i) {
        const GeoPair& g = c.getConnector(i)->geoPair;
        // Bodies as 0 or 1 and points as corners of their box's vertex
        // table: the two pairs compared are different objects.
        out.push_back({g.kind, g.bodyA == first ? 0 : 1, g.bodyB == first ? 0 : 1, g.paramA.index, g.paramB.index,
                       g.paramC, g.pointA - vertices(g.bodyA), g.pointB - vertices(g.bodyB)});
    }
    return out;
}

}  // namespace

// The matching worked out ahead (as a helper thread does, filed and taken
// back in list order) makes, keeps and removes the same connectors as the
// matching done in the step, pose after pose: new faces, reused corners,
// lifted corners, edge crossings, an edge pair and a separation.
TEST(BlockBlockContact, MatchingPlannedAheadEqualsTheStepsOwn) {
    const V3D::Matrix3 turn = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 1, 0), 0.78539816f);
    const V3D::Matrix3 tilt = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.05f);
    const V3D::Matrix3 aboutZ = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0, 0, 1), 0.78539816f);
    const V3D::Matrix3 aboutX = V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 0, 0), 0.78539816f);
    const float lowCorner = 0.5f * std::cos(0.05f) + 0.5f * std::sin(0.05f);
    const float q = 0.70710678f;
    // Poses of the two boxes (a 2-stud cube and the second box), the
    // second one's lowest point below its centre by `low` when turned about x.
    struct Pose {
        V3D::CoordinateFrame a, b;
    };
    struct Size {
        V3D::Vector3 size;
        float low;
    } sizes[] = {{V3D::Vector3(1, 1, 1), q}, {V3D::Vector3(6, 1, 0.5f), 0.75f * q}};
    std::set<int> kinds;
    for (const Size& size : sizes) {
        const V3D::Vector3 sizeB = size.size;
        const Pose poses[] = {
            {frame(V3D::Vector3()), frame(V3D::Vector3(0, 1.49f, 0))},
            {frame(V3D::Vector3()), frame(V3D::Vector3(0.1f, 1.485f, 0))},
            {frame(V3D::Vector3()), frame(V3D::Vector3(0, 1.0f + lowCorner - 0.01f, 0), tilt)},
            {frame(V3D::Vector3()), frame(V3D::Vector3(0, 1.49f, 0), turn)},
            {frame(V3D::Vector3()), frame(V3D::Vector3(0.2f, 1.48f, 0.1f), turn)},
            {frame(V3D::Vector3(), aboutZ), frame(V3D::Vector3(0, 2 * q + size.low - 0.01f, 0), aboutX)},
            {frame(V3D::Vector3()), frame(V3D::Vector3(0, 1.49f, 0))},
            {frame(V3D::Vector3()), frame(V3D::Vector3(0, 4, 0))},
            {frame(V3D::Vector3()), frame(V3D::Vector3(0, 1.495f, 0.3f))},
        };
        Pair stepped(V3D::Vector3(2, 2, 2), poses[0].a, sizeB, poses[0].b);
        Pair ahead(V3D::Vector3(2, 2, 2), poses[0].a, sizeB, poses[0].b);
        stepped.toKernel();
        ahead.toKernel();
        ConnectorPlans plans;
        int planned = 0;
        for (int k = 0; k < static_cast<int>(sizeof poses / sizeof poses[0]); ++k) {
            for (Pair* p : {&stepped, &ahead}) {
                p->a.setCoordinateFrame(poses[k].a);
                p->b.setCoordinateFrame(poses[k].b);
                // Brings the extents up to date, as the world does before a pass.
                p->a.getFastFuzzyExtents();
                p->b.getFastFuzzyExtents();
            }
            const bool touching = stepped.contact.step(k);
            // Contact 3 of a pass, filed by the chunk that began at 2 before
            // the chunk from 0, whose plan of contact 1 the pass passes over.
            plans.startPass();
            ConnectorPlanChunk* late = plans.openChunk(2);
            const std::uint8_t answer = ahead.contact.testAhead(late, 3);
            ConnectorPlanChunk* early = plans.openChunk(0);
            const ConnectorClaim none[1] = {};
            early->add(1, none, 0, 0);
            plans.closeChunk(late);
            plans.closeChunk(early);
            plans.finishFiling();
            const ConnectorClaim* claims = nullptr;
            EXPECT_EQ(plans.take(0, claims), nullptr);
            const ConnectorPlan* plan = plans.take(3, claims);
            EXPECT_EQ(plan != nullptr, touching) << "pose " << k;
            planned += plan ? 1 : 0;
            ASSERT_NE(answer, 0) << "pose " << k;
            EXPECT_EQ(ahead.contact.step(k, answer, plan, claims), touching) << "pose " << k;
            EXPECT_EQ(plans.take(4, claims), nullptr);
            EXPECT_EQ(connectorRecords(ahead.contact, ahead.a, ahead.b),
                      connectorRecords(stepped.contact, stepped.a, stepped.b))
                << "pose " << k;
            EXPECT_EQ(ahead.world.getKernel()->getNumConnectors(), stepped.world.getKernel()->getNumConnectors())
                << "pose " << k;
            for (int i = 0; i < ahead.contact.numConnectors(); ++i) {
                const GeoPair& g = ahead.contact.getConnector(i)->geoPair;
                const GeoPair& h = stepped.contact.getConnector(i)->geoPair;
                EXPECT_EQ(g.compute().overlap, h.compute().overlap) << "pose " << k << " connector " << i;
            }
            for (int i = 0; i < ahead.contact.numConnectors(); ++i)
                kinds.insert(ahead.contact.getConnector(i)->geoPair.kind);
        }
        EXPECT_EQ(planned, 8);
    }
    EXPECT_EQ(kinds, (std::set<int>{GeoPair::CORNER_FACE, GeoPair::EDGE_EDGE_PLANE, GeoPair::EDGE_EDGE}));
}

// A contact outside the kernel files no plan (its step keeps no
// connectors), and one whose primitives' extents are stale tests nothing ahead.
TEST(BlockBlockContact, NothingIsPlannedOutsideTheKernelOrForStaleExtents) {
    Pair p(V3D::Vector3(2, 2, 2), frame(V3D::Vector3()), V3D::Vector3(1, 1, 1), frame(V3D::Vector3(0, 1.49f, 0)));
    p.a.getFastFuzzyExtents();
    p.b.getFastFuzzyExtents();
    ConnectorPlanChunk chunk;
    EXPECT_NE(p.contact.testAhead(&chunk, 0), 0);
    EXPECT_TRUE(chunk.plans.empty());
    p.toKernel();
    p.b.setCoordinateFrame(frame(V3D::Vector3(0, 1.48f, 0)));
    EXPECT_EQ(p.contact.testAhead(&chunk, 0), 0);
    EXPECT_TRUE(chunk.plans.empty());
    p.b.getFastFuzzyExtents();
    EXPECT_NE(p.contact.testAhead(&chunk, 0), 0);
    ASSERT_EQ(chunk.plans.size(), 1u);
    EXPECT_EQ(chunk.plans[0].claimCount, 4);
}

// A pass may leave out the step of a contact resting apart whose test ahead
// finds it apart again, only when that step would change nothing but the
// count of shape tests; the counts it hands back are the answer's.
TEST(BlockBlockContact, AStepLeftOutIsOneThatWouldChangeNothing) {
    const V3D::Vector3 big(2, 2, 2), unit(1, 1, 1);
    const V3D::CoordinateFrame apart = frame(V3D::Vector3(0, 1.505f, 0));
    const V3D::CoordinateFrame touching = frame(V3D::Vector3(0, 1.49f, 0));
    struct Case {
        const char* name;
        // Poses stepped before the one asked about, then the one asked about.
        std::vector<V3D::CoordinateFrame> before;
        V3D::CoordinateFrame asked;
        bool leftOut;
    } cases[] = {
        {"apart, never touched", {apart}, apart, true},
        {"touching", {apart}, touching, false},
        {"apart again after a touch", {touching}, apart, false},
        {"apart for a second step after a touch", {touching, apart}, apart, true},
    };
    for (const Case& c : cases) {
        Pair p(big, frame(V3D::Vector3()), unit, c.before.front());
        p.toKernel();
        int step = 0;
        for (const V3D::CoordinateFrame& f : c.before) {
            p.b.setCoordinateFrame(f);
            p.a.getFastFuzzyExtents();
            p.b.getFastFuzzyExtents();
            p.contact.step(step++);
        }
        p.b.setCoordinateFrame(c.asked);
        p.a.getFastFuzzyExtents();
        p.b.getFastFuzzyExtents();
        ASSERT_TRUE(p.a.getStoredFuzzyExtents().intersectsWithMargin(p.b.getStoredFuzzyExtents(), 0.0f)) << c.name;
        const std::uint8_t answer = p.contact.testAhead();
        ASSERT_NE(answer, 0) << c.name;
        Contact::SkippedSteps skipped;
        EXPECT_EQ(p.contact.staysApartAhead(answer, skipped), c.leftOut) << c.name;
        const bool restedApart = p.contact.restsApart();
        EXPECT_EQ(p.contact.step(step, answer), !c.leftOut && c.asked.translation.y < 1.5f) << c.name;
        if (c.leftOut) {
            // The step changed nothing a later pass reads.
            EXPECT_TRUE(restedApart && p.contact.restsApart()) << c.name;
            EXPECT_EQ(p.contact.numConnectors(), 0) << c.name;
            EXPECT_EQ(skipped.faceAxisEndings + skipped.fullFacePasses, 1) << c.name;
        } else {
            EXPECT_EQ(skipped.faceAxisEndings + skipped.fullFacePasses, 0) << c.name;
        }
    }
    // An answer that did not run the test leaves nothing out.
    Pair p(big, frame(V3D::Vector3()), unit, apart);
    Contact::SkippedSteps skipped;
    EXPECT_FALSE(p.contact.staysApartAhead(0, skipped));
}
