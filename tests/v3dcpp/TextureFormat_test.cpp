/*
 * Checks the table of 34 texture formats in two ways: by rules that hold across the table, with
 * spot checks of single formats, and by comparing the stored enumerants with the system's OpenGL
 * headers. A format is reached by index through at() or by name through a static accessor, and the
 * tests compare the two kinds of pointer to recognise a format. Without the headers the second
 * test skips itself, while the first needs nothing but literal values.
 */
#include "V3D/TextureFormat.h"

#include <gtest/gtest.h>

#if __has_include(<GL/gl.h>) && __has_include(<GL/glext.h>)
#include <GL/gl.h>
#include <GL/glext.h>
// Defined when both headers are found, because the floating-point, compressed and sized stencil
// enumerants used below are extensions.
#define HAVE_GL_HEADERS 1
#endif

#include <set>

namespace {

using V3D::TextureFormat;

TEST(TextureFormat, TableOfFormats) {
    // Stops the test on a different count, as the limits below are written for indices 0 to 33.
    ASSERT_EQ(TextureFormat::count, 34);
    EXPECT_EQ(TextureFormat::at(-1), nullptr);
    EXPECT_EQ(TextureFormat::at(34), nullptr);
    // A set drops duplicates, so it reaches 34 elements only if no two formats share an internal
    // format.
    std::set<int> internalFormats;
    for (int i = 0; i < TextureFormat::count; ++i) {
        const TextureFormat* f = TextureFormat::at(i);
        ASSERT_NE(f, nullptr);
        internalFormats.insert(f->OpenGLFormat);
        EXPECT_EQ(f->extraAttribute, 0) << i;
        EXPECT_EQ(f->extraBits, 0) << i;
        // Uncompressed formats take at least their channels' bits packed.
        if (!f->compressed) {
            // The packed size may exceed the sum of the channels because padding counts too.
            // Compressed formats are left out, since block compression stores fewer bits than the
            // channels would need.
            EXPECT_GE(f->packedBitsPerTexel,
                      f->luminanceBits + f->alphaBits + f->redBits + f->greenBits + f->blueBits + f->depthBits)
                << i;
        }
        // Formats with alpha (but GL_RGB5_A1) are not opaque.
        const bool alpha = f->alphaBits > 0 || f->OpenGLBaseFormat == 0x1908;
        // RGB5 and RGB5A1 both have the base format GL_RGBA (0x1908), so the rule would expect
        // them not to be opaque; they are left out here, and RGB5A1 is checked on its own below.
        // Depth and stencil formats must not be opaque either.
        if (f != TextureFormat::RGB5A1() && f != TextureFormat::RGB5()) {
            EXPECT_EQ(f->opaque, !alpha && f->depthBits == 0) << i;
        }
    }
    EXPECT_EQ(internalFormats.size(), 34u);

    EXPECT_TRUE(TextureFormat::RGB5A1()->opaque);
    EXPECT_EQ(TextureFormat::RGB5A1()->alphaBits, 1);
    EXPECT_FALSE(TextureFormat::RGBA_DXT1()->opaque);
    EXPECT_FALSE(TextureFormat::RGBA_DXT3()->opaque);
    EXPECT_FALSE(TextureFormat::RGBA_DXT5()->opaque);
    EXPECT_TRUE(TextureFormat::RGB_DXT1()->opaque);
    EXPECT_FALSE(TextureFormat::LA8()->opaque);
    EXPECT_FALSE(TextureFormat::A8()->opaque);

    EXPECT_EQ(TextureFormat::RGB5()->OpenGLBaseFormat, 0x1908);  // GL_RGBA
    // The two sizes differ on purpose: three channels of 8 bits pack into 24, but the texel is
    // counted as 32 bits on the hardware.
    EXPECT_EQ(TextureFormat::RGB8()->hardwareBitsPerTexel, 32);
    EXPECT_EQ(TextureFormat::RGB8()->packedBitsPerTexel, 24);
    EXPECT_EQ(TextureFormat::DEPTH24()->packedBitsPerTexel, 32);
    // Stencil formats keep their size in depthBits, which is why the opacity rule above covers
    // them as well.
    EXPECT_EQ(TextureFormat::STENCIL4()->depthBits, 4);
    // Two different formats share one code, so code cannot serve as a key; the internal format
    // can.
    EXPECT_EQ(TextureFormat::RGBA16F()->code, TextureFormat::RGB16F()->code);
    EXPECT_TRUE(TextureFormat::RGBA32F()->floatingPoint);
    EXPECT_TRUE(TextureFormat::RGBA_DXT5()->compressed);
    EXPECT_EQ(TextureFormat::RGBA_DXT5()->numComponents, 4);
    EXPECT_EQ(TextureFormat::L8()->rgb, 0);
    EXPECT_EQ(TextureFormat::RGB8()->rgb, 1);
    EXPECT_TRUE(TextureFormat::formatsAlive());
}

TEST(TextureFormat, EnumerantsMatchTheOpenGLHeaders) {
#ifdef HAVE_GL_HEADERS
    struct Case {
        const TextureFormat* format;
        int internal;
        int base;
    };
    // The 34 rows name each format of the table once, so a format added to the table needs a row
    // here too. RGB5 pairs GL_RGB5 with the base GL_RGBA, unlike RGB8 and RGB16, whose base is
    // GL_RGB.
    const Case cases[] = {
        {TextureFormat::L8(), GL_LUMINANCE8, GL_LUMINANCE},
        {TextureFormat::L16(), GL_LUMINANCE16, GL_LUMINANCE},
        {TextureFormat::L16F(), GL_LUMINANCE16F_ARB, GL_LUMINANCE},
        {TextureFormat::L32F(), GL_LUMINANCE32F_ARB, GL_LUMINANCE},
        {TextureFormat::A8(), GL_ALPHA8, GL_ALPHA},
        {TextureFormat::A16(), GL_ALPHA16, GL_ALPHA},
        {TextureFormat::A16F(), GL_ALPHA16F_ARB, GL_ALPHA},
        {TextureFormat::A32F(), GL_ALPHA32F_ARB, GL_ALPHA},
        {TextureFormat::LA4(), GL_LUMINANCE4_ALPHA4, GL_LUMINANCE_ALPHA},
        {TextureFormat::LA8(), GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA},
        {TextureFormat::LA16(), GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA},
        {TextureFormat::LA16F(), GL_LUMINANCE_ALPHA16F_ARB, GL_LUMINANCE_ALPHA},
        {TextureFormat::LA32F(), GL_LUMINANCE_ALPHA32F_ARB, GL_LUMINANCE_ALPHA},
        {TextureFormat::RGB5(), GL_RGB5, GL_RGBA},
        {TextureFormat::RGB5A1(), GL_RGB5_A1, GL_RGBA},
        {TextureFormat::RGB8(), GL_RGB8, GL_RGB},
        {TextureFormat::RGB16(), GL_RGB16, GL_RGB},
        {TextureFormat::RGB16F(), GL_RGB16F_ARB, GL_RGB},
        {TextureFormat::RGB32F(), GL_RGB32F_ARB, GL_RGB},
        {TextureFormat::RGBA8(), GL_RGBA8, GL_RGBA},
        {TextureFormat::RGBA16(), GL_RGBA16, GL_RGBA},
        {TextureFormat::RGBA16F(), GL_RGBA16F_ARB, GL_RGBA},
        {TextureFormat::RGBA32F(), GL_RGBA32F_ARB, GL_RGBA},
        {TextureFormat::RGB_DXT1(), GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_RGB},
        {TextureFormat::RGBA_DXT1(), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA},
        {TextureFormat::RGBA_DXT3(), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA},
        {TextureFormat::RGBA_DXT5(), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA},
        {TextureFormat::DEPTH16(), GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT},
        {TextureFormat::DEPTH24(), GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT},
        {TextureFormat::DEPTH32(), GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT},
        {TextureFormat::STENCIL1(), GL_STENCIL_INDEX1_EXT, GL_STENCIL_INDEX},
        {TextureFormat::STENCIL4(), GL_STENCIL_INDEX4_EXT, GL_STENCIL_INDEX},
        {TextureFormat::STENCIL8(), GL_STENCIL_INDEX8_EXT, GL_STENCIL_INDEX},
        {TextureFormat::STENCIL16(), GL_STENCIL_INDEX16_EXT, GL_STENCIL_INDEX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.format->OpenGLFormat, c.internal) << c.format->code;
        EXPECT_EQ(c.format->OpenGLBaseFormat, c.base) << c.format->code;
    }
#else
    // Reported as skipped, so that a run without the headers is not taken for a passed comparison.
    GTEST_SKIP() << "no OpenGL headers on this machine";
#endif
}

}  // namespace
