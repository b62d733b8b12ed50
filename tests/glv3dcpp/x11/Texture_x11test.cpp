/*
 * Makes textures on a real OpenGL context, mostly from small files that the tests write
 * themselves, and compares what the Texture object records with what the driver holds. The fixture
 * writes images of a single colour into a temporary folder, so one texel is enough to judge a
 * whole upload. A test then loads the file, binds the texture by its OpenGL id and reads width,
 * format or texels back. The cases cover resampling, brightening, alpha, cube maps, compressed
 * files, sampling settings and the cache with its budget.
 */
#include "GLV3D/DDSFile.h"
#include "GLV3D/GLCaps.h"
#include "GLV3D/Texture.h"
#include "GLV3D/TextureManager.h"
#include "V3D/Assertions.h"
#include "V3D/GImage.h"
#include "V3D/TextureFormat.h"
#include "platform/gl/GLIsland.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using V3D::Texture;
using V3D::TextureFormat;

// Gives each test its own folder and a context opened at 64 x 64. GLCaps keeps its findings in
// static state, so it is reset before the context is opened, filled by init afterwards, and reset
// again in TearDown so that the next test doesn't inherit them.
class TextureOnDisplay : public xt::GLIsland {
protected:
    void SetUp() override {
        xt::GLIsland::SetUp();
        V3D::GLCaps::resetForTesting();
        // mkdtemp overwrites the X characters in place, so this has to be a writable array, and
        // folder may be copied from it only after the call.
        char pattern[] = "/tmp/vantor-texture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        open(64, 64);
        V3D::GLCaps::init(nullptr);
    }
    void TearDown() override {
        // Removes the folder with the images in it. The single quotes keep the path one word for
        // the shell.
        std::system(("rm -rf '" + folder + "'").c_str());
        V3D::GLCaps::resetForTesting();
        xt::GLIsland::TearDown();
    }

    // A w x h image of one colour, saved in the format its name's extension
    // says (PNG or JPEG).
    std::string png(const std::string& name, int w, int h, int channels, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a = 255) {
        V3D::GImage image(w, h, channels);
        for (int i = 0; i < w * h; ++i) {
            // Pixels are packed without row padding, so pixel i starts at i * channels; in a 4
            // channel image pixel 5 starts at byte 20. Three bytes are written for every pixel, so
            // channels has to be 3 or 4, and the alpha argument is dropped when it is 3.
            std::uint8_t* p = image.byte() + i * channels;
            p[0] = r;
            p[1] = g;
            p[2] = b;
            if (channels == 4)
                p[3] = a;
        }
        const std::string path = folder + "/" + name;
        image.save(path);
        return path;
    }

    // Only the extension in the name makes the file a JPEG, so the name must end in .jpg or .jpeg.
    // The channel count is fixed at 3 because JPEG has no alpha.
    std::string jpeg(const std::string& name, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return png(name, w, h, 3, r, g, b);
    }

    // The first texel of level 0 of the target as R, G, B.
    static std::vector<int> firstTexel(const V3D::TextureRef& t, GLenum target = GL_TEXTURE_2D) {
        // The texture is bound to its own target, but the queries below use the target argument.
        // For a cube map these differ: the bind takes the whole cube, while the level queries and
        // glGetTexImage need one of its faces.
        glBindTexture(t->getOpenGLTextureTarget(), t->getOpenGLID());
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
        // glGetTexImage writes the whole level, so the buffer has to hold all w * h texels
        // although only the first is returned.
        std::vector<GLubyte> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        // With the default alignment of 4 OpenGL pads each row: a row of two RGB texels would take
        // 8 bytes instead of 6, and the read would run past a buffer sized without padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return {texels[0], texels[1], texels[2]};
    }

    // Asks the driver for the width of level 0, which can differ from getTexelWidth() when the
    // upload was rescaled.
    static int glWidth(const V3D::TextureRef& t, GLenum target = GL_TEXTURE_2D) {
        glBindTexture(t->getOpenGLTextureTarget(), t->getOpenGLID());
        GLint w = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        return w;
    }

    std::string folder;
};

