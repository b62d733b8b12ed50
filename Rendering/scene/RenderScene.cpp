/*
 * Renders one frame of a scene with stencil shadows. cullAndSort turns the chunks into draw items
 * and shadow casters, and sortLists files pointers to those items by how they are drawn. render
 * then draws the opaque items with base lighting, draws them again for the shadowed lights under a
 * stencil test, and puts reflections and blended items on top. Mesh vertices come from the shared
 * pool, so each batch of level draws stands between Mesh::beginDraw and endDraw.
 * effectiveLighting_ must be set before the first frame.
 */
#include "Rendering/scene/RenderScene.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/RenderDevice.h"

#include "V3D/GCamera.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <functional>

namespace VNT::Render {

namespace {

// The shadow-volume vertices of every scene: one array, as only one scene
// renders at a time.
std::vector<V3D::Vector3>& shadowVertexBuffer() {
    static std::vector<V3D::Vector3> vertices;
    return vertices;
}

// The vertex area usage hint of data rewritten every frame.
constexpr int kStreamUsage = 2;

// Scaling all four components leaves a homogeneous light unchanged: the point (0, 3, 0, 4) becomes
// (0, 0.6, 0, 0.8), still at height 0.75. A zero or NaN length returns the input and avoids the
// division.
V3D::Vector4 unitLight(const V3D::Vector4& p) {
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w);
    if (!(length > 0.0f))
        return p;
    return V3D::Vector4(p.x / length, p.y / length, p.z / length, p.w / length);
}

}  // namespace

RenderScene::RenderScene() = default;

RenderScene::~RenderScene() = default;

void RenderScene::updateLighting(const V3D::SkyRef& sky, const V3D::LightingParameters& parameters,
                                 const V3D::Color3& ambientTop, const V3D::Color3& ambientBottom) {
    sky_ = sky;
    const V3D::LightingRef lighting = sourceLightingOf(parameters, ambientTop, ambientBottom);
    if (sky)
        lighting->environmentMap = sky->environmentMap();
    setSource(parameters, lighting);
}

void RenderScene::recomputeQuality() { configureQuality(maxLightsForTesting_); }

// A fifth of the far distance up to a ceiling: 5000 gives 1000, while 100000 would give 20000 and
// stops at 10000.
float RenderScene::shadowExtrusion(float farDistance) { return std::min(0.2f * farDistance, 10000.0f); }

// The wrapper is kept while the device stays the same. A new device has no copy of the vertex pool
// yet, so the pool is marked for upload; otherwise beginDraw would take the upload to the former
// device as current.
RenderBase::DeviceMeshes& RenderScene::meshesFor(V3D::RenderDevice& device) {
    if (!meshes_ || meshDevice_ != &device) {
        meshes_ = std::make_unique<RenderBase::DeviceMeshes>(device);
        meshDevice_ = &device;
        RenderBase::Mesh::setArraysDirty();
    }
    return *meshes_;
}

// Fills light slots from 0: unshadowed lights, shadowed ones if asked, then the ambient
// corrections. Returns how many slots were used.
int RenderScene::applyBaseLighting(V3D::RenderDevice& device, bool includeShadowed) {
    const V3D::Lighting& lighting = *effectiveLighting_;
    device.enableLighting();
    int slot = 0;
    for (const auto& light : lighting.lightArray)
        device.setLight(slot++, light);
    if (includeShadowed)
        for (const auto& light : lighting.shadowedLightArray)
            device.setLight(slot++, light);
    // The flat ambient is the mean of the two ends, and in high quality two lights bring back the
    // difference: top 0.6 and bottom 0.2 give ambient 0.4, a fill light of -0.2 and a light from
    // above of +0.2.
    const V3D::Color3 ambient = (lighting.ambientTop + lighting.ambientBottom) * 0.5f;
    device.setAmbientLightColor(ambient);
    if (quality_.highQuality) {
        // The fill light stands opposite the first shadowed light, or in a fixed direction when
        // there is none.
        const V3D::Vector3 fill = lighting.shadowedLightArray.empty()
                                      ? V3D::Vector3(-0.4f, -1.0f, 0.1f)
                                      : -lighting.shadowedLightArray.front().position.xyz();
        // Negative colours darken the surfaces that face them.
        if (lighting.ambientBottom != ambient)
            device.setLight(slot++, V3D::GLight::directional(fill, lighting.ambientBottom - ambient, false, true));
        if (lighting.ambientTop != ambient)
            device.setLight(
                slot++, V3D::GLight::directional(V3D::Vector3(0, 1, 0), lighting.ambientTop - ambient, false, true));
    }
    return slot;
}

