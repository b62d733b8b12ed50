/*
 * Picks the file a texture is to be loaded from, writing smaller PNG copies on the way when the
 * image is too large. reduceCached decides between an existing copy, a new half-size copy and the
 * source itself, then hands its choice to reduceToFit, which halves until both sides fit. The
 * owned flag passed between them says whether the chosen file may be overwritten, so it must be
 * true only for a scaled copy.
 */
#include "Rendering/materials/ImageReduction.h"

#include "V3D/GImage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace VNT::Render {

namespace {

constexpr int kTextureLimit = 512;

std::string lowerCase(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Whether `scaled` exists and is not older than `source`; a stale copy is
// deleted.
bool isFresh(const std::string& scaled, const std::string& source) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(scaled, ec))
        return false;
    const auto scaledTime = fs::last_write_time(scaled, ec);
    if (ec)
        return false;
    const auto sourceTime = fs::last_write_time(source, ec);
    // When the source's time cannot be read, the copy counts as stale and is removed too.
    if (!ec && scaledTime >= sourceTime)
        return true;
    fs::remove(scaled, ec);
    return false;
}

V3D::GImage loadImage(const std::string& file) {
    const int format = imageFormatOf(file);
    return V3D::GImage(file, format);
}

}  // namespace

int imageFormatOf(const std::string& file) {
    int format = V3D::GImage::UNKNOWN;
    try {
        format = V3D::GImage::resolveFormat(file);
    } catch (const std::exception&) {
        format = V3D::GImage::UNKNOWN;
    }
    if (format == V3D::GImage::UNKNOWN || format == V3D::GImage::AUTODETECT)
        throw std::runtime_error("unknown texture format");
    return format;
}

void halveImage(const V3D::GImage& in, V3D::GImage& out) {
    const int w = in.width() / 2, h = in.height() / 2, c = in.channels();
    out.resize(w, h, c);
    const std::uint8_t* src = in.byte();
    std::uint8_t* dst = out.byte();
    const int stride = in.width() * c;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c; ++k) {
                const std::uint8_t* p = src + (2 * y) * stride + (2 * x) * c + k;
                // The added 2 rounds to nearest: a block of 1, 2, 2, 2 sums to 7, and 9 / 4 gives
                // 2 where 7 / 4 would give 1.
                const int sum = p[0] + p[c] + p[stride] + p[stride + c] + 2;
                dst[(y * w + x) * c + k] = static_cast<std::uint8_t>(sum / 4);
            }
}

bool isCacheName(const std::string& name) {
    std::string n = lowerCase(name);
    std::replace(n.begin(), n.end(), '\\', '/');
    return n.find("/cache/") != std::string::npos;
}

std::string scaledName(const std::string& name) { return name + "scaled.png"; }

std::string reduceToFit(const std::string& file, int limit, bool owned) {
    // A scale of 0 or below would ask for images of no pixels.
    limit = std::max(limit, 1);
    V3D::GImage image = loadImage(file);
    if (image.width() <= limit && image.height() <= limit)
        return file;
    const std::string target = owned ? file : scaledName(file);
    // Under a limit of 512, a 1500 x 600 image goes through 750 x 300 to 375 x 150.
    while (image.width() > limit || image.height() > limit) {
        V3D::GImage half;
        halveImage(image, half);
        half.save(target, V3D::GImage::PNG);
        image = loadImage(target);
    }
    return target;
}

std::string reduceCached(const std::string& file, float scale) {
    std::string target = scaledName(file);
    // Large enough to leave kTextureLimit in charge at the end, unless the scale sets a lower
    // limit below.
    int limit = 100000;
    bool owned = true;
    if (!isFresh(target, file)) {
        V3D::GImage image = loadImage(file);
        if (image.width() < 129 || image.height() < 129) {
            target = file;
            // Without this, a 2000 x 100 source would be halved over itself in reduceToFit.
            owned = false;
        } else {
            // The smaller side sets the limit for both: 400 x 200 at scale 0.5 gives 100, so the
            // 200 x 100 half is halved again to 100 x 50.
            limit = std::min(int(float(image.height()) * scale), int(float(image.width()) * scale));
            V3D::GImage half;
            halveImage(image, half);
            half.save(target, V3D::GImage::PNG);
        }
    }
    return reduceToFit(target, std::min(limit, kTextureLimit), owned);
}

}  // namespace VNT::Render