TEST_F(TextureOnDisplay, SizesUploadedAndRecorded) {
    const std::string file = png("odd.png", 100, 60, 3, 10, 20, 30);
    // The 100 x 60 file goes up to the next powers of two, 128 x 64, unless the NPOT dimension
    // keeps its size. With a rescale of 0.5 the upload is only 64 wide, but the recorded size
    // stays 128 x 64, so the two widths are checked separately.
    const struct {
        int dimension;
        float rescale;
        int uploadedWidth, recordedWidth, recordedHeight;
    } cases[] = {
        {Texture::Dimension2D, 1.0f, 128, 128, 64},
        {Texture::Dimension2DNPOT, 1.0f, 100, 100, 60},
        {Texture::Dimension2D, 0.5f, 64, 128, 64},
    };
    for (const auto& c : cases) {
        const V3D::TextureRef t = Texture::loadFromFile(file, nullptr, Texture::Tile, Texture::Bilinear, c.dimension,
                                                        1.0, Texture::DepthNormal, 2.0f, c.rescale);
        EXPECT_EQ(glWidth(t), c.uploadedWidth) << c.dimension << " " << c.rescale;
        EXPECT_EQ(t->getTexelWidth(), c.recordedWidth);
        EXPECT_EQ(t->getTexelHeight(), c.recordedHeight);
        EXPECT_TRUE(t->isOpaque());
    }
    // A power of two is never resampled.
    const V3D::TextureRef even =
        Texture::loadFromFile(png("even.png", 128, 64, 3, 1, 2, 3), nullptr, Texture::Tile, Texture::Bilinear,
                              Texture::Dimension2D, 1.0, Texture::DepthNormal, 2.0f, 0.5f);
    // The rescale of 0.5 has no effect on a 128 x 64 file; had it been applied, the width would be
    // 64.
    EXPECT_EQ(glWidth(even), 128);
}

TEST_F(TextureOnDisplay, BrightenedFileAndAlphaCopy) {
    const std::string file = png("half.png", 4, 4, 4, 100, 200, 50, 77);
    const V3D::TextureRef t =
        Texture::loadFromFile(file, nullptr, Texture::Clamp, Texture::Nearest, Texture::Dimension2D, 2.0);
    std::vector<GLubyte> texels(4 * 4 * 4);
    glBindTexture(GL_TEXTURE_2D, t->getOpenGLID());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // A brightness of 2 doubles the colour channels and clamps them: 100 becomes 200, 200 would be
    // 400 and stops at 255, 50 becomes 100. Alpha is left at 77.
    EXPECT_EQ(texels[0], 200);
    EXPECT_EQ(texels[1], 255);
    EXPECT_EQ(texels[2], 100);
    EXPECT_EQ(texels[3], 77);

    const V3D::TextureRef alpha = t->makeAlphaOnlyCopy();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getName(), file + " Alpha");
    EXPECT_EQ(alpha->getFormat(), TextureFormat::A8());
    glBindTexture(GL_TEXTURE_2D, alpha->getOpenGLID());
    // Read as GL_ALPHA the 4 x 4 texture is one byte per texel, 16 in all, with the pack alignment
    // of 1 set above still in force. Index 5 is the second texel of the second row.
    GLubyte a[16] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, a);
    EXPECT_EQ(a[5], 77);

    const V3D::TextureRef opaque = Texture::loadFromFile(png("rgb.png", 4, 4, 3, 1, 2, 3), nullptr, Texture::Clamp,
                                                         Texture::Nearest, Texture::Dimension2D);
    // A file with three channels has no alpha to copy, so the result is null and not a texture
    // filled with 255.
    EXPECT_EQ(opaque->makeAlphaOnlyCopy(), nullptr);
}

TEST_F(TextureOnDisplay, CubeMapFacesInTargetOrder) {
    // The position in this list is the offset from GL_TEXTURE_CUBE_MAP_POSITIVE_X, whose six face
    // constants are consecutive: ft is +X, bk -X, up +Y, dn -Y, rt +Z and lf -Z. Face f has a red
    // of 10 * (f + 1), from 10 for ft to 60 for lf, so two swapped faces are noticed.
    const char* suffixes[] = {"ft", "bk", "up", "dn", "rt", "lf"};
    for (int f = 0; f < 6; ++f)
        png(std::string("sky") + suffixes[f] + ".png", 8, 8, 3, static_cast<std::uint8_t>(10 * (f + 1)), 0, 0);
    // One name stands for six files: the star is replaced by each suffix in turn, so sky*.png
    // finds skyft.png, skybk.png and the others.
    const V3D::TextureRef cube = Texture::loadFromFile(folder + "/sky*.png", nullptr, Texture::Clamp, Texture::Bilinear,
                                                       Texture::DimensionCubeMap);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->getOpenGLID());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int f = 0; f < 6; ++f) {
        GLubyte texels[8 * 8 * 3] = {};
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        EXPECT_EQ(texels[0], 10 * (f + 1)) << suffixes[f];
    }
    // Six faces of 8 * 8 * 3 = 192 bytes, 1152 together; nothing is added for mip levels with
    // Bilinear.
    EXPECT_EQ(cube->byteSize(), 6 * 8 * 8 * 3);
}

