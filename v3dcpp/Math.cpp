/*
 * Collects geometry helpers: float classification, tolerant comparison, axis snapping and
 * matching, yaw and pitch, packed angles, grids and ray tests. Matrices hold their axes in columns
 * and act on column vectors, so a factor on the left turns about world axes and one on the right
 * about the matrix's own axes. Snapping and axis matching share one greedy pairing, and the yaw
 * functions share the rule that the look direction is minus column 2. Nothing here keeps changing
 * state; the static matrices are constants built on first use.
 */
#include "V3D/Math.h"

#include "V3D/Line.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace VNT {
namespace Math {

using V3D::CoordinateFrame;
using V3D::Matrix3;
using V3D::Vector2;
using V3D::Vector3;

namespace {

const float pi = 3.1415927f;
const float halfPi = pi / 2.0f;
const float twoPi = 6.2831855f;

// Copying the bytes reads the bit pattern without breaking the aliasing rules, as a pointer cast
// would.
std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

const std::uint32_t exponentMask = 0x7F800000u;
const std::uint32_t mantissaMask = 0x007FFFFFu;

// The tolerance grows with the size of a alone, so swapping the arguments can change the answer: a
// = 9 with tolerance 0.01 accepts a difference of 0.1. The exact test comes first because equal
// infinities subtract to NaN.
bool componentEq(float a, float b, float tolerance) {
    return a == b || std::fabs(a - b) <= (std::fabs(a) + 1.0f) * tolerance;
}

// Greedy pairing of rows and columns of a 3x3 score table: the entry of
// largest magnitude first (outer loop over rows, inner over columns; a later
// entry wins only when strictly larger), then the largest among the
// remaining rows and columns, the last pair by elimination.
// pairOf[row] is the column paired with that row.
void greedyPairs(const float score[3][3], int pairOf[3]) {
    bool rowUsed[3] = {false, false, false};
    bool colUsed[3] = {false, false, false};
    for (int step = 0; step < 2; ++step) {
        int bestRow = -1;
        int bestCol = -1;
        float best = 0.0f;
        for (int r = 0; r < 3; ++r) {
            if (rowUsed[r])
                continue;
            for (int c = 0; c < 3; ++c) {
                if (colUsed[c])
                    continue;
                const float m = std::fabs(score[r][c]);
                // The bestRow test accepts the first free entry whatever its value. Without it a
                // table of zeros would leave bestRow at -1 and index out of bounds below.
                if (bestRow < 0 || m > best) {
                    bestRow = r;
                    bestCol = c;
                    best = m;
                }
            }
        }
        pairOf[bestRow] = bestCol;
        rowUsed[bestRow] = true;
        colUsed[bestCol] = true;
    }
    // Two steps have used two rows and two columns, so exactly one of each is free and both scans
    // stop within the arrays.
    int lastRow = 0;
    while (rowUsed[lastRow])
        ++lastRow;
    int lastCol = 0;
    while (colUsed[lastCol])
        ++lastCol;
    pairOf[lastRow] = lastCol;
}

// floor(f) as an int, or 0 for NaN and values beyond the int range.
int floorToInt(float f) {
    const float q = std::floor(f);
    // The negated test also catches NaN. As a float the upper bound rounds to 2147483648, so the
    // strict comparison is what keeps the cast in range.
    if (!(q > -2147483648.0f && q < 2147483647.0f))
        return 0;
    return static_cast<int>(q);
}

}  // namespace

bool isDenormal(float f) {
    const std::uint32_t bits = bitsOf(f);
    // A zero exponent alone also fits plus and minus zero; the mantissa test leaves those out.
    return (bits & exponentMask) == 0 && (bits & mantissaMask) != 0;
}

// An exponent of all ones covers both infinities and every NaN.
bool isNanInf(float f) { return (bitsOf(f) & exponentMask) == exponentMask; }

bool isNanInfDenorm(float f) { return isNanInf(f) || isDenormal(f); }

bool isNanInf(const Vector3& v) { return isNanInf(v.x) || isNanInf(v.y) || isNanInf(v.z); }

bool isNanInfDenorm(const Vector3& v) { return isNanInfDenorm(v.x) || isNanInfDenorm(v.y) || isNanInfDenorm(v.z); }

// Returns whether anything changed. NaN and infinite components are left as they are.
bool clearDenormals(Vector3& v) {
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (isDenormal(v[i])) {
            v[i] = 0.0f;
            any = true;
        }
    }
    return any;
}

