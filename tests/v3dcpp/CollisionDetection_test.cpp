/*
 * Checks the queries that move a point against a sphere, box or capsule, and those that intersect
 * a line or ray with a capsule. The table-driven tests fill the output arguments with marker
 * values, call one query per case, and compare the returned time, flag or count and the outputs
 * with hand-worked results. A miss shows as an infinite time for spheres and capsules and as false
 * for boxes, and the markers reveal which outputs a miss leaves alone. One test compares the line
 * query with a slow numeric search on random capsules, seeding the random sequence first so that
 * the cases repeat.
 */
#include "V3D/CollisionDetection.h"

#include "platform/win/CRuntime.h"
#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using V3D::AABox;
using V3D::Capsule;
using V3D::CollisionDetection;
using V3D::Ray;
using V3D::Sphere;
using V3D::Vector3;
using mathtest::expectNear;
using mathtest::str;

// The time that the sphere and capsule sweeps return on a miss. Infinity equals itself, so the
// tests can compare with EXPECT_EQ and need no tolerance.
const float inf = std::numeric_limits<float>::infinity();
// Marker for output arguments: no expected location or normal in the tables equals it, so an
// output that still holds it was not written.
const Vector3 untouched(7, 7, 7);

// A capsule standing on the origin: axis from (0, 0, 0) to (0, 2, 0).
const Capsule upright(Vector3(0, 0, 0), Vector3(0, 2, 0), 0.5f);

// Both operands become float before the division; an integer division would give 0 for every draw
// below the maximum. Each call takes one draw from the shared sequence, so adding a call shifts
// all the values that follow it.
float uniform(float lo, float hi) { return lo + (hi - lo) * float(win::crt_rand()) / float(win::CRT_RAND_MAX); }

// Signed distance from the capsule's surface, in double precision.
double capsuleDistance(const Capsule& c, const Vector3& o, const Vector3& d, double t) {
    const double p[3] = {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
    const double a[3] = {c.point1().x, c.point1().y, c.point1().z};
    const double w[3] = {c.point2().x - a[0], c.point2().y - a[1], c.point2().z - a[2]};
    // Squared length of the axis. Dividing the dot product by it gives the position along the axis
    // as a fraction, 0 at the first end point and 1 at the second.
    const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    double s = ((p[0] - a[0]) * w[0] + (p[1] - a[1]) * w[1] + (p[2] - a[2]) * w[2]) / ww;
    // The clamp turns the infinite axis line into a segment, and that is what gives the capsule
    // its round caps. For the upright capsule and the point (0, 3, 0), s is 6 / 4 = 1.5 and
    // becomes 1, so the distance to the axis is 1 and the result is 1 - 0.5 = 0.5.
    s = std::min(1.0, std::max(0.0, s));
    double dd = 0;
    for (int i = 0; i < 3; ++i) {
        const double e = p[i] - (a[i] + s * w[i]);
        dd += e * e;
    }
    // Negative inside, zero on the surface, positive outside. The search for crossings depends on
    // this sign change.
    return std::sqrt(dd) - c.radius();
}

// Where the line o + t d crosses the capsule's surface for t in -30..30,
// found by stepping and bisection.
std::vector<float> referenceCrossings(const Capsule& c, const Vector3& o, const Vector3& d) {
    // Filled in order of rising t, because the scan runs upwards. Callers must sort the tested
    // parameters before comparing them pairwise.
    std::vector<float> roots;
    // One step covers 60 / 30000 = 0.002 in t. A line that enters and leaves within a single step
    // has the same sign at both samples and yields no root.
    const int steps = 30000;
    double prevT = -30;
    double prev = capsuleDistance(c, o, d, prevT);
    for (int i = 1; i <= steps; ++i) {
        // Computed from i instead of adding 0.002 each time, so rounding errors do not pile up and
        // the last sample is exactly 30.
        const double t = -30 + 60.0 * i / steps;
        const double f = capsuleDistance(c, o, d, t);
        // Matches an entry as well as an exit. A distance of exactly zero counts as outside on
        // both sides of the test, so one crossing is not reported twice.
        if ((prev < 0) != (f < 0)) {
            double lo = prevT;
            double hi = t;
            // Sixty halvings shrink the 0.002 bracket to the limit of double precision, far below
            // the tolerance used by the caller.
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                // Keeps lo on the side that prev was on and hi on the other side, so the crossing
                // stays between them.
                if ((capsuleDistance(c, o, d, mid) < 0) == (prev < 0))
                    lo = mid;
                else
                    hi = mid;
            }
            roots.push_back(float((lo + hi) / 2));
        }
        prevT = t;
        prev = f;
    }
    return roots;
}

