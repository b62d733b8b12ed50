/*
 * Puts a WGL-like interface on GLX, with all functions working on one shared GlxState.
 * glOpenDisplay fills in the connection, the screen and the list of framebuffer configurations,
 * and ChoosePixelFormat calls it by itself. Pixel formats are 1-based positions in that list, and
 * windows and contexts are made from them. A context has to be made current through wglMakeCurrent
 * before wglGetProcAddress gives out functions. The swap interval and the renderer queries depend
 * on the GLX extension string instead.
 */
#include "platform/gl/Wgl.h"

#include "platform/gl/EntryPoints.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glx.h>
// clang-format on

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#ifndef GLX_RENDERER_VIDEO_MEMORY_MESA
#define GLX_RENDERER_VIDEO_MEMORY_MESA 0x8187
#endif
#ifndef GLX_RENDERER_DEVICE_ID_MESA
#define GLX_RENDERER_DEVICE_ID_MESA 0x8184
#endif
#ifndef GLX_RENDERER_VERSION_MESA
#define GLX_RENDERER_VERSION_MESA 0x8185
#endif

namespace win {

// What an HGLRC points to. wglCreateContext allocates it and wglDeleteContext frees it together
// with the GLX context, so a handle must not be used after that.
struct GLContext {
    GLXContext glx = nullptr;
};

namespace {

// The display stays null until glOpenDisplay has succeeded, and the other functions take that as
// the sign that nothing is open. The configuration list is filled once and not reordered, so a
// pixel format number keeps its meaning.
struct GlxState {
    Display* display = nullptr;
    int screen = 0;
    std::vector<GLXFBConfig> configs;  // pixel format n is configs[n - 1]
    // The context last made current through wglMakeCurrent. Switching contexts by calling GLX
    // directly would leave this out of date.
    HGLRC current = nullptr;
};

GlxState& state() {
    static GlxState s;
    return s;
}

// Looks for a whole word, because extension names can be prefixes of others: GL_EXT_texture is
// found inside GL_EXT_texture3D, but the "3" after it rejects the match and the search goes on
// behind it. A null list contains nothing, so callers can pass the result of a GL or GLX string
// query unchecked.
bool hasWord(const char* list, const char* word) {
    if (!list || !word || !*word)
        return false;
    const std::size_t n = std::strlen(word);
    for (const char* p = list; (p = std::strstr(p, word)) != nullptr; p += n) {
        const bool startOk = p == list || *(p - 1) == ' ' || *(p - 1) == '\t' || *(p - 1) == '\n';
        const char after = p[n];
        if (startOk && (after == '\0' || after == ' ' || after == '\t' || after == '\n'))
            return true;
    }
    return false;
}

int attribute(GLXFBConfig config, int name) {
    // Starts at 0 so that the caller gets a defined value even if GLX writes nothing.
    int value = 0;
    glXGetFBConfigAttrib(state().display, config, name, &value);
    return value;
}

GLXFBConfig configOf(int format) {
    const GlxState& s = state();
    // Format 3 is configs[2]; 0, negative numbers and numbers past the end give null. Before the
    // display is open the list is empty, so each number is refused, and callers that start with
    // this check need no display check of their own.
    if (format < 1 || static_cast<std::size_t>(format) > s.configs.size())
        return nullptr;
    return s.configs[static_cast<std::size_t>(format) - 1];
}

typedef int (*SwapIntervalMesa)(unsigned int);
typedef int (*SwapIntervalSgi)(int);
typedef void (*SwapIntervalExt)(Display*, GLXDrawable, int);

// Tries the EXT, MESA and SGI extensions in that order and moves on when one is not listed or its
// function cannot be had. Negative intervals are refused at the start.
bool swapIntervalCall(int interval) {
    GlxState& s = state();
    if (!s.display || interval < 0)
        return false;
    const char* ext = glXQueryExtensionsString(s.display, s.screen);
    if (hasWord(ext, "GLX_EXT_swap_control")) {
        auto fn = reinterpret_cast<SwapIntervalExt>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        const GLXDrawable drawable = glXGetCurrentDrawable();
        // The EXT call sets the interval of a drawable, so one must be current; otherwise the
        // other extensions get their turn. It returns nothing, so true here means only that the
        // call was made.
        if (fn && drawable) {
            fn(s.display, drawable, interval);
            return true;
        }
    }
    if (hasWord(ext, "GLX_MESA_swap_control")) {
        auto fn = reinterpret_cast<SwapIntervalMesa>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (fn)
            return fn(static_cast<unsigned int>(interval)) == 0;
    }
    // The SGI extension accepts only positive intervals, so with this one alone a request for 0
    // ends in false.
    if (hasWord(ext, "GLX_SGI_swap_control") && interval > 0) {
        auto fn = reinterpret_cast<SwapIntervalSgi>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (fn)
            return fn(interval) == 0;
    }
    return false;
}

}  // namespace

bool glOpenDisplay(std::string* error) {
    GlxState& s = state();
    // Later calls return at once, so callers may repeat this freely and the configurations are not
    // added twice.
    if (s.display)
        return true;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        if (error)
            *error = "cannot open the X display";
        return false;
    }
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(d, &errorBase, &eventBase)) {
        XCloseDisplay(d);
        if (error)
            *error = "the X display has no GLX";
        return false;
    }
    // The state is set only after both checks have passed. A failed attempt leaves it untouched,
    // and a later call can try again.
    s.display = d;
    s.screen = DefaultScreen(d);
    int count = 0;
    // XFree releases just the array that GLX returned. The configurations are handles that belong
    // to the display, so the copies in the list stay valid.
    GLXFBConfig* all = glXGetFBConfigs(d, s.screen, &count);
    for (int i = 0; i < count; ++i)
        s.configs.push_back(all[i]);
    if (all)
        XFree(all);
    return true;
}

