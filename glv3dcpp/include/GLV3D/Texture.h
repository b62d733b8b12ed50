// One OpenGL texture object: its GL name, dimension, format, sampling
// settings and size. Made from image files (one file, six cube faces), DDS
// files, decoded images or raw bytes with optional mipmap levels. Every live
// texture adds its estimated size to one process-wide byte count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace V3D {

class GImage;
class TextureFormat;
class Texture;

typedef std::shared_ptr<Texture> TextureRef;

class Texture {
public:
    enum Dimension {
        Dimension2D = 2,
        DimensionRect = 4,
        DimensionCubeMap = 5,
        Dimension2DNPOT = 6,
        DimensionCubeMapNPOT = 7
    };
    enum InterpolateMode { TrilinearMipMap = 3, BilinearMipMap = 4, NearestMipMap = 5, Nearest = 6, Bilinear = 2 };
    enum WrapMode { Clamp = 0, Tile = 1, TransparentBorder = 2 };
    enum DepthReadMode { DepthNormal = 0, DepthLEqual = 1, DepthGEqual = 2 };

    struct Settings {
        int interpolateMode = TrilinearMipMap;
        int wrapMode = Tile;
        int depthReadMode = DepthNormal;
        float maxAnisotropy = 2.0f;
        bool autoMipMap = true;
        int maxMipMap = 1000;
        int minMipMap = -1000;
        static const Settings& standard();
    };

    // The format of the source bytes (a null format pointer).
    static const TextureFormat* AUTO() { return nullptr; }

    static TextureRef loadFromFiles(const std::string names[6], const TextureFormat* desiredFormat, int wrap,
                                    int interpolate, int dimension, double brighten, int depthRead, float anisotropy,
                                    float rescale);
    static TextureRef loadFromFile(const std::string& name, const TextureFormat* desiredFormat, int wrap,
                                   int interpolate, int dimension, double brighten = 1.0, int depthRead = DepthNormal,
                                   float anisotropy = 2.0f, float rescale = 1.0f);
    static TextureRef createFromImage(const std::string& name, const GImage& image, const TextureFormat* desiredFormat,
                                      int wrap, int interpolate, int dimension, int depthRead = DepthNormal,
                                      float anisotropy = 2.0f);
    // The same with wrap, interpolate mode, depth read mode and anisotropy
    // from the settings.
    static TextureRef createFromImage(const std::string& name, const GImage& image, const TextureFormat* desiredFormat,
                                      int dimension, const Settings& settings);
    // levels[l][f]: the bytes of face f of mipmap level l (six faces for
    // cube dimensions, one otherwise), level 0 first.
    static TextureRef createFromMemory(const std::string& name,
                                       const std::vector<std::vector<const std::uint8_t*>>& levels,
                                       const TextureFormat* bytesFormat, int width, int height, int depth,
                                       const TextureFormat* desiredFormat, int wrap, int interpolate, int dimension,
                                       int depthRead, float anisotropy, float rescale);
    static TextureRef createFromFaces(const std::string& name, const std::vector<const std::uint8_t*>& faces,
                                      const TextureFormat* bytesFormat, int width, int height, int depth,
                                      const TextureFormat* desiredFormat, int wrap, int interpolate, int dimension,
                                      int depthRead, float anisotropy, float rescale);
    // Colour from one image and alpha from the first channel of another (a
    // "*" in either name makes six cube faces); null, with the failure in the
    // common log, when an image cannot be read or the two do not match.
    static TextureRef loadWithAlphaFile(const std::string& colorName, const std::string& alphaName,
                                        const TextureFormat* desiredFormat, int wrap, int interpolate, int dimension,
                                        int depthRead = DepthNormal, float anisotropy = 2.0f);
    // width x height texels of the format, not initialised.
    static TextureRef createBlank(int width, int height, const std::string& name, const TextureFormat* format, int wrap,
                                  int interpolate, int dimension, int depthRead = DepthNormal, float anisotropy = 2.0f);
    static TextureRef createBlank(int width, int height, const std::string& name, const TextureFormat* format,
                                  int dimension, const Settings& settings);
    static TextureRef wrapGLTexture(const std::string& name, unsigned int glName, const TextureFormat* format, int wrap,
                                    int interpolate, int dimension, int depthRead = DepthNormal,
                                    float anisotropy = 2.0f);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A new A8 texture of this texture's alpha; null when it is opaque.
    TextureRef makeAlphaOnlyCopy();
    int byteSize() const;

    unsigned int getOpenGLID() const { return glName_; }
    unsigned int getOpenGLTextureTarget() const;
    int getDimension() const { return dimension_; }
    const TextureFormat* getFormat() const { return format_; }
    const std::string& getName() const { return name_; }
    int getTexelWidth() const { return width_; }
    int getTexelHeight() const { return height_; }
    int getTexelDepth() const { return 1; }
    // The size of the image the texture was made from, before a size that
    // is not a power of two was stretched to one (the texel size where the
    // texture was not made from an image of its own size).
    int getImageWidth() const { return imageWidth_; }
    int getImageHeight() const { return imageHeight_; }
    bool isOpaque() const { return opaque_; }
    bool invertY() const { return false; }
    int interpolateMode() const { return interpolate_; }
    int wrapMode() const { return wrap_; }

    // The byte count of every live texture.
    static int totalTextureBytes();

    // The rules behind the operations above, for callers and tests.
    static int ceilPow2(int n);
    static int byteSizeOf(int width, int height, int depth, const TextureFormat* format, int interpolate,
                          int dimension);
    // clamp(round-half-even(v * factor), 0, 255) on the colour bytes of each
    // pixel (stride `channels`); alpha untouched.
    static void brighten(std::uint8_t* bytes, int pixels, int channels, double factor);
    // The six face names of a cube map name with "*" (ft, bk, up, dn, rt,
    // lf); throws GImage::Error without "*".
    static std::vector<std::string> cubeMapFaceNames(const std::string& name);
    // The text after the last "." that follows every slash, "" otherwise.
    static std::string extension(const std::string& name);

private:
    Texture(const std::string& name, unsigned int glName, int dimension, const TextureFormat* format, int interpolate,
            int wrap, bool opaque, int depthRead, float anisotropy);

    unsigned int glName_ = 0;
    int depthRead_;
    float anisotropy_;
    int interpolate_;
    int wrap_;
    Settings settings_;
    std::string name_;
    int dimension_;
    bool opaque_;
    const TextureFormat* format_;
    int width_ = 0;
    int height_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
};

}  // namespace V3D