// The time is measured in multiples of the velocity: from z = 10 to the surface at z = 1 is 9
// units, so a velocity of 2 gives 4.5. A start inside the sphere reports the exit, again with the
// outward normal: from y = 0.6 down to y = -1 takes 1.6. Touching the sphere at a single point
// counts as a hit.
TEST(CollisionDetection, MovingPointAgainstSphere) {
    const Sphere unit(Vector3(0, 0, 0), 1);
    struct Case {
        const char* what;
        Vector3 point, velocity;
        Sphere sphere;
        float time;
        Vector3 location, normal;
    };
    const Case cases[] = {
        {"head on", Vector3(0, 0, 10), Vector3(0, 0, -2), unit, 4.5f, Vector3(0, 0, 1), Vector3(0, 0, 1)},
        {"time is in units of velocity", Vector3(0, 0, 10), Vector3(0, 0, -1), unit, 9, Vector3(0, 0, 1),
         Vector3(0, 0, 1)},
        {"grazing", Vector3(1, 0, 10), Vector3(0, 0, -1), unit, 10, Vector3(1, 0, 0), Vector3(1, 0, 0)},
        {"off centre", Vector3(3, 4, 5), Vector3(-1, 0, 0), Sphere(Vector3(0, 4, 5), 2), 1, Vector3(2, 4, 5),
         Vector3(1, 0, 0)},
        {"from inside: the exit", Vector3(0, 0, 0), Vector3(0, 0, 2), unit, 0.5f, Vector3(0, 0, 1), Vector3(0, 0, 1)},
        {"inside, off centre", Vector3(0, 0.6f, 0), Vector3(0, -1, 0), unit, 1.6f, Vector3(0, -1, 0),
         Vector3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        Vector3 location = untouched;
        Vector3 normal = untouched;
        EXPECT_NEAR(CollisionDetection::movingPointFixedSphere(c.point, c.velocity, c.sphere, location, normal), c.time,
                    1e-5f)
            << c.what;
        expectNear(location, c.location, 1e-5f, c.what);
        expectNear(normal, c.normal, 1e-5f, c.what);
    }
}

// A point that does not move is a miss even when it starts inside. The case at x = 1.001 is the
// counterpart of the grazing hit at x = 1 and marks how near the limit a miss must be recognised.
TEST(CollisionDetection, MovingPointMissesSphere) {
    const Sphere unit(Vector3(0, 0, 0), 1);
    struct Case {
        const char* what;
        Vector3 point, velocity;
    };
    const Case cases[] = {
        {"moving away", Vector3(0, 0, 10), Vector3(0, 0, 2)},
        {"passing beside", Vector3(2, 0, 10), Vector3(0, 0, -1)},
        {"just outside the graze", Vector3(1.001f, 0, 10), Vector3(0, 0, -1)},
        {"not moving, outside", Vector3(0, 0, 10), Vector3(0, 0, 0)},
        {"not moving, inside", Vector3(0.1f, 0.2f, -0.3f), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 location = untouched;
        Vector3 normal = untouched;
        EXPECT_EQ(CollisionDetection::movingPointFixedSphere(c.point, c.velocity, unit, location, normal), inf)
            << c.what;
        // A miss does write the location, setting it to infinity, but must leave the normal as the
        // caller had it.
        EXPECT_EQ(location, Vector3::inf()) << c.what;
        EXPECT_EQ(normal, untouched) << c.what;
    }
}

// Runs the three sweeps on paths that hit, since a miss would leave the normal alone anyway and
// prove nothing. The box and capsule results are checked for that reason.
TEST(CollisionDetection, IgnoredNormalIsNeverWritten) {
    // Held as a reference, so that the queries receive this very object and the final check reads
    // the same one. A copy would be an ordinary output argument.
    Vector3& ignore = CollisionDetection::ignoreNormal();
    // A contact normal has length 1, so a zero vector here would show any write.
    ignore = Vector3(0, 0, 0);
    Vector3 location;
    bool inside = true;
    CollisionDetection::movingPointFixedSphere(Vector3(0, 0, 10), Vector3(0, 0, -1), Sphere(Vector3(), 1), location,
                                               ignore);
    EXPECT_TRUE(CollisionDetection::movingPointFixedBox(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0),
                                                        AABox(Vector3(0, 0, 0), Vector3(1, 1, 1)), location, inside,
                                                        ignore));
    // The lowest point of the capsule is y = -0.5, which is 4.5 units above the start at y = -5.
    EXPECT_EQ(
        CollisionDetection::movingPointFixedCapsule(Vector3(0, -5, 0), Vector3(0, 1, 0), upright, location, ignore),
        4.5f);
    EXPECT_EQ(ignore, Vector3(0, 0, 0));
}

// The box sweep returns a flag and no time, so the speed does not show in the results: velocities
// of -3 and -0.1 simply end on the face they meet. In the first diagonal case x reaches 0 at time
// 1 and y reaches 0 at time 0.5. The later one decides, and by then y = -1 + 2 = 1, which lies on
// the edge of the face and still counts as a hit.
TEST(CollisionDetection, MovingPointEntersBox) {
    const AABox unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    struct Case {
        const char* what;
        Vector3 point, velocity;
        Vector3 location, normal;
    };
    const Case cases[] = {
        {"from -x", Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0), Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0)},
        {"from +x", Vector3(5, 0.5f, 0.5f), Vector3(-3, 0, 0), Vector3(1, 0.5f, 0.5f), Vector3(1, 0, 0)},
        {"from above", Vector3(0.25f, 9, 0.75f), Vector3(0, -0.1f, 0), Vector3(0.25f, 1, 0.75f), Vector3(0, 1, 0)},
        {"from -z", Vector3(0.5f, 0.5f, -2), Vector3(0, 0, 4), Vector3(0.5f, 0.5f, 0), Vector3(0, 0, -1)},
        // Outside on two axes: the later crossing is the entry face.
        {"diagonal, enters through -x", Vector3(-1, -1, 0.5f), Vector3(1, 2, 0), Vector3(0, 1, 0.5f),
         Vector3(-1, 0, 0)},
        {"diagonal, enters through -y", Vector3(-1, -1, 0.5f), Vector3(1, 0.5f, 0), Vector3(1, 0, 0.5f),
         Vector3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        Vector3 location = untouched;
        Vector3 normal = untouched;
        // Starts as the opposite of the expected value, so a query that forgets to write the flag
        // fails.
        bool inside = true;
        EXPECT_TRUE(CollisionDetection::movingPointFixedBox(c.point, c.velocity, unit, location, inside, normal))
            << c.what;
        EXPECT_FALSE(inside) << c.what;
        expectNear(location, c.location, 1e-6f, c.what);
        // Compared exactly, unlike the location, because a box normal is a unit axis vector that
        // needs no rounding.
        EXPECT_EQ(normal, c.normal) << c.what;
    }
}

