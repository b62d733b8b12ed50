/*
 * Turns a clothing template of 585 x 559 pixels into a 408 x 408 RGBA composite, which is saved as
 * a PNG beside the template and reused until the template is newer. compose checks that cache,
 * loads and measures the template, then runs tables of copy steps over four images: the composite,
 * the template and two scratch strips. The order of the steps matters, since many of them read
 * areas of the composite that earlier ones filled. Corner patches come last. An unusable template
 * yields a blank 8 x 8 image under another name.
 */
#include "characters/clothing/ClothingTextureComposer.h"

#include "platform/win/AtomicFile.h"

#include "V3D/BinaryOutput.h"
#include "V3D/GImage.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace VNT {

namespace {

using V3D::GImage;

// Added after the whole path, extension included: shirt.png is cached as shirt.png0xdecafbad in
// the same folder.
const char cacheSuffix[] = "0xdecafbad";
const int templateWidth = 585;
const int templateHeight = 559;
const int compositeSize = 408;

// The values index Images::image, so their order must match the list in compose: composite,
// template, strip A, strip B.
enum Source { C, T, A, B };

// One copy of the table: into (dx, dy) of `into` from (sx, sy) of `from`,
// w x h of the source, turned by `turn` (0: plain).
struct CopyStep {
    // With a quarter turn the filled area has its sides swapped. The step {C, 0, 70, C, 138, 4,
    // 64, 4, 90} reads 64 x 4 pixels and fills an area 4 wide and 64 high.
    Source into;
    int dx, dy;
    Source from;
    int sx, sy, w, h, turn;
};

// Steps 17, 19, 25 and 27 (new strips and their flips) are done between the
// rows of the tables around them.
const CopyStep firstSteps[] = {
    {C, 138, 4, T, 165, 74, 64, 128, 0},  {C, 0, 70, C, 138, 4, 64, 4, 90},    {C, 0, 2, C, 138, 128, 64, 4, 90},
    {C, 404, 4, C, 138, 4, 4, 128, 0},    {C, 0, 140, C, 198, 4, 4, 128, 0},   {C, 4, 140, T, 231, 74, 128, 128, 0},
    {C, 4, 134, C, 4, 142, 128, 2, 0},    {C, 4, 0, C, 4, 266, 128, 2, 0},     {C, 202, 4, C, 4, 140, 2, 128, 0},
    {C, 204, 4, C, 130, 140, 2, 128, 0},  {C, 206, 4, T, 361, 74, 64, 128, 0}, {C, 132, 70, C, 206, 4, 64, 4, 90},
    {C, 132, 2, C, 206, 128, 64, 4, 90},  {C, 132, 140, C, 206, 4, 4, 128, 0}, {C, 272, 4, C, 266, 4, 4, 128, 0},
    {C, 276, 4, T, 427, 74, 128, 128, 0},
};
// After strip A is made (step 17).
const CopyStep stripASteps[] = {{A, 0, 0, C, 276, 4, 128, 2, 0}};
// After strip A is flipped (step 19).
const CopyStep middleSteps[] = {
    {C, 4, 68, A, 0, 0, 128, 2, 0},    {C, 4, 66, C, 276, 130, 128, 2, 180}, {C, 270, 4, C, 276, 4, 2, 128, 0},
    {C, 136, 4, C, 402, 4, 2, 128, 0}, {C, 4, 70, T, 231, 8, 128, 64, 0},
};
// After strip B is made (step 25).
const CopyStep stripBSteps[] = {{B, 0, 0, C, 4, 70, 128, 4, 0}};
// After strip B is flipped (step 27).
const CopyStep lastSteps[] = {
    {C, 276, 0, B, 0, 0, 128, 4, 0},        {C, 4, 136, C, 4, 128, 128, 4, 0},
    {C, 138, 0, C, 4, 70, 4, 64, 90},       {C, 206, 0, C, 128, 70, 4, 64, -90},
    {C, 4, 2, T, 231, 204, 128, 64, 0},     {C, 4, 268, C, 4, 2, 128, 4, 0},
    {C, 276, 132, C, 4, 62, 128, 4, 180},   {C, 138, 132, C, 4, 2, 4, 64, -90},
    {C, 206, 132, C, 128, 2, 4, 64, 90},    {C, 138, 140, T, 19, 355, 64, 128, 0},
    {C, 66, 274, C, 138, 140, 64, 2, 90},   {C, 66, 342, C, 138, 266, 64, 2, -90},
    {C, 406, 140, C, 138, 140, 2, 128, 0},  {C, 204, 140, C, 200, 140, 2, 128, 0},
    {C, 206, 140, T, 85, 355, 64, 128, 0},  {C, 2, 272, C, 206, 140, 64, 2, 180},
    {C, 2, 406, C, 206, 266, 64, 2, 180},   {C, 202, 140, C, 206, 140, 2, 128, 0},
    {C, 272, 140, C, 268, 140, 2, 128, 0},  {C, 274, 140, T, 151, 355, 64, 128, 0},
    {C, 0, 274, C, 274, 140, 64, 2, -90},   {C, 0, 342, C, 274, 266, 64, 2, 90},
    {C, 270, 140, C, 274, 140, 2, 128, 0},  {C, 340, 140, C, 336, 140, 2, 128, 0},
    {C, 342, 140, T, 217, 355, 64, 128, 0}, {C, 2, 338, C, 342, 140, 64, 2, 0},
    {C, 2, 340, C, 342, 266, 64, 2, 0},     {C, 338, 140, C, 342, 140, 2, 128, 0},
    {C, 136, 140, C, 404, 140, 2, 128, 0},  {C, 2, 274, T, 217, 289, 64, 64, 0},
    {C, 206, 136, C, 2, 274, 64, 4, 180},   {C, 342, 136, C, 2, 334, 64, 4, 0},
    {C, 274, 136, C, 2, 274, 4, 64, 90},    {C, 138, 136, C, 62, 274, 4, 64, -90},
    {C, 2, 342, T, 217, 485, 64, 64, 0},    {C, 342, 268, C, 2, 342, 64, 4, 0},
    {C, 206, 268, C, 2, 402, 64, 4, 180},   {C, 274, 268, C, 2, 342, 4, 64, -90},
    {C, 138, 268, C, 62, 342, 4, 64, -90},  {C, 138, 276, T, 308, 355, 64, 128, 0},
    {C, 70, 338, C, 138, 276, 64, 2, 0},    {C, 70, 340, C, 138, 402, 64, 2, 0},
    {C, 406, 276, C, 138, 276, 2, 128, 0},  {C, 204, 276, C, 200, 276, 2, 128, 0},
    {C, 206, 276, T, 374, 355, 64, 128, 0}, {C, 134, 274, C, 206, 276, 64, 2, 90},
    {C, 134, 342, C, 206, 402, 64, 2, -90}, {C, 202, 276, C, 206, 276, 2, 128, 0},
    {C, 272, 276, C, 268, 276, 2, 128, 0},  {C, 274, 276, T, 440, 355, 64, 128, 0},
    {C, 70, 272, C, 274, 276, 64, 2, 180},  {C, 70, 406, C, 274, 402, 64, 2, 180},
    {C, 270, 276, C, 274, 276, 2, 128, 0},  {C, 340, 276, C, 336, 276, 2, 128, 0},
    {C, 342, 276, T, 506, 355, 64, 128, 0}, {C, 68, 274, C, 342, 276, 64, 2, -90},
    {C, 68, 342, C, 342, 402, 64, 2, -90},  {C, 338, 276, C, 342, 276, 2, 128, 0},
    {C, 136, 276, C, 404, 276, 2, 128, 0},  {C, 70, 274, T, 308, 289, 64, 64, 0},
    {C, 274, 272, C, 70, 274, 64, 4, 180},  {C, 138, 272, C, 70, 334, 64, 4, 0},
    {C, 342, 272, C, 70, 274, 4, 64, -90},  {C, 206, 272, C, 130, 274, 4, 64, -90},
    {C, 70, 342, T, 308, 485, 64, 64, 0},   {C, 138, 404, C, 70, 342, 64, 4, 0},
    {C, 274, 404, C, 70, 402, 64, 4, 180},  {C, 342, 404, C, 70, 342, 4, 64, -90},
    {C, 206, 404, C, 130, 342, 4, 64, 90},
};

// The four corners of one face frame, patched with turns 0, -90, 180, +90.
struct PatchGroup {
    // Corner i is at (x[i], y[i]) and takes patchTurns[i]. The first group patches (201, 0) with
    // turn 0, (136, 0) with -90, (136, 131) with 180 and (201, 131) with 90, so the three arrays
    // must keep the same corner order.
    int x[4], y[4];
    int w, h;
};

const PatchGroup patchGroups[] = {
    {{201, 136, 136, 201}, {0, 0, 131, 131}, 3, 5},     {{131, 0, 0, 131}, {136, 136, 267, 267}, 5, 5},
    {{269, 204, 204, 269}, {0, 0, 131, 131}, 3, 5},     {{403, 272, 272, 403}, {0, 0, 131, 131}, 5, 5},
    {{131, 0, 0, 131}, {68, 68, 133, 133}, 5, 3},       {{131, 0, 0, 131}, {0, 0, 65, 65}, 5, 3},
    {{201, 136, 136, 201}, {136, 136, 267, 267}, 3, 5}, {{269, 204, 204, 269}, {136, 136, 267, 267}, 3, 5},
    {{337, 272, 272, 337}, {136, 136, 267, 267}, 3, 5}, {{405, 340, 340, 405}, {136, 136, 267, 267}, 3, 5},
    {{65, 0, 0, 65}, {272, 272, 337, 337}, 3, 3},       {{65, 0, 0, 65}, {340, 340, 405, 405}, 3, 3},
    {{201, 136, 136, 201}, {272, 272, 403, 403}, 3, 5}, {{269, 204, 204, 269}, {272, 272, 403, 403}, 3, 5},
    {{337, 272, 272, 337}, {272, 272, 403, 403}, 3, 5}, {{405, 340, 340, 405}, {272, 272, 403, 403}, 3, 5},
    {{133, 68, 68, 133}, {272, 272, 337, 337}, 3, 3},   {{133, 68, 68, 133}, {340, 340, 405, 405}, 3, 3},
};
const int patchTurns[4] = {0, -90, 180, 90};

struct Images {
    GImage* image[4];
};

// The length N is deduced from the table, so rows can be added without a count to update.
template <std::size_t N>
void run(const CopyStep (&steps)[N], const Images& images) {
    // Table order is binding: the second row of firstSteps reads the composite at (138, 4), which
    // the first row has just filled from the template. Both references below may therefore name
    // the same image.
    for (const CopyStep& s : steps) {
        GImage& into = *images.image[s.into];
        const GImage& from = *images.image[s.from];
        if (s.turn == 0)
            GImage::pasteSubImage(into, from, s.dx, s.dy, s.sx, s.sy, s.w, s.h);
        else
            GImage::copyRotated(into, from, s.dx, s.dy, s.sx, s.sy, s.w, s.h, s.turn);
    }
}

// Turns the strip upside down by way of a second buffer of equal size. The strip must have four
// channels, as the resize calls in compose give it.
void flipStrip(GImage& strip) {
    GImage flipped(strip.width(), strip.height(), 4);
    GImage::flipRGBAVertical(strip.byte(), flipped.byte(), strip.width(), strip.height());
    strip = flipped;
}

// One of the four listed MIME types, spelled exactly so, wins over the file name. Anything else,
// such as image/jpg or an empty text, leaves the choice to the path.
int chooseFormat(const std::string& mimeType, const std::string& path) {
    if (mimeType == "image/png")
        return GImage::PNG;
    if (mimeType == "image/jpeg")
        return GImage::JPEG;
    if (mimeType == "image/tga")
        return GImage::TGA;
    if (mimeType == "image/bmp")
        return GImage::BMP;
    return GImage::resolveFormat(path);
}

// Written under a temporary name and renamed, so that an interrupted or
// concurrent write never leaves a truncated file that looks fresh.
void savePng(const GImage& image, const std::string& path) {
    V3D::BinaryOutput out;
    image.encode(GImage::PNG, out);
    std::string error;
    // A failed write becomes an exception, so compose returns a path only when its file was
    // written or found fresh.
    if (!win::WriteFileAtomically(path, out.getCArray(), std::size_t(out.length()), &error))
        throw std::runtime_error(error);
}

}  // namespace