// A coarse sanity test: rotation entries may overshoot 1 by up to 0.2, and orthonormality is not
// examined. The negated comparisons make NaN fail.
bool isReasonableFrame(const CoordinateFrame& frame) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const float e = frame.rotation[r][c];
            if (!(e > -1.2f && e < 1.2f))
                return false;
        }
    for (int i = 0; i < 3; ++i) {
        const float t = frame.translation[i];
        if (!(t > -1000000.0f && t < 1000000.0f))
            return false;
    }
    return true;
}

// Returns true when m was modified, so a caller can tell whether values derived from it are stale.
bool orthonormalizeIfNecessary(Matrix3& m) {
    if (m.isOrthonormal())
        return false;
    m.orthonormalize();
    return true;
}

// Compares exactly and looks at single entries only, so m must already be known to be a rotation;
// a zero matrix would pass too.
bool isAxisAlignedRotation(const Matrix3& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const float e = m[r][c];
            if (e != 0.0f && e != 1.0f && e != -1.0f)
                return false;
        }
    return true;
}

// Encodes the faces that columns 0 and 1 point at as two base-6 digits. With +X as 0 and +Y as 1,
// the identity gives 6 * 0 + 1 = 1. The columns must be exact axis vectors, otherwise
// vector3ToNormalId finds no face.
int getOrientId(const Matrix3& m) { return 6 * vector3ToNormalId(m.getColumn(0)) + vector3ToNormalId(m.getColumn(1)); }

void fromOrientId(int id, Matrix3& out) {
    const Vector3& x = normalIdToVector3(static_cast<NormalId>(id / 6));
    const Vector3& y = normalIdToVector3(static_cast<NormalId>(id % 6));
    out.setColumn(0, x);
    out.setColumn(1, y);
    // The third axis is not stored in the id; the cross product restores it as right-handed, so a
    // mirrored matrix does not survive the round trip.
    out.setColumn(2, x.cross(y));
}

NormalId closestObjectNormalId(const Vector3& v, const Matrix3& rotation) {
    // The transpose is the inverse of a rotation and brings v into object space.
    const Vector3 o = rotation.transpose() * v;
    const float a = std::fabs(o.x);
    const float b = std::fabs(o.y);
    const float c = std::fabs(o.z);
    // Strict comparisons pass a tie on to the later axis: an object-space (1, 1, 0) gives FaceTop.
    // A zero vector falls through to FaceFront.
    if (a > b && a > c)
        return o.x > 0.0f ? FaceRight : FaceLeft;
    if (b > c && !(a > b))
        return o.y > 0.0f ? FaceTop : FaceBottom;
    return o.z > 0.0f ? FaceBack : FaceFront;
}

// Turns each column into the signed axis it leans on most, with no axis used twice. Columns (0.8,
// 0.6, 0), (-0.6, 0.8, 0) and (0, 0, 1) pair z first, then column 0 with x, which leaves y for
// column 1, and the result is the identity.
Matrix3 snapToAxes(const Matrix3& m) {
    // Score of (result column a, axis c) is the entry at row c of column a.
    float score[3][3];
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c)
            score[a][c] = m[c][a];
    int axisOf[3];
    greedyPairs(score, axisOf);

    // Each column receives a single entry below, so the others must start at zero.
    Matrix3 result = Matrix3::zero();
    for (int a = 0; a < 3; ++a) {
        const int c = axisOf[a];
        result[c][a] = m[c][a] < 0.0f ? -1.0f : 1.0f;
    }
    return result;
}

