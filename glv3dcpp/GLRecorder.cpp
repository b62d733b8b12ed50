#include "GLV3D/GLRecorder.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLFunctions.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace V3D {
namespace {

// Not owned. There is a single slot, so at most one recorder receives calls at a time.
GLRecorder* activeRecorder = nullptr;
// What the recording functions call after recording: the driver's table,
// or the headless answers.
GLFunctions recordTarget;
// The table that was in use when the recorder was constructed, kept for its destructor.
GLFunctions replaced;

// How many values a call reads through its pointer argument.
int pointedCount(const char* name, const std::vector<double>& args) {
    // A call listed neither here nor below yields 0, so the values behind its pointer are not
    // recorded.
    static const struct {
        const char* name;
        int count;
    } fixed[] = {
        {"glColor4fv", 4},     {"glNormal3fv", 3},           {"glTexCoord4fv", 4},  {"glVertex2fv", 2},
        {"glVertex3fv", 3},    {"glVertex4fv", 4},           {"glLoadMatrixf", 16}, {"glMultMatrixf", 16},
        {"glLightModelfv", 4}, {"glMultiTexCoord4fvARB", 4}, {"glMaterialfv", 4},
    };
    for (const auto& f : fixed)
        if (std::strcmp(f.name, name) == 0)
            return f.count;
    // The light's parameter name decides the length, and it is the second recorded argument.
    // Reading a fixed 4 values would run past the single float passed for GL_SPOT_CUTOFF.
    if (std::strcmp(name, "glLightfv") == 0 && args.size() >= 2) {
        const auto pname = static_cast<unsigned int>(args[1]);
        if (pname == GL_SPOT_DIRECTION)
            return 3;
        if (pname == GL_SPOT_CUTOFF || pname == GL_SPOT_EXPONENT || pname == GL_CONSTANT_ATTENUATION ||
            pname == GL_LINEAR_ATTENUATION || pname == GL_QUADRATIC_ATTENUATION)
            return 1;
        return 4;
    }
    return 0;
}

// Collects one call in two steps: add sorts the arguments, and finish reads the pointed-to values
// once all the scalars that determine their number are known.
struct Recording {
    GLRecorder::Call call;
    const float* values = nullptr;

    explicit Recording(const char* name) { call.name = name; }

    // Ends the recursion of the template below when no arguments are left.
    void add() {}
    template <typename T, typename... Rest>
    void add(T first, Rest... rest) {
        addOne(first);
        add(rest...);
    }
    template <typename T>
    void addOne(T v) {
        // Numbers are stored as double and a const float pointer is remembered for finish.
        // Pointers of other types leave no trace in the record, so later arguments move up one
        // place.
        if constexpr (std::is_arithmetic_v<T>)
            call.args.push_back(static_cast<double>(v));
        else if constexpr (std::is_same_v<T, const float*>)
            values = v;
    }
    void finish() {
        if (values) {
            const int n = pointedCount(call.name.c_str(), call.args);
            for (int i = 0; i < n; ++i)
                call.args.push_back(values[i]);
        }
        // The finished call is moved into the recorder, so this object must not be used after
        // finish.
        if (activeRecorder)
            activeRecorder->record(std::move(call));
    }
};

template <typename T>
T noAnswer() {
    // For a void function the body is empty; otherwise the result is zero or null.
    if constexpr (!std::is_void_v<T>)
        return T();
}

// `args` arrives with its parentheses, so it serves as the argument list of both add and the
// forwarded call. Recording comes first, which captures the inputs before the target can change
// anything.
#define VANTOR_GL_RECORDING(ret, name, params, args, ext)                    \
    ret record_##name params {                                               \
        Recording recording_(#name);                                         \
        recording_.add args;                                                 \
        recording_.finish();                                                 \
        return recordTarget.name ? recordTarget.name args : noAnswer<ret>(); \
    }
VANTOR_GL_FUNCTIONS(VANTOR_GL_RECORDING)
#undef VANTOR_GL_RECORDING

// Headless answers of the calls that write through their pointers.
void headlessGetIntegerv(unsigned int pname, int* params) {
    // Writes one value, whichever name is asked for.
    params[0] = activeRecorder ? activeRecorder->integer(pname) : 0;
}

void headlessGetDoublev(unsigned int pname, double* params) {
    // Writes as many values as GL would for these names, because the caller's array may be no
    // larger: 16 for a matrix but 1 for an unlisted name.
    const int n = (pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX) ? 16
                  : pname == GL_VIEWPORT                                          ? 4
                  : pname == GL_DEPTH_RANGE                                       ? 2
                                                                                  : 1;
    for (int i = 0; i < n; ++i)
        params[i] = 0;
}

// Shared by buffers and fences and never reset, so names do not repeat between recorders. It
// starts at 1 because 0 is not a name GL hands out: a first request for 3 gives 1, 2 and 3.
unsigned int headlessName = 1;

void headlessGenNames(int n, unsigned int* names) {
    for (int i = 0; i < n; ++i)
        names[i] = headlessName++;
}

void headlessReadPixels(int, int, int width, int height, unsigned int format, unsigned int type, void* pixels) {
    const int components = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    const int size = (type == GL_FLOAT || type == GL_UNSIGNED_INT || type == GL_INT) ? 4
                     : (type == GL_UNSIGNED_SHORT || type == GL_SHORT)               ? 2
                                                                                     : 1;
    // Clears tightly packed pixels: 60 by 1 in GL_RGBA bytes is 60 * 1 * 4 * 1 = 240 bytes. The
    // cast comes first so that the whole product is computed as size_t.
    std::memset(pixels, 0, static_cast<std::size_t>(width) * height * components * size);
}

// Supplies the calls whose callers read results through a pointer. A null entry is answered by
// noAnswer in the recording function.
GLFunctions headlessTarget() {
    GLFunctions t;
    t.glGetIntegerv = headlessGetIntegerv;
    t.glGetDoublev = headlessGetDoublev;
    t.glReadPixels = headlessReadPixels;
    t.glGenBuffersARB = headlessGenNames;
    t.glGenFencesNV = headlessGenNames;
    return t;
}

}  // namespace

