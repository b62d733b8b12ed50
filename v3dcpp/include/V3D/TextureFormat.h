// Pixel formats of the OpenGL device: components, the internal and base
// formats to request, the bits of each channel, the bits a texel takes in
// video memory and packed in memory, and whether it is compressed, opaque
// or floating point. The 34 formats are constants.
#pragma once

namespace V3D {

class TextureFormat {
public:
    int numComponents;
    bool compressed;
    // Code of the format; GL_RGBA16F_ARB shares 17 with GL_RGB16F_ARB, so
    // formats are reached through their accessors, never by code.
    int code;
    // 1 for formats with red, green and blue channels.
    int rgb;
    int extraAttribute;  // 0 in every format
    int OpenGLFormat;
    int OpenGLBaseFormat;
    int luminanceBits;
    int alphaBits;
    int redBits;
    int greenBits;
    int blueBits;
    // Depth bits of the depth formats, stencil bits of the stencil formats.
    int depthBits;
    int extraBits;  // 0 in every format
    int hardwareBitsPerTexel;
    int packedBitsPerTexel;
    bool opaque;
    bool floatingPoint;

    static const TextureFormat* L8();
    static const TextureFormat* L16();
    static const TextureFormat* L16F();
    static const TextureFormat* L32F();
    static const TextureFormat* A8();
    static const TextureFormat* A16();
    static const TextureFormat* A16F();
    static const TextureFormat* A32F();
    static const TextureFormat* LA4();
    static const TextureFormat* LA8();
    static const TextureFormat* LA16();
    static const TextureFormat* LA16F();
    static const TextureFormat* LA32F();
    static const TextureFormat* RGB5();
    static const TextureFormat* RGB5A1();
    static const TextureFormat* RGB8();
    static const TextureFormat* RGB16();
    static const TextureFormat* RGB16F();
    static const TextureFormat* RGB32F();
    static const TextureFormat* RGBA8();
    static const TextureFormat* RGBA16();
    static const TextureFormat* RGBA16F();
    static const TextureFormat* RGBA32F();
    static const TextureFormat* RGB_DXT1();
    static const TextureFormat* RGBA_DXT1();
    static const TextureFormat* RGBA_DXT3();
    static const TextureFormat* RGBA_DXT5();
    static const TextureFormat* DEPTH16();
    static const TextureFormat* DEPTH24();
    static const TextureFormat* DEPTH32();
    static const TextureFormat* STENCIL1();
    static const TextureFormat* STENCIL4();
    static const TextureFormat* STENCIL8();
    static const TextureFormat* STENCIL16();

    // The formats in the order above.
    static constexpr int count = 34;
    static const TextureFormat* at(int index);

    // Whether the formats may still be used. They are constant data that
    // live until the process has ended, so code running during exit (the
    // device's texture memory accounting) may always use them.
    static bool formatsAlive() { return true; }
};

}  // namespace V3D