// Reorders and flips the columns of a so that each lands in the slot of the b column it is most
// nearly parallel to. The pairing is one to one, so every column of the result is set.
Matrix3 alignAxes(const Matrix3& a, const Matrix3& b) {
    float score[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            score[i][j] = a.getColumn(i).dot(b.getColumn(j));
    int columnOf[3];
    greedyPairs(score, columnOf);

    Matrix3 result;
    for (int i = 0; i < 3; ++i) {
        const int j = columnOf[i];
        const Vector3 column = a.getColumn(i);
        result.setColumn(j, score[i][j] < 0.0f ? -column : column);
    }
    return result;
}

// For unit columns the length of the cross product is the sine of the angle between them, so
// opposite directions also count as parallel and a small tolerance is close to radians. The order
// of the axes does not matter.
bool axesParallel(const Matrix3& a, const Matrix3& b, float tolerance) {
    for (int i = 0; i < 3; ++i) {
        const Vector3 ai = a.getColumn(i);
        bool found = false;
        for (int j = 0; j < 3 && !found; ++j)
            found = ai.cross(b.getColumn(j)).length() < tolerance;
        if (!found)
            return false;
    }
    return true;
}

bool fuzzyEq(const Vector3& a, const Vector3& b, float tolerance) {
    return componentEq(a.x, b.x, tolerance) && componentEq(a.y, b.y, tolerance) && componentEq(a.z, b.z, tolerance);
}

bool fuzzyEq(const Matrix3& a, const Matrix3& b, float tolerance) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!componentEq(a[r][c], b[r][c], tolerance))
                return false;
    return true;
}

bool fuzzyEq(const CoordinateFrame& a, const CoordinateFrame& b, float positionTolerance, float rotationTolerance) {
    return fuzzyEq(a.translation, b.translation, positionTolerance) &&
           fuzzyEq(a.rotation, b.rotation, rotationTolerance);
}

// A positive quarter turn about Y, taking Z to X. Exact entries avoid the small residue that the
// cosine of a rounded pi / 2 leaves.
const Matrix3& quarterTurnY() {
    static const Matrix3 m(0, 0, 1, 0, 1, 0, -1, 0, 0);
    return m;
}

const Matrix3& quarterTurnNegZ() {
    static const Matrix3 m(0, 1, 0, -1, 0, 0, 0, 0, 1);
    return m;
}

const Matrix3& quarterTurnZ() {
    static const Matrix3 m(0, -1, 0, 1, 0, 0, 0, 0, 1);
    return m;
}

// Tips the Y axis over: kinds 0 to 3 send it to +Z, +X, -Z and -X, and other kinds leave it
// upright.
Matrix3 tiltRotation(int kind) {
    switch (kind) {
    case 0: return Matrix3(1, 0, 0, 0, 0, -1, 0, 1, 0);
    case 1: return quarterTurnNegZ();
    case 2: return Matrix3(1, 0, 0, 0, 0, 1, 0, -1, 0);
    case 3: return quarterTurnZ();
    default: return Matrix3::identity();
    }
}

// Multiplying on the left turns about the world Y axis. A count of zero or less leaves m alone.
void rotateQuarterTurnsY(Matrix3& m, int count) {
    for (int i = 0; i < count; ++i)
        m = quarterTurnY() * m;
}

// Turns the X axis onto the line of the face's normal. Opposite faces share a matrix, so the
// direction along that line is not kept: toZ sends X to -Z.
const Matrix3& rotationForFaceAxis(NormalId face) {
    static const Matrix3 toY = Matrix3::fromEulerAngles(0.0f, 0.0f, halfPi);
    static const Matrix3 toZ = Matrix3::fromEulerAngles(0.0f, halfPi, 0.0f);
    static const Matrix3 toX = Matrix3::identity();
    switch (face) {
    case FaceTop:
    case FaceBottom: return toY;
    case FaceBack:
    case FaceFront: return toZ;
    default: return toX;
    }
}

// Multiplying on the right turns about m's own Z axis, unlike rotateAboutWorldY.
Matrix3 rotateAboutZ(const Matrix3& m, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Matrix3 rz(c, -s, 0, s, c, 0, 0, 0, 1);
    return m * rz;
}

