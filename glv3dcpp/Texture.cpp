/*
 * Turns image files, blocks of memory and existing GL names into Texture objects. The load and
 * create functions end in createFromMemory(), which uploads with GL's attributes saved and then
 * constructs the object; wrapGLTexture() goes straight to the constructor. The constructor applies
 * filters and wrapping through applySettings(), which works on the texture bound at that moment.
 * totalBytes is a running sum over living textures, so whoever changes a texture's recorded size
 * must take the old amount off and add the new one.
 */
#include "GLV3D/Texture.h"

#include "GLV3D/DDSFile.h"
#include "GLV3D/GLCaps.h"
#include "V3D/GImage.h"
#include "V3D/Log.h"
#include "V3D/TextureFormat.h"
#include "glv3dcpp/GLAssert.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
// clang-format on

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace V3D {
namespace {

const char* const kTextureSource = "glv3dcpp/Texture";
int totalBytes = 0;

// An unknown dimension counts as a plain 2D texture here, whereas getOpenGLTextureTarget() answers
// 0 for it.
GLenum targetOf(int dimension) {
    switch (dimension) {
    case Texture::DimensionRect: return GL_TEXTURE_RECTANGLE_ARB;
    case Texture::DimensionCubeMap:
    case Texture::DimensionCubeMapNPOT: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}

bool isCube(int dimension) {
    return dimension == Texture::DimensionCubeMap || dimension == Texture::DimensionCubeMapNPOT;
}

// Modes 3 to 5 use mipmaps, and 1, 2 and 6 do not. Any other value is reported once per run and
// then handled as having none.
bool isMipMapped(int interpolate) {
    if (interpolate >= 3 && interpolate <= 5)
        return true;
    if (interpolate == 1 || interpolate == 2 || interpolate == 6)
        return false;
    static bool reported = false;
    if (!reported) {
        reported = true;
        GLV3D_ASSERT(false, "Illegal interpolate mode", kTextureSource);
    }
    return false;
}

// Decided at the first call and kept. Drivers known to generate wrong levels count as unsupported,
// and createFromMemory() then builds the levels with GLU.
bool autoMipMapSupported() {
    static const bool supported = GLCaps::supports("GL_SGIS_generate_mipmap") && !GLCaps::hasBugMipmapGeneration() &&
                                  !GLCaps::hasBugRedBlueMipmapSwap();
    return supported;
}

unsigned int newGLName() {
    // Clears an error left by earlier calls, so that the check below judges glGenTextures() alone.
    glGetError();
    GLuint name = 0;
    glGenTextures(1, &name);
    GLV3D_ASSERT(glGetError() != GL_INVALID_OPERATION,
                 "GL_INVALID_OPERATION: Probably caused by invoking glGenTextures between glBegin and glEnd.",
                 kTextureSource);
    return name;
}

// Sends wrapping, filtering, LOD limits, anisotropy and depth comparison for the texture bound to
// target. The caller must bind it first and restore the binding afterwards.
void applySettings(GLenum target, const Texture::Settings& s) {
    GLint wrap = 0;
    switch (s.wrapMode) {
    case Texture::Clamp: wrap = GLCaps::supports_GL_EXT_texture_edge_clamp() ? GL_CLAMP_TO_EDGE : GL_CLAMP; break;
    case Texture::Tile: wrap = GL_REPEAT; break;
    case Texture::TransparentBorder: {
        // Black with zero alpha, so samples beyond the edge add no colour and no coverage where
        // border clamping exists.
        const GLfloat border[4] = {0, 0, 0, 0};
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
        wrap = GLCaps::supports_GL_ARB_texture_border_clamp() ? GL_CLAMP_TO_BORDER_ARB : GL_CLAMP;
        break;
    }
    default: break;
    }
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (GLCaps::supports_GL_EXT_texture_3D())
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    if (GLCaps::supports("GL_EXT_texture_lod")) {
        glTexParameteri(target, GL_TEXTURE_MAX_LOD, s.maxMipMap);
        glTexParameteri(target, GL_TEXTURE_MIN_LOD, s.minMipMap);
    }
    GLint mag = 0, min = 0;
    bool generate = false;
    switch (s.interpolateMode) {
    case 1:
    case Texture::Nearest: mag = min = GL_NEAREST; break;
    case Texture::Bilinear: mag = min = GL_LINEAR; break;
    case Texture::TrilinearMipMap:
        mag = GL_LINEAR;
        min = GL_LINEAR_MIPMAP_LINEAR;
        // Trilinear filtering asks for generated levels whenever the driver can make them; the two
        // modes below also need autoMipMap.
        generate = autoMipMapSupported();
        break;
    case Texture::BilinearMipMap:
        mag = GL_LINEAR;
        min = GL_LINEAR_MIPMAP_NEAREST;
        generate = autoMipMapSupported() && s.autoMipMap;
        break;
    case Texture::NearestMipMap:
        mag = GL_NEAREST;
        min = GL_NEAREST_MIPMAP_NEAREST;
        generate = autoMipMapSupported() && s.autoMipMap;
        break;
    default: break;
    }
    // Zero means the mode was not recognised; the filters then stay as GL has them.
    if (mag) {
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
        // GL makes the levels when level 0 is next written, so this serves later updates. For the
        // first upload createFromMemory() sets the same flag beforehand.
        if (generate)
            glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, 1);
    }
    static const bool anisotropic = GLCaps::supports("GL_EXT_texture_filter_anisotropic");
    if (anisotropic)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, s.maxAnisotropy);
    if (GLCaps::supports_GL_ARB_shadow()) {
        // DepthNormal returns the stored depth. The other modes return the result of comparing it
        // with the r coordinate, as shadow maps need.
        if (s.depthReadMode == Texture::DepthNormal) {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE);
        } else {
            glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
            glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC_ARB,
                            s.depthReadMode == Texture::DepthLEqual ? GL_LEQUAL : GL_GEQUAL);
        }
    }
}