// Depth z is measured along the camera's third axis, which points backwards, so things in front
// have negative z and a larger z is nearer. The visible range runs from farLimit up to nearLimit,
// and a chunk is tested as a sphere of its bounding radius.
void RenderScene::cullAndSort(V3D::RenderDevice& device, const V3D::GCamera& camera) {
    cullStopwatch.tick();
    visible_.clear();
    opaque_.clear();
    reflective_.clear();
    transparent_.clear();
    casters_.clear();
    ownVolumeCasters_.clear();

    const float nearDistance = camera.getNearPlaneZ();
    const float farDistance = camera.getFarPlaneZ();
    const float farLimit = std::max(quality_.depthLimit, -farDistance);
    const float nearLimit = -nearDistance;
    const V3D::CoordinateFrame& eye = camera.getCoordinateFrame();
    const V3D::Vector3 look = eye.rotation.getColumn(2);

    for (const auto& chunk : chunks) {
        const RenderBase::MeshRef mesh = chunk->getMesh();
        const RenderBase::MaterialRef material = chunk->getMaterial();
        if (!mesh || !material)
            continue;
        const V3D::CoordinateFrame& frame = chunk->worldTransform();
        const float z = (frame.translation - eye.translation).dot(look);
        const float r = chunk->boundingRadius();
        const bool cullable = chunk->isDistanceCulled();
        // With farLimit -1000 a chunk at z -1010 is beyond it with radius 5 (-1005) but kept with
        // radius 20 (-990).
        const bool beyondFar = z + r < farLimit && cullable;
        const bool behindNear = z - r > nearLimit;
        const bool tooFarForShadow = z + r < 1.2f * farLimit && cullable;
        // Casters are gathered before the visibility test, and out to 1.2 times the limit, since a
        // chunk behind the camera or past the limit can still throw a shadow into view.
        if (chunk->castsShadows() && !tooFarForShadow && !material->isTransparent()) {
            if (chunk->hasOwnShadowVolume()) {
                ownVolumeCasters_.push_back(chunk.get());
            } else {
                DrawItem caster;
                caster.frame = frame;
                caster.mesh = mesh;
                casters_.push_back(std::move(caster));
            }
        }
        if (beyondFar || behindNear)
            continue;
        const float offset = chunk->polygonOffset();
        for (int i = 0; i < material->getLevelCount(); ++i) {
            RenderBase::MaterialBase::Level* level = material->getLevel(i);
            if (!level || level->isEmpty())
                continue;
            // Resolves the level's texture proxy before drawing.
            level->getTexture(&device);
            // t falls from 1 at the near plane to 0 at the far plane. Near 1, far 101, z -51 and
            // no offset give 0.5; a bias of 0.1 makes it 0.6, and getLevel(0.4) of three levels
            // picks level 1.
            float t = 1.0f - (std::fabs(z - offset) - nearDistance) / (farDistance - nearDistance);
            // Equal planes divide by zero, and clamp would let a NaN through, so a non-finite
            // value is first turned into full detail.
            t = std::clamp(std::isfinite(t) ? t : 1.0f, 0.0f, 1.0f);
            t = std::clamp(t + quality_.detailBias, 0.0f, 1.0f);
            DrawItem item;
            item.frame = frame;
            item.depthKey = z - offset;
            item.level = level;
            item.polygonOffset = offset;
            // Levels are kept finest first: full detail asks for level 0.
            item.meshLevel = mesh->getLevel(1.0f - t);
            item.mesh = mesh;
            visible_.push_back(std::move(item));
        }
    }

    // The lists hold pointers into visible_, so they are filled only once it has stopped growing.
    sortLists();
    stats_.opaqueItems = int(opaque_.size());
    cullStopwatch.tock();
}

