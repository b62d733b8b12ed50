/*
 * Draws the figures around parts (selection bars, hinge and motor axles, end crosses, face
 * outlines, drag handles) through an Adorn, and intersects rays with part shapes. Most functions
 * set the object frame and then draw in it; cylinderEndCrosses and faceOutline use the frame their
 * caller has set. The last frame stays set afterwards, so later drawing must set its own. Faces
 * are numbered 0 to 5: face % 3 is the axis, and faces below 3 are on its positive side.
 */
#include "world/interfaces/DrawAdorn.h"

#include "V3D/AABox.h"
#include "V3D/CollisionDetection.h"
#include "V3D/Math.h"
#include "V3D/Sphere.h"
#include "core/content/ContentId.h"
#include "core/content/ContentProvider.h"
#include "world/interfaces/AdornBoxBatch.h"
#include "world/parts/PartFrameRecord.h"

#include <cmath>
#include <exception>
#include <limits>

namespace VNT {
namespace DrawAdorn {

namespace {

const V3D::Color4 kOrange(1.0f, 0.5f, 0.0f, 1.0f);
const V3D::Color4 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const V3D::Color4 kCrossGrey(0.5f, 0.5f, 0.5f, 1.0f);

// Half of each bar's thickness, and how far the bars reach beyond the faces.
const float kSelectionMargin = 0.15f;

V3D::Color4 opaque(const V3D::Color3& c) { return V3D::Color4(c.r, c.g, c.b, 1.0f); }

// A rotation that takes the x axis onto the face's outward normal. The
// Right face's rotation takes z onto x, so its transpose takes x onto z,
// which the face's rotation takes onto the face's normal.
V3D::Matrix3 xOntoFace(NormalId face) { return normalIdToMatrix3(face) * normalIdToMatrix3(FaceRight).transpose(); }

// The offset of the resize handle on one side of an axis: 3 studs beyond
// the face.
V3D::Vector3 resizeHandleOffset(const V3D::Vector3& half, int axis, float sign) {
    V3D::Vector3 offset;
    // Measured from the part's centre: a half-size of 2 puts the two handles at +5 and -5.
    offset[axis] = sign * (half[axis] + 3.0f);
    return offset;
}

// The earliest time t >= 0 at which point + t * velocity lies on the surface
// of the capped cylinder centred on the origin along x, of half-length a and
// radius r; +inf when it never does.
float movingPointFixedCylinderAlongX(const V3D::Vector3& point, const V3D::Vector3& velocity, float a, float r) {
    float best = std::numeric_limits<float>::infinity();
    // The side: y^2 + z^2 = r^2 with |x| <= a.
    const float qa = velocity.y * velocity.y + velocity.z * velocity.z;
    // With qa and qc these are the coefficients of qa t^2 + qb t + qc = 0. For r = 1, y = -3 and a
    // y velocity of 2 they are 4, -12 and 8, which gives t = 1 on entry and t = 2 on exit.
    const float qb = 2.0f * (point.y * velocity.y + point.z * velocity.z);
    const float qc = point.y * point.y + point.z * point.z - r * r;
    // Motion parallel to x never crosses the side, and would divide by zero below; only the caps
    // can be hit.
    if (qa > 0.0f) {
        const float disc = qb * qb - 4.0f * qa * qc;
        if (disc >= 0.0f) {
            const float root = std::sqrt(disc);
            // Both roots are tried: from a start inside, the first is negative and the exit
            // counts, and the first may also lie beyond the ends.
            for (float t : {(-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa)})
                if (t >= 0.0f && t < best && std::fabs(point.x + t * velocity.x) <= a)
                    best = t;
        }
    }
    // The caps: x = +-a with y^2 + z^2 <= r^2.
    if (velocity.x != 0.0f) {
        for (float capX : {a, -a}) {
            const float t = (capX - point.x) / velocity.x;
            // Drops a cap behind the start or no earlier than the best hit so far.
            if (t < 0.0f || t >= best)
                continue;
            const float y = point.y + t * velocity.y;
            const float z = point.z + t * velocity.z;
            if (y * y + z * z <= r * r)
                best = t;
        }
    }
    return best;
}

}  // namespace

const V3D::Color3& selectionColor() {
    // Built on the first call, so it can be used while other static objects are still being
    // initialised.
    static const V3D::Color3 color(0.1f, 0.6f, 1.0f);
    return color;
}

void selectionBars(const V3D::Vector3& size, V3D::AABox bars[kSelectionBars]) {
    const V3D::Vector3 h = size * 0.5f;
    const float m = kSelectionMargin;
    int n = 0;
    // Writes four bars for x, then four for y, then four for z. addSelectionBox finds a bar's axis
    // from its index, so this order must stay. The array must have room for all twelve.
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        for (float i : {-1.0f, 1.0f}) {
            for (float j : {-1.0f, 1.0f}) {
                V3D::Vector3 low;
                V3D::Vector3 high;
                // Along its own axis a bar passes both faces by the margin, so the three bars at a
                // corner fill it. A size of 4 gives -2.15 to 2.15; across, the bar is 0.3 thick
                // and centred on the edge.
                low[a] = -h[a] - m;
                high[a] = h[a] + m;
                low[b] = i * h[b] - m;
                high[b] = i * h[b] + m;
                low[c] = j * h[c] - m;
                high[c] = j * h[c] + m;
                bars[n++] = V3D::AABox(low, high);
            }
        }
    }
}

void selectionBox(const PartFrameRecord& part, Adorn* adorn, const V3D::Color4& color) {
    adorn->setObjectToWorldMatrix(part.frame);
    V3D::AABox bars[kSelectionBars];
    selectionBars(part.size, bars);
    for (const V3D::AABox& bar : bars)
        adorn->box(bar, color, V3D::Color4::clear());
}

void addSelectionBox(const V3D::CoordinateFrame& frame, const V3D::Vector3& size, AdornBoxBatch& batch,
                     const V3D::Color4& color) {
    V3D::AABox bars[kSelectionBars];
    selectionBars(size, bars);
    for (int i = 0; i < kSelectionBars; ++i) {
        // A bar's two ends lie in the outer faces of the two bars across
        // it at each corner, which cover them: only its four sides are
        // drawn.
        const int along = i / 4;
        // Bar 5 runs along y, so bits 1 (+Y) and 4 (-Y) are cleared and 0x3f becomes 0x2d.
        batch.add(frame, bars[i], color, std::uint8_t(kAllBoxFaces & ~(1 << along) & ~(1 << (along + 3))));
    }
}

void partSelection(const PartFrameRecord& part, Adorn* adorn, bool highlight) {
    selectionBox(part, adorn, partSelectionColor(highlight));
}

V3D::Color4 partSelectionColor(bool highlight) { return highlight ? kOrange : opaque(selectionColor()); }

// Draws the axle whatever the surface's type is; surfaceFeatures does the choosing.
void surfaceFeature(const PartFrameRecord& part, Adorn* adorn, int face, const V3D::Color3& motorColor) {
    if (face < 0 || face > 5)
        return;
    const SurfaceType type = part.surfaces[face];
    const int axis = face % 3;
    V3D::Vector3 centre;
    // For face 4 of a part 2 high, the axis is y and the centre lies at -1.
    centre[axis] = (face < 3 ? 0.5f : -0.5f) * part.size[axis];
    // The indicator is symmetric about the face, so either sign of the
    // normal serves as its axis.
    adorn->setObjectToWorldMatrix(part.frame * V3D::CoordinateFrame(xOntoFace(static_cast<NormalId>(face)), centre));
    // Centred on the face, so half of the axle's length stands out and half is inside the part.
    // Motors add a wider, shorter disc around it.
    adorn->cylinderAlongX(0.2f, 1.0f, kYellow, V3D::Color4::clear());
    if (type == MOTOR || type == STEPPING_MOTOR)
        adorn->cylinderAlongX(0.4f, 0.25f, opaque(motorColor), V3D::Color4::clear());
}

void surfaceFeatures(const PartFrameRecord& part, Adorn* adorn, const V3D::Color3& motorColor) {
    for (int face = 0; face < 6; ++face) {
        const SurfaceType type = part.surfaces[face];
        if (type == HINGE || type == MOTOR || type == STEPPING_MOTOR)
            surfaceFeature(part, adorn, face, motorColor);
    }
}

void partFeatures(const PartFrameRecord& part, Adorn* adorn, const V3D::Color3& motorColor) {
    surfaceFeatures(part, adorn, motorColor);
    if (part.shape == Part::CYLINDER) {
        // Needed again because surfaceFeature leaves a face's frame set, and the crosses are
        // placed in the part's own space.
        adorn->setObjectToWorldMatrix(part.frame);
        cylinderEndCrosses(part.size.z * 0.5f, part.size.x, adorn);
    }
}

void cylinderEndCrosses(float radius, float length, Adorn* adorn) {
    // Just outside the caps, at 2.04 instead of 2 for a length of 4, so that a cross does not
    // share a plane with the cap.
    for (float x : {0.51f * length, -0.51f * length}) {
        // Half-extents along y and z of the two arms.
        const float arms[2][2] = {{0.7f * radius, 0.1f}, {0.1f, 0.7f * radius}};
        for (const auto& arm : arms) {
            const float p = arm[0];
            const float q = arm[1];
            adorn->quad(V3D::Vector3(x, p, q), V3D::Vector3(x, -p, q), V3D::Vector3(x, -p, -q), V3D::Vector3(x, p, -q),
                        kCrossGrey);
        }
    }
}

void faceCylinder(Adorn* adorn, const V3D::CoordinateFrame& frame, NormalId face, float length, float radius,
                  const V3D::Color3& color) {
    // Only the rotation is changed: the cylinder is centred on the frame's origin, not on the
    // face.
    adorn->setObjectToWorldMatrix(V3D::CoordinateFrame(frame.rotation * xOntoFace(face), frame.translation));
    adorn->cylinderAlongX(radius, length, opaque(color), V3D::Color4::clear());
}

void faceOutline(Adorn* adorn, const float halfSize[3], float barWidth, int face, const V3D::Color4& color) {
    if (face < 0 || face > 5)
        return;
    const float w = barWidth;
    const int n = face % 3;
    const float s = face < 3 ? 1.0f : -1.0f;
    const int b = (n + 1) % 3;
    const int c = (n + 2) % 3;
    // Each pass fixes u at the face's two edges and runs the bar along v. For face 1 the first
    // pass draws the bars at -x and +x, running along z; the second draws those at -z and +z,
    // running along x.
    const int inPlane[2] = {c, b};
    for (int k = 0; k < 2; ++k) {
        const int u = inPlane[k];
        const int v = inPlane[1 - k];
        for (float sign : {-1.0f, 1.0f}) {
            V3D::Vector3 low;
            V3D::Vector3 high;
            // The bar is centred on the face's plane and reaches w to either side, so it is twice
            // barWidth thick.
            low[n] = s * halfSize[n] - w;
            high[n] = s * halfSize[n] + w;
            low[u] = sign * halfSize[u] - w;
            high[u] = sign * halfSize[u] + w;
            // Extended by w at both ends so that bars meeting at a corner leave no notch.
            low[v] = -halfSize[v] - w;
            high[v] = halfSize[v] + w;
            adorn->box(V3D::AABox(low, high), color, V3D::Color4::clear());
        }
    }
}

void surfaceHighlight(const PartFrameRecord& part, int face, Adorn* adorn, const V3D::Color4& color) {
    adorn->setObjectToWorldMatrix(part.frame);
    const float half[3] = {part.size.x * 0.5f, part.size.y * 0.5f, part.size.z * 0.5f};
    // Gives bars 0.4 thick. A face outside 0 to 5 draws nothing, though the object frame has been
    // changed by then.
    faceOutline(adorn, half, 0.2f, face, color);
}

void dragHandles3d(const V3D::Vector3& size, const V3D::CoordinateFrame& frame, Adorn* adorn, int kind,
                   const V3D::Vector3& cameraPosition) {
    const V3D::Vector3 half = size * 0.5f;
    for (float s : {-1.0f, 1.0f}) {
        for (int axis = 0; axis < 3; ++axis) {
            // Any kind other than MOVE_HANDLES gets the resize spheres.
            if (kind == MOVE_HANDLES) {
                V3D::Vector3 origin;
                origin[axis] = s * half[axis];
                V3D::Vector3 direction;
                direction[axis] = s * 3.5f;
                // The camera position is in world space, so the arrow's start is converted for the
                // distance; the arrow itself is drawn in the part's space.
                const float scale = handleRadius(cameraPosition, frame.pointToWorldSpace(origin));
                adorn->setObjectToWorldMatrix(frame);
                adorn->ray(V3D::Ray::fromOriginAndDirection(origin, direction), kOrange, 4.0f * scale);
            } else {
                const V3D::Vector3 p = frame.pointToWorldSpace(resizeHandleOffset(half, axis, s));
                const float radius = handleRadius(cameraPosition, p);
                // The sphere is drawn at the origin of its object space, so the frame carries its
                // world position.
                adorn->setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Matrix3::identity(), p));
                adorn->sphere(V3D::Sphere(V3D::Vector3(), radius), opaque(selectionColor()), V3D::Color4::clear());
            }
        }
    }
}