// A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Zero and
// negative sizes are refused.
bool isPow2(int n) { return n > 0 && (n & (n - 1)) == 0; }

std::size_t compressedBytes(const TextureFormat* f, int w, int h) { return DDSFile::levelBytes(f, w, h); }

// Scales the bytes to the powers of two at or above width x height x rescale
// into `scaled`; width and height become the new size.
const std::uint8_t* resample(const TextureFormat* bytesFormat, int& width, int& height, const std::uint8_t* bytes,
                             float rescale, std::vector<std::uint8_t>& scaled) {
    // An image of 300 x 200 becomes 512 x 256 at rescale 1, and 256 x 128 at 0.5, since 150 and
    // 100 are rounded up.
    const int w = Texture::ceilPow2(static_cast<int>(static_cast<float>(width) * rescale));
    const int h = Texture::ceilPow2(static_cast<int>(static_cast<float>(height) * rescale));
    scaled.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                  static_cast<std::size_t>(bytesFormat->hardwareBitsPerTexel / 8));
    gluScaleImage(static_cast<GLenum>(bytesFormat->OpenGLBaseFormat), width, height, GL_UNSIGNED_BYTE, bytes, w, h,
                  GL_UNSIGNED_BYTE, scaled.data());
    width = w;
    height = h;
    // The pointer leads into scaled, which the caller must keep alive and unchanged until GL has
    // read the pixels.
    return scaled.data();
}

