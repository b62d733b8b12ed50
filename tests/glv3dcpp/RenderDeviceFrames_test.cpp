/*
 * Checks what RenderDevice does around its frames: triangle counts, averaged rates, buffer swaps,
 * clears, the gamma ramp, the log of init, and the reuse of vertex memory and fences. Most tests
 * drive a HeadlessDevice, then read its counters or the recorded GL calls. The clock, the mode of
 * the vertex areas and the fence pool belong to the process and not to a device, so the tests that
 * touch them also put them back.
 */
#include "glv3dcpp/AssertionRecorder.h"
#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/Milestone.h"
#include "GLV3D/VAR.h"
#include "GLV3D/VARArea.h"
#include "V3D/Log.h"
#include "V3D/Vector3.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using testing_gl::HeadlessDevice;
using V3D::RenderDevice;

// At file scope because the clock is a plain function without arguments; a test moves time by
// changing this value.
double fakeNow = 0;
double fakeClock() { return fakeNow; }

// Frames timed by a clock the test moves.
class FrameTiming : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = 100;
        RenderDevice::setClock(&fakeClock);
    }
    // The clock is set through a static function, so one left in place would also time the devices
    // of later tests.
    void TearDown() override { RenderDevice::setClock(nullptr); }
};

TEST(RenderDeviceFrames, PrimitivesCountTheirTriangles) {
    // Vertices left over from a whole shape do not count: 7 vertices hold one quad, so 2
    // triangles, and as a quad strip they hold two quads, so 4. A strip or fan gives two fewer
    // than its vertices, and lines and points count one each.
    const struct {
        RenderDevice::Primitive primitive;
        int vertices;
        int triangles;
    } cases[] = {
        {RenderDevice::TRIANGLES, 300, 100}, {RenderDevice::TRIANGLE_STRIP, 300, 298},
        {RenderDevice::QUADS, 7, 2},         {RenderDevice::TRIANGLE_FAN, 5, 3},
        {RenderDevice::QUAD_STRIP, 7, 4},    {RenderDevice::LINES, 5, 2},
        {RenderDevice::LINE_STRIP, 5, 4},    {RenderDevice::POINTS, 3, 3},
    };
    for (const auto& c : cases) {
        HeadlessDevice h;
        h.device.beginFrame();
        h.device.beginPrimitive(c.primitive);
        for (int i = 0; i < c.vertices; ++i)
            h.device.sendVertex(V3D::Vector3(static_cast<float>(i), 0, 0));
        h.device.endPrimitive();
        EXPECT_EQ(h.device.getTriangleCount(), c.triangles) << "primitive " << c.primitive;
        // Each vertex is sent to OpenGL, including those left over that add no triangle.
        EXPECT_EQ(h.recorder->count("glVertex3fv"), c.vertices);
        EXPECT_EQ(h.recorder->count("glEnd"), 1);
        h.device.endFrame();
    }
}

TEST_F(FrameTiming, FramesAtTheSameInstantUseATinyStepAndTheSmallestBlend) {
    HeadlessDevice h;
    for (int frame = 0; frame < 2; ++frame) {
        // The clock stands still, so the measured time is 0; the tiny step used instead keeps the
        // rates finite.
        h.device.beginFrame();
        h.device.countTriangles(RenderDevice::TRIANGLES, 30);
        h.device.endFrame();
    }
    // dt = 0.0001 s (10000 frames a second), blend 0.07, twice.
    const double rate1 = 0.07 * 10000;
    // The averages start at 0, so the first frame gives 700 and the second 700 + 0.07 * 9300 =
    // 1351.
    const double rate2 = rate1 + 0.07 * (10000 - rate1);
    EXPECT_DOUBLE_EQ(h.device.getFrameRate(), rate2);
    const double count1 = 0.07 * 10;
    EXPECT_DOUBLE_EQ(h.device.getTrianglesPerFrame(), count1 + 0.07 * (10 - count1));
    // 30 vertices are 10 triangles, or 100000 a second at this step: 7000 after the first frame,
    // 13510 after the second.
    EXPECT_DOUBLE_EQ(h.device.getTriangleRate(), 0.07 * 100000 + 0.07 * (100000 - 0.07 * 100000));
}

TEST_F(FrameTiming, BlendFollowsTheFrameTimeBetweenItsLimits) {
    // The blend is the frame time held between 0.07 and 1. A frame of 0.5 s gives 0.5 * 2 = 1
    // frame a second; one of 2 s is taken over whole and gives 0.5.
    const struct {
        double dt;
        double blend;
    } cases[] = {{0.01, 0.07}, {0.07, 0.07}, {0.5, 0.5}, {1.0, 1.0}, {2.0, 1.0}};
    for (const auto& c : cases) {
        HeadlessDevice h;
        // The device takes its starting time when it is made, so the clock moves after that and
        // before the frame.
        fakeNow += c.dt;
        h.device.beginFrame();
        h.device.countTriangles(RenderDevice::TRIANGLES, 30);
        h.device.endFrame();
        // The clock's sums make dt inexact in its last bits.
        EXPECT_NEAR(h.device.getFrameRate(), c.blend * (1 / c.dt), 1e-9) << c.dt;
        EXPECT_NEAR(h.device.getTrianglesPerFrame(), c.blend * 10, 1e-9) << c.dt;
        fakeNow += 1;  // the next device starts its clock here
    }
}