void dragHandles2d(const V3D::Vector3& size, const V3D::CoordinateFrame& frame, const V3D::GCamera& camera,
                   Adorn* adorn, const V3D::Color3& color) {
    const V3D::Vector3 half = size * 0.5f;
    const V3D::Rect2D viewport = adorn->getViewport();
    for (float s : {-1.0f, 1.0f}) {
        for (int axis = 0; axis < 3; ++axis) {
            // The same points as the resize spheres, projected to the window and marked with
            // squares 6 pixels wide, whatever the distance.
            const V3D::Vector3 p = frame.pointToWorldSpace(resizeHandleOffset(half, axis, s));
            const V3D::Vector3 at = camera.project(p, viewport);
            adorn->rect2d(V3D::Rect2D(at.x - 3.0f, at.y - 3.0f, at.x + 3.0f, at.y + 3.0f), opaque(color));
        }
    }
}

float handleRadius(const V3D::Vector3& cameraPosition, const V3D::Vector3& point) {
    const float d = (point - cameraPosition).length();
    // Grows with distance so that a handle keeps about the same size on screen. The two cases meet
    // at 0.5 near 28.66, so there is no jump; at a distance of 100 the radius is about 1.74.
    return d > 28.66242f ? d * 0.017444445f : 0.5f;
}