void rotateAboutWorldY(Matrix3& m, float angle) { m = Matrix3::fromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), angle) * m; }

// Parallel axis theorem: i must be taken about center, and center must be the centre of mass. With
// d = (0, 2, 0) and mass 3 the diagonal grows by (12, 0, 12). The sign of d drops out, since only
// products of its components occur.
Matrix3 shiftInertia(const Vector3& center, const Vector3& point, const Matrix3& i, float mass) {
    const Vector3 d = point - center;
    const Matrix3 shift(d.y * d.y + d.z * d.z, -d.x * d.y, -d.x * d.z, -d.x * d.y, d.x * d.x + d.z * d.z, -d.y * d.z,
                        -d.x * d.z, -d.y * d.z, d.x * d.x + d.y * d.y);
    return i + mass * shift;
}

// Undoes tensorToWorldSpace for the same rotation, whose transpose serves as its inverse.
Matrix3 tensorToObjectSpace(const Matrix3& i, const Matrix3& rotation) { return rotation.transpose() * i * rotation; }

Matrix3 tensorToWorldSpace(const Matrix3& i, const Matrix3& rotation) { return rotation * i * rotation.transpose(); }

// The step is 2 pi / 256: byte 0 is -pi, 128 is about 0, and 255 stops one step short of pi.
float byteToAngle(std::uint8_t b) { return float(b) * 0.024543691f - pi; }