void RenderScene::sortLists() {
    sortStopwatch.tick();
    for (auto& item : visible_) {
        if (item.level->getTransparency() > 0.0f) {
            transparent_.push_back(&item);
        } else {
            opaque_.push_back(&item);
            if (item.level->getReflectance() > 0.0f)
                reflective_.push_back(&item);
        }
    }
    // std::less orders pointers to unrelated objects consistently, which the sorts need and the
    // plain < operator does not promise.
    const std::less<const void*> before;
    std::stable_sort(opaque_.begin(), opaque_.end(), [&](const DrawItem* a, const DrawItem* b) {
        if (a->level != b->level)
            return before(a->level, b->level);
        return a->depthKey > b->depthKey;
    });
    std::stable_sort(reflective_.begin(), reflective_.end(),
                     [&](const DrawItem* a, const DrawItem* b) { return before(a->level, b->level); });
    // Farthest first, as blending needs: depth -90 sorts before -10.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const DrawItem* a, const DrawItem* b) { return a->depthKey < b->depthKey; });
    sortStopwatch.tock();
}

// Serves the base pass and the lit passes alike, so lighting, blending and stencil state come from
// the caller, which must also have opened beginDraw.
void RenderScene::drawOpaque(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes) {
    // Last to first: within a level the farthest item comes first.
    for (auto it = opaque_.rbegin(); it != opaque_.rend(); ++it) {
        DrawItem& item = **it;
        device.setObjectToWorldMatrix(item.frame);
        device.setPolygonOffset(item.polygonOffset);
        item.level->apply(device);
        RenderBase::Mesh::drawLevel(item.meshLevel, meshes);
    }
}

void RenderScene::drawTransparent(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes) {
    device.setDepthTest(V3D::RenderDevice::DEPTH_LEQUAL);
    device.setBlendFunc(V3D::RenderDevice::BLEND_SRC_ALPHA, V3D::RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA);
    // Blended items are tested against the opaque depth but do not write their own, so they cannot
    // hide one another. The caller's popState undoes these settings.
    device.setDepthWrite(false);
    for (DrawItem* item : transparent_) {
        device.setObjectToWorldMatrix(item->frame);
        device.setPolygonOffset(item->polygonOffset);
        item->level->apply(device);
        const V3D::Color3 colour = item->level->getColor();
        // Set after apply so that this alpha is the last one given: transparency 0.3 draws with
        // alpha 0.7.
        device.setColor(V3D::Color4(colour.r, colour.g, colour.b, 1.0f - item->level->getTransparency()));
        RenderBase::Mesh::drawLevel(item->meshLevel, meshes);
    }
}

void RenderScene::drawReflections(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes) {
    const V3D::TextureRef& environment = effectiveLighting_->environmentMap;
    if (!V3D::GLCaps::supports_GL_EXT_texture_cube_map() || !environment ||
        (environment->getDimension() != V3D::Texture::DimensionCubeMap &&
         environment->getDimension() != V3D::Texture::DimensionCubeMapNPOT))
        return;
    device.pushState();
    device.setDepthTest(V3D::RenderDevice::DEPTH_LEQUAL);
    device.setPolygonOffset(-0.2);
    device.setBlendFunc(V3D::RenderDevice::BLEND_ONE, V3D::RenderDevice::BLEND_ONE);
    device.disableLighting();
    device.configureReflectionMap(1, environment);
    device.setDepthWrite(false);
    for (DrawItem* item : reflective_) {
        device.setPolygonOffset(item->polygonOffset);
        device.setObjectToWorldMatrix(item->frame);
        device.setTexture(0, item->level->getReflectionTexture(&device));
        const float reflectance = item->level->getReflectance();
        // Under additive blending the colour scales what is added: reflectance 0.25 adds a quarter
        // of the reflected light to the finished pixel.
        device.setColor(V3D::Color4(reflectance, reflectance, reflectance, 1.0f));
        RenderBase::Mesh::drawLevel(item->meshLevel, meshes);
    }
    device.popState();
}

void RenderScene::drawShadowGeometry(V3D::RenderDevice& device, const V3D::GLight& light, float extrusion) {
    // When no vertex area could be made the shared volumes are skipped, but chunks with a volume
    // of their own still draw it.
    if (!shadowIndices_.empty() && shadowVertices_.valid()) {
        device.beginIndexedPrimitives();
        device.setVertexArray(shadowVertices_);
        device.sendIndices(V3D::RenderDevice::TRIANGLES, int(shadowIndices_.size()),
                           reinterpret_cast<const std::uint32_t*>(shadowIndices_.data()));
        device.endIndexedPrimitives();
    }
    for (RenderBase::Chunk* chunk : ownVolumeCasters_)
        chunk->renderShadowVolume(device, light, true, extrusion);
}

