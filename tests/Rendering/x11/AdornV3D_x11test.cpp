/*
 * Draws through the adorn on an X11 display and judges the result by what OpenGL reports: pixels
 * read from the back buffer, polygons from feedback mode, and the device's own state. Each test
 * begins with a blue picture, so blue means that nothing was drawn. Tests push a 2D or camera
 * state, draw, compare and pop it again, ending with a check that no GL error is pending. Batched
 * drawing is checked against the same boxes drawn singly, pixel for pixel.
 */
#include "glv3dcpp/HeadlessDevice.h"

#include "Rendering/adorn/AdornV3D.h"

#include "core/content/ContentProvider.h"
#include "world/parts/PartFrameRecord.h"
#include "world/interfaces/AdornBoxBatch.h"
#include "world/interfaces/DrawAdorn.h"

#include "GLV3D/RenderDevice.h"
#include "V3D/GCamera.h"
#include "V3D/GImage.h"
#include "V3D/Matrix4.h"

// After the world's headers: the X headers it brings define None.
#include "glv3dcpp/x11/DeviceOnDisplay.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Mesa's software driver keeps what its feedback mode allocates to the end
// of the process, as fontconfig keeps its configuration; the leak checker
// reads this list in this program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:swrast_dri.so\n"; }

namespace {

using V3D::Color4;
using V3D::RenderDevice;

// Supplies an adorn on the display's device, a frame already begun and cleared, and helpers for
// reading and comparing colours.
class AdornOnDisplay : public testing_gl::DeviceOnDisplay {
protected:
    void SetUp() override {
        // The base class prepares the device, which the adorn is given a pointer to on the next
        // line.
        testing_gl::DeviceOnDisplay::SetUp();
        adorn = std::make_unique<VNT::AdornV3D>(&device);
        device.beginFrame();
        // Pure blue at full strength reads back as exactly 0, 0, 255, which drawnPixels relies on.
        device.setColorClearValue(Color4(0, 0, 1, 1));
        device.clear(true, true, true);
    }
    void TearDown() override {
        // The adorn is destroyed while its device is still usable; the base class shuts that down
        // next.
        adorn.reset();
        testing_gl::DeviceOnDisplay::TearDown();
    }

    // Pixel coordinates, y down, with room in depth for small solids.
    void push2DWithDepth() {
        // Pushes a state that the caller has to pop.
        device.push2D();
        // The bottom is kHeight and the top 0, which turns y downwards. Depths from -100 to 100
        // are kept, so solids a few units thick are not clipped.
        device.setProjectionMatrix(V3D::Matrix4::orthogonalProjection(0, kWidth, kHeight, 0, -100, 100));
    }

    // Each channel is compared on its own: with a tolerance of 8, a wanted 128 accepts 120 to 136.
    static bool near(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > tolerance)
                return false;
        return true;
    }

