/*
 * Wraps a pixman region that stays initialised from constructor to destructor. Rectangles coming
 * in are ordered and clamped by one helper before pixman sees them. Combinations are worked out in
 * a temporary and copied over at the end, so an operand may be the target itself and a failed set
 * operation leaves the old pixels in place. The queries cast constness away to suit pixman's
 * parameters and change nothing.
 */
#include "platform/gdi/objects/Region.h"

#include <algorithm>

namespace win {

namespace {
// An empty or inverted rectangle is the empty region, as in CreateRectRgn
// with left > right: the corners are ordered first.
// Coordinates are clamped to +-2^27 first, so a width or height always
// fits a signed int (and pixman's limits).
constexpr int regionLimit = 1 << 27;
int clampRegion(int v) { return std::clamp(v, -regionLimit, regionLimit); }
// Swapped corners describe the same pixels: left 10 and right 4 become x1 = 4 and x2 = 10. After
// clamping, two edges are at most 2^28 apart.
pixman_box32_t ordered(const RECT& r) {
    pixman_box32_t b;
    b.x1 = clampRegion(std::min(r.left, r.right));
    b.x2 = clampRegion(std::max(r.left, r.right));
    b.y1 = clampRegion(std::min(r.top, r.bottom));
    b.y2 = clampRegion(std::max(r.top, r.bottom));
    return b;
}
}  // namespace

Region::Region() : GdiObject(OBJ_REGION) { pixman_region32_init(&region); }

Region::Region(const RECT& r) : GdiObject(OBJ_REGION) {
    // setRect starts by releasing the current contents, so the region has to be initialised before
    // the call.
    pixman_region32_init(&region);
    setRect(r);
}

Region::~Region() { pixman_region32_fini(&region); }

void Region::setRect(const RECT& r) {
    const pixman_box32_t b = ordered(r);
    pixman_region32_fini(&region);
    // Left 3 and right 3 give x1 == x2, a box without pixels, which becomes the empty region
    // whatever its height.
    if (b.x1 == b.x2 || b.y1 == b.y2)
        pixman_region32_init(&region);
    else
        pixman_region32_init_rect(&region, b.x1, b.y1, unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
}

void Region::copyFrom(const Region& other) {
    if (&other != this)
        pixman_region32_copy(&region, const_cast<pixman_region32_t*>(&other.region));
}

// Only RGN_COPY works without `b`; the other modes answer false when it is null, as does an
// unknown mode, and this region then keeps its contents.
bool Region::combine(const Region& a, const Region* b, int mode) {
    auto* ra = const_cast<pixman_region32_t*>(&a.region);
    auto* rb = b ? const_cast<pixman_region32_t*>(&b->region) : nullptr;
    pixman_region32_t out;
    pixman_region32_init(&out);
    bool ok = true;
    switch (mode) {
    case RGN_AND: ok = rb && pixman_region32_intersect(&out, ra, rb); break;
    case RGN_OR: ok = rb && pixman_region32_union(&out, ra, rb); break;
    case RGN_DIFF: ok = rb && pixman_region32_subtract(&out, ra, rb); break;
    // Built as (a - b) united with (b - a): for spans 0..10 and 5..15 the parts are 0..5 and
    // 10..15. Both temporaries are initialised before the chain, which may stop early, so that
    // both can be released after it.
    case RGN_XOR: {
        if (!rb) {
            ok = false;
            break;
        }
        pixman_region32_t ab, ba;
        pixman_region32_init(&ab);
        pixman_region32_init(&ba);
        ok = pixman_region32_subtract(&ab, ra, rb) && pixman_region32_subtract(&ba, rb, ra) &&
             pixman_region32_union(&out, &ab, &ba);
        pixman_region32_fini(&ab);
        pixman_region32_fini(&ba);
        break;
    }
    case RGN_COPY: ok = pixman_region32_copy(&out, ra); break;
    default: ok = false;
    }
    // Copied rather than assigned: pixman keeps a one-box region's data
    // inline, and a plain struct copy would not follow it.
    if (ok)
        pixman_region32_copy(&region, &out);
    pixman_region32_fini(&out);
    return ok;
}

void Region::intersectRect(const RECT& r) {
    const pixman_box32_t b = ordered(r);
    pixman_region32_intersect_rect(&region, &region, b.x1, b.y1, unsigned(b.x2 - b.x1), unsigned(b.y2 - b.y1));
}

void Region::offset(int dx, int dy) { pixman_region32_translate(&region, dx, dy); }

// Right and bottom edges lie outside: a region spanning 0..10 contains x = 9 but not x = 10.
bool Region::contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region), x, y, nullptr);
}

bool Region::overlaps(const RECT& r) const {
    pixman_box32_t b = ordered(r);
    // Pixman tells full, partial and no overlap apart; the first two both count as true here.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&region), &b) != PIXMAN_REGION_OUT;
}

bool Region::equals(const Region& other) const {
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&region),
                                 const_cast<pixman_region32_t*>(&other.region));
}

bool Region::empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region)); }

RECT Region::box() const {
    // An empty region gives a default RECT, whatever position its extents still hold.
    if (empty())
        return RECT{};
    const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&region));
    return RECT{b->x1, b->y1, b->x2, b->y2};
}

int Region::complexity() const {
    const int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region));
    // The count is of bands, not of shapes: an L-shaped area needs two rectangles and is therefore
    // COMPLEXREGION.
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<RECT> Region::rects() const {
    int n = 0;
    // The pointer leads into the region's own storage, so the boxes are copied out and the result
    // outlasts later changes to the region.
    const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region), &n);
    std::vector<RECT> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return out;
}

}  // namespace win
