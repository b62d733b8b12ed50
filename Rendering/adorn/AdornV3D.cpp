#include "Rendering/adorn/AdornV3D.h"

#include "Rendering/materials/TextureProxy.h"

#include "core/content/ContentProvider.h"
#include "world/interfaces/AdornBoxBatch.h"

#include "GLV3D/Draw.h"
#include "GLV3D/GFont.h"
#include "GLV3D/GLFunctions.h"
#include "GLV3D/RenderDevice.h"
#include "V3D/AABox.h"
#include "V3D/LineSegment.h"
#include "V3D/Ray.h"
#include "V3D/Sphere.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glu.h>
// clang-format on

#include <array>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

namespace VNT {

namespace {

// The one font of every OpenGL adorn, loaded by the first text operation
// that finds the file and kept until the process ends. While the file
// cannot be read the font is absent and the next text operation tries
// again.
V3D::GFontRef sharedFont() {
    static std::mutex mutex;
    static V3D::GFontRef* font = new V3D::GFontRef;
    std::lock_guard<std::mutex> lock(mutex);
    if (!*font) {
        try {
            *font = V3D::GFont::fromFile(ContentProvider::assetFile("Fonts\\comics.fnt"));
        } catch (const std::exception&) {
            font->reset();
        }
    }
    return *font;
}

// A GLU shape drawn with a quadric of its own, in the "fill" style. GLU
// sends its vertices to the driver itself, past the device's function
// table and its counters; the matrix calls around it go through the table.
template <class Draw>
void withQuadric(Draw draw) {
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric)
        return;
    gluQuadricDrawStyle(quadric, GLU_FILL);
    draw(quadric);
    gluDeleteQuadric(quadric);
}

// Column-major rotations about +Y for glMultMatrixf: a quarter turn (the
// cylinder's own +Z onto object +X) and a half turn.
const float kQuarterTurnY[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
const float kHalfTurnY[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

}  // namespace

AdornV3D::AdornV3D(V3D::RenderDevice* device) : device_(device), textures_(kTextureBudget) {}

AdornV3D::~AdornV3D() = default;

std::shared_ptr<TextureProxyBase> AdornV3D::createTextureProxy(const std::string& fileName) {
    return std::make_shared<Render::TextureProxy>(&textures_, fileName, false);
}

V3D::Rect2D AdornV3D::getViewport() const { return device_->getViewport(); }

int AdornV3D::width() const { return device_->width(); }

int AdornV3D::height() const { return device_->height(); }

void AdornV3D::setTexture(int unit, std::shared_ptr<TextureProxyBase> texture) {
    device_->setTexture(unit, texture ? texture->resolve(device_) : V3D::TextureRef());
}

V3D::Rect2D AdornV3D::textureSize(std::shared_ptr<TextureProxyBase> texture) {
    const V3D::TextureRef resolved = texture ? texture->resolve(device_) : V3D::TextureRef();
    if (!resolved)
        return V3D::Rect2D(0, 0, 0, 0);
    // The image's own size: a texture stretched to a power of two (a 40-pixel
    // image on 64 texels) still draws as large as its image.
    return V3D::Rect2D(0, 0, float(resolved->getImageWidth()), float(resolved->getImageHeight()));
}

void AdornV3D::line2d(const V3D::Vector2& from, const V3D::Vector2& to, const V3D::Color4& color) {
    device_->setColor(color);
    device_->setLineWidth(1);
    device_->setNormal(V3D::Vector3(0, 0, 1));
    device_->beginPrimitive(V3D::RenderDevice::LINES);
    device_->sendVertex(from);
    device_->sendVertex(to);
    device_->endPrimitive();
}

void AdornV3D::outlineRect2d(const V3D::Rect2D& rect, float lineWidth, const V3D::Color4& color) {
    const V3D::Vector2 corners[4] = {V3D::Vector2(rect.x0, rect.y0), V3D::Vector2(rect.x1, rect.y0),
                                     V3D::Vector2(rect.x1, rect.y1), V3D::Vector2(rect.x0, rect.y1)};
    device_->setColor(color);
    device_->setLineWidth(lineWidth);
    device_->setNormal(V3D::Vector3(0, 0, 1));
    device_->beginPrimitive(V3D::RenderDevice::LINES);
    for (int i = 0; i < 4; ++i) {
        device_->sendVertex(corners[i]);
        device_->sendVertex(corners[(i + 1) % 4]);
    }
    device_->endPrimitive();
}

void AdornV3D::rect2d(const V3D::Rect2D& rect, const V3D::Color4& color) {
    using RD = V3D::RenderDevice;
    device_->setBlendFunc(RD::BLEND_SRC_ALPHA, RD::BLEND_ONE_MINUS_SRC_ALPHA);
    V3D::Draw::rect2D(rect, device_, color);
    // One / zero is no blending: the state every other drawing expects.
    device_->setBlendFunc(RD::BLEND_ONE, RD::BLEND_ZERO);
}

V3D::Vector2 AdornV3D::get2dStringBounds(const std::string& text, double size, Spacing spacing) {
    const V3D::GFontRef font = sharedFont();
    return font ? font->get2DStringBounds(text, size, spacing) : V3D::Vector2(0, 0);
}

V3D::Vector2 AdornV3D::drawFont2d(const std::string& text, const V3D::Vector2& position, double size,
                                  const V3D::Color4& color, const V3D::Color4& outline, XAlign xAlign, YAlign yAlign,
                                  Spacing spacing) {
    const V3D::GFontRef font = sharedFont();
    if (!font)
        return V3D::Vector2(0, 0);
    return font->draw2D(device_, text, position, size, color, outline, xAlign, yAlign, spacing);
}

void AdornV3D::setObjectToWorldMatrix(const V3D::CoordinateFrame& frame) {
    AdornCore::setObjectToWorldMatrix(frame);
    device_->setObjectToWorldMatrix(frame);
}

void AdornV3D::setColor(const V3D::Color4& color) { device_->setColor(color); }

void AdornV3D::box(const V3D::AABox& box, const V3D::Color4& color, const V3D::Color4&) {
    setColor(color);
    device_->beginPrimitive(V3D::RenderDevice::QUADS);
    for (int f = 0; f < kBoxFaces; ++f) {
        const BoxFace face = boxFace(box, f);
        device_->setNormal(face.normal);
        for (const V3D::Vector3& corner : face.corners)
            device_->sendVertex(corner);
    }
    device_->endPrimitive();
}

bool AdornV3D::fillBatch(const AdornBoxBatch& batch, BatchArrays& arrays) {
    const std::vector<AdornBox>& list = batch.boxes();
    // Two arrays of 24 three-float vertices per box in one area whose size
    // is an int.
    const std::size_t perBox = 2 * 4 * kBoxFaces * sizeof(V3D::Vector3);
    if (list.size() > (std::size_t(std::numeric_limits<int>::max()) - 64) / perBox)
        return false;
    arrays.layout = std::make_shared<AdornBoxBatchLayout>(batch);
    const std::vector<AdornBoxBatchFace>& faces = arrays.layout->faces();
    std::vector<V3D::Vector3> vertices;
    std::vector<V3D::Vector3> normals;
    vertices.reserve(faces.size() * 4);
    normals.reserve(faces.size() * 4);
    for (const AdornBoxBatchFace& face : faces) {
        const AdornBox& b = list[face.box];
        const V3D::Vector3 normal = b.frame.vectorToWorldSpace(unitBoxFace(face.face).normal);
        const int* numbers = faceCornerNumbers(face.face);
        for (int i = 0; i < 4; ++i) {
            vertices.push_back(boxCorner(b.frame, b.box, numbers[i]));
            normals.push_back(normal);
        }
    }
    arrays.layout->dropFaces();
    arrays.vertices = V3D::VAR();
    arrays.normals = V3D::VAR();
    arrays.area.reset();
    ++batchUploads_;
    // A batch that names no face draws nothing.
    if (vertices.empty())
        return true;
    // Room for both arrays and the alignment of the second.
    arrays.area = V3D::VARArea::create(int(vertices.size() * 2 * sizeof(V3D::Vector3) + 16));
    if (!arrays.area)
        return false;
    arrays.vertices = V3D::VAR(vertices, arrays.area);
    arrays.normals = V3D::VAR(normals, arrays.area);
    return arrays.vertices.valid() && arrays.normals.valid();
}

AdornBoxBatchLayout::View AdornV3D::deviceView() const {
    AdornBoxBatchLayout::View view;
    const V3D::Matrix4& p = device_->getProjectionMatrix();
    const V3D::CoordinateFrame& toCamera = device_->state().cameraToWorldMatrixInverse;
    // The rows of projection x world-to-camera: a world point's clip
    // coordinates are these rows' products with (x, y, z, 1).
    std::array<std::array<float, 4>, 4> m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r][c] = p[r][0] * toCamera.rotation[0][c] + p[r][1] * toCamera.rotation[1][c] +
                      p[r][2] * toCamera.rotation[2][c];
        m[r][3] = p[r][0] * toCamera.translation.x + p[r][1] * toCamera.translation.y +
                  p[r][2] * toCamera.translation.z + p[r][3];
    }
    view.mayShow = [m](const V3D::Vector3& centre, float radius) {
        // Outside when wholly on the far side of one clip plane
        // (w + x >= 0, w - x >= 0, and so on for y and z).
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {1.0f, -1.0f}) {
                const V3D::Vector3 normal(m[3][0] + sign * m[axis][0], m[3][1] + sign * m[axis][1],
                                          m[3][2] + sign * m[axis][2]);
                const float length = normal.length();
                const float distance = normal.dot(centre) + m[3][3] + sign * m[axis][3];
                if (length > 0 && distance < -radius * length * 1.001f - 1e-4f * length)
                    return false;
            }
        return true;
    };
    // Back faces are culled, and with the usual projections a face the eye
    // sees from behind winds clockwise on the screen.
    const bool upright = p[0][1] == 0 && p[1][0] == 0 && p[0][0] * p[1][1] > 0;
    if (device_->state().cullFace == V3D::RenderDevice::CULL_BACK && upright) {
        const V3D::CoordinateFrame& camera = device_->getCameraToWorldMatrix();
        if (p[3][0] == 0 && p[3][1] == 0 && p[3][2] == -1 && p[3][3] == 0) {
            view.cullsBackFaces = true;
            view.eye = camera.translation;
            view.eyeW = 1.0f;
        } else if (p[3][0] == 0 && p[3][1] == 0 && p[3][2] == 0 && p[3][3] == 1) {
            view.cullsBackFaces = true;
            view.eye = camera.rotation.getColumn(2);
            view.eyeW = 0.0f;
        }
    }
    return view;
}