    // The whole picture, RGBA rows from the bottom.
    std::vector<GLubyte> picture() {
        // Waits until the drawing has finished before the pixels are read.
        glFinish();
        std::vector<GLubyte> rgba(std::size_t(kWidth) * kHeight * 4);
        // The frame has not been presented yet, so the picture is still in the back buffer.
        glReadBuffer(GL_BACK);
        // Rows follow each other without padding, as the buffer size of width * height * 4
        // assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    std::unique_ptr<VNT::AdornV3D> adorn;
};

// Pixels whose colours differ, and pixels not of the clear blue.
int differentPixels(const std::vector<GLubyte>& a, const std::vector<GLubyte>& b) {
    // Alpha is left out of the comparison. If the sizes differ, only the common part is compared.
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

int drawnPixels(const std::vector<GLubyte>& rgba) {
    // Counts every pixel that is not exactly the clear colour, so even a faint change is included.
    int n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += !(rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 255);
    return n;
}

TEST_F(AdornOnDisplay, Rect2dBlendsAndLeavesBlendingOff) {
    // The blend functions in force before the call: none, additive, and the one rect2d itself
    // needs. The result must not depend on them.
    const struct {
        RenderDevice::BlendFunc src, dst;
    } before[] = {
        {RenderDevice::BLEND_ONE, RenderDevice::BLEND_ZERO},
        {RenderDevice::BLEND_ONE, RenderDevice::BLEND_ONE},
        {RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA},
    };
    device.push2D();
    for (const auto& b : before) {
        const std::string name = std::to_string(b.src) + "/" + std::to_string(b.dst);
        // Cleared for each case, or the half-transparent red would mix with the red of the case
        // before.
        device.clear(true, true, true);
        device.setBlendFunc(b.src, b.dst);
        adorn->rect2d(V3D::Rect2D(8, 8, 40, 32), Color4(1, 0, 0, 0.5f));
        // One and zero mean that the source replaces what is there. The device's record and the
        // GL's own switch are checked separately, since the two could disagree.
        EXPECT_EQ(device.state().srcBlend, RenderDevice::BLEND_ONE) << name;
        EXPECT_EQ(device.state().dstBlend, RenderDevice::BLEND_ZERO) << name;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << name;
        // Half red over the blue clear colour, whatever blending was set.
        EXPECT_TRUE(near(pixel(20, 20), {128, 0, 128}, 8)) << name;
        // Outside the rectangle, which ends at x = 40 and y = 32.
        EXPECT_TRUE(near(pixel(50, 40), {0, 0, 255}, 8)) << name;
    }
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// What the GL makes of the drawing: the polygons in window coordinates.
struct Polygon {
    std::vector<std::array<float, 3>> vertices;
    // Sums the cross products of neighbouring vertices. Window y points up, so an anticlockwise
    // polygon gives a positive area: (0,0), (2,0), (0,2) gives 4 / 2 = 2, and the reverse order
    // gives -2.
    float signedArea() const {
        float a = 0;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const auto& p = vertices[i];
            // The remainder joins the last vertex back to the first.
            const auto& q = vertices[(i + 1) % vertices.size()];
            a += p[0] * q[1] - q[0] * p[1];
        }
        return a / 2;
    }
};

// Runs the drawing in feedback mode, where the GL writes transformed primitives into a buffer
// instead of filling pixels, then parses that buffer. Only polygons are returned; other primitives
// are parsed merely to get past them.
template <class Draw>
std::vector<Polygon> feedbackPolygons(Draw draw) {
    std::vector<GLfloat> buffer(1 << 16);
    // The buffer has to be set before feedback mode is entered. GL_3D stores x, y and z for each
    // vertex.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed. In that case the loop is skipped and the check at the end fails.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<Polygon> polygons;
    for (GLint i = 0; i < used;) {
        // Tokens are stored as floats among the coordinates, so every record must be consumed in
        // full or the next coordinate would be taken for a token.
        const GLint token = GLint(buffer[std::size_t(i++)]);
        int vertices = 0;
        // Only a polygon carries its vertex count after the token; the other kinds have a fixed
        // length.
        if (token == GL_POLYGON_TOKEN)
            vertices = int(buffer[std::size_t(i++)]);
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            vertices = 2;
        else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                 token == GL_COPY_PIXEL_TOKEN)
            vertices = 1;
        else if (token == GL_PASS_THROUGH_TOKEN)
            ++i;
        // Vertices of lines and points are collected as well, because this loop is also what moves
        // i past them.
        Polygon polygon;
        for (int v = 0; v < vertices; ++v, i += 3)
            polygon.vertices.push_back(
                {buffer[std::size_t(i)], buffer[std::size_t(i + 1)], buffer[std::size_t(i + 2)]});
        if (token == GL_POLYGON_TOKEN)
            polygons.push_back(polygon);
    }
    // Catches both an overflow, which is negative, and a drawing that produced nothing.
    EXPECT_GT(used, 0) << "the feedback buffer is too small or nothing was drawn";
    return polygons;
}

TEST_F(AdornOnDisplay, FlatCylinderStillDrawsBothCapsInOnePlane) {
    device.push2D();
    device.setProjectionMatrix(V3D::Matrix4::orthogonalProjection(0, kWidth, kHeight, 0, -100, 100));
    // Object x looks at the viewer: the caps face towards it and away.
    V3D::Matrix3 xTowardsViewer(0, 0, -1, 0, 1, 0, 1, 0, 0);
    // A cylinder of no length must still show two caps, lying at one depth; one of length 20 must
    // have them apart.
    const struct {
        float length;
        bool samePlane;
    } cases[] = {{0.0f, true}, {20.0f, false}};
    for (const auto& c : cases) {
        // The first column of the matrix is (0, 0, 1), so object x runs along z, the direction of
        // view. The centre is at (32, 24) in y-down coordinates.
        adorn->setObjectToWorldMatrix(V3D::CoordinateFrame(xTowardsViewer, V3D::Vector3(32, 24, 0)));
        const auto polygons =
            feedbackPolygons([&] { adorn->cylinderAlongX(10, c.length, Color4(1, 1, 0, 1), Color4::clear()); });
        int towards = 0, away = 0;
        std::vector<float> capDepths;
        for (const auto& p : polygons) {
            const float area = p.signedArea();
            // The side walls are seen edge-on and have almost no area, so only cap slices get past
            // this and add their depths.
            if (std::abs(area) < 1e-3f)
                continue;
            (area > 0 ? towards : away) += 1;
            for (const auto& v : p.vertices) {
                capDepths.push_back(v[2]);
                // The feedback gives y from the bottom, so the centre is at kHeight - 24 there.
                // The radius is 10, with 0.01 allowed for rounding.
                EXPECT_LE(std::hypot(v[0] - 32, v[1] - (kHeight - 24)), 10.01f) << c.length;
            }
        }
        // Twelve slices per cap; the side shows edge-on and covers nothing.
        EXPECT_EQ(towards, 12) << c.length;
        EXPECT_EQ(away, 12) << c.length;
        // The dereferences below need at least one element.
        ASSERT_FALSE(capDepths.empty());
        const auto [low, high] = std::minmax_element(capDepths.begin(), capDepths.end());
        // The projection spans 200 units of depth, so a length of 20 separates the caps by about
        // 20 / 200 = 0.1, far above the limit. With length 0 the difference has to vanish.
        EXPECT_EQ(*high - *low < 1e-6f, c.samePlane) << c.length << ": depths " << *low << ".." << *high;
    }
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(AdornOnDisplay, SphereAndExplosionDrawARedBallAndSparklesNothing) {
    push2DWithDepth();
    // Centred on the object's origin; the object-to-world matrix moves it to (32, 24).
    const V3D::Sphere ball(V3D::Vector3::zero(), 4);
    const struct {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        void (*draw)(VNT::AdornV3D&, const V3D::Sphere&);
        std::array<int, 3> centre;
    } cases[] = {
        {"sphere",
         [](VNT::AdornV3D& a, const V3D::Sphere& s) { a.sphere(s, Color4(1, 0, 0, 1), Color4::clear()); },
         {255, 0, 0}},
        {"explosion",
         [](VNT::AdornV3D& a, const V3D::Sphere& s) { a.explosion(s, Color4(1, 0, 0, 1), Color4::clear()); },
         {255, 0, 0}},
        {"sparkles", [](VNT::AdornV3D& a, const V3D::Sphere&) { a.sparkles(); }, {0, 0, 255}},
    };
    for (const auto& c : cases) {
        // Each case needs a blank picture, above all the last one, which passes only if nothing is
        // drawn.
        device.clear(true, true, true);
        adorn->setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Vector3(32, 24, 0)));
        c.draw(*adorn, ball);
        EXPECT_TRUE(near(pixel(32, 24), c.centre, 8)) << c.name;
        // Two pixels off in both directions, about 2.8 units from the centre and so within the
        // radius of 4.
        EXPECT_TRUE(near(pixel(34, 26), c.centre, 8)) << c.name;
        // Beyond the radius the clear colour stays.
        EXPECT_TRUE(near(pixel(32, 30), {0, 0, 255}, 8)) << c.name;
        // Six units from the centre, to the left as the check before it is downwards.
        EXPECT_TRUE(near(pixel(26, 24), {0, 0, 255}, 8)) << c.name;
    }
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Every case names one pixel that must turn red and one that must stay blue.
TEST_F(AdornOnDisplay, LinesAndOutlinesDrawOnThePixelsTheyName) {
    device.push2D();
    const struct {
        const char* name;
        void (*draw)(VNT::AdornV3D&);
        // Coordinates ending in .5 run through pixel centres: a line at y = 20.5 covers row 20,
        // and the lower edge at 40.5 covers row 40. With width 5 the upper edge at 10.5 must also
        // reach row 12, which a width of 1 would not. Pixel (30, 25) is inside both outlines, so
        // it shows that they are not filled.
        std::array<int, 2> on, off;
    } cases[] = {
        {"line2d",
         [](VNT::AdornV3D& a) { a.line2d(V3D::Vector2(4, 20.5f), V3D::Vector2(60, 20.5f), Color4(1, 0, 0, 1)); },
         {30, 20},
         {30, 23}},
        {"outline, width 1",
         [](VNT::AdornV3D& a) { a.outlineRect2d(V3D::Rect2D(10.5f, 10.5f, 50.5f, 40.5f), 1, Color4(1, 0, 0, 1)); },
         {30, 40},
         {30, 25}},
        {"outline, width 5",
         [](VNT::AdornV3D& a) { a.outlineRect2d(V3D::Rect2D(10.5f, 10.5f, 50.5f, 40.5f), 5, Color4(1, 0, 0, 1)); },
         {30, 12},
         {30, 25}},
    };
    for (const auto& c : cases) {
        device.clear(true, true, true);
        c.draw(*adorn);
        EXPECT_TRUE(near(pixel(c.on[0], c.on[1]), {255, 0, 0}, 8)) << c.name;
        EXPECT_TRUE(near(pixel(c.off[0], c.off[1]), {0, 0, 255}, 8)) << c.name;
    }
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(AdornOnDisplay, TextIsMeasuredAndDrawnWithTheShippedFont) {
    // Has to come before the first measurement, since the font is loaded from this folder.
    VNT::ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
    // An empty string has no width but still the height of a line, one and a half times the size:
    // 12 gives 18, and 16 gives 24 below.
    EXPECT_EQ(adorn->get2dStringBounds("", 12, 0), V3D::Vector2(0, 18));
    const V3D::Vector2 bounds = adorn->get2dStringBounds("HH", 16, 0);
    EXPECT_GT(bounds.x, 0);
    EXPECT_EQ(bounds.y, 24);
    device.push2D();
    const V3D::Vector2 end =
        adorn->drawFont2d("HH", V3D::Vector2(4, 4), 16, Color4(1, 1, 1, 1), Color4::clear(), 1, 0, 0);
    // The returned x is the absolute end of the text, the start of 4 plus the measured width, so
    // measuring and drawing must agree.
    EXPECT_FLOAT_EQ(end.x, 4 + bounds.x);
    // Unlike x, the returned y leaves out the start: it is the line height of 24, not 28.
    EXPECT_EQ(end.y, 24);
    // Some of the text's cell is white, and nothing outside it.
    int white = 0;
    // Rows 4 to 27 are the 24 rows of the line that starts at y = 4. The columns are also held
    // within the picture, so no pixel outside it is read.
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 4 + int(bounds.x) && x < kWidth; ++x)
            white += near(pixel(x, y), {255, 255, 255}, 40) ? 1 : 0;
    // Glyph edges are blended with the background, so only nearly white pixels count and a small
    // minimum is enough.
    EXPECT_GT(white, 8);
    EXPECT_TRUE(near(pixel(60, 40), {0, 0, 255}, 8));
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(AdornOnDisplay, TextureSizeIsEmptyWithoutALoadableTexture) {
    // The process number in the name keeps runs that happen at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantor-adorn-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string picture = (folder / "picture.png").string();
    // A width of 16 and a height of 8 differ, so swapped sides would show in the result.
    V3D::GImage(16, 8, 3).save(picture, V3D::GImage::PNG);
    const std::string damaged = (folder / "damaged.png").string();
    {
        // Gives the file a picture's name but no picture's content. It is closed before a proxy is
        // made for it.
        std::FILE* f = std::fopen(damaged.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // The proxies are created while this table is filled, so both files have to be written by now.
    // Null, missing and damaged all expect an empty rectangle instead of an exception.
    const struct {
        const char* name;
        VNT::TextureProxyRef proxy;
        V3D::Rect2D size;
    } cases[] = {
        {"null", nullptr, V3D::Rect2D(0, 0, 0, 0)},
        {"missing", adorn->createTextureProxy((folder / "missing.png").string()), V3D::Rect2D(0, 0, 0, 0)},
        {"damaged", adorn->createTextureProxy(damaged), V3D::Rect2D(0, 0, 0, 0)},
        {"picture", adorn->createTextureProxy(picture), V3D::Rect2D(0, 0, 16, 8)},
    };
    for (const auto& c : cases) {
        const V3D::Rect2D got = adorn->textureSize(c.proxy);
        EXPECT_EQ(got.x0, c.size.x0) << c.name;
        EXPECT_EQ(got.y0, c.size.y0) << c.name;
        EXPECT_EQ(got.x1, c.size.x1) << c.name;
        EXPECT_EQ(got.y1, c.size.y1) << c.name;
        // Selecting it for drawing is never an error either.
        adorn->setTexture(0, c.proxy);
        // A texture is bound just when the size is not empty. Going through the cases in order
        // also shows that an unusable proxy leaves no texture selected.
        EXPECT_EQ(device.state().textureUnit[0].texture != nullptr, c.size.x1 > 0) << c.name;
    }
    // Deselects the last case's picture before the folder is removed.
    adorn->setTexture(0, nullptr);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

// Draws the same boxes both ways and asks for identical pixels, then uses the adorn's counters to
// check that a batch is uploaded again only after it has changed.
TEST_F(AdornOnDisplay, ABoxBatchDrawsThePixelsOfItsBoxesDrawnOneByOne) {
    push2DWithDepth();
    // Boxes in frames of their own, two of them turned, in two colours: the
    // batch's world-space corners and normals must give the pixels the
    // device's object frames give, lit or not.
    const V3D::Matrix3 turned = V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 1, 0).direction(), 0.6f);
    const V3D::Matrix3 tilted = V3D::Matrix3::fromAxisAngle(V3D::Vector3(0.2f, 1, 0.5f).direction(), 1.1f);
    const Color4 blue(0.1f, 0.6f, 1.0f, 1.0f), orange(1.0f, 0.5f, 0.0f, 1.0f);
    // Stays unchanged through both passes of the loop below, which the upload count of 1 depends
    // on.
    VNT::AdornBoxBatch batch;
    batch.add(V3D::CoordinateFrame(V3D::Vector3(12, 12, 0)),
              V3D::AABox(V3D::Vector3(-8, -2, -2), V3D::Vector3(8, 2, 2)), blue);
    batch.add(V3D::CoordinateFrame(turned, V3D::Vector3(44, 16, 0)),
              V3D::AABox(V3D::Vector3(-3, -9, -3), V3D::Vector3(3, 9, 3)), blue);
    batch.add(V3D::CoordinateFrame(tilted, V3D::Vector3(28, 34, 0)),
              V3D::AABox(V3D::Vector3(-10, -3, -4), V3D::Vector3(10, 3, 4)), orange);
    // Unlit comes first, because lighting once enabled stays on until the final popState. The
    // unlit pass compares positions and colours; the lit pass brings in the normals too.
    for (bool lit : {false, true}) {
        if (lit) {
            device.enableLighting();
            device.setLight(0,
                            V3D::GLight::directional(V3D::Vector3(0.3f, -0.5f, 1), V3D::Color3(1, 1, 1), false, true));
        }
        device.clear(true, true, true);
        // The boxes are read back from the batch, so both ways of drawing start from the same
        // data.
        for (const VNT::AdornBox& b : batch.boxes()) {
            adorn->setObjectToWorldMatrix(b.frame);
            adorn->box(b.box, b.color, Color4::clear());
        }
        // Read before the next clear wipes it.
        const std::vector<GLubyte> oneByOne = picture();
        device.clear(true, true, true);
        adorn->boxBatch(batch);
        const std::vector<GLubyte> batched = picture();
        // Two blank pictures would also be equal, so this makes sure that something was drawn.
        EXPECT_GT(drawnPixels(oneByOne), 200) << lit;
        EXPECT_EQ(differentPixels(oneByOne, batched), 0) << lit;
    }
    // Drawn twice, filled once; a changed batch is filled again and drawn
    // where it now is.
    EXPECT_EQ(adorn->batchUploads(), 1);
    device.clear(true, true, true);
    // A second batch, drawn, emptied and filled again under the same object, so a cached copy of
    // its old content would be noticed.
    VNT::AdornBoxBatch moved;
    moved.add(V3D::CoordinateFrame(V3D::Vector3(52, 40, 0)),
              V3D::AABox(V3D::Vector3(-4, -4, -4), V3D::Vector3(4, 4, 4)), blue);
    adorn->boxBatch(moved);
    moved.clear();
    moved.add(V3D::CoordinateFrame(V3D::Vector3(8, 40, 0)), V3D::AABox(V3D::Vector3(-4, -4, -4), V3D::Vector3(4, 4, 4)),
              blue);
    // With the picture cleared, the old place can only be coloured if the old box is drawn again.
    device.clear(true, true, true);
    adorn->boxBatch(moved);
    // One upload for the first batch and one for each of the two contents of moved: 1 + 2 = 3.
    EXPECT_EQ(adorn->batchUploads(), 3);
    // Lighting is still on, so the exact shade is not fixed; it is enough that the pixel is no
    // longer blue.
    EXPECT_FALSE(near(pixel(8, 40), {0, 0, 255}, 8)) << "the moved box is drawn";
    EXPECT_TRUE(near(pixel(52, 40), {0, 0, 255}, 8)) << "nothing is left where it was";
    // One entry per batch object: the changed batch replaced its own entry instead of adding a
    // third.
    EXPECT_EQ(adorn->cachedBatchCount(), 2u);
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Compares two ways of drawing selection boxes under a perspective camera, where a face wrongly
// left out could come into view.
TEST_F(AdornOnDisplay, SelectionBoxesBatchedWithoutTheirBarsEndsDrawTheSamePixels) {
    // Parts seen in perspective, lit: their selection boxes drawn bar by
    // bar, every face, and as a batch that leaves out the bars' covered
    // ends.
    V3D::GCamera camera;
    // Ten units back along z, looking towards the parts near the origin.
    camera.setCoordinateFrame(V3D::CoordinateFrame(V3D::Vector3(0, 0, 10)));
    // Saves the device's state, so the popState at the end also undoes the camera and the
    // lighting.
    device.pushState();
    device.setProjectionAndCameraMatrix(camera);
    device.enableLighting();
    device.setLight(0, V3D::GLight::directional(V3D::Vector3(0.3f, 0.8f, 0.5f), V3D::Color3(1, 1, 1), false, true));
    const struct {
        V3D::CoordinateFrame frame;
        V3D::Vector3 size;
    } parts[] = {
        {V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(1, 1, 0).direction(), 0.5f),
                              V3D::Vector3(-1.5f, 0.5f, 0)),
         V3D::Vector3(2, 1.2f, 1)},
        {V3D::CoordinateFrame(V3D::Matrix3::fromAxisAngle(V3D::Vector3(0.3f, 1, 0.2f).direction(), 2.0f),
                              V3D::Vector3(1.8f, -0.6f, 1)),
         V3D::Vector3(1.5f, 1, 2)},
    };
    // Collects the selection boxes of both parts, which are then drawn in a single call.
    VNT::AdornBoxBatch batch;
    device.clear(true, true, true);
    for (const auto& p : parts) {
        VNT::PartFrameRecord record;
        record.frame = p.frame;
        record.size = p.size;
        // Draws at once into the picture, while the next call only adds to the batch. One loop can
        // therefore serve both ways without mixing their pixels.
        VNT::DrawAdorn::partSelection(record, adorn.get(), false);
        // Takes the colour for the same flag that partSelection was given, so colour cannot cause
        // a difference.
        VNT::DrawAdorn::addSelectionBox(p.frame, p.size, batch, VNT::DrawAdorn::partSelectionColor(false));
    }
    // Has to be read before the clear that prepares the batched picture.
    const std::vector<GLubyte> barByBar = picture();
    device.clear(true, true, true);
    adorn->boxBatch(batch);
    const std::vector<GLubyte> batched = picture();
    EXPECT_GT(drawnPixels(barByBar), 150);
    // No tolerance: a left-out end that could be seen from here would change at least one pixel.
    EXPECT_EQ(differentPixels(barByBar, batched), 0);
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