std::uint8_t angleToByte(float angle) {
    const float step = std::nearbyint((angle + pi) / 0.024543691f);
    // Negated so that NaN gives 0 as well, never reaching the cast.
    if (!(step > 0.0f))
        return 0;
    // Saturates instead of wrapping: an angle of pi comes to step 256 and is stored as 255.
    if (step >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(step);
}

float wrapAngle(float a) {
    if (a >= -pi && a < pi)
        return a;
    // floor, unlike truncation, also works below -pi: 4 becomes about -2.283 and -4 about 2.283.
    // Angles already in range return above without rounding error.
    return a - std::floor((a + pi) * 0.15915495f) * 6.283185f;
}

std::uint8_t wrappedAngleToByte(float angle) { return angleToByte(wrapAngle(angle)); }

// Zero looks along -Z, and a vector along -X gives +pi / 2.
float heading(const Vector3& v) { return std::atan2(-v.x, -v.z); }

void getYawPitch(const Matrix3& rotation, float& yaw, float& pitch) {
    const Vector3 look = -rotation.getColumn(2);
    yaw = std::atan2(-look.x, -look.z);
    // Through elevation, so that a y rounded just past +-1 gives +-pi/2
    // rather than NaN.
    pitch = elevation(look);
}

// Inverse of getYawPitch for pitches within +-pi / 2. The root makes cp nonnegative, so a pitch
// beyond that folds back instead of looking behind.
void setYawPitch(CoordinateFrame& frame, float yaw, float pitch) {
    const float sp = std::sin(pitch);
    const float cp = std::sqrt(1.0f - sp * sp);
    const Vector3 look = Vector3(-cp * std::sin(yaw), sp, -cp * std::cos(yaw)).direction();
    frame.lookAtUpY(frame.translation + look);
}

CoordinateFrame levelFrame(const CoordinateFrame& frame) {
    CoordinateFrame level = frame;
    float yaw;
    float pitch;
    getYawPitch(frame.rotation, yaw, pitch);
    setYawPitch(level, yaw, 0.0f);
    return level;
}

int yawQuarter(const Matrix3& rotation) {
    float yaw;
    float pitch;
    getYawPitch(rotation, yaw, pitch);
    // 7.0685835 is 9 pi / 4: the extra eighth of a turn centres each
    // quarter on its compass direction.
    const int n = floorToInt((yaw + 7.0685835f) * 4.0f / twoPi);
    return ((n % 4) + 4) % 4;
}

void nudgeLook(CoordinateFrame& frame, float k) {
    const Vector3 L = frame.lookVector();
    // Adds k times the horizontal perpendicular of L, which changes the yaw by atan(k); a positive
    // k turns from -Z towards -X.
    frame.lookAtUpY(frame.translation + Vector3(L.x + k * L.z, L.y * (1.0f + k), L.z - k * L.x));
}

float polarAngle(Vector2 v) {
    // v is a copy, so the caller's vector keeps its length.
    v.unitize(0.000001f);
    const float a = std::acos(v.x);
    // acos covers only 0 to pi, so the sign of y selects the lower half: (0, -1) gives 3 pi / 2.
    return v.y < 0.0f ? twoPi - a : a;
}

// Both vectors must have unit length. The early returns keep a dot product rounded past +-1 from
// giving NaN.
float angleBetween(const Vector3& a, const Vector3& b) {
    const float d = a.dot(b);
    if (d >= 1.0f)
        return 0.0f;
    if (d <= -1.0f)
        return pi;
    return std::acos(d);
}

// Expects a unit vector, whose y is the sine of the angle above the horizon.
float elevation(const Vector3& v) {
    if (v.y >= 1.0f)
        return halfPi;
    if (v.y <= -1.0f)
        return -halfPi;
    return std::asin(v.y);
}

float launchAngle(float v, float x, float y, float g) {
    const float G = std::fabs(g);
    const float v2 = v * v;
    // Discriminant of the trajectory equation for tan(angle). If it is not positive the target
    // counts as out of reach and the answer is 45 degrees.
    const float q = v2 * v2 - G * (G * x * x + 2.0f * y * v2);
    if (!(q > 0.0f))
        return pi / 4.0f;
    const float root = std::sqrt(q);
    // The two roots are the lofted and the flat arc. With v = 10, x = 5, y = 0 and g = 10, q is
    // 7500 and the angles are about 75 and 15 degrees; the flat one is returned.
    const float high = std::atan((v2 + root) / (G * x));
    const float low = std::atan((v2 - root) / (G * x));
    // fmin: a target at the launch point makes one quotient 0 / 0.
    return std::fmin(high, low);
}

Vector3 abs(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

Vector3 sortComponents(const Vector3& v) {
    float a = v.x;
    float b = v.y;
    float c = v.z;
    // Three compare-and-swap steps sort upwards: (3, 1, 2) becomes (1, 3, 2), then (1, 2, 3).
    if (b < a)
        std::swap(a, b);
    if (c < b)
        std::swap(b, c);
    if (b < a)
        std::swap(a, b);
    return Vector3(a, b, c);
}

float maxAbsComponent(const Vector3& v) {
    const float x = std::fabs(v.x);
    const float y = std::fabs(v.y);
    const float z = std::fabs(v.z);
    const float xy = y > x ? y : x;
    return z > xy ? z : xy;
}

namespace {

float snapComponent(float v, float grid) {
    if (grid == 0.0f)
        return v;  // No step on this axis: dividing by it would give NaN.
    // In the default rounding mode halves go to the even multiple: with grid 1, 2.5 snaps to 2 and
    // 3.5 to 4.
    float k = std::nearbyint(v / grid);
    // Whole multiples are counted as integers, which have no negative zero.
    if (k == 0.0f)
        k = 0.0f;
    return k * grid;
}

}  // namespace

Vector3 toGrid(const Vector3& v, const Vector3& grid) {
    return Vector3(snapComponent(v.x, grid.x), snapComponent(v.y, grid.y), snapComponent(v.z, grid.z));
}

Vector3 toGrid(const Vector3& v, float grid) { return toGrid(v, Vector3(grid, grid, grid)); }

CoordinateFrame snapToGrid(const CoordinateFrame& frame, float grid) {
    return CoordinateFrame(snapToAxes(frame.rotation), toGrid(frame.translation, grid));
}

CoordinateFrame snapToGrid(const CoordinateFrame& frame, const Vector3& grid) {
    return CoordinateFrame(snapToAxes(frame.rotation), toGrid(frame.translation, grid));
}

// Returns the point of line1 nearest to line2. Both directions must have unit length, and the rays
// count as endless lines, so t may be negative. From the origin along X, against a line through
// (3, 4, 1) along Y, t is 3 and the result (3, 0, 0).
Vector3 closestPointToLine(const V3D::Ray& line1, const V3D::Ray& line2) {
    const Vector3& o1 = line1.origin;
    const Vector3& d1 = line1.direction;
    const Vector3& o2 = line2.origin;
    const Vector3& d2 = line2.direction;
    const float m = d1.dot(d2);
    const float det = 1.0f - m * m;
    // Nearly parallel lines make det vanish and t meaningless, so the origin of line1 stands in.
    if (det > 0.00001f) {
        const Vector3 e = o2 - o1;
        const float t = (d1.dot(e) - m * d2.dot(e)) / det;
        return o1 + d1 * t;
    }
    return o1;
}

bool intersectRayPlane(const V3D::Ray& ray, const V3D::Plane& plane, Vector3& point) {
    const float g = plane.normal.dot(ray.direction);
    const bool inside = plane.halfSpaceContains(ray.origin);
    // Hits only when the ray heads towards the plane from the side it starts on, which keeps
    // crossings behind the origin out. A parallel ray misses.
    if ((!inside && g > 0.0f) || (inside && g < 0.0f)) {
        point = V3D::Line::fromPointAndDirection(ray.origin, ray.direction).intersection(plane);
        return true;
    }
    point = Vector3::inf();
    return false;
}

// Fills a with runs of consecutive numbers, leaving out gap numbers after each run: count 5, first
// 10, runLength 2 and gap 3 give 10, 11, 15, 16, 20.
void fillIndexRuns(V3D::Array<int>& a, int count, int first, int runLength, int gap) {
    if (count < 0)
        count = 0;
    a.resize(count);
    // A runLength of zero or less means one unbroken run and keeps the division below from
    // dividing by zero.
    const bool skipping = gap != 0 && runLength > 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t skipped = skipping ? std::int64_t(i / runLength) * gap : 0;
        a[i] = static_cast<int>(std::int64_t(first) + i + skipped);
    }
}

}  // namespace Math

