// renderbench [--bricks N] [--frames N] [--aggregate N] [--shadows] [--backend gl|scenegraph|both]
//
// Generates a place of N static bricks (100 a row, four colours), draws it
// through the OpenGL view in a 640x480 GL window until aggregation has
// settled, then times the given frames and prints
//     renderbench view ms_per_frame=... draw_calls=... triangles=... shadow_triangles=...
// (with --shadows the sun's stencil shadows are drawn and shadow_triangles
// counts the shadow volumes' triangles of the last frame)
// and, in the same window, the floor: the same boxes as one instanced draw,
//     renderbench floor ms_per_frame=... draw_calls=1 triangles=...
// With the scene-graph back end the same place is drawn by the scene-graph
// view in a 640x480 game window, the engine's triangles split by pass,
//     renderbench scenegraph ms_per_frame=... triangles=... base_triangles=...
//         shadow_triangles=... light_triangles=... sub_entities=...
// and, with both back ends (the default), the ratios of the times
//     renderbench ratios scenegraph_to_view=... scenegraph_to_floor=... view_to_floor=...
// Run it under Xvfb (llvmpipe) or on a display; it is not a timed test.

#include "BenchHost.h"
#include "platform/win/HelpAndVersion.h"
#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/view/ViewV3D.h"

#include "characters/registerCharacters.h"
#include "core/Creatable.h"
#include "core/content/ContentProvider.h"
#include "platform/uitest/GameWindow.h"
#include "platform/uitest/Screen.h"
#include "platform/window/BackendBootstrap.h"
#include "world/camera/Camera.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include "GLV3D/GLFunctions.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/VARArea.h"
#include "GLV3D/Win32Window.h"
#include "V3D/Log.h"
#include "V3D/System.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 640, kHeight = 480;
const int kPerRow = 100;
const float kStepX = 5.0f, kStepZ = 3.0f;

struct Options {
    int bricks = 10000, frames = 50, aggregate = 64;
    bool shadows = false;
    bool openGL = true, sceneGraph = true;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shadows") {
            o.shadows = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        if (a == "--backend") {
            const std::string backend = argv[++i];
            if (backend != "gl" && backend != "scenegraph" && backend != "both")
                return false;
            o.openGL = backend != "scenegraph";
            o.sceneGraph = backend != "gl";
            continue;
        }
        const int value = std::atoi(argv[++i]);
        if (a == "--bricks" && value >= 1 && value <= 100000)
            o.bricks = value;
        else if (a == "--frames" && value >= 1 && value <= 100000)
            o.frames = value;
        else if (a == "--aggregate" && value >= 1 && value <= 1000)
            o.aggregate = value;
        else
            return false;
    }
    return true;
}

V3D::Vector3 brickAt(int i) { return V3D::Vector3(float(i % kPerRow) * kStepX, 0.6f, -float(i / kPerRow) * kStepZ); }

// Looks at the whole field from above its near corner.
V3D::CoordinateFrame overview(int bricks) {
    const int rows = (bricks + kPerRow - 1) / kPerRow;
    const V3D::Vector3 centre(float(kPerRow - 1) * kStepX / 2, 0, -float(rows - 1) * kStepZ / 2);
    V3D::CoordinateFrame frame(centre + V3D::Vector3(0, 250, 250));
    frame.lookAt(centre, V3D::Vector3(0, 1, 0));
    return frame;
}

void generate(VNT::DataModel& game, int bricks) {
    const int colours[] = {21, 23, 24, 28};
    VNT::Workspace* workspace = game.getWorkspace();
    for (int i = 0; i < bricks; ++i) {
        auto part = VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>();
        part->setSize(V3D::Vector3(4, 1.2f, 2));
        part->setAnchored(true);
        part->setBrickColor(VNT::BrickColor(colours[i % 4]));
        part->setCoordinateFrame(V3D::CoordinateFrame(brickAt(i)));
        part->setParent(workspace);
    }
    auto camera = VNT::Creatable<VNT::Instance>::createInstance<VNT::Camera>();
    camera->setCoordinateFrame(overview(bricks));
    camera->setParent(workspace);
    workspace->setCurrentCamera(camera.get());
    // Placed parts count as moving for a number of steps; the steps of a
    // running world let them settle, and only settled parts are merged.
    for (int step = 0; step < 64; ++step)
        workspace->IMovingManager::tick();
}

