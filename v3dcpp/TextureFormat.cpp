/*
 * Holds a constant table describing texture formats by their OpenGL enumerants, channel widths and
 * storage bits, and hands out pointers to its rows. The named accessors return fixed rows and at()
 * reaches the same rows by number, so the table's order and the indices in the accessors must
 * change together. The table is a compile-time constant with static storage: callers never own the
 * pointers, which stay valid for the whole run and can be compared to tell whether two formats are
 * the same.
 */
#include "V3D/TextureFormat.h"

namespace V3D {

namespace {

// OpenGL enumerants, as OpenGL and its extensions number them.
enum : int {
    // The first seven are unsized names and fill the table's base column; the sized names after
    // them fill the internal column. OpenGL headers define these names as macros, so including one
    // ahead of this enum would turn the names into numbers and stop it compiling.
    GL_STENCIL_INDEX = 0x1901,
    GL_DEPTH_COMPONENT = 0x1902,
    GL_ALPHA = 0x1906,
    GL_RGB = 0x1907,
    GL_RGBA = 0x1908,
    GL_LUMINANCE = 0x1909,
    GL_LUMINANCE_ALPHA = 0x190A,
    GL_ALPHA8 = 0x803C,
    GL_ALPHA16 = 0x803E,
    GL_LUMINANCE8 = 0x8040,
    GL_LUMINANCE16 = 0x8042,
    GL_LUMINANCE4_ALPHA4 = 0x8043,
    GL_LUMINANCE8_ALPHA8 = 0x8045,
    GL_LUMINANCE16_ALPHA16 = 0x8048,
    GL_RGB5 = 0x8050,
    GL_RGB8 = 0x8051,
    GL_RGB16 = 0x8054,
    GL_RGB5_A1 = 0x8057,
    GL_RGBA8 = 0x8058,
    GL_RGBA16 = 0x805B,
    GL_DEPTH_COMPONENT16 = 0x81A5,
    GL_DEPTH_COMPONENT24 = 0x81A6,
    GL_DEPTH_COMPONENT32 = 0x81A7,
    // The S3TC names describe compressed 4 x 4 blocks of texels rather than single texels, which
    // is why their rows in the table give 0 for the channel widths.
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT = 0x83F0,
    GL_COMPRESSED_RGBA_S3TC_DXT1_EXT = 0x83F1,
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT = 0x83F2,
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT = 0x83F3,
    GL_RGBA32F_ARB = 0x8814,
    GL_RGB32F_ARB = 0x8815,
    GL_ALPHA32F_ARB = 0x8816,
    GL_LUMINANCE32F_ARB = 0x8818,
    GL_LUMINANCE_ALPHA32F_ARB = 0x8819,
    GL_RGBA16F_ARB = 0x881A,
    GL_RGB16F_ARB = 0x881B,
    GL_ALPHA16F_ARB = 0x881C,
    GL_LUMINANCE16F_ARB = 0x881E,
    GL_LUMINANCE_ALPHA16F_ARB = 0x881F,
    GL_STENCIL_INDEX1_EXT = 0x8D46,
    GL_STENCIL_INDEX4_EXT = 0x8D47,
    GL_STENCIL_INDEX8_EXT = 0x8D48,
    GL_STENCIL_INDEX16_EXT = 0x8D49,
};

// One-letter flags keep a table row on one line; they fill the compressed, opaque and floating
// point columns.
constexpr bool Y = true;
constexpr bool N = false;

// components, compressed, code, rgb, 0, internal, base, luminance, alpha,
// red, green, blue, depth or stencil, 0, hardware bits, packed bits,
// opaque, floating point
constexpr TextureFormat formats[TextureFormat::count] = {
    {1, N, 0, 0, 0, GL_LUMINANCE8, GL_LUMINANCE, 8, 0, 0, 0, 0, 0, 0, 8, 8, Y, N},
    {1, N, 1, 0, 0, GL_LUMINANCE16, GL_LUMINANCE, 16, 0, 0, 0, 0, 0, 0, 16, 16, Y, N},
    {1, N, 2, 0, 0, GL_LUMINANCE16F_ARB, GL_LUMINANCE, 16, 0, 0, 0, 0, 0, 0, 16, 16, Y, Y},
    {1, N, 3, 0, 0, GL_LUMINANCE32F_ARB, GL_LUMINANCE, 32, 0, 0, 0, 0, 0, 0, 32, 32, Y, Y},
    {1, N, 4, 0, 0, GL_ALPHA8, GL_ALPHA, 0, 8, 0, 0, 0, 0, 0, 8, 8, N, N},
    {1, N, 5, 0, 0, GL_ALPHA16, GL_ALPHA, 0, 16, 0, 0, 0, 0, 0, 16, 16, N, N},
    {1, N, 6, 0, 0, GL_ALPHA16F_ARB, GL_ALPHA, 0, 16, 0, 0, 0, 0, 0, 16, 16, N, Y},
    {1, N, 7, 0, 0, GL_ALPHA32F_ARB, GL_ALPHA, 0, 32, 0, 0, 0, 0, 0, 32, 32, N, Y},
    {2, N, 8, 0, 0, GL_LUMINANCE4_ALPHA4, GL_LUMINANCE_ALPHA, 4, 4, 0, 0, 0, 0, 0, 8, 8, N, N},
    {2, N, 9, 0, 0, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, 8, 8, 0, 0, 0, 0, 0, 16, 16, N, N},
    {2, N, 10, 0, 0, GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA, 16, 16, 0, 0, 0, 0, 0, 32, 32, N, N},
    {2, N, 11, 0, 0, GL_LUMINANCE_ALPHA16F_ARB, GL_LUMINANCE_ALPHA, 16, 16, 0, 0, 0, 0, 0, 32, 32, N, Y},
    {2, N, 12, 0, 0, GL_LUMINANCE_ALPHA32F_ARB, GL_LUMINANCE_ALPHA, 32, 32, 0, 0, 0, 0, 0, 64, 64, N, Y},
    {3, N, 13, 1, 0, GL_RGB5, GL_RGBA, 0, 0, 5, 5, 5, 0, 0, 16, 16, Y, N},
    {4, N, 14, 1, 0, GL_RGB5_A1, GL_RGBA, 0, 1, 5, 5, 5, 0, 0, 16, 16, Y, N},
    {3, N, 15, 1, 0, GL_RGB8, GL_RGB, 0, 0, 8, 8, 8, 0, 0, 32, 24, Y, N},
    {3, N, 16, 1, 0, GL_RGB16, GL_RGB, 0, 0, 16, 16, 16, 0, 0, 48, 48, Y, N},
    {3, N, 17, 1, 0, GL_RGB16F_ARB, GL_RGB, 0, 0, 16, 16, 16, 0, 0, 48, 48, Y, Y},
    {3, N, 18, 1, 0, GL_RGB32F_ARB, GL_RGB, 0, 0, 32, 32, 32, 0, 0, 96, 96, Y, Y},
    {4, N, 21, 1, 0, GL_RGBA8, GL_RGBA, 0, 8, 8, 8, 8, 0, 0, 32, 32, N, N},
    {4, N, 22, 1, 0, GL_RGBA16, GL_RGBA, 0, 16, 16, 16, 16, 0, 0, 64, 64, N, N},
    {4, N, 17, 1, 0, GL_RGBA16F_ARB, GL_RGBA, 0, 16, 16, 16, 16, 0, 0, 64, 64, N, Y},
    {4, N, 24, 1, 0, GL_RGBA32F_ARB, GL_RGBA, 0, 32, 32, 32, 32, 0, 0, 128, 128, N, Y},
    {3, Y, 37, 1, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_RGB, 0, 0, 0, 0, 0, 0, 0, 64, 64, Y, N},
    {4, Y, 38, 1, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, 0, 0, 0, 0, 0, 0, 0, 64, 64, N, N},
    {4, Y, 39, 1, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, 0, 0, 0, 0, 0, 0, 0, 128, 128, N, N},
    {4, Y, 40, 1, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, 0, 0, 0, 0, 0, 0, 0, 128, 128, N, N},
    {1, N, 41, 0, 0, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, 0, 0, 0, 0, 0, 16, 0, 16, 16, N, N},
    {1, N, 42, 0, 0, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, 0, 0, 0, 0, 0, 24, 0, 24, 32, N, N},
    {1, N, 43, 0, 0, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, 0, 0, 0, 0, 0, 32, 0, 32, 32, N, N},
    {1, N, 44, 0, 0, GL_STENCIL_INDEX1_EXT, GL_STENCIL_INDEX, 0, 0, 0, 0, 0, 1, 0, 1, 1, N, N},
    {1, N, 45, 0, 0, GL_STENCIL_INDEX4_EXT, GL_STENCIL_INDEX, 0, 0, 0, 0, 0, 4, 0, 4, 4, N, N},
    {1, N, 46, 0, 0, GL_STENCIL_INDEX8_EXT, GL_STENCIL_INDEX, 0, 0, 0, 0, 0, 8, 0, 8, 8, N, N},
    {1, N, 47, 0, 0, GL_STENCIL_INDEX16_EXT, GL_STENCIL_INDEX, 0, 0, 0, 0, 0, 16, 0, 16, 16, N, N},
};

}  // namespace

// The index is a row number, not the value in the code column: row 19 is RGBA8, whose code is 21.
// Rows run from 0 to count - 1; -1 or count itself gives null, so a caller with an index from
// elsewhere must test the result.
const TextureFormat* TextureFormat::at(int index) { return index >= 0 && index < count ? &formats[index] : nullptr; }

// From here on the number in each accessor is a row position counted from 0, with nothing to check
// it against the name. A row inserted in the middle shifts the later ones, so their accessors must
// be renumbered and count, which sizes the array, raised as well.
const TextureFormat* TextureFormat::L8() { return &formats[0]; }
const TextureFormat* TextureFormat::L16() { return &formats[1]; }
const TextureFormat* TextureFormat::L16F() { return &formats[2]; }
const TextureFormat* TextureFormat::L32F() { return &formats[3]; }
const TextureFormat* TextureFormat::A8() { return &formats[4]; }
const TextureFormat* TextureFormat::A16() { return &formats[5]; }
const TextureFormat* TextureFormat::A16F() { return &formats[6]; }
const TextureFormat* TextureFormat::A32F() { return &formats[7]; }
const TextureFormat* TextureFormat::LA4() { return &formats[8]; }
const TextureFormat* TextureFormat::LA8() { return &formats[9]; }
const TextureFormat* TextureFormat::LA16() { return &formats[10]; }
const TextureFormat* TextureFormat::LA16F() { return &formats[11]; }
const TextureFormat* TextureFormat::LA32F() { return &formats[12]; }
const TextureFormat* TextureFormat::RGB5() { return &formats[13]; }
const TextureFormat* TextureFormat::RGB5A1() { return &formats[14]; }
// RGB8 has two sizes: its three 8-bit channels are 24 bits when packed but count as 32 in
// hardware.
const TextureFormat* TextureFormat::RGB8() { return &formats[15]; }
const TextureFormat* TextureFormat::RGB16() { return &formats[16]; }
const TextureFormat* TextureFormat::RGB16F() { return &formats[17]; }
const TextureFormat* TextureFormat::RGB32F() { return &formats[18]; }
const TextureFormat* TextureFormat::RGBA8() { return &formats[19]; }
const TextureFormat* TextureFormat::RGBA16() { return &formats[20]; }
const TextureFormat* TextureFormat::RGBA16F() { return &formats[21]; }
const TextureFormat* TextureFormat::RGBA32F() { return &formats[22]; }
// For the compressed rows both sizes are bits of a whole 4 x 4 block. DXT1 has 64, which is 64 /
// 16 = 4 bits a texel; DXT3 and DXT5 have 128, or 8 bits a texel.
const TextureFormat* TextureFormat::RGB_DXT1() { return &formats[23]; }
const TextureFormat* TextureFormat::RGBA_DXT1() { return &formats[24]; }
const TextureFormat* TextureFormat::RGBA_DXT3() { return &formats[25]; }
const TextureFormat* TextureFormat::RGBA_DXT5() { return &formats[26]; }
// Depth and stencil rows leave the color widths at 0 and give their precision in a column that
// both kinds share.
const TextureFormat* TextureFormat::DEPTH16() { return &formats[27]; }
const TextureFormat* TextureFormat::DEPTH24() { return &formats[28]; }
const TextureFormat* TextureFormat::DEPTH32() { return &formats[29]; }
const TextureFormat* TextureFormat::STENCIL1() { return &formats[30]; }
const TextureFormat* TextureFormat::STENCIL4() { return &formats[31]; }
const TextureFormat* TextureFormat::STENCIL8() { return &formats[32]; }
const TextureFormat* TextureFormat::STENCIL16() { return &formats[33]; }

}  // namespace V3D
