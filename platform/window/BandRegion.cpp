/*
 * Wraps a pixman region so that sets of pixels can be united, intersected, subtracted and shifted
 * in place. The methods use impl_ without a null check, so moves swap two live Impls instead of
 * leaving a null pointer behind. Rectangles pass through bounded() before they reach pixman, and
 * empty or inverted ones count as no pixels.
 */
#include "platform/window/BandRegion.h"

#include <pixman.h>

#include <algorithm>

namespace win {

struct BandRegion::Impl {
    pixman_region32_t r;
    Impl() { pixman_region32_init(&r); }
    ~Impl() { pixman_region32_fini(&r); }
};

namespace {

// Rectangles are pulled into a range where widths and heights cannot
// overflow; no window or buffer reaches its ends.
constexpr LONG kFar = 1 << 29;

// A rectangle from -2^31 to 2^31-1 would be 2^32-1 wide, too much for LONG; pulled in to -2^29 and
// 2^29 it is 2^30 wide, which fits.
RECT bounded(const RECT& r) {
    auto b = [](LONG v) { return std::clamp(v, -kFar, kFar); };
    return RECT{b(r.left), b(r.top), b(r.right), b(r.bottom)};
}

// pixman keeps coordinates in int32 with the same exclusive far edges.
pixman_region32_t fromRect(const RECT& input) {
    // The caller owns the result and must hand it to pixman_region32_fini.
    const RECT rect = bounded(input);
    pixman_region32_t r;
    if (isRectEmpty(rect))
        pixman_region32_init(&r);
    else
        pixman_region32_init_rect(&r, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                                  static_cast<unsigned>(rect.bottom - rect.top));
    return r;
}

}  // namespace

BandRegion::BandRegion() : impl_(std::make_unique<Impl>()) {}

BandRegion::BandRegion(const RECT& rect) : BandRegion() { unite(rect); }

BandRegion::BandRegion(const BandRegion& other) : BandRegion() { pixman_region32_copy(&impl_->r, &other.impl_->r); }

// Starts with an empty Impl of its own, so the source ends up empty but still usable.
BandRegion::BandRegion(BandRegion&& other) noexcept : BandRegion() { std::swap(impl_, other.impl_); }

BandRegion& BandRegion::operator=(const BandRegion& other) {
    if (this != &other)
        pixman_region32_copy(&impl_->r, &other.impl_->r);
    return *this;
}

// The source receives this region's old pixels, not an empty set.
BandRegion& BandRegion::operator=(BandRegion&& other) noexcept {
    std::swap(impl_, other.impl_);
    return *this;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
BandRegion::~BandRegion() = default;

bool BandRegion::empty() const { return !pixman_region32_not_empty(&impl_->r); }

RECT BandRegion::box() const {
    if (empty())
        return RECT{};
    const pixman_box32_t* b = pixman_region32_extents(&impl_->r);
    return RECT{b->x1, b->y1, b->x2, b->y2};
}

std::vector<RECT> BandRegion::rects() const {
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(&impl_->r, &n);
    std::vector<RECT> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return out;
}

bool BandRegion::contains(POINT p) const { return pixman_region32_contains_point(&impl_->r, p.x, p.y, nullptr); }

bool BandRegion::intersects(const RECT& rect) const {
    // Shared edges do not count: 0..10 and 10..20 have no pixel in common.
    BandRegion other(rect);
    other.intersect(*this);
    return !other.empty();
}

void BandRegion::clear() {
    pixman_region32_fini(&impl_->r);
    pixman_region32_init(&impl_->r);
}

void BandRegion::unite(const BandRegion& other) { pixman_region32_union(&impl_->r, &impl_->r, &other.impl_->r); }

void BandRegion::unite(const RECT& input) {
    const RECT rect = bounded(input);
    // Returns before the casts below, which would turn a negative width into a huge unsigned one.
    if (isRectEmpty(rect))
        return;
    pixman_region32_union_rect(&impl_->r, &impl_->r, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                               static_cast<unsigned>(rect.bottom - rect.top));
}

void BandRegion::intersect(const BandRegion& other) {
    pixman_region32_intersect(&impl_->r, &impl_->r, &other.impl_->r);
}

// An empty rectangle clears the region here, whereas subtracting one leaves it as it was.
void BandRegion::intersect(const RECT& rect) {
    pixman_region32_t r = fromRect(rect);
    pixman_region32_intersect(&impl_->r, &impl_->r, &r);
    pixman_region32_fini(&r);
}

void BandRegion::subtract(const BandRegion& other) { pixman_region32_subtract(&impl_->r, &impl_->r, &other.impl_->r); }

void BandRegion::subtract(const RECT& rect) {
    pixman_region32_t r = fromRect(rect);
    pixman_region32_subtract(&impl_->r, &impl_->r, &r);
    pixman_region32_fini(&r);
}

void BandRegion::offset(int dx, int dy) {
    pixman_region32_translate(&impl_->r, std::clamp(dx, -kFar, kFar), std::clamp(dy, -kFar, kFar));
}

bool BandRegion::operator==(const BandRegion& other) const { return pixman_region32_equal(&impl_->r, &other.impl_->r); }

bool isRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Spans 10..20 and 15..30 give 15..20; with no overlap the answer is all zeros, not an inverted
// rectangle.
RECT intersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return isRectEmpty(r) ? RECT{} : r;
}

bool ptInRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Sums are not clamped as in BandRegion::offset; the caller keeps them within LONG.
RECT offsetRect(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace win
