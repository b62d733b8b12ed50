/*
 * Computes the sky pictures pixel by pixel and the star list star by star. Each picture hands
 * paint a function that turns a pixel's position into a colour, which put clamps and stores. The
 * sun rays and the stars also draw on Sequence with fixed seeds, so the order and number of its
 * draws decide the output: adding or moving one changes everything drawn after it.
 */
#include "ContentArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content {

namespace {

const double pi = 3.14159265358979323846;

// A fixed pseudo-random sequence (xorshift), so every run draws the same.
class Sequence {
public:
    explicit Sequence(std::uint64_t seed) : state(seed) {}
    // Uniform in [0, 1).
    double next() {
        // Zero maps to itself under these shifts, so the seed must not be 0.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The top 53 bits over 2 to the 53rd: each value fits a double exactly and 1 is never
        // reached.
        return double(state >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t state;
};

// Clamps first, so formulas may overshoot; 0.5 becomes 128.
std::uint8_t byte(double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

void put(V3D::GImage& image, int x, int y, double r, double g, double b) {
    // Rows are taken as tightly packed, three bytes a pixel, and x and y are not checked.
    std::uint8_t* p = image.byte() + (std::size_t(y) * std::size_t(image.width()) + std::size_t(x)) * 3;
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(b);
}

// Calls f(x, y, r, angle) for every pixel, with r the distance from the
// centre in half sizes (1 at the middle of an edge).
template <typename F>
V3D::GImage paint(int size, F f) {
    V3D::GImage image(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres: for size 4, u takes -0.75, -0.25, 0.25 and 0.75. In the
            // corners r goes beyond 1, so the formulas must cope with that.
            const double u = (x + 0.5) / size * 2 - 1, v = (y + 0.5) / size * 2 - 1;
            f(image, x, y, std::sqrt(u * u + v * v), std::atan2(v, u), u, v);
        }
    return image;
}

// Falls from 1 to 0 across a band of width softness centred on edge: with 0.35 and 0.04, it is 1
// at 0.33, a half at 0.35 and 0 at 0.37.
double smoothEdge(double r, double edge, double softness) { return std::clamp((edge - r) / softness + 0.5, 0.0, 1.0); }

// Smooth noise of a few summed waves; 0..1.
double waves(double u, double v, const double (&k)[6][3]) {
    double sum = 0;
    for (const auto& w : k)
        sum += std::sin(u * w[0] + v * w[1] + w[2]);
    // Six sines sum to between -6 and 6, hence the 12. Each row of k holds the u frequency, the v
    // frequency and the phase.
    return 0.5 + sum / 12.0;
}

}  // namespace

V3D::GImage drawSun(int size) {
    return paint(size, [](V3D::GImage& image, int x, int y, double r, double, double, double) {
        const double disc = smoothEdge(r, 0.35, 0.04);
        // The glow starts at the 0.6 it has inside the disc, so there is no jump at the edge, and
        // shrinks by a factor of e every 0.12.
        const double glow = r < 0.35 ? 0.6 : 0.6 * std::exp(-(r - 0.35) / 0.12);
        // Reaches zero at r = 1; otherwise additive blending would show the picture's square
        // border.
        const double fade = std::clamp((1 - r) / 0.1, 0.0, 1.0);
        const double i = std::max(disc, glow * fade);
        // The disc is nearly white (1, 0.98, 0.9), while the glow alone is more orange (1, 0.86,
        // 0.6).
        put(image, x, y, i, i * (0.86 + 0.12 * disc), i * (0.6 + 0.3 * disc));
    });
}

V3D::GImage drawMoon(int size) {
    static const double seas[6][3] = {{3.1, 1.7, 0.4}, {-2.3, 4.1, 1.9},  {5.2, -1.1, 2.6},
                                      {1.3, 6.3, 0.2}, {-4.7, -3.9, 1.1}, {7.9, 2.2, 3.0}};
    // Craters: centre u, v and radius.
    static const double craters[][3] = {{-0.3, -0.4, 0.08}, {0.25, 0.3, 0.1},   {0.1, -0.15, 0.05},
                                        {-0.2, 0.35, 0.06}, {0.35, -0.2, 0.07}, {-0.05, 0.1, 0.04}};
    return paint(size, [](V3D::GImage& image, int x, int y, double r, double, double u, double v) {
        const double disc = smoothEdge(r, 0.92, 0.04);
        if (disc <= 0) {
            put(image, x, y, 0, 0, 0);
            return;
        }
        double grey = 0.62 + 0.3 * waves(u, v, seas);
        // The same waves at a lower frequency mark out larger patches, which are darkened as seas.
        if (waves(u * 0.7, v * 0.7, seas) < 0.42)
            grey *= 0.78;
        for (const auto& c : craters) {
            // Distance in crater radii: the floor brightens from 0.85 at the centre towards 0.95
            // at the rim, and a ring out to 1.25 radii is lifted by 8 percent.
            const double d = std::hypot(u - c[0], v - c[1]) / c[2];
            if (d < 1)
                grey *= 0.85 + 0.1 * d;
            else if (d < 1.25)
                grey *= 1.08;
        }
        // Shades the disc like a ball, from 1 in the middle to 0.7 at the rim. The inner min holds
        // that value in the soft edge past 0.92.
        const double limb = 0.7 + 0.3 * std::sqrt(std::max(0.0, 1 - std::min(1.0, r / 0.92) * std::min(1.0, r / 0.92)));
        const double i = grey * limb * disc;
        put(image, x, y, i, i, i * 0.96);
    });
}

V3D::GImage drawMoonAlpha(int size) {
    return paint(size, [](V3D::GImage& image, int x, int y, double r, double, double, double) {
        // Must use the same edge and softness as drawMoon, or the mask would not match the disc.
        const double a = smoothEdge(r, 0.92, 0.04);
        put(image, x, y, a, a, a);
    });
}

V3D::GImage drawLensFlare(int size) {
    return paint(size, [](V3D::GImage& image, int x, int y, double r, double, double, double) {
        // The max also keeps pow from a negative base, which with exponent 1.5 would give NaN.
        const double disc = std::pow(std::max(0.0, 1 - r / 0.75), 1.5) * 0.8;
        const double ring = 0.5 * std::exp(-std::pow((r - 0.8) / 0.06, 2));
        const double i = std::min(1.0, disc + ring) * std::clamp((1 - r) / 0.05, 0.0, 1.0);
        put(image, x, y, i, i, i);
    });
}

V3D::GImage drawSunRays(int size) {
    struct Ray {
        double angle, length, width;
    };
    std::vector<Ray> rays;
    Sequence random(0x5eed5u);
    // Braces evaluate their items left to right, so angle, length and width take their draws in a
    // fixed order.
    for (int k = 0; k < 40; ++k)
        rays.push_back({random.next() * 2 * pi, 0.45 + 0.5 * random.next(), 0.01 + 0.02 * random.next()});
    return paint(size, [&rays](V3D::GImage& image, int x, int y, double r, double angle, double, double) {
        double i = 0.8 * std::exp(-r / 0.08);
        for (const Ray& ray : rays) {
            if (r >= ray.length)
                continue;
            double d = std::fabs(angle - ray.angle);
            // Angles from atan2 run from -pi to pi and the rays' from 0 to 2 pi, so d can exceed 2
            // pi and this turns negative. For -3 and 6 it gives 9, then about -2.72, whose size is
            // the true gap; squaring below drops the sign.
            d = std::min(d, 2 * pi - d);
            const double along = 1 - r / ray.length;
            i += 0.5 * along * along * std::exp(-std::pow(d / ray.width, 2));
        }
        i = std::min(1.0, i) * std::clamp((1 - r) / 0.05, 0.0, 1.0);
        put(image, x, y, i, i, i * 0.92);
    });
}

V3D::StarFile makeStars(int count) {
    V3D::StarFile stars;
    Sequence random(0x57a125u);
    // The band: a great circle tilted against the equator.
    const double tilt = 1.05;
    for (int i = 0; i < count; ++i) {
        double x, y, z, length;
        // Two stars in five go to the band, the rest anywhere on the sphere.
        if (i % 5 < 2) {
            const double along = random.next() * 2 * pi;
            // Three draws summed cluster around zero, so the band is densest along its middle and
            // ends at 0.27 either side. The offset is applied at right angles to the circle's
            // plane.
            const double off = (random.next() + random.next() + random.next() - 1.5) * 0.18;
            x = std::cos(along);
            y = std::sin(along) * std::cos(tilt) + off * std::sin(tilt);
            z = std::sin(along) * std::sin(tilt) - off * std::cos(tilt);
        } else {
            // Keeps only points inside the unit ball, since normalising points from the whole cube
            // would crowd stars towards its corners. Points near the centre are redrawn to avoid
            // dividing by a tiny length.
            do {
                x = random.next() * 2 - 1;
                y = random.next() * 2 - 1;
                z = random.next() * 2 - 1;
            } while (x * x + y * y + z * z > 1 || x * x + y * y + z * z < 1e-6);
        }
        length = std::sqrt(x * x + y * y + z * z);
        const double u = random.next();
        // Cubing favours dim stars: 0.5 becomes 0.125, and only about one in five exceeds half
        // brightness.
        const double brightness = u * u * u;
        stars.records.push_back({V3D::StarFile::quantize(float(x / length)), V3D::StarFile::quantize(float(y / length)),
                                 V3D::StarFile::quantize(float(z / length)),
                                 V3D::StarFile::quantize(float(brightness))});
    }
    return stars;
}

V3D::GImage drawSkySphereMap(int size) {
    return paint(size, [](V3D::GImage& image, int x, int y, double r, double, double u, double v) {
        // The mirror ball's normal at this pixel; outside the ball the rim's.
        const double s = std::min(r, 1.0), scale = r > 1 ? 1 / r : 1;
        // The max keeps the root valid at the rim, where nz is 0.
        const double ny = -v * scale, nz = std::sqrt(std::max(0.0, 1 - s * s));
        // Height of the reflected view ray (the view looks along -z).
        const double up = 2 * nz * ny;
        // Runs from -1 to 1, and is 0 both at the centre and at the rim, which therefore show the
        // horizon. It peaks where ny and nz are both about 0.71.
        if (up >= 0) {
            const double t = std::pow(up, 0.6);
            put(image, x, y, 0.82 - 0.5 * t, 0.88 - 0.35 * t, 0.95 - 0.1 * t);
        } else {
            // The ground reaches its darkest at a third of the way down, while the sky keeps
            // deepening up to the zenith.
            const double t = std::min(1.0, -up * 3);
            put(image, x, y, 0.55 - 0.2 * t, 0.52 - 0.2 * t, 0.45 - 0.18 * t);
        }
    });
}

}  // namespace content