// One face of one level; a size that is not a power of two is resampled
// unless the dimension allows it.
void uploadImage(GLenum target, int level, const TextureFormat* bytesFormat, const TextureFormat* desired, int width,
                 int height, const std::uint8_t* bytes, int dimension, float rescale) {
    // The six cube face targets are consecutive values, so a range test covers them. Targets other
    // than these, plain 2D and rectangle are ignored.
    const bool twoD = target == GL_TEXTURE_2D ||
                      (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
    if (!twoD && target != GL_TEXTURE_RECTANGLE_ARB)
        return;
    std::vector<std::uint8_t> scaled;
    const bool npotAllowed = (dimension == Texture::Dimension2DNPOT || dimension == Texture::DimensionCubeMapNPOT) &&
                             GLCaps::supports_GL_ARB_texture_non_power_of_two();
    // Compressed data are uploaded at their own size: they cannot be scaled.
    if (twoD && !bytesFormat->compressed && (!isPow2(width) || !isPow2(height)) && !npotAllowed) {
        bytes = resample(bytesFormat, width, height, bytes, rescale, scaled);
    }
    // Compressed blocks go up in their own format with an explicit byte count, because GL cannot
    // derive it from a pixel type. Other pixels are converted by GL from the source layout to the
    // desired format.
    if (bytesFormat->compressed)
        glCompressedTexImage2D(target, level, static_cast<GLenum>(bytesFormat->OpenGLFormat), width, height, 0,
                               static_cast<GLsizei>(compressedBytes(bytesFormat, width, height)), bytes);
    else
        glTexImage2D(target, level, desired->OpenGLFormat, width, height, 0,
                     static_cast<GLenum>(bytesFormat->OpenGLBaseFormat), GL_UNSIGNED_BYTE, bytes);
}

// Builds and uploads a full chain from one image with GLU.
void uploadMipMaps(GLenum target, const TextureFormat* bytesFormat, const TextureFormat* desired, int width, int height,
                   const std::uint8_t* bytes, float rescale) {
    if (target == GL_TEXTURE_RECTANGLE_ARB)
        return;
    std::vector<std::uint8_t> scaled;
    // gluBuild2DMipmaps() brings sizes to powers of two by itself, so a separate resampling is
    // needed just for a change of scale.
    if (rescale != 1.0f) {
        bytes = resample(bytesFormat, width, height, bytes, rescale, scaled);
    }
    gluBuild2DMipmaps(target, desired->OpenGLFormat, width, height, static_cast<GLenum>(bytesFormat->OpenGLBaseFormat),
                      GL_UNSIGNED_BYTE, bytes);
}

// 1- and 2-channel images become RGB so that every face is RGB8 or RGBA8.
void toColour(GImage& image) {
    if (image.channels() == 1 || image.channels() == 2)
        image.convertToRGB();
}

}  // namespace

// One shared set of defaults, built at the first call; the reference stays valid until the program
// ends.
const Texture::Settings& Texture::Settings::standard() {
    static const Settings s;
    return s;
}

int Texture::totalTextureBytes() { return totalBytes; }

// Smallest power of two not below n: 300 gives 512, 256 stays 256, and anything up to 1 gives 1.
// The loop stops at 2^30, since one more shift would overflow an int.
int Texture::ceilPow2(int n) {
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

// Estimates the memory of a texture from its size and format. The constructor and destructor both
// use it, so the same inputs must give the same answer for totalBytes to balance.
int Texture::byteSizeOf(int width, int height, int depth, const TextureFormat* format, int interpolate, int dimension) {
    // A texture may be destroyed at program exit after the formats are gone. Its format pointer
    // must not be followed then, so the size counts as 0.
    if (!TextureFormat::formatsAlive() || !format)
        return 0;
    const std::int64_t base64 = std::int64_t(width) * height * depth * format->packedBitsPerTexel / 8;
    std::int64_t total = 0;
    if (interpolate == TrilinearMipMap) {
        std::int64_t base = base64;
        int w = width, h = height;
        // Adds level after level while both sides exceed 2. An 8 x 8 texture at 32 bits counts 256
        // bytes and then 64 for the 4 x 4 level, 320 together.
        while (w > 2 && h > 2) {
            total += base;
            w /= 2;
            h /= 2;
            base /= 4;
        }
    } else {
        total = base64;
    }
    if (dimension == DimensionCubeMap)
        total *= 6;
    // The sum is kept in 64 bits and capped at the largest int instead of wrapping to a negative
    // size.
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

// Scales colour values in place through a table of the 256 possible results. With factor 1.5, 100
// becomes 150 and 200 stops at 255.
void Texture::brighten(std::uint8_t* bytes, int pixels, int channels, double factor) {
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        const double r = std::nearbyint(v * factor);  // ties to even in the default rounding mode
        table[v] = static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, r)));
    }
    // A fourth channel is alpha and keeps its value.
    const int colour = std::min(channels, 3);
    for (int p = 0; p < pixels; ++p)
        for (int c = 0; c < colour; ++c) {
            std::uint8_t& b =
                bytes[static_cast<std::size_t>(p) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            b = table[b];
        }
}

