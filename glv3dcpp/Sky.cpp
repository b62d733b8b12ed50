/*
 * Draws a textured box around the camera, then stars, moon and sun, and separately a lens flare.
 * create() chooses between one cube map and six images, and drawBox() follows that choice by
 * testing cubeMap. render() leaves depth unwritten, so renderLensFlare(), called once the scenery
 * is drawn, can read the depth buffer to see how much of the sun is hidden. Vertices are sent as
 * directions with w = 0, so moving the camera does not shift them. Star positions and intensities
 * are parallel arrays that must keep the same length.
 */
#include "GLV3D/Sky.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLFunctions.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/StarFile.h"
#include "V3D/BinaryInput.h"
#include "V3D/FileUtil.h"
#include "V3D/Log.h"
#include "V3D/TextureFormat.h"
#include "platform/win/CRuntime.h"
#include "world/lighting/LightingParameters.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <algorithm>
#include <cmath>

namespace V3D {

namespace {

// These values index boxTexture, so the suffix table and fromGiven in create() must keep this
// order.
enum Face { Up, Left, Right, Back, Front, Down };

// The six quads of the box in drawing order: the face's texture and its
// corners (x, y, z) with (s, t).
struct BoxFace {
    Face face;
    float corner[4][5];
};
const BoxFace boxFaces[6] = {
    {Back, {{-1, 1, -1, 0, 0}, {-1, -1, -1, 0, 1}, {1, -1, -1, 1, 1}, {1, 1, -1, 1, 0}}},
    {Left, {{-1, 1, 1, 0, 0}, {-1, -1, 1, 0, 1}, {-1, -1, -1, 1, 1}, {-1, 1, -1, 1, 0}}},
    {Front, {{1, 1, 1, 0, 0}, {1, -1, 1, 0, 1}, {-1, -1, 1, 1, 1}, {-1, 1, 1, 1, 0}}},
    {Right, {{1, 1, 1, 1, 0}, {1, 1, -1, 0, 0}, {1, -1, -1, 0, 1}, {1, -1, 1, 1, 1}}},
    {Up, {{1, 1, 1, 1, 1}, {-1, 1, 1, 1, 0}, {-1, 1, -1, 0, 0}, {1, 1, -1, 0, 1}}},
    {Down, {{1, -1, -1, 0, 0}, {-1, -1, -1, 0, 1}, {-1, -1, 1, 1, 1}, {1, -1, 1, 1, 0}}},
};

// The lens flares along the line from the sun through the view's centre:
// position along it, half size and colour.
struct Flare {
    // Position 0 is the sun and 1 is the view direction; negative values lie on the far side of
    // the sun. The size is half the side of the square.
    float position, size;
    Color3 color;
};
const Flare flares[12] = {
    {0.5f, 0.12f, Color3(6, 4, 0) / 255.0f},      {0.5f, 0.05f, Color3(6, 4, 0) / 255.0f},
    {-0.25f, 0.02f, Color3(0, 12, 0) / 255.0f},   {-0.75f, 0.02f, Color3(0, 12, 0) / 255.0f},
    {0.45f, 0.02f, Color3(0, 12, 0) / 255.0f},    {0.6f, 0.02f, Color3(0, 12, 0) / 255.0f},
    {-0.5f, 0.01f, Color3(10, 0, 0) / 255.0f},    {-0.1f, 0.01f, Color3(0, 12, 0) / 255.0f},
    {0.55f, 0.01f, Color3(10, 0, 0) / 255.0f},    {-1.5f, 0.01f, Color3(25, 33, 37) / 2550.0f},
    {-2.0f, 0.01f, Color3(31, 43, 29) / 2550.0f}, {1.0f, 0.05f, Color3(31, 43, 29) / 2550.0f},
};

// Every sky vertex gets the same depth and none is clipped at the near or
// far plane: the projection's third row becomes (0, 0, -0.5, 0).
void flattenDepth(RenderDevice* rd) {
    // The row gives clip z = -0.5 * eye z. With a perspective projection, where clip w = -eye z,
    // the quotient is 0.5 for each point in front of the camera, which is depth 0.75 in a 0 to 1
    // range.
    Matrix4 p = rd->getProjectionMatrix();
    p[2][0] = 0;
    p[2][1] = 0;
    p[2][2] = -0.5f;
    p[2][3] = 0;
    rd->setProjectionMatrix(p);
}

// The camera turned but never moved, and the identity object frame.
void centreOnCamera(RenderDevice* rd) {
    CoordinateFrame camera = rd->getCameraToWorldMatrix();
    camera.translation = Vector3(0, 0, 0);
    rd->setCameraToWorldMatrix(camera);
    rd->setObjectToWorldMatrix(CoordinateFrame());
}

// Builds two axes perpendicular to d for a square facing the viewer. For d = (0, 1, 0) they are X
// = (1, 0, 0) and Y = (0, 0, -1). Y takes its length from d, so d should be a unit vector, and it
// must not lie along z, where the cross product vanishes.
void bodyAxes(const Vector3& d, Vector3& X, Vector3& Y) {
    X = d.cross(Vector3(0, 0, 1)).direction();
    Y = d.cross(X);
}

// w = 0 marks a direction, which translations do not affect.
Vector4 at(const Vector3& v) { return Vector4(v.x, v.y, v.z, 0); }

// Draws a square centred on c whose sides are 2 * h when X and Y are unit vectors. Texture,
// blending and depth settings are the caller's.
void billboard(RenderDevice* rd, const Vector3& c, float h, const Color4& color, const Vector3& X, const Vector3& Y) {
    rd->setColor(color);
    rd->beginPrimitive(RenderDevice::QUADS);
    rd->setTexCoord(0, Vector2(0, 0));
    rd->sendVertex(at(c + (X + Y) * h));
    rd->setTexCoord(0, Vector2(0, 1));
    rd->sendVertex(at(c + (Y - X) * h));
    rd->setTexCoord(0, Vector2(1, 1));
    rd->sendVertex(at(c + (-X - Y) * h));
    rd->setTexCoord(0, Vector2(1, 0));
    rd->sendVertex(at(c + (X - Y) * h));
    rd->endPrimitive();
}

Vector3 sunDirection(const LightingParameters& lp) {
    return lp.physicallyCorrect ? lp.trueSunPosition : lp.sunPosition;
}

}  // namespace

// A boundary value falls into the lower class: exactly 0.66 gives the DXT1 format.
const TextureFormat* Sky::colorFormat(double quality) {
    if (quality > 0.66)
        return TextureFormat::RGB8();
    if (quality > 0.33)
        return TextureFormat::RGB_DXT1();
    return TextureFormat::RGBA_DXT5();
}

// Same thresholds as colorFormat(), but each choice has an alpha channel, because the moon's
// outline comes from its alpha image.
const TextureFormat* Sky::moonFormat(double quality) {
    if (quality > 0.66)
        return TextureFormat::RGBA8();
    if (quality > 0.33)
        return TextureFormat::RGBA_DXT1();
    return TextureFormat::RGBA_DXT5();
}

// drawBox() addresses the cube map through normal-map coordinate generation, so a driver with that
// bug gets six separate images instead.
bool Sky::useCubeMap(bool cubeMapSupported, bool normalMapBug) { return cubeMapSupported && !normalMapBug; }

// Stars fade as the sky brightens: a black tint gives 3.001 and a white one 0.001. The small
// remainder keeps the point size above zero for tints up to white.
float Sky::starFactor(const Color3& tint) { return 3.001f - (tint.r * tint.r + tint.g * tint.g + tint.b * tint.b); }

// Full strength down to the horizon, then a linear fade: -0.05 gives 0.5, and -0.1 or lower gives
// 0.
float Sky::sunDiskFactor(float sunY) { return sunY < 0 ? std::max((sunY + 0.1f) * 10.0f, 0.0f) : 1.0f; }

// The share of nine depth samples that lie at the far end, where no scenery was drawn. Six such
// samples give about 0.67.
float Sky::flareVisibility(const float depth[9]) {
    int seen = 0;
    for (int i = 0; i < 9; ++i)
        seen += depth[i] >= 0.99999f;
    return float(seen) / 9.0f;
}

// The rays peak when the sun is half hidden: v = 0.5 gives 0.4 at the horizon, while v = 0 or 1
// gives 0. They also weaken as the sun climbs and are gone once sunY reaches about 0.71.
float Sky::sunRaysIntensity(float v, float sunY) {
    const float halfHidden = 2 * v - 1;
    return 0.4f * (1 - halfHidden * halfHidden) * std::clamp(1 - std::sqrt(2.0f) * sunY, 0.0f, 1.0f);
}

SkyRef Sky::create(RenderDevice* rd, const std::string& directory, const std::string& name, bool drawCelestialBodies,
                   double quality, int scaleDownFactor) {
    // Empty names after the first tell the other create() to treat this one as a pattern.
    const std::string names[6] = {name, "", "", "", "", ""};
    return create(rd, directory, names, drawCelestialBodies, quality, scaleDownFactor);
}

SkyRef Sky::create(RenderDevice* rd, const std::string& directory, const std::string names[6], bool drawCelestialBodies,
                   double quality, int scaleDownFactor) {
    const TextureFormat* format = colorFormat(quality);
    // A factor of 4 gives 0.25; zero and negative factors count as 1, so there is no division by
    // zero.
    const float rescale = 1.0f / float(std::max(scaleDownFactor, 1));
    const bool pattern = names[1].empty();
    std::string prefix, suffix;
    if (pattern) {
        // "sky_*.jpg" splits into "sky_" and ".jpg", from which the six face names are built.
        const std::size_t star = names[0].find('*');
        prefix = names[0].substr(0, star);
        suffix = star == std::string::npos ? std::string() : names[0].substr(star + 1);
        // The up face serves as the probe: if it is not found under the name as given, the pattern
        // is taken relative to the directory.
        if (!fileExists(prefix + "up" + suffix))
            prefix = directory + prefix;
    }

    TextureRef faces[6];
    TextureRef cube;
    if (useCubeMap(GLCaps::supports_GL_EXT_texture_cube_map(), GLCaps::hasBugNormalMapTexGen())) {
        if (pattern)
            cube = Texture::loadFromFile(prefix + "*" + suffix, format, Texture::Clamp, Texture::Bilinear,
                                         Texture::DimensionCubeMap, 1.0, Texture::DepthNormal, 1.0f, rescale);
        else
            cube = Texture::loadFromFiles(names, format, Texture::Clamp, Texture::Bilinear, Texture::DimensionCubeMap,
                                          1.0, Texture::DepthNormal, 1.0f, rescale);
    } else {
        static const char* const suffixes[6] = {"up", "lf", "rt", "bk", "ft", "dn"};
        // Front, back, up, down, right, left into up, left, right, back,
        // front, down.
        static const int fromGiven[6] = {2, 5, 4, 1, 0, 3};
        for (int f = 0; f < 6; ++f) {
            const std::string file = pattern ? prefix + suffixes[f] + suffix : names[fromGiven[f]];
            faces[f] = Texture::loadFromFile(file, format, Texture::Clamp, Texture::Bilinear, Texture::Dimension2D, 1.0,
                                             Texture::DepthNormal, 1.0f, rescale);
        }
    }
    const Celestial celestial = drawCelestialBodies ? Celestial::load(directory, quality) : Celestial();
    return std::make_shared<Sky>(rd, faces, cube, drawCelestialBodies, celestial, directory + "real.str");
}

Sky::Celestial Sky::Celestial::load(const std::string& directory, double quality) {
    Celestial c;
    // The moon goes through a loader that logs an image error and returns null. The loader used
    // for the other three has no such catch, so their image errors leave this function.
    c.moon = Texture::loadWithAlphaFile(directory + "moon.jpg", directory + "moon-alpha.jpg", moonFormat(quality),
                                        Texture::TransparentBorder, Texture::Bilinear, Texture::Dimension2D,
                                        Texture::DepthNormal, 1.0f);
    const TextureFormat* format = colorFormat(quality);
    const auto load = [&](const char* name) {
        return Texture::loadFromFile(directory + name, format, Texture::TransparentBorder, Texture::Bilinear,
                                     Texture::Dimension2D, 1.0, Texture::DepthNormal, 1.0f, 1.0f);
    };
    c.sun = load("sun.jpg");
    c.lensFlare = load("lensflare.jpg");
    c.sunRays = load("sun-rays.jpg");
    return c;
}

// Face textures are kept only when there is no cube map. Without celestial bodies the constructor
// stops early, leaving their textures and the stars empty; render() and renderLensFlare() test the
// same flag before drawing them.
Sky::Sky(RenderDevice* rd, const TextureRef faces[6], const TextureRef& cube, bool drawCelestial,
         const Celestial& celestial, const std::string& starFile)
    : cubeMap(cube), drawCelestialBodies(drawCelestial), renderDevice(rd) {
    if (!cubeMap)
        for (int f = 0; f < 6; ++f)
            boxTexture[f] = faces[f];
    if (!drawCelestialBodies)
        return;
    sunTexture = celestial.sun;
    moonTexture = celestial.moon;
    lensFlareTexture = celestial.lensFlare;
    sunRaysTexture = celestial.sunRays;
    if (!starFile.empty() && fileExists(starFile))
        loadStars(starFile);
    else
        randomStars(defaultStarCount);
}

Sky::~Sky() = default;

// Fills both star arrays from the file, or falls back to a random field if the file is refused, so
// a bad file still leaves stars to draw.
void Sky::loadStars(const std::string& filename) {
    BinaryInput in(filename, 1, true);
    StarFile file;
    if (!file.read(in)) {
        Log::common()->printf("Star file \"%s\" refused, random stars instead: %s\n", filename.c_str(),
                              file.error.c_str());
        randomStars(defaultStarCount);
        return;
    }
    starPosition.resize(file.records.size());
    starIntensity.resize(file.records.size());
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        starPosition[i] = StarFile::direction(file.records[i]);
        starIntensity[i] = StarFile::intensity(file.records[i]);
    }
}