TEST(RenderDeviceFrames, AutomaticSwapsHappenAtTheNextFrame) {
    HeadlessDevice h;
    ASSERT_TRUE(h.device.swapBuffersAutomatically());
    h.device.beginFrame();
    h.device.endFrame();
    // endFrame only marks the swap as pending; the next beginFrame carries it out.
    EXPECT_EQ(h.window.swaps, 0);
    EXPECT_TRUE(h.device.swapGLBuffersPending());
    h.device.beginFrame();
    EXPECT_EQ(h.window.swaps, 1);
    h.device.endFrame();
    // Turning automatic swapping off carries out the pending swap at once.
    h.device.setSwapBuffersAutomatically(false);
    EXPECT_EQ(h.window.swaps, 2);
    h.device.beginFrame();
    h.device.endFrame();
    h.device.beginFrame();
    h.device.endFrame();
    // With automatic swapping off, two more frames leave the count where it was.
    EXPECT_EQ(h.window.swaps, 2);
    // Frames push and pop in pairs; a depth above 0 would mean that one of them left a state
    // behind.
    EXPECT_EQ(h.device.stateStackDepth(), 0);
}

TEST(RenderDeviceFrames, ClearTurnsMasksOnForTheClearOnly) {
    HeadlessDevice h;
    h.device.setColorWrite(false);
    // Removes the mask call made by setColorWrite, since the checks below go by position in the
    // list.
    h.recorder->clear();
    h.device.clear(true, false, false);
    EXPECT_EQ(h.recorder->names(), (std::vector<std::string>{"glColorMask", "glGetIntegerv", "glClear", "glStencilMask",
                                                             "glColorMask", "glColor4fv", "glNormal3fv"}))
        << h.recorder->text();
    // The clear opens red, green and blue but leaves alpha masked; the fifth call closes all four
    // again.
    EXPECT_EQ(h.recorder->calls()[0].args, (std::vector<double>{1, 1, 1, 0}));
    EXPECT_EQ(h.recorder->calls()[2].args, (std::vector<double>{GL_COLOR_BUFFER_BIT}));
    EXPECT_EQ(h.recorder->calls()[4].args, (std::vector<double>{0, 0, 0, 0}));
    // The mask was opened in OpenGL for the clear alone, so the device must still report colour
    // writing as off.
    EXPECT_FALSE(h.device.colorWrite());
}

TEST(RenderDeviceFrames, GammaRampFollowsBrightnessAndIsClamped) {
    const auto one = RenderDevice::gammaRamp(1, 1);
    ASSERT_EQ(one.size(), 256u);
    // Entry i stands for (i + 1) / 256, so entry 127 is 0.5 * 65535 + 0.5 = 32768.
    EXPECT_EQ(one[0], 256);  // 1/256 * 65535 + 0.5 = 256.5
    EXPECT_EQ(one[127], 32768);
    EXPECT_EQ(one[255], 65535);
    const auto bright = RenderDevice::gammaRamp(2, 1);
    // At brightness 2 entry 127 just reaches the top and entry 200 would pass it; without the
    // clamp it would not fit into 16 bits.
    EXPECT_EQ(bright[127], 65535);
    EXPECT_EQ(bright[200], 65535);
    EXPECT_EQ(RenderDevice::gammaRamp(0, 1)[10], 0);
}

TEST(RenderDeviceFrames, InitLogsItsSectionDriverAndBitsTable) {
    char name[] = "/tmp/vantor-device-log-XXXXXX";
    // mkstemp creates the file and fills in its name; the descriptor is closed because the log
    // opens the file by name.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        testing_gl::describeDriver(testing_gl::usualExtensions());
        V3D::GLRecorder recorder;
        recorder.setInteger(GL_MAX_TEXTURE_UNITS_ARB, 4);
        recorder.setInteger(GL_DEPTH_BITS, 16);
        // No stencil bits make the table say UNSUPPORTED, yet init still succeeds.
        recorder.setInteger(GL_STENCIL_BITS, 0);
        testing_gl::RecordingWindow window(320, 240);
        // The log ends with this block, before the file is read below, so that its text has been
        // written out.
        V3D::Log log(name);
        RenderDevice device;
        EXPECT_TRUE(device.init(&window, &log));
        EXPECT_EQ(device.numTextureUnits(), 4);
        EXPECT_EQ(window.caption(), "3D");
        EXPECT_EQ(window.renderDevice, &device);
        EXPECT_EQ(window.gammaRamp.size(), 256u);
        EXPECT_EQ(device.getCardDescription(), "Test Renderer " + V3D::GLCaps::driverVersion());
        // No HeadlessDevice is used here, so the test must reset GLCaps itself, after
        // driverVersion() has been asked.
        V3D::GLCaps::resetForTesting();
    }
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(name);
    const std::string log = text.str();
    for (const char* line : {"\n    ###    Initialization    ###\n", "\nGL Vendor:      Test Vendor\n",
                             "\nGL Renderer:    Test Renderer\n", "\nDone initializing RenderDevice.\n",
                             "\nDepth         16 bits   24 bits   16 bits   ok\n",
                             "\nStencil        8 bits    8 bits    0 bits   UNSUPPORTED\n",
                             "\nnumTextureUnits                       = 4\n"})
        EXPECT_NE(log.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << log;
}