// Replaces the last "*" by the six face suffixes; "sky_*.jpg" gives "sky_ft.jpg" first. A name
// without "*" throws.
std::vector<std::string> Texture::cubeMapFaceNames(const std::string& name) {
    const std::size_t star = name.rfind('*');
    if (star == std::string::npos)
        throw GImage::Error("Cube map filenames must contain \"*\" as a placeholder for up/lf/rt/bk/ft/dn", name);
    const std::string base = name.substr(0, star), ext = name.substr(star + 1);
    std::vector<std::string> faces;
    // The order is a contract: createFromMemory() uploads entry f to GL's positive X target plus
    // f, so ft and bk become +X and -X, up and dn +Y and -Y, rt and lf +Z and -Z.
    for (const char* suffix : {"ft", "bk", "up", "dn", "rt", "lf"})
        faces.push_back(base + suffix + ext);
    return faces;
}

std::string Texture::extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("/\\");
    // A dot in a directory name is no extension: "maps.old/sky" gives an empty string.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return name.substr(dot + 1);
}

// Takes over an existing GL name, which the destructor will delete. The size is read back from GL,
// so the image must already be uploaded for it to be meaningful.
Texture::Texture(const std::string& name, unsigned int glName, int dimension, const TextureFormat* format,
                 int interpolate, int wrap, bool opaque, int depthRead, float anisotropy)
    : glName_(glName),
      depthRead_(depthRead),
      anisotropy_(anisotropy),
      interpolate_(interpolate),
      wrap_(wrap),
      name_(name),
      dimension_(dimension),
      opaque_(opaque),
      format_(format) {
    settings_.interpolateMode = interpolate;
    settings_.wrapMode = wrap;
    settings_.depthReadMode = depthRead;
    settings_.maxAnisotropy = anisotropy;
    settings_.autoMipMap = true;
    const GLenum target = targetOf(dimension);
    // Saves the caller's texture binding, which the next line replaces.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glBindTexture(target, glName_);
    // GL answers size queries for a cube map per face, so the first face speaks for all six.
    const GLenum levelTarget = isCube(dimension) ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_HEIGHT, &h);
    width_ = w;
    height_ = h;
    imageWidth_ = w;
    imageHeight_ = h;
    applySettings(target, settings_);
    glPopAttrib();
    // Must follow the size assignments, since byteSize() computes from width_ and height_.
    totalBytes += byteSize();
}

Texture::~Texture() {
    // Takes off what was last added for this texture, before anything it is computed from changes.
    totalBytes -= byteSize();
    if (glName_)
        glDeleteTextures(1, &glName_);
    glName_ = 0;
}

unsigned int Texture::getOpenGLTextureTarget() const {
    switch (dimension_) {
    case Dimension2D:
    case Dimension2DNPOT: return GL_TEXTURE_2D;
    case DimensionRect: return GL_TEXTURE_RECTANGLE_ARB;
    case DimensionCubeMap:
    case DimensionCubeMapNPOT: return GL_TEXTURE_CUBE_MAP;
    default: return 0;
    }
}

// A cube map's faces are covered by the dimension, not by the depth, which is fixed at 1.
int Texture::byteSize() const { return byteSizeOf(width_, height_, 1, format_, interpolate_, dimension_); }