// False covers two situations, and the inside flag tells them apart: the point started in or on
// the box, or its path does not reach it. In the corner case x reaches 0 at time 1, when y is
// already -1 + 3 = 2 and above the box. In the last case y does enter the range of the box, but x
// stays at -5.
TEST(CollisionDetection, MovingPointMissesBox) {
    const AABox unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    struct Case {
        const char* what;
        Vector3 point, velocity;
        bool inside;
    };
    const Case cases[] = {
        {"inside", Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), true},
        {"on a face counts as inside", Vector3(0, 0.5f, 1), Vector3(-1, 0, 0), true},
        {"moving away", Vector3(-5, 0.5f, 0.5f), Vector3(-1, 0, 0), false},
        {"passing beside", Vector3(-5, 3, 0.5f), Vector3(1, 0, 0), false},
        {"diagonal, passing the corner", Vector3(-1, -1, 0.5f), Vector3(1, 3, 0), false},
        {"not moving", Vector3(-5, 0.5f, 0.5f), Vector3(0, 0, 0), false},
        {"still on the outside axis", Vector3(-5, -5, 0.5f), Vector3(0, 1, 0), false},
    };
    for (const Case& c : cases) {
        Vector3 location = untouched;
        Vector3 normal = untouched;
        // Inverted so that each case proves that the flag was written, whichever value it expects.
        bool inside = !c.inside;
        EXPECT_FALSE(CollisionDetection::movingPointFixedBox(c.point, c.velocity, unit, location, inside, normal))
            << c.what;
        EXPECT_EQ(inside, c.inside) << c.what;
        EXPECT_EQ(normal, untouched) << c.what;
        // The location is required to be unwritten just for starts inside the box. For the other
        // misses the test makes no demand on it.
        if (c.inside) {
            EXPECT_EQ(location, untouched) << c.what;
        }
    }
}

