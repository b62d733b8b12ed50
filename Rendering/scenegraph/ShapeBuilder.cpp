/*
 * Turns a few radii, heights and counts into vertex calls on a sink. The overloads that take a
 * scene manager pick or create the manual object, wrap it in a sink and pass on to the overloads
 * that do the geometry. Those check the arguments first, fill sine and cosine tables, then walk a
 * grid of columns (around +Z, from +Y towards +X) and rows, sending vertices through short-lived
 * Section objects. A Section opens on construction and closes on destruction, so its scope decides
 * where one section stops and the next may begin. The public fields are read while emitting, so
 * they must be set before a build call.
 */
#include "Rendering/scenegraph/ShapeBuilder.h"

#include <OgreManualObject.h>
#include <OgreSceneManager.h>

#include <cmath>

namespace Ogre {
namespace {

const float twoPi = 6.28318530717958647692f;
const float pi = 3.14159265358979323846f;

// The engine's sink: the manual object's own calls.
class ManualObjectSink : public ShapeSink {
public:
    explicit ManualObjectSink(ManualObject* object) : object_(object) {}
    void begin(Operation operation) override {
        // The cast needs no table because ShapeSink::Operation uses the same numbers as the
        // library's operation types.
        object_->begin("", static_cast<RenderOperation::OperationType>(operation));
    }
    void position(float x, float y, float z) override { object_->position(x, y, z); }
    void index(unsigned int ordinal) override { object_->index(ordinal); }
    void normal(float x, float y, float z) override { object_->normal(x, y, z); }
    void textureCoord(float u, float v) override { object_->textureCoord(u, v); }
    void colour(float r, float g, float b, float a) override { object_->colour(r, g, b, a); }
    void end() override { object_->end(); }

private:
    ManualObject* object_;
};

ManualObject* targetOf(SceneManager* sceneManager, const String& name, ManualObject* target) {
    return target ? target : sceneManager->createManualObject(name);
}

// Only the upper end is bounded, to fit the fixed tables. Zero and negative counts pass through
// unchanged and are refused by the builders' own S < 2 or N < 1 checks.
int clampSegments(int n) { return n > ShapeBuilder::maxSegments ? ShapeBuilder::maxSegments : n; }

// One section's calls: the colour at its start, each vertex's ordinal.
class Section {
public:
    // Holds references to the sink and builder, so both must outlive it. Two Sections on one sink
    // must not overlap, since begin and end would then nest; the builders use loop bodies and
    // blocks to close one before opening another.
    Section(ShapeSink& sink, const ShapeBuilder& b, ShapeSink::Operation op, bool indexed)
        : sink_(sink), builder_(b), indexed_(indexed) {
        sink_.begin(op);
        if (b.colour.r >= 0.0f)
            sink_.colour(b.colour.r, b.colour.g, b.colour.b, b.colour.a);
    }
    ~Section() { sink_.end(); }
    // The position (with the offset) and the vertex's ordinal.
    void position(const Vector3& p) {
        const Vector3& o = builder_.offset;
        sink_.position(p.x + o.x, p.y + o.y, p.z + o.z);
        if (indexed_)
            sink_.index(ordinal_);
        // Counts even when no index is sent. Vertices are not shared between triangles, so indices
        // simply run 0, 1, 2 and so on, and restart at 0 with a new Section.
        ++ordinal_;
    }
    void normal(const Vector3& n) {
        // The mode and flip tests sit here so that the builders can send outward normals
        // unconditionally.
        if (builder_.normalMode < 2) {
            const Vector3 m = builder_.flip ? -n : n;
            sink_.normal(m.x, m.y, m.z);
        }
    }
    void uv(float u, float v) {
        if (builder_.textureCoords)
            sink_.textureCoord(u, v);
    }

private:
    ShapeSink& sink_;
    const ShapeBuilder& builder_;
    bool indexed_;
    unsigned int ordinal_ = 0;
};

// The two triangles of grid cell (i, j) of a cylinder's side or a disk's
// ring; flipped, the rows swap places.
template <typename Vertex>
void gridCell(Vertex& vertex, Section& s, int i, int j, bool flip) {
    // Unflipped, cell (0, 0) gives (0,0) (0,1) (1,0) and (1,0) (0,1) (1,1), six vertices. That is
    // counter-clockwise seen from outside a cylinder, whose rows go up, and from +Z for a disk,
    // whose rows go inward. Reversing either row order would turn the faces round.
    const int a = flip ? j + 1 : j, b = flip ? j : j + 1;
    vertex(s, i, a), vertex(s, i, b), vertex(s, i + 1, a);
    vertex(s, i + 1, a), vertex(s, i, b), vertex(s, i + 1, b);
}

// One point list of columns 0..columns-1, rows 0..lastRow each.
template <typename Vertex>
void pointGrid(ShapeSink& sink, const ShapeBuilder& b, Vertex& vertex, int columns, int lastRow, bool indexed) {
    Section s(sink, b, ShapeSink::PointList, indexed);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j <= lastRow; ++j)
            vertex(s, i, j);
}

// One closed ring (columns 0..segments) of row j as a line strip.
template <typename Vertex>
void ringStrip(ShapeSink& sink, const ShapeBuilder& b, Vertex& vertex, int segments, int j, bool indexed) {
    Section s(sink, b, ShapeSink::LineStrip, indexed);
    // A line strip does not close itself, so column segments is sent too. On a full circle it
    // repeats column 0; on a partial sector it is the far edge and the strip stays an open arc.
    for (int i = 0; i <= segments; ++i)
        vertex(s, i, j);
}

}  // namespace