// The returned texture owns glName from here on. format must not be null, because its opaque flag
// is read at once.
TextureRef Texture::wrapGLTexture(const std::string& name, unsigned int glName, const TextureFormat* format, int wrap,
                                  int interpolate, int dimension, int depthRead, float anisotropy) {
    return TextureRef(
        new Texture(name, glName, dimension, format, interpolate, wrap, format->opaque, depthRead, anisotropy));
}

// Uploads levels[l][f], mipmap level first and face second. Each level is taken to be half the
// size of the one before. The unnamed depth argument is not used.
TextureRef Texture::createFromMemory(const std::string& name,
                                     const std::vector<std::vector<const std::uint8_t*>>& levels,
                                     const TextureFormat* bytesFormat, int width, int height, int,
                                     const TextureFormat* desiredFormat, int wrap, int interpolate, int dimension,
                                     int depthRead, float anisotropy, float rescale) {
    const unsigned int glName = newGLName();
    const GLenum target = targetOf(dimension);
    // GL is given compressed blocks as they are, so a different desired format cannot apply to
    // them.
    if (!desiredFormat || bytesFormat->compressed)
        desiredFormat = bytesFormat;
    // On drivers with this bug an RGB8 request is changed to RGBA8, and the texture records the
    // changed format.
    if (GLCaps::hasBugRedBlueMipmapSwap() && desiredFormat == TextureFormat::RGB8())
        desiredFormat = TextureFormat::RGBA8();

    // Both attribute stacks are pushed, since pixel store settings belong to the client side. The
    // two pops below must stay paired with them.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    if (GLCaps::supports_GL_ARB_multitexture()) {
        typedef void(APIENTRY * ActiveTexture)(GLenum);
        // The binding applies to the active texture unit, so unit 0 is selected first. The saved
        // attributes bring the caller's unit back.
        if (auto active = reinterpret_cast<ActiveTexture>(GLCaps::entryPoint("glActiveTextureARB")))
            active(GL_TEXTURE0_ARB);
    }
    // Rows are packed without padding. An RGB row 5 texels wide has 15 bytes, and GL's default
    // alignment of 4 would read it as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(target);
    glBindTexture(target, glName);
    const bool mipMapped = isMipMapped(interpolate);
    const bool oneLevel = levels.size() == 1;
    // Must be set before level 0 is written, because that write triggers the generation. With
    // several levels given, the supplied ones are used.
    if (mipMapped && autoMipMapSupported() && oneLevel)
        glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, 1);
    int w = width, h = height;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const auto& faces = levels[l];
        for (std::size_t f = 0; f < faces.size(); ++f) {
            // Six images mean the faces of a cube map; any other number goes to the texture's own
            // target.
            const GLenum faceTarget =
                faces.size() == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f) : target;
            // A null face is skipped, which leaves that image undefined while the others are still
            // uploaded.
            if (!faces[f])
                continue;
            // GLU builds the chain when mipmaps are wanted, the driver cannot generate them and a
            // single level was given. Compressed blocks are left out because GLU scales plain
            // pixels.
            if (mipMapped && !autoMipMapSupported() && oneLevel && !bytesFormat->compressed)
                uploadMipMaps(faceTarget, bytesFormat, desiredFormat, w, h, faces[f], rescale);
            else
                uploadImage(faceTarget, static_cast<int>(l), bytesFormat, desiredFormat, w, h, faces[f], dimension,
                            rescale);
        }
        // Sides halve down to 1, so 8 x 2 continues as 4 x 1, 2 x 1 and 1 x 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    glPopClientAttrib();
    glPopAttrib();

    // The constructor binds the texture again by itself, so it can run after the attributes are
    // restored.
    TextureRef t(new Texture(name, glName, dimension, desiredFormat, interpolate, wrap, desiredFormat->opaque,
                             depthRead, anisotropy));
    // The recorded size is the given one, rounded up where the dimension
    // rounds; it replaces the size read back.
    totalBytes -= t->byteSize();
    const bool rounds = dimension != DimensionRect && dimension != Dimension2DNPOT && dimension != DimensionCubeMapNPOT;
    // A 2D image of 300 x 200 is recorded as 512 x 256, while the image size stays 300 x 200.
    t->width_ = rounds ? ceilPow2(width) : width;
    t->height_ = rounds ? ceilPow2(height) : height;
    t->imageWidth_ = width;
    t->imageHeight_ = height;
    totalBytes += t->byteSize();
    return t;
}