double now() { return V3D::System::getTick(); }

// The floor: one instanced draw of the boxes, placed by the instance number.
struct Floor {
    bool ok = false;
    GLuint program = 0, buffer = 0;
    int trianglesPerBox = 12;

    template <class F>
    static F entry(const char* name) {
        return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
    }

    bool build() {
        auto createShader = entry<PFNGLCREATESHADERPROC>("glCreateShader");
        auto shaderSource = entry<PFNGLSHADERSOURCEPROC>("glShaderSource");
        auto compileShader = entry<PFNGLCOMPILESHADERPROC>("glCompileShader");
        auto createProgram = entry<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
        auto attachShader = entry<PFNGLATTACHSHADERPROC>("glAttachShader");
        auto linkProgram = entry<PFNGLLINKPROGRAMPROC>("glLinkProgram");
        auto getProgramiv = entry<PFNGLGETPROGRAMIVPROC>("glGetProgramiv");
        auto genBuffers = entry<PFNGLGENBUFFERSPROC>("glGenBuffers");
        auto bindBuffer = entry<PFNGLBINDBUFFERPROC>("glBindBuffer");
        auto bufferData = entry<PFNGLBUFFERDATAPROC>("glBufferData");
        if (!createShader || !shaderSource || !compileShader || !createProgram || !attachShader || !linkProgram ||
            !getProgramiv || !genBuffers || !bindBuffer || !bufferData ||
            !entry<PFNGLDRAWARRAYSINSTANCEDPROC>("glDrawArraysInstanced"))
            return false;
        const char* vertex =
            "#version 140\n"
            "in vec3 corner;\n"
            "uniform mat4 viewProjection;\n"
            "out vec3 tint;\n"
            "void main() {\n"
            "  vec3 at = vec3(float(gl_InstanceID % 100) * 5.0, 0.6, -float(gl_InstanceID / 100) * 3.0);\n"
            "  tint = vec3(0.5 + 0.5 * corner.y, 0.2, 0.2);\n"
            "  gl_Position = viewProjection * vec4(at + corner * vec3(2.0, 0.6, 1.0), 1.0);\n"
            "}\n";
        const char* fragment = "#version 140\n"
                               "in vec3 tint;\n"
                               "out vec4 colour;\n"
                               "void main() { colour = vec4(tint, 1.0); }\n";
        const GLuint vs = createShader(GL_VERTEX_SHADER), fs = createShader(GL_FRAGMENT_SHADER);
        shaderSource(vs, 1, &vertex, nullptr);
        shaderSource(fs, 1, &fragment, nullptr);
        compileShader(vs);
        compileShader(fs);
        program = createProgram();
        attachShader(program, vs);
        attachShader(program, fs);
        entry<PFNGLBINDATTRIBLOCATIONPROC>("glBindAttribLocation")(program, 0, "corner");
        linkProgram(program);
        GLint linked = 0;
        getProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            return false;
        // 12 triangles of a unit box.
        const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
        std::vector<float> vertices;
        for (const auto& f : faces)
            for (int k : {0, 1, 2, 0, 2, 3})
                vertices.insert(vertices.end(), c[f[k]], c[f[k]] + 3);
        genBuffers(1, &buffer);
        bindBuffer(GL_ARRAY_BUFFER, buffer);
        bufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        bindBuffer(GL_ARRAY_BUFFER, 0);
        ok = true;
        return true;
    }