TEST_F(TextureOnDisplay, DdsIsUploadedCompressedAndNeverBrightened) {
    // One 4x4 DXT1 block: both end colours half red (0x8000), every texel
    // the first colour. Brightened it would read 255.
    std::vector<std::uint8_t> file(128 + 8, 0);
    std::memcpy(file.data(), "DDS ", 4);
    // Stores a 32-bit value low byte first, the order a DDS file uses, whatever the byte order of
    // the machine.
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The header size. With the 4 bytes of the magic word before it this makes 128, the offset at
    // which the block data starts below.
    put(4, 124);
    put(8, 0x1007);
    put(12, 4);
    put(16, 4);
    put(80, 4);
    std::memcpy(file.data() + 84, "DXT1", 4);
    // Both end colours are 0x8000, low byte first. Red has the top five bits of a 5-6-5 colour, so
    // this is 16 of 31, or about 132 of 255. The last four bytes of the block hold the texel
    // indices and stay 0, which picks the first colour.
    file[128] = 0x00;
    file[129] = 0x80;
    file[130] = 0x00;
    file[131] = 0x80;
    const std::string path = folder + "/red.dds";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before loadFromFile opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const V3D::TextureRef t =
        Texture::loadFromFile(path, nullptr, Texture::Clamp, Texture::Bilinear, Texture::Dimension2D, 2.0);
    EXPECT_EQ(t->getFormat(), TextureFormat::RGB_DXT1());
    glBindTexture(GL_TEXTURE_2D, t->getOpenGLID());
    GLint compressed = 0;
    // Asks the driver how it stores the level, since getFormat() only tells what the Texture
    // object recorded.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
    EXPECT_EQ(compressed, GL_TRUE);
    GLubyte texels[4 * 4 * 3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    // The range leaves room for the driver's rounding around 132. The brightness of 2.0 passed
    // above would have pushed the value to 255.
    EXPECT_GE(texels[0], 120);
    EXPECT_LE(texels[0], 140);
    EXPECT_EQ(texels[1], 0);
}

TEST_F(TextureOnDisplay, CacheKeysBudgetAndEviction) {
    // The budget is 10 * 1024 * 1024 bytes, 10 MiB.
    V3D::TextureManager cache(10485760);
    const std::string file = png("b.png", 8, 8, 3, 100, 100, 100);
    const V3D::TextureRef one =
        cache.loadTexture(file, nullptr, Texture::Tile, Texture::TrilinearMipMap, Texture::Dimension2D, 1.0);
    const V3D::TextureRef again =
        cache.loadTexture(file, nullptr, Texture::Tile, Texture::TrilinearMipMap, Texture::Dimension2D, 1.0);
    const V3D::TextureRef brighter =
        cache.loadTexture(file, nullptr, Texture::Tile, Texture::TrilinearMipMap, Texture::Dimension2D, 1.5);
    // Equal arguments give back the same texture, while another brightness is another key and so a
    // second entry. The two entries count 240 bytes each; level 0 alone would be 8 * 8 * 3 = 192.
    EXPECT_EQ(one, again);
    EXPECT_NE(one, brighter);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.size(), 2 * 240);

    // Four 1024 x 1024 RGBA textures, each 4 MiB, all held elsewhere: none is
    // evicted although the size passes the budget.
    std::vector<std::uint8_t> texels(1024 * 1024 * 4, 0);
    std::vector<V3D::TextureRef> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(Texture::createFromFaces("big", {texels.data()}, TextureFormat::RGBA8(), 1024, 1024, 1,
                                                TextureFormat::RGBA8(), Texture::Clamp, Texture::Bilinear,
                                                Texture::Dimension2D, Texture::DepthNormal, 2.0f, 1.0f));
        EXPECT_TRUE(cache.cacheTexture(held.back(), "big" + std::to_string(i), TextureFormat::RGBA8(), Texture::Clamp,
                                       Texture::Bilinear, Texture::Dimension2D));
    }
    // The key big0 is taken, so the insertion is refused and the first entry stays: the lookup
    // below returns held[0], not held[1].
    EXPECT_FALSE(cache.cacheTexture(held[1], "big0", TextureFormat::RGBA8(), Texture::Clamp, Texture::Bilinear,
                                    Texture::Dimension2D));
    EXPECT_EQ(
        cache.findTexture("big0", TextureFormat::RGBA8(), Texture::Clamp, Texture::Bilinear, Texture::Dimension2D),
        held[0]);
    // Two loaded textures and four big ones; the refused insertion added nothing. The big ones
    // alone are 16 MiB against a budget of 10.
    EXPECT_EQ(cache.count(), 6);
    EXPECT_GT(cache.size(), 10485760);

    // Once only the cache holds them, the next insertion evicts down to the
    // budget and never the texture just added.
    held.clear();
    const V3D::TextureRef last = cache.loadTexture(png("c.png", 8, 8, 3, 1, 1, 1), nullptr, Texture::Tile,
                                                   Texture::Bilinear, Texture::Dimension2D);
    EXPECT_LE(cache.size(), 10485760);
    EXPECT_EQ(cache.findTexture(folder + "/c.png", nullptr, Texture::Tile, Texture::Bilinear, Texture::Dimension2D),
              last);
    // Seven would be the six earlier entries plus the new one, with nothing evicted.
    EXPECT_LT(cache.count(), 7);
}

}  // namespace