TextureRef Texture::createFromFaces(const std::string& name, const std::vector<const std::uint8_t*>& faces,
                                    const TextureFormat* bytesFormat, int width, int height, int depth,
                                    const TextureFormat* desiredFormat, int wrap, int interpolate, int dimension,
                                    int depthRead, float anisotropy, float rescale) {
    // Wraps the faces as a single level, so any mipmaps come from the driver or GLU.
    return createFromMemory(name, {faces}, bytesFormat, width, height, depth, desiredFormat, wrap, interpolate,
                            dimension, depthRead, anisotropy, rescale);
}

// Picks the byte layout from the channel count and uploads the image, repeating it on all six
// faces for a cube map.
TextureRef Texture::createFromImage(const std::string& name, const GImage& image, const TextureFormat* desiredFormat,
                                    int wrap, int interpolate, int dimension, int depthRead, float anisotropy) {
    const TextureFormat* bytesFormat = TextureFormat::RGB8();
    const GImage* source = &image;
    // Declared outside the switch because source may point to it until the upload below is done.
    GImage converted;
    switch (image.channels()) {
    case 1: bytesFormat = TextureFormat::L8(); break;
    case 3: break;
    case 4: bytesFormat = TextureFormat::RGBA8(); break;
    default:
        GLV3D_ASSERT(false, "GImage has an unexpected number of channels (" + std::to_string(image.channels()) + ")",
                     kTextureSource);
        // Taken as RGB8: the bytes become RGB first (the first channel as
        // grey), so that the upload reads three bytes per texel inside the
        // pixels.
        converted.resize(image.width(), image.height(), 3);
        for (std::size_t i = 0, n = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
             i < n; ++i)
            std::memset(converted.byte() + i * 3, image.byte()[i * static_cast<std::size_t>(image.channels())], 3);
        source = &converted;
        break;
    }
    if (!desiredFormat)
        desiredFormat = bytesFormat;
    // Six pointers to the same pixels; nothing is copied per face.
    std::vector<const std::uint8_t*> faces(isCube(dimension) ? 6 : 1, source->byte());
    return createFromFaces(name, faces, bytesFormat, source->width(), source->height(), 1, desiredFormat, wrap,
                           interpolate, dimension, depthRead, anisotropy, 1.0f);
}

TextureRef Texture::createFromImage(const std::string& name, const GImage& image, const TextureFormat* desiredFormat,
                                    int dimension, const Settings& settings) {
    return createFromImage(name, image, desiredFormat, settings.wrapMode, settings.interpolateMode, dimension,
                           settings.depthReadMode, settings.maxAnisotropy);
}

TextureRef Texture::loadFromFile(const std::string& name, const TextureFormat* desiredFormat, int wrap, int interpolate,
                                 int dimension, double brighten, int depthRead, float anisotropy, float rescale) {
    // The empty second name tells loadFromFiles() to expand a cube map pattern from the first.
    const std::string names[6] = {name, "", "", "", "", ""};
    return loadFromFiles(names, desiredFormat, wrap, interpolate, dimension, brighten, depthRead, anisotropy, rescale);
}