// Lets GLX filter and sort the configurations, then takes the first acceptable one and turns it
// into its number in the state's list. It returns 0 when the display cannot be opened or nothing
// passes.
int ChoosePixelFormat(const PIXELFORMATDESCRIPTOR& r) {
    if (!glOpenDisplay())
        return 0;
    const bool multisample = r.samples > 1;
    // Name and value pairs ended by None. The color, alpha, depth and stencil sizes are minimums,
    // so the chosen format can have more bits than asked for; DescribePixelFormat reports the
    // actual ones. Double buffering and stereo must match exactly.
    int attributes[] = {GLX_X_RENDERABLE,
                        True,
                        GLX_DRAWABLE_TYPE,
                        GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        GLX_X_VISUAL_TYPE,
                        GLX_TRUE_COLOR,
                        GLX_RED_SIZE,
                        r.colorBits,
                        GLX_GREEN_SIZE,
                        r.colorBits,
                        GLX_BLUE_SIZE,
                        r.colorBits,
                        GLX_ALPHA_SIZE,
                        r.alphaBits,
                        GLX_DEPTH_SIZE,
                        r.depthBits,
                        GLX_STENCIL_SIZE,
                        r.stencilBits,
                        GLX_DOUBLEBUFFER,
                        r.doubleBuffer ? True : False,
                        GLX_STEREO,
                        r.stereo ? True : False,
                        GLX_SAMPLE_BUFFERS,
                        multisample ? 1 : 0,
                        GLX_SAMPLES,
                        multisample ? r.samples : 0,
                        None};
    GlxState& s = state();
    int count = 0;
    GLXFBConfig* found = glXChooseFBConfig(s.display, s.screen, attributes, &count);
    int best = 0;
    // The first match that has a visual and, without multisampling asked
    // for, no sample buffers (GLX treats 0 as "don't care" for some drivers).
    for (int i = 0; i < count && !best; ++i) {
        XVisualInfo* vi = glXGetVisualFromFBConfig(s.display, found[i]);
        if (!vi)
            continue;
        // Only the existence of a visual matters here, since an X window cannot be made without
        // one.
        XFree(vi);
        if (!multisample && attribute(found[i], GLX_SAMPLE_BUFFERS) != 0)
            continue;
        // The number comes from comparing handles, which relies on GLX giving the same handle for
        // a configuration in both queries. A handle that is not in the list leaves best at 0, and
        // the next match is tried.
        for (std::size_t n = 0; n < s.configs.size(); ++n)
            if (s.configs[n] == found[i])
                best = static_cast<int>(n) + 1;
    }
    if (found)
        XFree(found);
    return best;
}