// The constructor relies on this for initial values: a solid shape with smooth normals and no
// texture coordinates. The negative red means that no colour call is made.
void ShapeBuilder::reset() {
    normalMode = 0;
    textureCoords = false;
    flip = false;
    primitiveMode = 2;
    colour = ColourValue(-1, -1, -1, -1);
    offset = Vector3(0, 0, 0);
}

ManualObject* ShapeBuilder::buildCylinder(SceneManager* sceneManager, const String& name, ManualObject* target,
                                          float bottomRadius, float topRadius, float height, int segments, int stacks) {
    ManualObject* object = targetOf(sceneManager, name, target);
    ManualObjectSink sink(object);
    return buildCylinder(sink, bottomRadius, topRadius, height, segments, stacks) ? object : nullptr;
}

ManualObject* ShapeBuilder::buildDiskSector(SceneManager* sceneManager, const String& name, ManualObject* target,
                                            float innerRadius, float outerRadius, int segments, int rings,
                                            float startAngle, float sweepAngle) {
    ManualObject* object = targetOf(sceneManager, name, target);
    ManualObjectSink sink(object);
    return buildDiskSector(sink, innerRadius, outerRadius, segments, rings, startAngle, sweepAngle) ? object : nullptr;
}

ManualObject* ShapeBuilder::buildDisk(SceneManager* sceneManager, const String& name, ManualObject* target,
                                      float innerRadius, float outerRadius, int segments, int rings) {
    // A sweep of exactly 360 takes the full-circle path, with a welded seam and no straight edges.
    return buildDiskSector(sceneManager, name, target, innerRadius, outerRadius, segments, rings, 0.0f, 360.0f);
}

ManualObject* ShapeBuilder::buildSphere(SceneManager* sceneManager, const String& name, ManualObject* target,
                                        float radius, int segments, int rings) {
    ManualObject* object = targetOf(sceneManager, name, target);
    ManualObjectSink sink(object);
    return buildSphere(sink, radius, segments, rings) ? object : nullptr;
}