std::string GLRecorder::Call::text() const {
    std::string s = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        char number[32];
        // Gives text such as "glVertex3fv(1, 0.5, 0)"; %g keeps six significant digits, so nearby
        // values can print alike.
        std::snprintf(number, sizeof number, "%s%g", i ? ", " : "", args[i]);
        s += number;
    }
    return s + ")";
}

GLRecorder::GLRecorder(Mode mode) : mode_(mode) {
    activeRecorder = this;
    // Must be saved before rebuild, which installs the recording table over it.
    replaced = GLFunctions::current();
    rebuild();
}

GLRecorder::~GLRecorder() {
    GLFunctions::install(replaced);
    activeRecorder = nullptr;
}

GLRecorder* GLRecorder::active() { return activeRecorder; }

// Also called by GLFunctions::bind while a recorder is active, so newly loaded entry points are
// picked up without ending the recording. The saved table is left alone.
void GLRecorder::rebuild() {
    const GLFunctions driver = GLFunctions::driver();
    recordTarget = mode_ == PASS_THROUGH ? driver : headlessTarget();
    GLFunctions t;
    // Core functions always exist; an extension entry point exists when the
    // driver (passing through) or GLCaps (headless) has it.
#define VANTOR_GL_INSTALL(ret, name, params, args, ext)                                                    \
    if (!(ext) || (mode_ == PASS_THROUGH ? driver.name != nullptr : GLCaps::entryPoint(#name) != nullptr)) \
        t.name = record_##name;
    VANTOR_GL_FUNCTIONS(VANTOR_GL_INSTALL)
#undef VANTOR_GL_INSTALL
    GLFunctions::install(t);
}

int GLRecorder::integer(unsigned int pname) const {
    // An unset name reads as 0 and is not added to the map.
    const auto it = integers_.find(pname);
    return it == integers_.end() ? 0 : it->second;
}

int GLRecorder::count(const std::string& name) const {
    int n = 0;
    for (const Call& c : calls_)
        n += c.name == name;
    return n;
}

int GLRecorder::count(const std::string& name, const std::vector<double>& args) const {
    int n = 0;
    for (const Call& c : calls_) {
        // The given arguments need only match the beginning of a call: {1} matches a recorded (1,
        // 2, 3), and an empty list matches each call of that name.
        if (c.name != name || c.args.size() < args.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < args.size() && same; ++i)
            same = c.args[i] == args[i];
        n += same;
    }
    return n;
}

std::vector<std::string> GLRecorder::names() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const Call& c : calls_)
        out.push_back(c.name);
    return out;
}

std::string GLRecorder::text() const {
    // One call per line in recorded order, with a line break after the last one too.
    std::string s;
    for (const Call& c : calls_)
        s += c.text() + "\n";
    return s;
}

}  // namespace V3D