    void draw(int bricks, const float viewProjection[16]) {
        auto useProgram = entry<PFNGLUSEPROGRAMPROC>("glUseProgram");
        auto bindBuffer = entry<PFNGLBINDBUFFERPROC>("glBindBuffer");
        auto enableAttrib = entry<PFNGLENABLEVERTEXATTRIBARRAYPROC>("glEnableVertexAttribArray");
        auto disableAttrib = entry<PFNGLDISABLEVERTEXATTRIBARRAYPROC>("glDisableVertexAttribArray");
        auto attribPointer = entry<PFNGLVERTEXATTRIBPOINTERPROC>("glVertexAttribPointer");
        auto uniformLocation = entry<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
        auto uniformMatrix = entry<PFNGLUNIFORMMATRIX4FVPROC>("glUniformMatrix4fv");
        auto drawInstanced = entry<PFNGLDRAWARRAYSINSTANCEDPROC>("glDrawArraysInstanced");
        glClearColor(0.5f, 0.5f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        useProgram(program);
        uniformMatrix(uniformLocation(program, "viewProjection"), 1, GL_FALSE, viewProjection);
        bindBuffer(GL_ARRAY_BUFFER, buffer);
        enableAttrib(0);
        attribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        drawInstanced(GL_TRIANGLES, 0, 36, bricks);
        disableAttrib(0);
        bindBuffer(GL_ARRAY_BUFFER, 0);
        useProgram(0);
    }
};

// Column-major projection times view of a camera frame (60 degree field,
// near 0.5, far 2000).
void viewProjection(const V3D::CoordinateFrame& eye, float out[16]) {
    const float aspect = float(kWidth) / float(kHeight), n = 0.5f, f = 2000.0f;
    const float t = 1.0f / std::tan(3.14159265f / 6.0f);
    const float p[16] = {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
    // The view matrix: the inverse of the eye frame.
    const V3D::Matrix3& r = eye.rotation;
    float v[16] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[j * 4 + i] = r[j][i];
    for (int i = 0; i < 3; ++i)
        v[12 + i] = -(r[0][i] * eye.translation.x + r[1][i] * eye.translation.y + r[2][i] * eye.translation.z);
    v[15] = 1;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += p[k * 4 + rr] * v[c * 4 + k];
            out[c * 4 + rr] = s;
        }
}

// The frame times of the back ends that ran (negative for none).
struct Times {
    double view = -1, floor = -1, sceneGraph = -1;
};

// The OpenGL view in a GL window until aggregation has settled, timed;
// then, in the same window, the floor.
void drawOpenGL(const std::shared_ptr<VNT::DataModel>& game, const Options& o, Times& times) {
    V3D::GWindow::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.multisamples = 1;
    auto window = std::make_unique<V3D::Win32Window>(settings);
    uitest::Screen::pump();
    window->makeCurrent();
    glViewport(0, 0, kWidth, kHeight);
    V3D::Log log("/dev/null");
    V3D::RenderDevice device;
    device.init(window.get(), &log);
    {
        // As the game window does: meshes are built for the OpenGL
        // view, with shadow geometry when shadows are drawn.
        VNT::ViewNew::setOpenGLPathActive(true);
        VNT::ViewNew::setStencilShadowsEnabled(o.shadows);
        VNT::ViewNew::ViewV3D view(game, o.aggregate);
        view.setQuality(100, 100, o.shadows, 0);
        // Frames until aggregation has nothing left to merge.
        std::size_t drawn = 0;
        for (int warm = 0; warm < 200; ++warm) {
            device.beginFrame();
            view.render(device);
            device.endFrame();
            if (warm > 2 && view.scene().chunks.size() == drawn)
                break;
            drawn = view.scene().chunks.size();
        }
        const double start = now();
        for (int frame = 0; frame < o.frames; ++frame) {
            device.beginFrame();
            view.render(device);
            device.endFrame();
        }
        V3D::GLFunctions::current().glFinish();
        times.view = (now() - start) * 1000.0 / o.frames;
        std::printf("renderbench view ms_per_frame=%.2f draw_calls=%d triangles=%d shadow_triangles=%d\n", times.view,
                    view.scene().stats().opaqueItems, view.scene().stats().triangles,
                    view.scene().stats().shadowVolumeTriangles);
    }
    V3D::VARArea::cleanupAllVARAreas();
    device.setSwapBuffersAutomatically(false);
    device.cleanup();
    window->renderDevice = nullptr;
    window->makeCurrent();

    Floor floor;
    if (!floor.build()) {
        std::printf("renderbench floor unavailable (no instanced drawing)\n");
        return;
    }
    float matrix[16];
    viewProjection(overview(o.bricks), matrix);
    const double start = now();
    for (int frame = 0; frame < o.frames; ++frame) {
        floor.draw(o.bricks, matrix);
        window->swapGLBuffers();
    }
    glFinish();
    times.floor = (now() - start) * 1000.0 / o.frames;
    std::printf("renderbench floor ms_per_frame=%.2f draw_calls=1 triangles=%d\n", times.floor,
                o.bricks * floor.trianglesPerBox);
}

// The scene-graph view in a game window, as the game draws it: the engine
// started in the window's native island, meshes built for the scene graph.
// The first frames build every chunk's sub-mesh and material; the timed
// frames end with the engine's window update (its buffer swap).
void drawSceneGraph(const std::shared_ptr<VNT::DataModel>& game, const Options& o, Times& times) {
    uitest::GameWindow window(kWidth, kHeight);
    VNT::SceneGraphWindow sceneGraph(window.island, kWidth, kHeight, "/dev/null");
    VNT::ViewNew::setOpenGLPathActive(false);
    VNT::ViewNew::setStencilShadowsEnabled(o.shadows);
    std::unique_ptr<VNT::ViewBase> view = sceneGraph.makeView(game);
    view->setQuality(100, 100, o.shadows, 0);
    for (int warm = 0; warm < 3; ++warm) {
        sceneGraph.render(*view);
        uitest::Screen::pump();
    }
    const double start = now();
    for (int frame = 0; frame < o.frames; ++frame)
        sceneGraph.render(*view);
    times.sceneGraph = (now() - start) * 1000.0 / o.frames;
    const VNT::ViewBase::PassTriangles passes = view->lastFramePassTriangles();
    std::printf("renderbench scenegraph ms_per_frame=%.2f triangles=%d base_triangles=%d shadow_triangles=%d "
                "light_triangles=%d sub_entities=%zu\n",
                times.sceneGraph, view->lastFrameTriangles(), passes.basePass, passes.shadowVolumes, passes.lightPasses,
                Ogre::sceneSubEntityCount(sceneGraph.engine()));
}

}  // namespace

