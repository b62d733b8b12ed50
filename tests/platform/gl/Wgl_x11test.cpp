/*
 * Runs the wgl layer against a real display: drawing into an island's back buffer, looking up
 * entry points, sharing objects between contexts and refusing bad pixel formats. The fixture
 * chooses the pixel format before each test, open() then makes the island and a current context,
 * and teardown releases that context. GL calls need a current context, so they come only after
 * open() or after a test has made its own context current.
 */
#include "GLIsland.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <string>

namespace {

class Wgl : public xt::GLIsland {};

TEST_F(Wgl, IslandContextDrawsIntoTheBackBuffer) {
    open(64, 48);
    // A context's viewport takes the size of the window it is first made current on, so this also
    // proves that the island has the size asked for.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The pixel is read before the swap, because the back buffer's content is undefined after it.
    glReadBuffer(GL_BACK);
    GLubyte pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_TRUE(win::SwapBuffers(xwindow));

    win::PIXELFORMATDESCRIPTOR got;
    ASSERT_TRUE(win::DescribePixelFormat(format, &got));
    EXPECT_EQ(got.colorBits, 8);
    EXPECT_GE(got.depthBits, 24);
    EXPECT_TRUE(got.doubleBuffer);
    EXPECT_EQ(got.samples, 0);
}

TEST_F(Wgl, EntryPointsFollowTheExtensionString) {
    open(32, 32);
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool hasVbo = extensions.find("GL_ARB_vertex_buffer_object") != std::string::npos;
    // Compared both ways: the function must be found when the extension is listed and be null when
    // it is not.
    EXPECT_EQ(win::wglGetProcAddress("glGenBuffersARB") != nullptr, hasVbo);
    // GLX answers any name; these are not offered.
    EXPECT_EQ(win::wglGetProcAddress("glIsRenderBufferEXT"), nullptr);
    EXPECT_EQ(win::wglGetProcAddress("glNoSuchFunctionARB"), nullptr);
    EXPECT_EQ(win::wglGetProcAddress("wglAllocateMemoryNV"), nullptr);
    if (extensions.find("GL_NV_fence") == std::string::npos) {
        EXPECT_EQ(win::wglGetProcAddress("glGenFencesNV"), nullptr);
    }
    // Core functions are always there.
    EXPECT_NE(win::wglGetProcAddress("glDrawRangeElements"), nullptr);
    // The swap interval exists only with a swap-control extension.
    const std::string glx = win::glxExtensions();
    // The bare suffix matches the EXT, MESA and SGI variants of the extension alike.
    const bool swapControl = glx.find("_swap_control") != std::string::npos;
    EXPECT_EQ(win::wglSwapIntervalFunction() != nullptr, swapControl);
}

TEST_F(Wgl, ContextsShareTheirObjectsThroughTheHiddenWindow) {
    const unsigned long hidden = win::createHiddenGLWindow(format, 16, 16);
    ASSERT_NE(hidden, 0u);
    win::HGLRC share = win::wglCreateContext(format);
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(win::wglMakeCurrent(hidden, share));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name becomes a texture only once it is bound; without this, glIsTexture below
    // would be false even in a sharing context.
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLubyte texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // Completes the upload before another context looks at the texture.
    glFinish();

    open(32, 32);
    // open() made a context that shares nothing, so it is released and replaced. The new one goes
    // into the fixture's field, which leaves its deletion to TearDown.
    win::wglMakeCurrent(0, nullptr);
    win::wglDeleteContext(context);
    context = win::wglCreateContext(format, share);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(win::wglMakeCurrent(xwindow, context));
    EXPECT_EQ(win::wglGetCurrentContext(), context);
    EXPECT_TRUE(glIsTexture(texture));

    win::wglMakeCurrent(0, nullptr);
    // Deleted only once no context is current, and before the hidden window it was used on is
    // destroyed.
    win::wglDeleteContext(share);
    win::destroyHiddenGLWindow(hidden);
}

TEST_F(Wgl, UnknownPixelFormatsAreRefused) {
    EXPECT_EQ(win::pixelFormatVisual(0), 0u);
    EXPECT_EQ(win::wglCreateContext(100000), nullptr);
    EXPECT_EQ(win::createHiddenGLWindow(-1, 16, 16), 0u);
    win::PIXELFORMATDESCRIPTOR impossible;
    // No format offers this many colour bits, and 0 is the answer for no match; pixelFormatVisual
    // refuses that same 0 above.
    impossible.colorBits = 64;
    EXPECT_EQ(win::ChoosePixelFormat(impossible), 0);
}

}  // namespace