namespace {

TEST_F(TextureOnDisplay, ColourWithAlphaFileAndBlank) {
    const std::string color = png("c.png", 4, 4, 3, 10, 20, 30);
    const std::string alpha = png("a.png", 4, 4, 3, 99, 0, 0);
    const V3D::TextureRef t =
        Texture::loadWithAlphaFile(color, alpha, nullptr, Texture::Clamp, Texture::Nearest, Texture::Dimension2D);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isOpaque());
    GLubyte texels[4 * 4 * 4] = {};
    glBindTexture(GL_TEXTURE_2D, t->getOpenGLID());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    EXPECT_EQ(texels[0], 10);
    // Alpha comes from the red channel of the second file: its pixels are (99, 0, 0), and an
    // average of the channels would give 33.
    EXPECT_EQ(texels[3], 99);

    // An alpha image smaller than the colour image is refused, not read past.
    const std::string small = png("s.png", 2, 2, 3, 1, 1, 1);
    EXPECT_EQ(Texture::loadWithAlphaFile(color, small, nullptr, Texture::Clamp, Texture::Nearest, Texture::Dimension2D),
              nullptr);
    // The alpha file is a good one here, so the null result is due to the missing colour file
    // alone.
    EXPECT_EQ(Texture::loadWithAlphaFile(folder + "/missing.png", alpha, nullptr, Texture::Clamp, Texture::Nearest,
                                         Texture::Dimension2D),
              nullptr);

    const V3D::TextureRef blank = Texture::createBlank(16, 8, "blank", TextureFormat::RGBA8(), Texture::Clamp,
                                                       Texture::Bilinear, Texture::Dimension2D);
    EXPECT_EQ(glWidth(blank), 16);
    EXPECT_EQ(blank->byteSize(), 16 * 8 * 4);
}

}  // namespace

namespace {

// JPEG is lossy: a solid colour comes back within a few steps.
void expectNear(const std::vector<int>& got, const std::vector<int>& want, const std::string& what) {
    // The loop indexes want with positions from got, so the sizes must agree first. A failed
    // ASSERT only leaves this helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 4) << what << " channel " << i;
}

TEST_F(TextureOnDisplay, JpegFilesSizedBrightenedAndOpaque) {
    // The rows cover a size kept as it is, 100 enlarged to 128, 100 kept by the NPOT dimension,
    // and a brightness of 2 that turns (100, 60, 200) into (200, 120, 255), the last channel
    // clamped from 400. A solid colour stays the same under resampling, so expected needs no
    // allowance for it.
    const struct {
        const char* name;
        int w, h;
        double brightness;
        int dimension;
        int uploadedWidth;
        std::vector<int> colour, expected;
    } cases[] = {
        {"plain.jpg", 16, 16, 1.0, Texture::Dimension2D, 16, {200, 40, 90}, {200, 40, 90}},
        {"odd.jpeg", 100, 60, 1.0, Texture::Dimension2D, 128, {30, 160, 220}, {30, 160, 220}},
        {"npot.jpg", 100, 60, 1.0, Texture::Dimension2DNPOT, 100, {30, 160, 220}, {30, 160, 220}},
        {"bright.jpg", 8, 8, 2.0, Texture::Dimension2D, 8, {100, 60, 200}, {200, 120, 255}},
    };
    for (const auto& c : cases) {
        const std::string file = jpeg(c.name, c.w, c.h, static_cast<std::uint8_t>(c.colour[0]),
                                      static_cast<std::uint8_t>(c.colour[1]), static_cast<std::uint8_t>(c.colour[2]));
        const V3D::TextureRef t =
            Texture::loadFromFile(file, nullptr, Texture::Clamp, Texture::Nearest, c.dimension, c.brightness);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(glWidth(t), c.uploadedWidth) << c.name;
        EXPECT_EQ(t->getFormat(), TextureFormat::RGB8()) << c.name;
        EXPECT_TRUE(t->isOpaque()) << c.name;
        expectNear(firstTexel(t), c.expected, c.name);
    }
}

TEST_F(TextureOnDisplay, JpegCubeMapFacesInTargetOrder) {
    // Face f has a red of 40 * (f + 1), from 40 to 240. Neighbouring faces are 40 apart and
    // expectNear allows 4, so JPEG loss can't hide a swapped face.
    const char* suffixes[] = {"ft", "bk", "up", "dn", "rt", "lf"};
    for (int f = 0; f < 6; ++f)
        jpeg(std::string("night") + suffixes[f] + ".jpg", 8, 8, static_cast<std::uint8_t>(40 * (f + 1)), 0, 0);
    const V3D::TextureRef cube = Texture::loadFromFile(folder + "/night*.jpg", nullptr, Texture::Clamp,
                                                       Texture::Bilinear, Texture::DimensionCubeMap);
    ASSERT_NE(cube, nullptr);
    for (int f = 0; f < 6; ++f)
        expectNear(firstTexel(cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f)), {40 * (f + 1), 0, 0},
                   suffixes[f]);
}

}  // namespace