void RenderScene::renderShadowVolumes(V3D::RenderDevice& device, const V3D::GLight& light, float farDistance) {
    const int trianglesBefore = device.getTriangleCount();
    const float extrusion = shadowExtrusion(farDistance);
    const V3D::Vector4 unit = unitLight(light.position);

    shadowStopwatch.tick();
    shadowIndices_.clear();
    std::vector<V3D::Vector3>& vertices = shadowVertexBuffer();
    vertices.clear();
    // buildShadowVolume ends its side triangles at index 0, so this point must go in first. It
    // lies away from the light: unit (0, 1, 0, 0) with extrusion 1000 gives (0, -1000, 0).
    vertices.push_back(-unit.xyz() * extrusion);
    for (const DrawItem& caster : casters_)
        caster.mesh->buildShadowVolume(caster.frame, unit, shadowIndices_, vertices, true);
    shadowStopwatch.tock();

    const int needed = int(vertices.size() * 12 + 16);
    // Drops the former array before its area is reset or replaced below.
    shadowVertices_ = V3D::VAR();
    if (shadowArea_ && shadowArea_->totalSize() >= needed)
        shadowArea_->reset();
    else
        shadowArea_ = V3D::VARArea::create(needed, kStreamUsage);
    if (shadowArea_)
        shadowVertices_ = V3D::VAR(vertices, shadowArea_);

    device.pushState();
    device.setDepthWrite(false);
    device.setColorWrite(false);
    // A cap lies exactly on its caster's lit faces. At equal depth LESS fails, so the cap is
    // counted there and cancels the far side of the volume, which keeps those faces lit.
    device.setDepthTest(V3D::RenderDevice::DEPTH_LESS);
    device.setPolygonOffset(0.2);
    const bool twoSided = V3D::GLCaps::supports_GL_EXT_stencil_two_side();
    using RD = V3D::RenderDevice;
    // Counts on depth failure: front faces behind the visible surface subtract 1, back faces add
    // 1. A surface inside a volume has just the back face behind it and ends at 1; one in front of
    // the volume has both and ends at 0. This needs closed volumes, hence the caps. Wrapping lets
    // the count pass below 0 and return.
    if (twoSided) {
        device.setCullFace(RD::CULL_NONE);
        device.setStencilOp(RD::STENCIL_KEEP, RD::STENCIL_DECR_WRAP, RD::STENCIL_KEEP, RD::STENCIL_KEEP,
                            RD::STENCIL_INCR_WRAP, RD::STENCIL_KEEP);
    } else {
        device.setCullFace(RD::CULL_BACK);
        device.setStencilOp(RD::STENCIL_KEEP, RD::STENCIL_DECR_WRAP, RD::STENCIL_KEEP);
    }
    device.disableLighting();
    device.setShadeMode(GL_FLAT);
    // The volume vertices are already in world space.
    device.setObjectToWorldMatrix(V3D::CoordinateFrame());
    drawShadowGeometry(device, light, extrusion);
    if (!twoSided) {
        device.setCullFace(RD::CULL_FRONT);
        device.setStencilOp(RD::STENCIL_KEEP, RD::STENCIL_INCR_WRAP, RD::STENCIL_KEEP);
        drawShadowGeometry(device, light, extrusion);
        device.setCullFace(RD::CULL_BACK);
        device.setStencilOp(RD::STENCIL_KEEP, RD::STENCIL_DECR_WRAP, RD::STENCIL_KEEP);
    }
    device.popState();
    stats_.shadowVolumeTriangles = device.getTriangleCount() - trianglesBefore;
}