// The query treats its input as a whole line, so parameters behind the origin come back as
// negative numbers. They are multiples of the direction, so doubling the direction halves them.
// Off the axis by 0.3, the cap reaches sqrt(0.25 - 0.09) = 0.4 beyond its end point, so the line
// from y = -5 enters at 4.6 and leaves at 7.4. A tangent line gives one parameter, not two equal
// ones.
TEST(CollisionDetection, RayCapsuleParameters) {
    struct Case {
        const char* what;
        Vector3 origin, direction;
        Capsule capsule;
        std::vector<float> t;
    };
    const Case cases[] = {
        {"up the axis", Vector3(0, -5, 0), Vector3(0, 1, 0), upright, {4.5f, 7.5f}},
        {"down the axis: p1's cap first", Vector3(0, 5, 0), Vector3(0, -1, 0), upright, {5.5f, 2.5f}},
        {"parameters in the caller's scale", Vector3(0, -5, 0), Vector3(0, 2, 0), upright, {2.25f, 3.75f}},
        {"along the axis, off centre", Vector3(0.3f, -5, 0), Vector3(0, 1, 0), upright, {4.6f, 7.4f}},
        {"along the axis, outside", Vector3(0.6f, -5, 0), Vector3(0, 1, 0), upright, {}},
        {"across the cylinder", Vector3(-5, 1, 0), Vector3(1, 0, 0), upright, {4.5f, 5.5f}},
        {"across the lower cap", Vector3(-5, -0.3f, 0), Vector3(1, 0, 0), upright, {4.6f, 5.4f}},
        {"across the upper cap", Vector3(0, 2.3f, 5), Vector3(0, 0, -1), upright, {4.6f, 5.4f}},
        {"missing", Vector3(-5, 1, 2), Vector3(1, 0, 0), upright, {}},
        {"touching the cylinder", Vector3(-5, 1, 0.5f), Vector3(1, 0, 0), upright, {5}},
        {"behind the origin too", Vector3(5, 1, 0), Vector3(1, 0, 0), upright, {-5.5f, -4.5f}},
        {"no direction", Vector3(-5, 1, 0), Vector3(0, 0, 0), upright, {}},
        {"zero-length axis is a sphere",
         Vector3(-5, 0, 0),
         Vector3(1, 0, 0),
         Capsule(Vector3(0, 0, 0), Vector3(0, 0, 0), 1),
         {4, 6}},
    };
    for (const Case& c : cases) {
        float t[2] = {99, 99};
        // The direction comes before the origin here, while the table lists the origin first. Both
        // are Vector3, so the compiler would not notice a swap.
        const int n = CollisionDetection::rayCapsuleParameters(c.direction, c.origin, c.capsule, t);
        // Must stop the test on a mismatch, because the loop below indexes the expected list with
        // n. The order is checked too: going down the axis, 5.5 comes before 2.5.
        ASSERT_EQ(n, int(c.t.size())) << c.what;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(t[i], c.t[i], 1e-5f) << c.what << " parameter " << i;
    }
}

// Compares counts and positions with the sign-change search. That search covers t from -30 to 30,
// so the ranges below have to keep crossings within it; much shorter directions or more distant
// origins would make the counts disagree.
TEST(CollisionDetection, RayCapsuleParametersMatchTheSurface) {
    // A fixed seed makes a failing case number refer to the same geometry on the next run.
    win::crt_srand(11);
    int crossings = 0;
    for (int i = 0; i < 300; ++i) {
        const Capsule c(Vector3(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)),
                        Vector3(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2)), uniform(0.2f, 1.5f));
        const Vector3 o(uniform(-4, 4), uniform(-4, 4), uniform(-4, 4));
        // Every other line is aimed near the capsule's axis, so that both
        // hits and misses are common.
        const Vector3 towards = c.point1() + (c.point2() - c.point1()) * uniform(-0.3f, 1.3f) +
                                Vector3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        // Scaling the aimed direction by 0.2 to 1 varies its length, so the parameters are tested
        // in the caller's scale and not just for unit directions.
        const Vector3 d =
            i % 2 == 0 ? (towards - o) * uniform(0.2f, 1.0f) : Vector3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        float t[2];
        const int n = CollisionDetection::rayCapsuleParameters(d, o, c, t);
        const std::vector<float> expected = referenceCrossings(c, o, d);
        ASSERT_EQ(n, int(expected.size())) << "case " << i;
        // The query does not promise rising order, while the reference list has it.
        std::sort(t, t + n);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(t[k], expected[k], 2e-3f) << "case " << i;
        crossings += n;
    }
    // Guards against a run in which nearly all lines miss and the comparisons above have nothing
    // to compare. With at most two crossings per line, 300 lines can give up to 600.
    EXPECT_GT(crossings, 200);
}