// Loads a DDS file with its own levels and faces, or one or six ordinary images. The brighten
// factor applies to ordinary images alone. Image errors are not caught here and reach the caller.
TextureRef Texture::loadFromFiles(const std::string names[6], const TextureFormat* desiredFormat, int wrap,
                                  int interpolate, int dimension, double brightenFactor, int depthRead,
                                  float anisotropy, float rescale) {
    const int numFaces = isCube(dimension) ? 6 : 1;
    std::string ext = extension(names[0]);
    // The extension is compared in upper case, so "sky.dds" is recognised too. The character is
    // taken as unsigned because toupper() is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == "DDS") {
        // The level pointers lead into dds.bytes, so dds must live until createFromMemory()
        // returns, as it does in this block.
        DDSFile dds(names[0]);
        std::vector<std::vector<const std::uint8_t*>> levels;
        if (!dds.bytes.empty()) {
            std::size_t offset = 0;
            int w = dds.width, h = dds.height;
            for (int l = 0; l < dds.numMipMaps; ++l) {
                std::vector<const std::uint8_t*> faces;
                // Walks the bytes level by level with the faces of a level side by side. Each
                // offset depends on the sizes before it, so the halving here must match the one in
                // createFromMemory().
                const std::size_t faceBytes = DDSFile::levelBytes(dds.format, w, h);
                for (int f = 0; f < dds.numFaces; ++f) {
                    faces.push_back(dds.bytes.data() + offset);
                    offset += faceBytes;
                }
                levels.push_back(faces);
                w = std::max(1, w / 2);
                h = std::max(1, h / 2);
            }
        }
        return createFromMemory(names[0], levels, dds.format, dds.width, dds.height, 1, desiredFormat, wrap,
                                interpolate, dimension, depthRead, anisotropy, rescale);
    }

    std::vector<std::string> faceNames;
    if (numFaces == 1)
        faceNames = {names[0]};
    else if (names[1].empty())
        faceNames = cubeMapFaceNames(names[0]);
    else
        faceNames.assign(names, names + 6);

    std::vector<GImage> images(static_cast<std::size_t>(numFaces));
    const TextureFormat* bytesFormat = TextureFormat::RGB8();
    for (int f = 0; f < numFaces; ++f) {
        GImage& image = images[static_cast<std::size_t>(f)];
        image = GImage(faceNames[static_cast<std::size_t>(f)]);
        toColour(image);
        if (image.channels() == 4)
            bytesFormat = TextureFormat::RGBA8();
        // The upload takes one size and one format for all faces. A smaller face would be read
        // past its end, so a mismatch throws.
        if (f > 0 && (image.width() != images[0].width() || image.height() != images[0].height() ||
                      image.channels() != images[0].channels()))
            throw GImage::Error("Cube map faces must have one size and channel count",
                                faceNames[static_cast<std::size_t>(f)]);
    }
    if (!desiredFormat)
        desiredFormat = bytesFormat;
    // The pointers lead into images, which stays unchanged in size until the upload is done.
    std::vector<const std::uint8_t*> faces;
    for (GImage& image : images) {
        if (brightenFactor != 1.0)
            brighten(image.byte(), image.width() * image.height(), image.channels(), brightenFactor);
        faces.push_back(image.byte());
    }
    return createFromFaces(names[0], faces, bytesFormat, images[0].width(), images[0].height(), 1, desiredFormat, wrap,
                           interpolate, dimension, depthRead, anisotropy, rescale);
}