unsigned long pixelFormatVisual(int format) {
    const GLXFBConfig config = configOf(format);
    if (!config)
        return 0;
    XVisualInfo* vi = glXGetVisualFromFBConfig(state().display, config);
    if (!vi)
        return 0;
    const unsigned long id = vi->visualid;
    XFree(vi);
    return id;
}

bool DescribePixelFormat(int format, PIXELFORMATDESCRIPTOR* out) {
    const GLXFBConfig config = configOf(format);
    if (!config || !out)
        return false;
    // Only the red size is read, and it stands for all three color channels, just as colorBits is
    // used for all three in the request.
    out->colorBits = attribute(config, GLX_RED_SIZE);
    out->alphaBits = attribute(config, GLX_ALPHA_SIZE);
    out->depthBits = attribute(config, GLX_DEPTH_SIZE);
    out->stencilBits = attribute(config, GLX_STENCIL_SIZE);
    out->samples = attribute(config, GLX_SAMPLE_BUFFERS) ? attribute(config, GLX_SAMPLES) : 0;
    out->doubleBuffer = attribute(config, GLX_DOUBLEBUFFER) != 0;
    out->stereo = attribute(config, GLX_STEREO) != 0;
    return true;
}

unsigned long createHiddenGLWindow(int format, int width, int height) {
    const GLXFBConfig config = configOf(format);
    if (!config || width < 1 || height < 1)
        return 0;
    GlxState& s = state();
    XVisualInfo* vi = glXGetVisualFromFBConfig(s.display, config);
    if (!vi)
        return 0;
    const Window root = RootWindow(s.display, s.screen);
    XSetWindowAttributes wa{};
    // The visual may differ from that of the root window. X then rejects a window that inherits
    // its colormap or border from the parent, so both are given explicitly.
    wa.colormap = XCreateColormap(s.display, root, vi->visual, AllocNone);
    wa.border_pixel = 0;
    const Window w = XCreateWindow(s.display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                   0, vi->depth, InputOutput, vi->visual, CWColormap | CWBorderPixel, &wa);
    XFree(vi);
    // Waits until the server has handled the request, so the window id can also be used from
    // another connection once this returns.
    XSync(s.display, False);
    return w;
}

void destroyHiddenGLWindow(unsigned long window) {
    GlxState& s = state();
    if (s.display && window) {
        XDestroyWindow(s.display, window);
        XSync(s.display, False);
    }
}

HGLRC wglCreateContext(int format, HGLRC share) {
    const GLXFBConfig config = configOf(format);
    if (!config)
        return nullptr;
    // The last argument asks for direct rendering, which GLX may decline and still return a
    // context.
    GLXContext c = glXCreateNewContext(state().display, config, GLX_RGBA_TYPE, share ? share->glx : nullptr, True);
    if (!c)
        return nullptr;
    HGLRC context = new GLContext;
    context->glx = c;
    return context;
}

bool wglDeleteContext(HGLRC context) {
    GlxState& s = state();
    if (!context || !s.display)
        return false;
    // The context is released first, because GLX puts off destroying a context that is still
    // current, and the state would otherwise keep a pointer to freed memory.
    if (s.current == context) {
        glXMakeContextCurrent(s.display, None, None, nullptr);
        s.current = nullptr;
    }
    glXDestroyContext(s.display, context->glx);
    delete context;
    return true;
}