// Emits the side only, without caps, from z = 0 (row 0, radius r0) to z = h (row N, radius r1).
// Stacks need no clamp because no table is indexed by row. Refusal comes before any sink call, so
// a refused build leaves the sink untouched.
bool ShapeBuilder::buildCylinder(ShapeSink& sink, float r0, float r1, float h, int segments, int stacks) {
    const int S = clampSegments(segments);
    const int N = stacks;
    if (S < 2 || N < 1 || r0 < 0 || r1 < 0 || h < 0)
        return false;
    // Length of the side line from bottom to top, the divisor for the normal below. It is zero
    // only for equal radii with no height; a flat ring such as radii 3 and 1 with h = 0 is
    // accepted.
    const float slant = std::sqrt((r0 - r1) * (r0 - r1) + h * h);
    if (slant == 0.0f)
        return false;
    if (primitiveMode < 0 || primitiveMode > 3)
        return true;

    float sinT[maxSegments + 1], cosT[maxSegments + 1];
    for (int i = 0; i < S; ++i) {
        const float t = float(i) * twoPi / float(S);
        sinT[i] = std::sin(t);
        cosT[i] = std::cos(t);
    }
    // Copied rather than computed, as the float sine of a full turn is not exactly 0 and the seam
    // would not meet exactly.
    sinT[S] = sinT[0];
    cosT[S] = cosT[0];
    // Radial and axial parts of the unit normal, perpendicular to the side line. For r0 = 3, r1 =
    // 0, h = 4 the slant is 5, giving R = 0.8 and Z = 0.6; equal radii give 1 and 0.
    const float R = h / slant, Z = (r0 - r1) / slant;
    auto point = [&](int i, int j) {
        // Linear from r0 to r1: with r0 = 3, r1 = 1 and N = 4, row 2 has radius 3 - 2 * 2 / 4 = 2.
        const float rho = r0 - float(j) * (r0 - r1) / float(N);
        return Vector3(rho * sinT[i], rho * cosT[i], float(j) * h / float(N));
    };
    auto normalOf = [&](int i) {
        if (normalMode == 1) {
            // Half a segment back from column i, the middle of the facet between columns i - 1 and
            // i. With S = 4, column 1 points to 45 degrees instead of 90.
            const float t = float(i) * twoPi / float(S) - pi / float(S);
            return Vector3(R * std::sin(t), R * std::cos(t), Z);
        }
        return Vector3(R * sinT[i], R * cosT[i], Z);
    };
    auto vertex = [&](Section& s, int i, int j) {
        s.position(point(i, j));
        s.normal(normalOf(i));
        // u falls from 1 at column 0 to 0 at column S. The two share a position but need different
        // u, which is why the seam column exists separately.
        s.uv(1.0f - float(i) / float(S), float(j) / float(N));
    };

    if (primitiveMode == 2) {
        for (int j = 0; j < N; ++j) {
            // A new section for each stack, so S = 8 and N = 3 give three sections of 48 vertices.
            // Callers that assign materials by section depend on this count.
            Section s(sink, *this, ShapeSink::TriangleList, true);
            for (int i = 0; i < S; ++i)
                gridCell(vertex, s, i, j, flip);
        }
        return true;
    }
    if (primitiveMode == 0) {
        // Passes S columns, not S + 1, so the seam's points are not sent twice; rows 0 to N make S
        // * (N + 1) points.
        pointGrid(sink, *this, vertex, S, N, false);
        return true;
    }
    auto ring = [&](int j) { ringStrip(sink, *this, vertex, S, j, false); };
    // Only wireframe adds the inner rings. Wireframe and outline then share the two end rings and
    // the S side lines.
    if (primitiveMode == 1)
        for (int j = 1; j < N; ++j)
            ring(j);
    ring(0);
    ring(N);
    for (int i = 0; i < S; ++i) {
        Section s(sink, *this, ShapeSink::LineStrip, false);
        const Vector3 n = normalOf(i);
        s.position(point(i, 0));
        s.normal(Vector3(n.x, n.y, 0));
        s.uv(1.0f - float(i) / float(S), 0.0f);
        // The side is straight from bottom to top, so its two end points are enough whatever the
        // stack count.
        s.position(point(i, N));
        s.uv(1.0f - float(i) / float(S), 1.0f);
    }
    return true;
}