void RenderScene::drawLitPasses(V3D::RenderDevice& device, RenderBase::DeviceMeshes& meshes, float farDistance) {
    using RD = V3D::RenderDevice;
    device.pushState();
    device.setDepthWrite(false);
    device.setDepthTest(RD::DEPTH_LEQUAL);
    const auto& shadowed = effectiveLighting_->shadowedLightArray;
    for (std::size_t i = 0; i < shadowed.size(); ++i) {
        // render has cleared the stencil for the first light; from the second on, the counts left
        // by the light before must go.
        if (i > 0)
            device.clear(false, false, true);
        if (quality_.additiveLightPasses) {
            device.setBlendFunc(RD::BLEND_ONE, RD::BLEND_ONE);
            device.enableLighting();
            device.setLight(0, shadowed[i]);
        } else {
            // The lit pass replaces the ambient-only pixels.
            applyBaseLighting(device, true);
        }
        // Runs before beginDraw because it opens indexed drawing on a vertex array of its own. Its
        // push and pop of the state keep the lighting and blending set above.
        renderShadowVolumes(device, shadowed[i], farDistance);
        const int litStart = device.getTriangleCount();
        device.setStencilConstant(0);
        device.setDepthTest(RD::DEPTH_LEQUAL);
        device.setPolygonOffset(0);
        device.setStencilTest(RD::STENCIL_EQUAL);
        if (RenderBase::Mesh::beginDraw(meshes, true, false)) {
            drawOpaque(device, meshes);
            RenderBase::Mesh::endDraw(meshes);
        }
        stats_.lightPassTriangles += device.getTriangleCount() - litStart;
    }
    device.popState();
}

void RenderScene::render(V3D::RenderDevice& device, const V3D::GCamera& camera) {
    using RD = V3D::RenderDevice;
    frameStopwatch.tick();
    const int trianglesAtStart = device.getTriangleCount();
    stats_.shadowVolumeTriangles = 0;
    stats_.lightPassTriangles = 0;

    device.setStencilConstant(0);
    device.setStencilClearValue(0);
    device.setProjectionAndCameraMatrix(camera);
    const bool drawSky = sky_ && quality_.drawSky;
    device.setColorClearValue(clearColor);
    // A drawn sky fills the colour buffer, so just depth and stencil are cleared then.
    device.clear(!drawSky, true, true);
    if (drawSky)
        sky_->render(&device, drawnSkyLighting_);

    cullAndSort(device, camera);
    RenderBase::DeviceMeshes& meshes = meshesFor(device);

    device.setShadeMode(GL_SMOOTH);
    device.setDepthTest(RD::DEPTH_LEQUAL);
    device.setAlphaTest(RD::ALPHA_GREATER, 0.1);

    const int baseStart = device.getTriangleCount();
    device.pushState();
    applyBaseLighting(device, quality_.lightsInFirstPass);
    if (RenderBase::Mesh::beginDraw(meshes, true, false)) {
        drawOpaque(device, meshes);
        RenderBase::Mesh::endDraw(meshes);
    }
    device.popState();
    stats_.basePassTriangles = device.getTriangleCount() - baseStart;

    if (quality_.useShadows) {
        drawLitPasses(device, meshes, camera.getFarPlaneZ());
    } else {
        shadowStopwatch.tick();
        shadowStopwatch.tock();
    }

    // Reflections come after the lit passes, because passes that are not additive replace the
    // pixel and would wipe them out.
    device.pushState();
    if (RenderBase::Mesh::beginDraw(meshes, true, false)) {
        drawReflections(device, meshes);
        RenderBase::Mesh::endDraw(meshes);
    }
    device.popState();

    device.pushState();
    // Blended items take no part in the lit passes, so they get the shadowed lights here, whether
    // or not they stand in shadow.
    applyBaseLighting(device, true);
    if (RenderBase::Mesh::beginDraw(meshes, true, false)) {
        drawTransparent(device, meshes);
        RenderBase::Mesh::endDraw(meshes);
    }
    device.popState();

    if (drawSky)
        sky_->renderLensFlare(&device, drawnSkyLighting_);

    frameStopwatch.tock();
    stats_.triangles = device.getTriangleCount() - trianglesAtStart;
    stats_.pushStateCalls = device.pushStateCalls();
    stats_.majorStateChanges = device.majorStateChanges();
    stats_.majorGLStateChanges = device.majorGLStateChanges();
    stats_.minorStateChanges = device.minorStateChanges();
    stats_.minorGLStateChanges = device.minorGLStateChanges();
}

}  // namespace VNT::Render