namespace {

TEST_F(TextureOnDisplay, SettingsFormsTakeTheirSamplingFromTheRecord) {
    Texture::Settings settings;
    settings.interpolateMode = Texture::Nearest;
    settings.wrapMode = Texture::Clamp;
    // The pixels are never filled in because this test looks at parameters and formats, not at
    // texels.
    V3D::GImage image(4, 4, 3);
    const V3D::TextureRef made[] = {
        Texture::createFromImage("image", image, nullptr, Texture::Dimension2D, settings),
        Texture::createBlank(8, 8, "blank", TextureFormat::RGBA8(), Texture::Dimension2D, settings),
    };
    for (const V3D::TextureRef& t : made) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->interpolateMode(), Texture::Nearest) << t->getName();
        EXPECT_EQ(t->wrapMode(), Texture::Clamp) << t->getName();
        glBindTexture(GL_TEXTURE_2D, t->getOpenGLID());
        GLint filter = 0, wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        // A new OpenGL texture starts with a mipmapped minifying filter and with GL_REPEAT, so
        // both checks fail if the settings never reach the driver. For the wrap mode it is enough
        // that it isn't GL_REPEAT, as more than one OpenGL mode clamps.
        EXPECT_EQ(filter, GL_NEAREST) << t->getName();
        EXPECT_NE(wrap, GL_REPEAT) << t->getName();
    }
    // No format was passed for the image, so RGB8 follows from its three channels; the blank
    // texture keeps the format it was given.
    EXPECT_EQ(made[0]->getFormat(), TextureFormat::RGB8());
    EXPECT_EQ(made[1]->getFormat(), TextureFormat::RGBA8());
}

TEST_F(TextureOnDisplay, TwoChannelImageIsUploadedAsGreyRgb) {
    std::vector<std::string> reported;
    // The hook is a lambda without captures and can't reach the local vector. A static pointer
    // needs no capture, and it is set on each run because reported is a new object each time.
    static std::vector<std::string>* sink = nullptr;
    sink = &reported;
    const V3D::AssertionHook previous = V3D::assertionHook();
    V3D::setAssertionHook([](const char*, const std::string& message, const char*, int, bool&, bool) {
        sink->push_back(message);
        return false;
    });
    V3D::GImage image(4, 4, 2);
    for (int i = 0; i < 16; ++i) {
        // The first byte of each pair is the grey value. The second, 7, must not show up in the
        // result, which is 90 in all three channels.
        image.byte()[i * 2] = 90;
        image.byte()[i * 2 + 1] = 7;
    }
    const V3D::TextureRef t =
        Texture::createFromImage("grey", image, nullptr, Texture::Clamp, Texture::Nearest, Texture::Dimension2D);
    // Put back before the ASSERT below, which may leave the test early: the hook writes through
    // sink into a vector that dies with this function.
    V3D::setAssertionHook(previous);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getFormat(), TextureFormat::RGB8());
    EXPECT_EQ(reported, std::vector<std::string>{"GImage has an unexpected number of channels (2)"});
    EXPECT_EQ(firstTexel(t), (std::vector<int>{90, 90, 90}));
}

}  // namespace