// Joins a colour image and a separate alpha image into RGBA, per face for a cube map. Image errors
// are logged and give null, so the caller must be ready for a missing texture.
TextureRef Texture::loadWithAlphaFile(const std::string& colorName, const std::string& alphaName,
                                      const TextureFormat* desiredFormat, int wrap, int interpolate, int dimension,
                                      int depthRead, float anisotropy) {
    // Follows the file being worked on, so the log can name it when the error carries no filename.
    std::string failing = colorName;
    try {
        const bool cube = isCube(dimension);
        const std::vector<std::string> colors =
            cube ? cubeMapFaceNames(colorName) : std::vector<std::string>{colorName};
        failing = alphaName;
        const std::vector<std::string> alphas =
            cube ? cubeMapFaceNames(alphaName) : std::vector<std::string>{alphaName};
        std::vector<std::vector<std::uint8_t>> merged;
        int width = 0, height = 0;
        for (std::size_t f = 0; f < colors.size(); ++f) {
            failing = colors[f];
            GImage color(colors[f]);
            toColour(color);
            failing = alphas[f];
            const GImage alpha(alphas[f]);
            // The alpha image gives one sample per colour pixel: it must be
            // as large as the colour image.
            if (alpha.width() != color.width() || alpha.height() != color.height())
                throw GImage::Error("The alpha image's size differs from the colour image's", alphas[f]);
            if (f == 0) {
                width = color.width();
                height = color.height();
            } else if (color.width() != width || color.height() != height) {
                throw GImage::Error("Cube map faces must have one size", colors[f]);
            }
            // The checks above guarantee that both images have this many pixels, so one index can
            // walk both.
            const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            std::vector<std::uint8_t> rgba(pixels * 4);
            const int cc = color.channels(), ac = alpha.channels();
            for (std::size_t p = 0; p < pixels; ++p) {
                for (int c = 0; c < 3; ++c)
                    rgba[p * 4 + static_cast<std::size_t>(c)] =
                        color.byte()[p * static_cast<std::size_t>(cc) + static_cast<std::size_t>(c)];
                // Alpha is the first channel of its image, so a grey image stored as RGB works as
                // well.
                rgba[p * 4 + 3] = alpha.byte()[p * static_cast<std::size_t>(ac)];
            }
            merged.push_back(std::move(rgba));
        }
        // Collected after merged is complete, so the pointers stay valid through the upload.
        std::vector<const std::uint8_t*> faces;
        for (const auto& m : merged)
            faces.push_back(m.data());
        return createFromFaces(colorName, faces, TextureFormat::RGBA8(), width, height, 1, desiredFormat, wrap,
                               interpolate, dimension, depthRead, anisotropy, 1.0f);
    } catch (const GImage::Error& e) {
        Log::common()->printf("\n**************************\n\nLoading \"%s\" failed. %s\n",
                              (e.filename.empty() ? failing : e.filename).c_str(), e.reason.c_str());
        return nullptr;
    }
}

// Creates a texture whose bytes are all zero. Negative sizes count as 0 when the buffer is
// measured, and one buffer serves all six faces of a cube map.
TextureRef Texture::createBlank(int width, int height, const std::string& name, const TextureFormat* format, int wrap,
                                int interpolate, int dimension, int depthRead, float anisotropy) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(std::max(width, 0)) *
                                     static_cast<std::size_t>(std::max(height, 0)) *
                                     static_cast<std::size_t>(format->hardwareBitsPerTexel / 8));
    std::vector<const std::uint8_t*> faces(isCube(dimension) ? 6 : 1, texels.data());
    return createFromFaces(name, faces, format, width, height, 1, format, wrap, interpolate, dimension, depthRead,
                           anisotropy, 1.0f);
}

TextureRef Texture::createBlank(int width, int height, const std::string& name, const TextureFormat* format,
                                int dimension, const Settings& settings) {
    return createBlank(width, height, name, format, settings.wrapMode, settings.interpolateMode, dimension,
                       settings.depthReadMode, settings.maxAnisotropy);
}

// Reads the alpha channel back from GL into a new A8 texture with the same wrapping and filtering.
// An opaque texture has no alpha to copy and gives null.
TextureRef Texture::makeAlphaOnlyCopy() {
    if (opaque_)
        return nullptr;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // The buffer has one byte per texel and no padding; with the default alignment of 4, GL would
    // write rows of 6 texels as 8 bytes and run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum target = targetOf(dimension_);
    glBindTexture(target, glName_);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    // The level as GL holds it; its size may differ from the recorded one
    // only where a resampling failed, and then nothing is read past it.
    const bool fits = w == width_ && h == height_;
    // If the sizes differ, the buffer keeps its zeros and the copy is fully transparent.
    if (fits)
        glGetTexImage(target, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glPopClientAttrib();
    glPopAttrib();
    return createFromFaces(name_ + " Alpha", {alpha.data()}, TextureFormat::A8(), width_, height_, 1,
                           TextureFormat::A8(), wrap_, interpolate_, dimension_, DepthNormal, 2.0f, 1.0f);
}

}  // namespace V3D