void AdornV3D::boxBatch(const AdornBoxBatch& batch) {
    lastBatchFacesDrawn_ = 0;
    if (batch.empty())
        return;
    auto it = batches_.begin();
    while (it != batches_.end() && it->id != batch.id())
        ++it;
    BatchArrays arrays;
    if (it != batches_.end()) {
        arrays = std::move(*it);
        batches_.erase(it);
    }
    if (!arrays.filled || arrays.id != batch.id() || arrays.revision != batch.revision()) {
        arrays.id = batch.id();
        arrays.revision = batch.revision();
        arrays.filled = fillBatch(batch, arrays);
        if (!arrays.filled) {
            // Too large for one area: box by box.
            Adorn::boxBatch(batch);
            return;
        }
    }
    batches_.insert(batches_.begin(), arrays);
    if (batches_.size() > kKeptBatches)
        batches_.resize(kKeptBatches);
    if (!arrays.vertices.valid())
        return;
    arrays.layout->visibleRanges(deviceView(), ranges_);
    if (ranges_.empty())
        return;
    setObjectToWorldMatrix(V3D::CoordinateFrame());
    const V3D::GLFunctions& gl = V3D::GLFunctions::current();
    device_->beginIndexedPrimitives();
    device_->setVertexArray(arrays.vertices);
    device_->setNormalArray(arrays.normals);
    for (const AdornBoxBatchLayout::Range& range : ranges_) {
        setColor(range.color);
        gl.glDrawArrays(GL_QUADS, GLint(range.first * 4), GLsizei(range.count * 4));
        device_->countTriangles(V3D::RenderDevice::QUADS, int(range.count * 4));
        lastBatchFacesDrawn_ += range.count;
    }
    device_->endIndexedPrimitives();
}