// Replaces the whole field with n random stars; n must not be negative, which setNumStars()
// ensures for its callers.
void Sky::randomStars(int n) {
    starPosition.resize(std::size_t(n));
    starIntensity.resize(std::size_t(n));
    for (int i = n - 1; i >= 0; --i) {
        const Vector3 d = Vector3::random();
        starPosition[std::size_t(i)] = Vector4(d.x, d.y, d.z, 0);
        const float r = float(win::crt_rand()) / float(win::CRT_RAND_MAX);
        // Squaring makes bright stars rarer: r = 0.5 gives 0.55 in a range from 0.3 to 1.3.
        starIntensity[std::size_t(i)] = r * r + 0.3f;
    }
}

void Sky::setNumStars(int n) {
    // A negative count from a script makes an empty field, never a resize
    // to a huge one.
    n = std::max(n, 0);
    // Asking for the present count keeps the field as it is, including one read from a file.
    if (std::size_t(n) != starPosition.size())
        randomStars(n);
}

// Works inside one push and pop, so the altered projection and camera do not reach the scene. The
// tint is multiplied by the inverse brightness before it becomes the box's colour.
void Sky::render(RenderDevice* rd, const LightingParameters& lp) {
    rd->pushState();
    flattenDepth(rd);
    centreOnCamera(rd);
    const float b = float(rd->inverseBrightness());
    rd->setColor(Color4(lp.skyBoxTint.r * b, lp.skyBoxTint.g * b, lp.skyBoxTint.b * b, 1));
    rd->setCullFace(RenderDevice::CULL_BACK);
    rd->setDepthWrite(false);
    rd->setDepthTest(RenderDevice::DEPTH_ALWAYS_PASS);
    // Clears what earlier drawing left on the unit, such as a texture matrix or combine mode,
    // before drawBox() relies on it.
    rd->resetTextureUnit(0);
    drawBox(rd);
    if (drawCelestialBodies) {
        drawStarsAndMoon(rd, lp);
        drawSun(rd, lp);
    }
    rd->popState();
}