using V3D::Matrix3;
using V3D::Vector3;

Vector3 normalIdRotate(const Vector3& v, NormalId face) {
    switch (face) {
    case FaceRight: return normalIdRotateRight(v);
    case FaceTop: return normalIdRotateTop(v);
    case FaceBack: return v;
    case FaceLeft: return normalIdRotateLeft(v);
    case FaceBottom: return normalIdRotateBottom(v);
    case FaceFront: return normalIdRotateFront(v);
    default: return Vector3(1.0f, 0.0f, 0.0f);
    }
}

namespace {

// The columns of a linear map are the images of the unit axes, so this matrix reproduces
// normalIdRotate for the face.
Matrix3 faceRotation(NormalId face) {
    Matrix3 m;
    m.setColumn(0, normalIdRotate(Vector3(1.0f, 0.0f, 0.0f), face));
    m.setColumn(1, normalIdRotate(Vector3(0.0f, 1.0f, 0.0f), face));
    m.setColumn(2, normalIdRotate(Vector3(0.0f, 0.0f, 1.0f), face));
    return m;
}

}  // namespace

const Matrix3& normalIdToMatrix3(NormalId face) {
    // Returned for an unknown face. faceRotation would not do there, because the default of
    // normalIdRotate would make all three columns +X.
    static const Matrix3 identity = Matrix3::identity();
    switch (face) {
    case FaceRight: {
        static const Matrix3 m = faceRotation(FaceRight);
        return m;
    }
    case FaceTop: {
        static const Matrix3 m = faceRotation(FaceTop);
        return m;
    }
    case FaceBack: {
        static const Matrix3 m = faceRotation(FaceBack);
        return m;
    }
    case FaceLeft: {
        static const Matrix3 m = faceRotation(FaceLeft);
        return m;
    }
    case FaceBottom: {
        static const Matrix3 m = faceRotation(FaceBottom);
        return m;
    }
    case FaceFront: {
        static const Matrix3 m = faceRotation(FaceFront);
        return m;
    }
    default: return identity;
    }
}

}  // namespace VNT