void AdornV3D::sphere(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4&) {
    setColor(color);
    const V3D::GLFunctions& gl = V3D::GLFunctions::current();
    gl.glPushMatrix();
    withQuadric([&](GLUquadric* q) { gluSphere(q, sphere.radius, 15, 15); });
    gl.glPopMatrix();
}

void AdornV3D::explosion(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) {
    this->sphere(sphere, color, second);
}

void AdornV3D::cylinderAlongX(float radius, float length, const V3D::Color4& color, const V3D::Color4&) {
    setColor(color);
    const V3D::GLFunctions& gl = V3D::GLFunctions::current();
    gl.glPushMatrix();
    gl.glMultMatrixf(kQuarterTurnY);
    gl.glTranslatef(0, 0, -length / 2);
    withQuadric([&](GLUquadric* q) { gluCylinder(q, radius, radius, length, 12, 1); });
    // The cap at +length/2, facing outwards.
    gl.glTranslatef(0, 0, length);
    withQuadric([&](GLUquadric* q) { gluDisk(q, 0, radius, 12, 1); });
    // Turned round, the cap at -length/2, facing outwards too.
    gl.glMultMatrixf(kHalfTurnY);
    gl.glTranslatef(0, 0, length);
    withQuadric([&](GLUquadric* q) { gluDisk(q, 0, radius, 12, 1); });
    gl.glPopMatrix();
}

void AdornV3D::ray(const V3D::Ray& ray, const V3D::Color4& color, float scale) {
    V3D::Draw::ray(ray, device_, color, scale);
}

void AdornV3D::lineSegment(const V3D::LineSegment& segment, const V3D::Color4& color, float scale) {
    V3D::Draw::lineSegment(segment, device_, color, scale);
}

void AdornV3D::axes(const V3D::Color4& x, const V3D::Color4& y, const V3D::Color4& z, float scale) {
    V3D::Draw::axes(V3D::CoordinateFrame(), device_, x, y, z, scale);
}

void AdornV3D::quad(const V3D::Vector3& c0, const V3D::Vector3& c1, const V3D::Vector3& c2, const V3D::Vector3& c3,
                    const V3D::Color4& color) {
    setColor(color);
    device_->beginPrimitive(V3D::RenderDevice::QUADS);
    device_->sendVertex(c0);
    device_->sendVertex(c1);
    device_->sendVertex(c2);
    device_->sendVertex(c3);
    device_->endPrimitive();
}

}  // namespace VNT
