// The background of the drawing path: a textured box at infinity around
// the camera (six 2D faces or one cube map) and, when celestial bodies are
// shown, the stars, the moon and the sun, placed by the lighting
// parameters of the time of day; and the lens flare, drawn after the scene
// so the depth buffer tells whether the sun is hidden.
#pragma once

#include "GLV3D/Texture.h"
#include "V3D/Color3.h"
#include "V3D/Color4.h"
#include "V3D/Vector3.h"
#include "V3D/Vector4.h"

#include <memory>
#include <string>
#include <vector>

namespace V3D {

class LightingParameters;
class RenderDevice;
class Sky;
class TextureFormat;
typedef std::shared_ptr<Sky> SkyRef;

class Sky {
public:
    // Stars made when the sky folder has no star file.
    static constexpr int defaultStarCount = 3000;

    // names[1] empty: names[0] is one pattern with "*" where the face name
    // goes (looked up in `directory` when not found as given); otherwise
    // the six names are front, back, up, down, right, left. `directory`
    // ends with a separator. Texture errors (a missing image) propagate.
    static SkyRef create(RenderDevice* rd, const std::string& directory, const std::string names[6],
                         bool drawCelestialBodies, double quality, int scaleDownFactor);
    static SkyRef create(RenderDevice* rd, const std::string& directory, const std::string& name,
                         bool drawCelestialBodies, double quality, int scaleDownFactor);

    // The images of the sun, the moon (with alpha) and the flares.
    struct Celestial {
        TextureRef sun, moon, lensFlare, sunRays;
        // Loaded from a sky folder in the formats of a quality; a moon that
        // cannot be loaded stays null (and is drawn untextured).
        static Celestial load(const std::string& directory, double quality);
    };

    // A sky of given textures (any may be null: drawn untextured). With
    // celestial bodies, the stars of the star file, or random stars when
    // it is "" or missing.
    Sky(RenderDevice* rd, const TextureRef faces[6], const TextureRef& cubeMap, bool drawCelestialBodies,
        const Celestial& celestial, const std::string& starFile);
    virtual ~Sky();

    // The box and, with celestial bodies, stars, moon and sun; before the
    // scene.
    void render(RenderDevice* rd, const LightingParameters& lp);
    // After the scene.
    void renderLensFlare(RenderDevice* rd, const LightingParameters& lp);

    // A new field of n random stars, unless it already has n stars.
    void setNumStars(int n);
    // The stars of a star file; a file whose count does not match its
    // records leaves random stars and says so in the common log. The
    // reader's errors for damaged compressed data propagate.
    void loadStars(const std::string& filename);

    const std::vector<Vector4>& starPositions() const { return starPosition; }
    const std::vector<float>& starIntensities() const { return starIntensity; }
    bool usesCubeMap() const { return cubeMap != nullptr; }
    // The cube map the reflection pass uses; null without cube maps.
    const TextureRef& environmentMap() const { return cubeMap; }

    // The rules behind the drawing, for callers and tests.

    // The colour format of the box and celestial images and of the moon
    // (with alpha) for a quality 0..1.
    static const TextureFormat* colorFormat(double quality);
    static const TextureFormat* moonFormat(double quality);
    // One cube map needs the extension and no normal-map generation bug.
    static bool useCubeMap(bool cubeMapSupported, bool normalMapBug);
    // Star sizes and brightness scale: 3.001 at night, 0.001 under white.
    static float starFactor(const Color3& skyBoxTint);
    // The sun disc dims to nothing from y = 0 down to y = -0.1.
    static float sunDiskFactor(float sunY);
    // The share of nine depth samples around the sun that see the sky.
    static float flareVisibility(const float depth[9]);
    // The rays fade while the sun is half hidden and as it rises.
    static float sunRaysIntensity(float visibility, float sunY);

private:
    void randomStars(int n);
    void drawBox(RenderDevice* rd);
    void drawStarsAndMoon(RenderDevice* rd, const LightingParameters& lp);
    void drawSun(RenderDevice* rd, const LightingParameters& lp);

    // Up, left, right, back, front, down; empty with a cube map.
    TextureRef boxTexture[6];
    TextureRef cubeMap;
    TextureRef sunTexture;
    TextureRef moonTexture;
    TextureRef lensFlareTexture;
    TextureRef sunRaysTexture;
    std::vector<Vector4> starPosition;
    std::vector<float> starIntensity;
    bool drawCelestialBodies;
    // Kept as given; not used.
    RenderDevice* renderDevice;
};

}  // namespace V3D