TextureProxyRef loadTexture(Adorn* adorn, ContentProvider* provider, const ContentId& id) {
    if (!adorn || !provider)
        return nullptr;
    // A failure to get the file or create the proxy becomes a null texture, so one bad content id
    // does not stop the drawing.
    try {
        return adorn->createTextureProxy(provider->getFile(id));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The ray must already be in the part's object space, since the part's frame is not applied here,
// and the hit is in that space too. On false, hit keeps its old value.
bool rayHitsPartShape(const PartFrameRecord& part, const V3D::Ray& ray, V3D::Vector3& hit, float scale) {
    // Scales the shape about its centre: a ball of size 4 has radius 2, and radius 3 at a scale of
    // 1.5.
    const V3D::Vector3 size = part.size * scale;
    switch (part.shape) {
    case Part::BALL: {
        V3D::Vector3 location;
        const float t = V3D::CollisionDetection::movingPointFixedSphere(
            ray.origin, ray.direction, V3D::Sphere(V3D::Vector3(), size.x * 0.5f), location,
            V3D::CollisionDetection::ignoreNormal());
        // A time that is not finite means the ray misses.
        if (!std::isfinite(t))
            return false;
        hit = location;
        return true;
    }
    case Part::BLOCK: {
        V3D::Vector3 location;
        bool inside = false;
        const V3D::Vector3 half = size * 0.5f;
        if (!V3D::CollisionDetection::movingPointFixedBox(ray.origin, ray.direction, V3D::AABox(-half, half), location,
                                                          inside, V3D::CollisionDetection::ignoreNormal()))
            return false;
        hit = location;
        return true;
    }
    case Part::CYLINDER: {
        // Length comes from x and radius from z, as for the crosses in partFeatures.
        const float t = movingPointFixedCylinderAlongX(ray.origin, ray.direction, size.x * 0.5f, size.z * 0.5f);
        if (!std::isfinite(t))
            return false;
        // The time is in units of the direction's length, so the direction need not be a unit
        // vector.
        hit = ray.origin + ray.direction * t;
        return true;
    }
    // Other shapes are never hit.
    default: return false;
    }
}

}  // namespace DrawAdorn
}  // namespace VNT