bool wglMakeCurrent(unsigned long window, HGLRC context) {
    GlxState& s = state();
    if (!s.display)
        return false;
    // The window serves for both drawing and reading. With a null context the window argument is
    // ignored and the current context is released.
    const bool ok = context ? glXMakeContextCurrent(s.display, window, window, context->glx)
                            : glXMakeContextCurrent(s.display, None, None, nullptr);
    // After a failure the recorded context stays as it was.
    if (ok)
        s.current = context;
    return ok;
}

HGLRC wglGetCurrentContext() { return state().current; }

bool SwapBuffers(unsigned long window) {
    GlxState& s = state();
    if (!s.display || !window)
        return false;
    glXSwapBuffers(s.display, window);
    return true;
}

// A name has to pass three checks: it must be known or look like a core function, a context must
// be current, and its extension must be listed. For glBindBufferARB that is
// GL_ARB_vertex_buffer_object. The context check comes before glGetString, which needs a current
// context to answer.
PROC wglGetProcAddress(const char* name) {
    const char* extension = extensionOfEntryPoint(name);
    if (!extension || !state().current)
        return nullptr;
    if (*extension && !hasWord(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extension))
        return nullptr;
    return glXGetProcAddress(reinterpret_cast<const GLubyte*>(name));
}

// Looks only at the extension string, so it gives null without a display. The function it returns
// does the real lookup at each call and can still report false.
PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalFunction() {
    const std::string ext = glxExtensions();
    if (hasWord(ext.c_str(), "GLX_EXT_swap_control") || hasWord(ext.c_str(), "GLX_MESA_swap_control") ||
        hasWord(ext.c_str(), "GLX_SGI_swap_control"))
        return &swapIntervalCall;
    return nullptr;
}

std::string glxExtensions() {
    GlxState& s = state();
    if (!s.display)
        return std::string();
    const char* ext = glXQueryExtensionsString(s.display, s.screen);
    // A std::string must not be built from a null pointer, so a missing answer becomes an empty
    // string.
    return ext ? ext : "";
}

long long glxRendererVideoMemory() {
    GlxState& s = state();
    // Without a display the extension string is empty, so passing this test also means that
    // s.display is set.
    if (!hasWord(glxExtensions().c_str(), "GLX_MESA_query_renderer"))
        return 0;
    typedef Bool (*QueryRenderer)(Display*, int, int, int, unsigned int*);
    auto fn = reinterpret_cast<QueryRenderer>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
    unsigned int mib = 0;
    if (!fn || !fn(s.display, s.screen, 0, GLX_RENDERER_VIDEO_MEMORY_MESA, &mib))
        return 0;
    // The answer is in megabytes and is widened before multiplying: 4096 would give 4294967296
    // bytes, which does not fit in 32 bits.
    return static_cast<long long>(mib) * 1024 * 1024;
}

// Both pointers must be valid, as they are written without a check. When the result is false,
// neither string has been changed.
bool glxRendererNames(std::string* device, std::string* version) {
    GlxState& s = state();
    if (!hasWord(glxExtensions().c_str(), "GLX_MESA_query_renderer"))
        return false;
    typedef const char* (*QueryString)(Display*, int, int, int);
    typedef Bool (*QueryInteger)(Display*, int, int, int, unsigned int*);
    auto text = reinterpret_cast<QueryString>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
    auto number = reinterpret_cast<QueryInteger>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
    const char* name = text ? text(s.display, s.screen, 0, GLX_RENDERER_DEVICE_ID_MESA) : nullptr;
    if (!name || !*name)
        return false;
    // The driver's own texts are short; a longer answer is cut.
    *device = std::string(name, strnlen(name, 256));
    // The version query writes three integers, so the array needs all three places; 22, 3 and 6
    // become "22.3.6".
    unsigned int parts[3] = {};
    version->clear();
    if (number && number(s.display, s.screen, 0, GLX_RENDERER_VERSION_MESA, parts))
        *version = std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
    return true;
}

}  // namespace win