// Lies in the plane z = 0 with angles in degrees. Row 0 is the outer rim b and row N the inner rim
// a, so rows count inward. Equal radii are accepted, a zero outer radius is not.
bool ShapeBuilder::buildDiskSector(ShapeSink& sink, float a, float b, int segments, int rings, float startAngle,
                                   float sweepAngle) {
    const int S = clampSegments(segments);
    const int N = rings;
    if (S < 2 || N < 1 || b <= 0 || a < 0 || a > b)
        return false;
    if (primitiveMode < 0 || primitiveMode > 3)
        return true;

    float start = startAngle, span = 360.0f;
    // A negative sweep is turned into a positive one from the other end, so columns still run in
    // rising angle and the winding holds: start 90 with sweep -30 becomes start 60, span 30. A
    // sweep outside -360 to 360 becomes a full circle from startAngle.
    if (sweepAngle >= -360.0f && sweepAngle <= 360.0f) {
        span = std::fabs(sweepAngle);
        if (sweepAngle < 0)
            start = startAngle + sweepAngle;
    }
    // The exact comparison works because a full span is either the literal above or the absolute
    // value of a sweep of exactly 360 or -360.
    const bool full = span == 360.0f;
    float sinT[maxSegments + 1], cosT[maxSegments + 1];
    for (int i = 0; i <= S; ++i) {
        const float t = (start + float(i) * span / float(S)) * pi / 180.0f;
        sinT[i] = std::sin(t);
        cosT[i] = std::cos(t);
    }
    if (full) {
        sinT[S] = sinT[0];
        cosT[S] = cosT[0];
    }
    // With b = 4, a = 1 and N = 3 the rows have radii 4, 3, 2 and 1.
    auto radius = [&](int k) { return b - float(k) * (b - a) / float(N); };
    auto vertex = [&](Section& s, int i, int k) {
        const float rho = radius(k);
        s.position(Vector3(rho * sinT[i], rho * cosT[i], 0));
        // Maps the disk onto the texture's inscribed circle, so an annulus shows the matching ring
        // of the image. The centre is (0.5, 0.5) and the rim at angle 0 is (0.5, 1). Dividing by b
        // is allowed since b <= 0 was refused.
        s.uv(0.5f + 0.5f * (rho / b) * sinT[i], 0.5f + 0.5f * (rho / b) * cosT[i]);
    };
    const Vector3 up(0, 0, 1);

    if (primitiveMode == 2) {
        // With no hole the innermost ring is a fan around the centre, sent as the first section.
        // Angles rise clockwise seen from +Z, so the unflipped fan goes from S down to 0 to face
        // +Z.
        if (a == 0.0f) {
            Section s(sink, *this, ShapeSink::TriangleFan, true);
            s.position(Vector3(0, 0, 0));
            s.normal(up);
            s.uv(0.5f, 0.5f);
            if (!flip)
                for (int i = S; i >= 0; --i)
                    vertex(s, i, N - 1);
            else
                for (int i = 0; i <= S; ++i)
                    vertex(s, i, N - 1);
        }
        // Skips the ring that the fan has covered. With a = 0 and N = 3 the lists are rings 0 and
        // 1; with N = 1 the bound is -1 and the fan is the whole disk.
        const int lastList = a == 0.0f ? N - 2 : N - 1;
        for (int k = 0; k <= lastList; ++k) {
            Section s(sink, *this, ShapeSink::TriangleList, true);
            // One call for the section, since this builder's vertex helper sends no normal.
            s.normal(up);
            for (int i = 0; i < S; ++i)
                gridCell(vertex, s, i, k, flip);
        }
        return true;
    }
    // Distinct columns: a full circle's last column repeats the first, while a sector needs both
    // of its edges.
    const int m = full ? S : S + 1;
    if (primitiveMode == 0) {
        pointGrid(sink, *this, vertex, m, N, true);
        return true;
    }
    auto ring = [&](int k) { ringStrip(sink, *this, vertex, S, k, true); };
    auto spoke = [&](int i, bool withNormal) {
        Section s(sink, *this, ShapeSink::LineStrip, true);
        const float rho = radius(0);
        s.position(Vector3(rho * sinT[i], rho * cosT[i], 0));
        if (withNormal)
            s.normal(up);
        // At the rim rho / b is 1, so the factor used in vertex drops out.
        s.uv(0.5f + 0.5f * sinT[i], 0.5f + 0.5f * cosT[i]);
        vertex(s, i, N);
    };
    if (primitiveMode == 1) {
        for (int k = 0; k <= N; ++k)
            ring(k);
        for (int i = 0; i < m; ++i)
            spoke(i, false);
        return true;
    }
    // The outline of a partial sector includes its two straight edges, columns 0 and S; a full
    // circle has only its rims.
    if (!full) {
        spoke(0, true);
        spoke(S, true);
    }
    ring(0);
    ring(N);
    return true;
}