const char kUsage[] =
    "usage: renderbench [--bricks N] [--frames N] [--aggregate N] [--shadows] [--backend gl|scenegraph|both]\n"
    "       renderbench --help | --version\n"
    "Draws a generated place of N bricks through the OpenGL view on the X display and\n"
    "prints its time per frame beside one instanced draw of the same boxes, and through\n"
    "the scene-graph view with its triangles by pass (both back ends unless --backend\n"
    "names one); with --shadows the sun's stencil shadows are drawn too.\n";

int main(int argc, char** argv) {
    const int answered = win::answerHelpOrVersion(argc, argv, "renderbench", kUsage, VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << kUsage;
        return 2;
    }
    std::printf("%s\n", bench::hostLine().c_str());
#ifdef VANTOR_CONTENT_FOLDER
    VNT::ContentProvider::setAssetFolder(VANTOR_CONTENT_FOLDER);
#endif
    VNT::registerCharacters();
    if (!win::installBackend("x11")) {
        std::cerr << "renderbench: no X display\n";
        return 1;
    }
    int status = 0;
    try {
        std::shared_ptr<VNT::DataModel> game = VNT::DataModel::create(false);
        struct Closer {
            std::shared_ptr<VNT::DataModel> game;
            ~Closer() { VNT::DataModel::close(game, true); }
        } closer{game};
        VNT::DataModel::Lock lock(game);
        generate(*game, o.bricks);
        Times times;
        if (o.openGL)
            drawOpenGL(game, o, times);
        if (o.sceneGraph)
            drawSceneGraph(game, o, times);
        if (times.sceneGraph > 0 && times.view > 0 && times.floor > 0)
            std::printf("renderbench ratios scenegraph_to_view=%.2f scenegraph_to_floor=%.2f view_to_floor=%.2f\n",
                        times.sceneGraph / times.view, times.sceneGraph / times.floor, times.view / times.floor);
    } catch (const std::exception& e) {
        std::cerr << "renderbench: " << e.what() << "\n";
        status = 1;
    }
    V3D::Win32Window::destroyShareWindow();
    win::uninstallBackend();
    return status;
}
