// OpenGL contexts in the shape the drawing code expects (pixel formats,
// contexts that share their objects, current context, buffer swaps, entry
// points, swap interval), made with GLX on X windows: a GL island's window
// or an unmapped window of our own. One process-wide Xlib connection of this
// layer carries every GL call; windows cross this header as X ids.
#pragma once

#include <string>

namespace win {

// What a caller asks of a pixel format.
struct PIXELFORMATDESCRIPTOR {
    int colorBits = 8;  // per channel
    int alphaBits = 0;
    int depthBits = 24;
    int stencilBits = 8;
    int samples = 0;  // multisample count; 0 or 1 asks for none
    bool doubleBuffer = true;
    bool stereo = false;
};

struct GLContext;
typedef GLContext* HGLRC;
typedef void (*PROC)();

// Opens the layer's connection on DISPLAY; false (with the reason in *error)
// when there is no display or it has no GLX.
bool glOpenDisplay(std::string* error = nullptr);

// The 1-based number of the best framebuffer configuration for the request,
// 0 when none fits. Multisampling goes through GLX_SAMPLE_BUFFERS.
int ChoosePixelFormat(const PIXELFORMATDESCRIPTOR& request);
// The X visual of a pixel format (to make an island's window with it); 0 for
// an unknown format.
unsigned long pixelFormatVisual(int format);
// The bits the pixel format really has.
bool DescribePixelFormat(int format, PIXELFORMATDESCRIPTOR* out);

// A window of the pixel format's visual, never mapped: the share window and
// the drawable of contexts that only need to exist. 0 on failure.
unsigned long createHiddenGLWindow(int format, int width, int height);
void destroyHiddenGLWindow(unsigned long window);

// A context of the pixel format; sharing its objects with `share` when given.
// Null on failure.
HGLRC wglCreateContext(int format, HGLRC share = nullptr);
bool wglDeleteContext(HGLRC context);
// Makes the context current on the X window (null context: none current).
bool wglMakeCurrent(unsigned long window, HGLRC context);
HGLRC wglGetCurrentContext();
bool SwapBuffers(unsigned long window);

// The entry point of a GL function, or null unless it belongs to the core
// library or to an extension the current context's extension strings list:
// GLX answers every name, so its answer alone says nothing.
PROC wglGetProcAddress(const char* name);

// The swap-interval function, or null when no GLX swap-control extension is
// listed (then the interval stays as the driver has it).
typedef bool (*PFNWGLSWAPINTERVALEXTPROC)(int interval);
PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalFunction();

// The GLX extension string of the screen ("" without a display).
std::string glxExtensions();
// The renderer's video memory in bytes from GLX_MESA_query_renderer; 0 when
// the extension is absent or does not answer.
long long glxRendererVideoMemory();
// The renderer's device name and its driver's version ("22.3.6") from
// GLX_MESA_query_renderer, read without a context; false when the extension
// is absent or names no device (the version stays empty when it gives none).
bool glxRendererNames(std::string* device, std::string* version);

}  // namespace win