TEST(RenderDeviceFrames, ArraysOfOneBlockMustShareTheirArea) {
    HeadlessDevice h;
    V3D::VARArea::resetModeForTesting();
    testing_gl::AssertionRecorder reports;
    {
        const std::vector<V3D::Vector3> three(3);
        const auto a = V3D::VARArea::create(64);
        const auto b = V3D::VARArea::create(64);
        const V3D::VAR inA(three, a), inB(three, b);
        h.device.beginIndexedPrimitives();
        // The first array fixes the area for the block and is accepted; the normals below come
        // from the other area and cause the one report.
        h.device.setVertexArray(inA);
        EXPECT_TRUE(reports.messages().empty());
        h.device.setNormalArray(inB);
        h.device.endIndexedPrimitives();
    }
    EXPECT_EQ(reports.messages(),
              std::vector<std::string>{"glv3dcpp/RenderDevice: All vertex arrays used within a single "
                                       "begin/endIndexedPrimitive block must share the same VARArea."});
    // The arrays and area references ended with the block above, so no test object still holds an
    // area when they are freed.
    V3D::VARArea::cleanupAllVARAreas();
    V3D::VARArea::resetModeForTesting();
}

TEST(RenderDeviceFrames, MainMemoryAreasWaitForTheDriverBeforeReuse) {
    const struct {
        const char* extensions;
        const char* waitCall;
    } cases[] = {
        {"GL_ARB_multitexture", "glFinish"},
        {"GL_ARB_multitexture GL_NV_fence", "glFinishFenceNV"},
    };
    for (const auto& c : cases) {
        HeadlessDevice h(c.extensions);
        V3D::VARArea::resetModeForTesting();
        {
            const std::vector<V3D::Vector3> three(3);
            const auto area = V3D::VARArea::create(64);
            // Neither driver in the table names the vertex buffer extension, so the area lies in
            // main memory.
            ASSERT_EQ(V3D::VARArea::mode(), V3D::VARArea::MAIN_MEMORY);
            const V3D::VAR v(three, area);
            const std::uint16_t indices[3] = {0, 1, 2};
            h.device.beginIndexedPrimitives();
            h.device.setVertexArray(v);
            h.device.sendIndices(RenderDevice::TRIANGLES, 3, indices);
            h.device.endIndexedPrimitives();
            EXPECT_EQ(h.recorder->count("glDrawElements", {GL_TRIANGLES, 3, GL_UNSIGNED_SHORT}), 1);
            // Ending the block leaves a milestone on the area, which marks when the driver has
            // finished reading it. The test stops here if there is none, as the next lines use it.
            ASSERT_TRUE(area->milestone());
            EXPECT_EQ(area->milestone()->name(), "VAR Milestone");
            EXPECT_TRUE(area->milestone()->isSet());
            EXPECT_EQ(h.device.getTriangleCount(), 1);
            // Only the calls made by reset() should be counted: it must wait before the memory may
            // be written again, through the fence if there is one, else through glFinish.
            h.recorder->clear();
            area->reset();
            EXPECT_EQ(h.recorder->count(c.waitCall), 1) << c.extensions << "\n" << h.recorder->text();
            EXPECT_FALSE(area->milestone());
        }
        V3D::VARArea::cleanupAllVARAreas();
        V3D::VARArea::resetModeForTesting();
        // The pool outlives the device, so it is emptied while this case's recorder still takes
        // the GL calls.
        V3D::Milestone::clearFencePool();
    }
}

TEST(RenderDeviceFrames, FencesAreMadeTenAtATimeAndTwentyAreKept) {
    HeadlessDevice h("GL_ARB_multitexture GL_NV_fence");
    V3D::Milestone::clearFencePool();
    {
        std::vector<V3D::MilestoneRef> held;
        for (int i = 0; i < 21; ++i)
            held.push_back(h.device.createMilestone("m"));
        // A batch is made for the 1st, 11th and 21st milestone: 30 fences, of which 21 are held
        // and 9 wait in the pool.
        EXPECT_EQ(h.recorder->count("glGenFencesNV", {10}), 3);
        EXPECT_EQ(V3D::Milestone::pooledFenceCount(), 9);
    }
    // The 21 fences return to the 9 in the pool; 20 of the 30 are kept and the other 10 are
    // deleted one at a time.
    EXPECT_EQ(V3D::Milestone::pooledFenceCount(), 20);
    EXPECT_EQ(h.recorder->count("glDeleteFencesNV", {1}), 10);
    V3D::Milestone::clearFencePool();
}

}  // namespace