// Draws the six quads either with generated cube map coordinates or with one image per face. The
// quads are sent as directions, so their size of 1 has no bearing on how far away they seem.
void Sky::drawBox(RenderDevice* rd) {
    const GLFunctions& gl = GLFunctions::current();
    static const GLenum coordinates[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    static const GLenum generated[3] = {GL_S, GL_T, GL_R};
    float lo = 0, hiS = 1, loT = 0, hiT = 1;
    if (cubeMap) {
        rd->setTexture(0, cubeMap);
        for (int i = 0; i < 3; ++i) {
            // The generated coordinates are the normal in eye space. The texture matrix set below
            // holds the camera's rotation and turns them back into world directions, so the
            // picture stays fixed while the camera turns.
            gl.glTexGeni(generated[i], GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP_ARB);
            gl.glEnable(coordinates[i]);
        }
        CoordinateFrame turn;
        turn.rotation = rd->getCameraToWorldMatrix().rotation;
        rd->setTextureMatrix(0, turn);
    } else {
        CoordinateFrame quarterTurn;
        quarterTurn.rotation = Matrix3::fromAxisAngle(Vector3(0, 1, 0), -1.5707963f);
        rd->setObjectToWorldMatrix(quarterTurn);
        // The up image's size stands for all six faces, so they need equal sizes. At 512 texels
        // the inset is 0.6 / 512, about 0.0012.
        const TextureRef& up = boxTexture[Up];
        if (up && !GLCaps::supports_GL_EXT_texture_edge_clamp()) {
            // Without edge clamping the border would bleed in: keep 0.6
            // texel inside the image.
            const float w = float(up->getTexelWidth()), h = float(up->getTexelHeight());
            lo = 0.6f / w;
            hiS = 1 - 0.6f / w;
            loT = 0.6f / h;
            hiT = 1 - 0.6f / h;
        }
    }
    for (const BoxFace& face : boxFaces) {
        if (!cubeMap)
            rd->setTexture(0, boxTexture[face.face]);
        rd->beginPrimitive(RenderDevice::QUADS);
        for (const auto& c : face.corner) {
            if (cubeMap)
                rd->setNormal(Vector3(c[0], c[1], c[2]));
            else
                rd->setTexCoord(0, Vector2(c[3] == 0 ? lo : hiS, c[4] == 0 ? loT : hiT));
            rd->sendVertex(Vector4(c[0], c[1], c[2], 0));
        }
        rd->endPrimitive();
    }
    // Coordinate generation was enabled through GL directly and is not among the settings
    // setState() restores, so popState() would leave it on.
    if (cubeMap)
        for (GLenum c : coordinates)
            gl.glDisable(c);
}

void Sky::drawStarsAndMoon(RenderDevice* rd, const LightingParameters& lp) {
    const Vector3 d = lp.physicallyCorrect ? lp.trueMoonPosition : lp.moonPosition;
    if (lp.moonPosition.y > -0.3f) {
        const float k = starFactor(lp.skyBoxTint);
        const float a = k * float(rd->inverseBrightness());
        // An inner push keeps the star frame, point size and additive blending away from the moon
        // drawn afterwards.
        rd->pushState();
        // Stars are points of colour: the box's texture stays off them.
        rd->setTexture(0, nullptr);
        rd->setObjectToWorldMatrix(lp.physicallyCorrect ? lp.trueStarFrame : lp.starFrame);
        rd->setBlendFunc(RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE, RenderDevice::BLENDEQ_ADD);
        for (std::size_t i = starPosition.size(); i-- > 0;) {
            // GL does not accept a new point size between begin and end, so every star is a
            // primitive of its own.
            rd->setPointSize(k * starIntensity[i]);
            rd->beginPrimitive(RenderDevice::POINTS);
            rd->setColor(lp.selfLitScale * (a * starIntensity[i]));
            rd->sendVertex(starPosition[i]);
            rd->endPrimitive();
        }
        rd->popState();
    }
    rd->setTexture(0, moonTexture);
    rd->setBlendFunc(RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA, RenderDevice::BLENDEQ_ADD);
    // Drops nearly transparent texels around the moon's disc.
    rd->setAlphaTest(RenderDevice::ALPHA_GEQUAL, 0.05);
    Vector3 X, Y;
    bodyAxes(d, X, Y);
    const Color3& lit = lp.selfLitScale;
    // Alpha follows the moon's height: 0 at or below the horizon, 0.4 at d.y = 0.1 and full from
    // 0.25 upward.
    billboard(rd, d, 0.06f, Color4(lit.r, lit.g, lit.b, std::clamp(4 * d.y, 0.0f, 1.0f)), X, Y);
}

void Sky::drawSun(RenderDevice* rd, const LightingParameters& lp) {
    const Vector3 d = sunDirection(lp);
    rd->setTexture(0, sunTexture);
    // Additive blending makes black parts of the image add nothing, so the sun needs no alpha
    // image.
    rd->setBlendFunc(RenderDevice::BLEND_ONE, RenderDevice::BLEND_ONE, RenderDevice::BLENDEQ_ADD);
    const Color3 c = lp.selfLitScale * (0.8f * sunDiskFactor(d.y));
    Vector3 X, Y;
    bodyAxes(d, X, Y);
    billboard(rd, d, 0.12f, Color4(c.r, c.g, c.b, 1), X, Y);
}

// Adds glow, rays and flares according to how much of the sun the scenery leaves open. It must run
// after the scenery has been drawn, because the depth buffer is its measure.
void Sky::renderLensFlare(RenderDevice* rd, const LightingParameters& lp) {
    const Vector3 S = sunDirection(lp);
    if (!drawCelestialBodies || S.y < -0.1f)
        return;
    rd->pushState();
    centreOnCamera(rd);
    rd->setColor(lp.skyBoxTint);
    rd->setCullFace(RenderDevice::CULL_BACK);
    rd->setDepthWrite(false);
    rd->setDepthTest(RenderDevice::DEPTH_ALWAYS_PASS);
    rd->resetTextureUnit(0);

    // The projection is needed unaltered to find the sun's pixel, so flattenDepth() waits until
    // the samples are taken.
    const Vector4 P = rd->project(at(S));
    const Vector3 L = rd->getCameraToWorldMatrix().lookVector();
    // A sun beside or behind the viewer would still project to some pixel, so it is ruled out
    // here. Every early return after the push needs its own popState().
    if (L.dot(S) <= 0) {
        rd->popState();
        return;
    }
    float depth[9];
    // Nine samples on a 3 x 3 grid, 15 pixels apart, around the sun's pixel.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            depth[(i + 1) * 3 + j + 1] = rd->getDepthBufferValue(int(std::lround(P.x + 15.0f * float(i))),
                                                                 int(std::lround(P.y + 15.0f * float(j))));
    const float v = flareVisibility(depth);
    if (v <= 0) {
        rd->popState();
        return;
    }

    flattenDepth(rd);
    rd->setBlendFunc(RenderDevice::BLEND_ONE, RenderDevice::BLEND_ONE, RenderDevice::BLENDEQ_ADD);
    // Flare strength grows with the sun's height: S.y = 0.25 gives 1, and at or below the horizon
    // it is 0, so the additive flares vanish.
    const float a = std::sqrt(std::max(4 * S.y, 0.0f));
    Vector3 X, Y;
    bodyAxes(S, X, Y);
    if (S.x > 0 && S.y >= -0.1f) {
        rd->setTexture(0, sunRaysTexture);
        const float c = sunRaysIntensity(v, S.y);
        billboard(rd, S, 0.6f, Color4(c, c, c, c), X, Y);
    }
    rd->setTexture(0, sunTexture);
    const Color3 glow = lp.selfLitScale * (0.5f * v);
    billboard(rd, S, 0.13f, Color4(glow.r, glow.g, glow.b, 1), X, Y);

    rd->setTexture(0, lensFlareTexture);
    for (const Flare& flare : flares) {
        const Color3 c = flare.color * lp.selfLitScale * a;
        // Moves from the sun towards the look direction, so the flares slide across the view as
        // the camera turns.
        billboard(rd, S + (L - S) * flare.position, flare.size, Color4(c.r, c.g, c.b, 1), X, Y);
    }
    rd->popState();
}

}  // namespace V3D