bool ClothingTextureComposer::isCacheFresh(const std::string& cachePath, const std::string& templatePath) {
    std::error_code error;
    // The error code form does not throw for a missing file; a cache that is not there is simply
    // not fresh.
    const auto cacheTime = std::filesystem::last_write_time(cachePath, error);
    if (error)
        return false;
    const auto templateTime = std::filesystem::last_write_time(templatePath, error);
    // Equal times count as fresh, so only a cache strictly older than its template is dropped. A
    // template whose time cannot be read fails this test too, and the cache is then removed.
    if (!error && !(cacheTime < templateTime))
        return true;
    // Passing the error code keeps a failed removal from throwing; the result is not looked at.
    std::filesystem::remove(cachePath, error);
    return false;
}

std::string ClothingTextureComposer::compose(const std::string& templatePath, const std::string& mimeType) {
    const std::string cache = templatePath + cacheSuffix;
    if (isCacheFresh(cache, templatePath))
        return cache;
    const int format = chooseFormat(mimeType, templatePath);
    GImage source;
    // Without a definite format the load is skipped and the blank image is used.
    bool usable = format != GImage::UNKNOWN && format != GImage::AUTODETECT;
    if (usable) {
        source.load(templatePath, format);
        // The tables hold fixed pixel positions, so only the exact size fits. One step reads 64
        // rows from y = 485, down to 549, which a smaller picture might not have.
        usable = source.width() == templateWidth && source.height() == templateHeight;
    }
    if (!usable) {
        // The blank has a name of its own, so the freshness test does not take it for a composite:
        // the next call looks at the template again.
        const std::string blank = cache + "blank";
        savePng(GImage(8, 8, 4), blank);
        return blank;
    }
    // The template may come without an alpha channel, as a JPEG does; the copies need it in the
    // four-channel form of the composite.
    source.convertToRGBA();
    GImage composite(compositeSize, compositeSize, 4);
    GImage stripA, stripB;
    // Only addresses are kept, so the strips can still be resized and flipped after this point.
    const Images images{{&composite, &source, &stripA, &stripB}};
    run(firstSteps, images);
    // Strip A takes two rows of 128 pixels from (276, 4), an area that the last row of firstSteps
    // has drawn. Once flipped, it is laid down at (4, 68) by the first row of middleSteps.
    stripA.resize(128, 2, 4);
    run(stripASteps, images);
    flipStrip(stripA);
    run(middleSteps, images);
    // Strip B works the same way with four rows from (4, 70), filled by the last row of
    // middleSteps; flipped, they go to (276, 0).
    stripB.resize(128, 4, 4);
    run(stripBSteps, images);
    flipStrip(stripB);
    run(lastSteps, images);
    // The patches are made from the composite's own pixels, so all copies must be finished first.
    // The 18 groups of four corners give 72 patches.
    for (const PatchGroup& g : patchGroups)
        for (int i = 0; i < 4; ++i)
            GImage::smearFromEdges(composite, g.x[i], g.y[i], g.w, g.h, patchTurns[i]);
    savePng(composite, cache);
    return cache;
}

}  // namespace VNT