// Row 0 is the +Z pole and row N the -Z pole. Rings are clamped as well as segments because both
// index fixed tables. A zero radius is accepted.
bool ShapeBuilder::buildSphere(ShapeSink& sink, float r, int segments, int rings) {
    const int S = clampSegments(segments);
    const int N = clampSegments(rings);
    if (S < 2 || N < 1 || r < 0)
        return false;
    if (primitiveMode < 0 || primitiveMode > 3)
        return true;

    float sinT[maxSegments + 1], cosT[maxSegments + 1];
    float sinP[maxSegments + 1], cosP[maxSegments + 1];
    for (int i = 0; i < S; ++i) {
        const float t = float(i) * twoPi / float(S);
        sinT[i] = std::sin(t);
        cosT[i] = std::cos(t);
    }
    sinT[S] = sinT[0];
    cosT[S] = cosT[0];
    for (int j = 0; j <= N; ++j) {
        const float p = float(j) * pi / float(N);
        sinP[j] = std::sin(p);
        cosP[j] = std::cos(p);
    }
    // The poles exactly on the axis.
    sinP[0] = sinP[N] = 0.0f;
    cosP[0] = 1.0f;
    cosP[N] = -1.0f;
    auto vertex = [&](Section& s, int i, int j) {
        // The unit direction serves as the normal and, scaled by r, as the position, so normals
        // stay valid at r = 0. Normal modes 0 and 1 give the same result here.
        const Vector3 n(sinP[j] * sinT[i], sinP[j] * cosT[i], cosP[j]);
        s.position(n * r);
        s.normal(n);
        s.uv(1.0f - float(i) / float(S), 1.0f - float(j) / float(N));
    };
    // The quads between rows j and j + 1. Rows run downward, so the unflipped order begins with
    // the lower row to stay counter-clockwise from outside.
    auto band = [&](Section& s, int j) {
        for (int i = 0; i < S; ++i) {
            if (!flip) {
                vertex(s, i, j + 1), vertex(s, i, j), vertex(s, i + 1, j + 1);
                vertex(s, i + 1, j + 1), vertex(s, i, j), vertex(s, i + 1, j);
            } else {
                vertex(s, i, j), vertex(s, i, j + 1), vertex(s, i + 1, j);
                vertex(s, i + 1, j), vertex(s, i, j + 1), vertex(s, i + 1, j + 1);
            }
        }
    };

    if (primitiveMode == 2) {
        // A fan has a single pole vertex and so a single u. With texture coordinates the pole rows
        // are therefore sent as bands too, where every column has its own pole vertex, at the cost
        // of zero-area triangles there.
        if (textureCoords) {
            Section s(sink, *this, ShapeSink::TriangleList, true);
            for (int j = 0; j < N; ++j)
                band(s, j);
            return true;
        }
        {
            Section s(sink, *this, ShapeSink::TriangleFan, true);
            vertex(s, 0, 0);
            if (!flip)
                for (int i = S; i >= 0; --i)
                    vertex(s, i, 1);
            else
                for (int i = 0; i <= S; ++i)
                    vertex(s, i, 1);
        }
        {
            // The lower cap is seen from -Z, where rising angles run counter-clockwise, so its
            // loop directions are the reverse of the upper cap's.
            Section s(sink, *this, ShapeSink::TriangleFan, true);
            vertex(s, 0, N);
            if (!flip)
                for (int i = 0; i <= S; ++i)
                    vertex(s, i, N - 1);
            else
                for (int i = S; i >= 0; --i)
                    vertex(s, i, N - 1);
        }
        // Rows between the caps: N = 2 has none, as both fans meet at row 1, and N = 3 has the one
        // band from row 1 to row 2.
        if (N >= 3) {
            Section s(sink, *this, ShapeSink::TriangleList, true);
            for (int j = 1; j <= N - 2; ++j)
                band(s, j);
        }
        return true;
    }
    if (primitiveMode == 0) {
        Section s(sink, *this, ShapeSink::PointList, true);
        for (int j = 0; j <= N; ++j)
            for (int i = 0; i < S; ++i)
                vertex(s, i, j);
        return true;
    }
    // Wireframe and outline are the same for a sphere: rings without the poles, where a ring would
    // shrink to a point, then S lines from pole to pole.
    for (int j = 1; j < N; ++j)
        ringStrip(sink, *this, vertex, S, j, true);
    for (int i = 0; i < S; ++i) {
        Section s(sink, *this, ShapeSink::LineStrip, true);
        for (int j = 0; j <= N; ++j)
            vertex(s, i, j);
    }
    return true;
}

}  // namespace Ogre
