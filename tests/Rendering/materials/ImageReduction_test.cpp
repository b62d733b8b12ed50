/*
 * Checks how large textures are shrunk before use, and what happens when one cannot be read. The
 * tests write real PNG files below a temporary folder, call reduceCached or reduceToFit, and
 * decode the file whose path comes back. The helpers halveImage and isCacheName are tested
 * directly. The last test goes through TextureProxy and listens on StandardOut to see that a
 * failed load is reported once.
 */
#include "Rendering/materials/ImageReduction.h"
#include "Rendering/materials/TextureProxy.h"

#include "core/StandardOut.h"

#include "V3D/GImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using VNT::Render::reduceCached;
using VNT::Render::reduceToFit;

// Reads the file without interpreting it, to show that it was not rewritten. A file that cannot be
// opened gives an empty string.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Decodes the whole picture, so the sizes compared later are those of the file on disk.
V3D::GImage sizeOf(const std::string& file) { return V3D::GImage(file); }

class CacheFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("vantor-reduce-" + std::to_string(::getpid()));
        fs::create_directories(root / "Cache");
    }
    void TearDown() override { fs::remove_all(root); }

    // Writes a PNG with a repeating byte pattern under the given name as it stands; no extension
    // is added, so cached sources have none.
    std::string image(const std::string& name, int w, int h) {
        V3D::GImage picture(w, h, 3);
        for (int i = 0; i < w * h * 3; ++i)
            picture.byte()[i] = static_cast<std::uint8_t>(i * 7);
        const std::string path = (root / name).string();
        picture.save(path, V3D::GImage::PNG);
        return path;
    }

    fs::path root;
};

TEST_F(CacheFolder, CachedFilesAreReducedBesideTheSource) {
    // 1024x256 is halved to 512x128 and then brought down to 128x32. 100x1000 needs one halving to
    // 50x500, whose longer side fits 512.
    const struct {
        int w, h;
        int expectW, expectH;
    } cases[] = {
        // Halved into the copy, then fitted under 128 (a side times 0.5).
        {1024, 256, 128, 32},
        // Too narrow to be halved first: fitted under 512 beside the source.
        {100, 1000, 50, 500},
    };
    for (const auto& c : cases) {
        const std::string source = image("Cache/" + std::to_string(c.w) + "x" + std::to_string(c.h), c.w, c.h);
        const std::string before = bytesOf(source);
        const std::string loaded = reduceCached(source, 0.5f);
        EXPECT_EQ(loaded, source + "scaled.png");
        const V3D::GImage result = sizeOf(loaded);
        EXPECT_EQ(result.width(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(result.height(), c.expectH) << c.w << "x" << c.h;
        EXPECT_EQ(bytesOf(source), before) << "the source was rewritten";
        // A fresh copy is used as it is.
        EXPECT_EQ(reduceCached(source, 0.5f), loaded);
        // Reducing the copy a second time would show as a smaller width here.
        EXPECT_EQ(sizeOf(loaded).width(), c.expectW);
    }
}

TEST_F(CacheFolder, ScalesOfNothingStillEndInAPixel) {
    for (float scale : {0.0f, -1.0f}) {
        // The scale goes into the name (tiny0, tiny-1), so the second round does not find the
        // reduced copy of the first.
        const std::string source = image("Cache/tiny" + std::to_string(int(scale)), 256, 256);
        const V3D::GImage result = sizeOf(reduceCached(source, scale));
        EXPECT_EQ(result.width(), 1) << scale;
        EXPECT_EQ(result.height(), 1) << scale;
    }
}

TEST_F(CacheFolder, FilesThatFitAreUsedUnchanged) {
    // A side equal to the limit still fits: the source path itself comes back and no copy is
    // written.
    const std::string source = image("plain.png", 512, 512);
    EXPECT_EQ(reduceToFit(source, 512, false), source);
    EXPECT_FALSE(fs::exists(source + "scaled.png"));
}

TEST_F(CacheFolder, HalvingAveragesBlocksAndDropsOddEdges) {
    // The third row and column, filled with 200, have no partner and must not leak into the
    // result.
    V3D::GImage in(3, 3, 1), out;
    const std::uint8_t pixels[9] = {0, 1, 200, 2, 4, 200, 200, 200, 200};
    std::copy(pixels, pixels + 9, in.byte());
    VNT::Render::halveImage(in, out);
    ASSERT_EQ(out.width(), 1);
    ASSERT_EQ(out.height(), 1);
    // The block sums to 7; adding 2 before the division rounds to nearest, 9 / 4 = 2, where plain
    // division would give 1.
    EXPECT_EQ(out.byte()[0], (0 + 1 + 2 + 4 + 2) / 4);
}

TEST(CacheNames, EitherSeparatorAndAnyCase) {
    // The folder name has to match as a whole: cachefiles begins with the word and still does not
    // count.
    const struct {
        const char* name;
        bool cached;
    } cases[] = {{"C:\\content\\Cache\\abc", true},
                 {"/home/u/content/cache/abc", true},
                 {"/x/CACHE/abc", true},
                 {"/x/cachefiles/abc", false},
                 {"/x/textures/a.png", false}};
    for (const auto& c : cases)
        EXPECT_EQ(VNT::Render::isCacheName(c.name), c.cached) << c.name;
}

// Counts the errors about unreadable texture formats.
class FormatErrors : public VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
public:
    FormatErrors() { VNT::StandardOut::singleton()->addListener(this); }
    // The singleton lives longer than this object, so the listener has to leave it before it is
    // destroyed.
    ~FormatErrors() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override {
        // Both phrases have to occur in one error message; other output is not counted.
        if (m.type == VNT::MessageType::Error && m.message.find("Failed to load texture") != std::string::npos &&
            m.message.find("unknown texture format") != std::string::npos)
            ++count;
    }
    int count = 0;
};

TEST_F(CacheFolder, UnreadableFormatsFailOnceAndStayNull) {
    const std::string path = (root / "Cache" / "mystery").string();
    std::ofstream(path) << "neither picture nor anything else";
    EXPECT_THROW(reduceCached(path, 0.5f), std::runtime_error);

    // Listening starts after the direct call above, so the count covers what the proxy reports.
    FormatErrors errors;
    VNT::Render::TextureProxy proxy(nullptr, path, false);
    proxy.setScale(0.5f);
    EXPECT_EQ(proxy.resolve(nullptr), nullptr);
    // The second call must give null again without another attempt: a failed load counts as
    // resolved, and the error count stays at 1.
    EXPECT_EQ(proxy.resolve(nullptr), nullptr);
    EXPECT_TRUE(proxy.isResolved());
    EXPECT_EQ(errors.count, 1);
}

}  // namespace