// Unlike the line query, this one returns points and drops those behind the origin, so a start
// inside leaves just the exit. The points follow the order of the caps, not the order along the
// ray: going down from y = 5, the bottom point is still listed first.
TEST(CollisionDetection, RayCapsuleHitsAheadOfTheOrigin) {
    struct Case {
        const char* what;
        Vector3 origin, direction;
        std::vector<Vector3> points;
    };
    const Case cases[] = {
        {"up the axis from below: bottom and top of the caps",
         Vector3(0, -5, 0),
         Vector3(0, 1, 0),
         {Vector3(0, -0.5f, 0), Vector3(0, 2.5f, 0)}},
        {"down the axis", Vector3(0, 5, 0), Vector3(0, -1, 0), {Vector3(0, -0.5f, 0), Vector3(0, 2.5f, 0)}},
        {"from inside", Vector3(0, 1, 0), Vector3(0, 1, 0), {Vector3(0, 2.5f, 0)}},
        {"pointing away", Vector3(0, -5, 0), Vector3(0, -1, 0), {}},
    };
    for (const Case& c : cases) {
        // No valid count is negative, so a count that was not written fails the comparison below.
        int count = -1;
        Vector3 points[2] = {untouched, untouched};
        const bool any = CollisionDetection::rayCapsuleHits(upright, Ray::fromOriginAndDirection(c.origin, c.direction),
                                                            count, points);
        // Has to hold before the loop, which indexes both the expected points and the array of
        // two.
        ASSERT_EQ(count, int(c.points.size())) << c.what;
        EXPECT_EQ(any, count > 0) << c.what;
        for (int i = 0; i < count; ++i)
            expectNear(points[i], c.points[i], 1e-5f, c.what);
    }
}

// The sweep must pick the nearer of the two ray hits whichever order they arrive in. In the
// slanting case the contact after 4.5 is at x = -5 + 4.5 = -0.5 and y = 3 - 1.35 = 1.65, on the
// side of the cylinder. The axis point nearest the start is the top end (0, 2, 0), so the normal
// is the direction of (-5, 1, 0) and not (-1, 0, 0).
TEST(CollisionDetection, MovingPointAgainstCapsule) {
    struct Case {
        const char* what;
        Vector3 point, velocity;
        Capsule capsule;
        float time;
        Vector3 location, normal;
    };
    const Case cases[] = {
        {"up the axis", Vector3(0, -5, 0), Vector3(0, 2, 0), upright, 2.25f, Vector3(0, -0.5f, 0), Vector3(0, -1, 0)},
        // The second hit is the nearer one here.
        {"down the axis", Vector3(0, 5, 0), Vector3(0, -1, 0), upright, 2.5f, Vector3(0, 2.5f, 0), Vector3(0, 1, 0)},
        {"into the side", Vector3(-5, 1, 0), Vector3(3, 0, 0), upright, 1.5f, Vector3(-0.5f, 1, 0), Vector3(-1, 0, 0)},
        // The normal points from the axis towards the start, not the contact.
        {"slanting down from above the top", Vector3(-5, 3, 0), Vector3(1, -0.3f, 0), upright, 4.5f,
         Vector3(-0.5f, 1.65f, 0), Vector3(-5, 1, 0).direction()},
        {"zero-length axis", Vector3(0, 0, -4), Vector3(0, 0, 1), Capsule(Vector3(0, 0, 0), Vector3(0, 0, 0), 1), 3,
         Vector3(0, 0, -1), Vector3(0, 0, -1)},
    };
    for (const Case& c : cases) {
        Vector3 location = untouched;
        Vector3 normal = untouched;
        EXPECT_NEAR(CollisionDetection::movingPointFixedCapsule(c.point, c.velocity, c.capsule, location, normal),
                    c.time, 1e-5f)
            << c.what;
        expectNear(location, c.location, 1e-5f, c.what);
        expectNear(normal, c.normal, 1e-5f, c.what);
    }
}

// A start inside is a miss here, whereas the sphere sweep reports the exit. The ray then has a
// single hit ahead of it, and the sweep needs two.
TEST(CollisionDetection, MovingPointMissesCapsule) {
    struct Case {
        const char* what;
        Vector3 point, velocity;
    };
    const Case cases[] = {
        {"starting inside: one hit only", Vector3(0, 1, 0), Vector3(0, 1, 0)},
        {"moving away", Vector3(0, -5, 0), Vector3(0, -1, 0)},
        {"passing beside", Vector3(-5, 1, 2), Vector3(1, 0, 0)},
        {"not moving", Vector3(-5, 1, 0), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Vector3 location = untouched;
        Vector3 normal = untouched;
        EXPECT_EQ(CollisionDetection::movingPointFixedCapsule(c.point, c.velocity, upright, location, normal), inf)
            << c.what;
        EXPECT_EQ(location, Vector3::inf()) << c.what;
        EXPECT_EQ(normal, untouched) << c.what;
    }
}

}  // namespace
