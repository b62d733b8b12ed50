/*
 * Finds out once what the current OpenGL driver offers and answers later questions from that
 * snapshot. Strings, limits and a procedure lookup are gathered into a DriverFacts, from which
 * initFromFacts fills one shared State and one Flags object: cached texts first, then entry
 * points, the extension set, feature flags, texture limits and finally the driver bug checks. That
 * order matters, because each stage reads what earlier ones stored. Supplying facts directly, with
 * canDraw left false, runs the same logic without the drawing probes. The guards loadedExtensions
 * and bugsChecked make repeated calls return at once.
 */
#include "GLV3D/GLCaps.h"

#include "V3D/Log.h"
#include "glv3dcpp/GLAssert.h"
#include "platform/gl/Wgl.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace V3D {
namespace {

const char* const kSource = "glv3dcpp/GLCaps";

// A name's position here is also its slot in State::entryPoints, so both are walked with the same
// index. Apart from that the order carries no meaning.
const char* const kEntryPoints[] = {
    "glMultiTexCoord2fARB",
    "glMultiTexCoord1fARB",
    "glMultiTexCoord2fvARB",
    "glMultiTexCoord3fvARB",
    "glMultiTexCoord4fvARB",
    "glMultiTexCoord1dARB",
    "glMultiTexCoord2dvARB",
    "glMultiTexCoord3dvARB",
    "glMultiTexCoord4dvARB",
    "glActiveTextureARB",
    "glClientActiveTextureARB",
    "glBlendEquationEXT",
    "wglSwapIntervalEXT",
    "wglChoosePixelFormatARB",
    "wglAllocateMemoryNV",
    "wglFreeMemoryNV",
    "glVertexArrayRangeNV",
    "glCompressedTexImage2DARB",
    "glGetCompressedTexImageARB",
    "glGenFencesNV",
    "glDeleteFencesNV",
    "glSetFenceNV",
    "glFlushVertexArrayRangeNV",
    "glFinishFenceNV",
    "glGenProgramsARB",
    "glBindProgramARB",
    "glDeleteProgramsARB",
    "glProgramStringARB",
    "glProgramEnvParameter4fARB",
    "glProgramLocalParameter4fARB",
    "glProgramLocalParameter4fvARB",
    "glProgramEnvParameter4dvARB",
    "glProgramLocalParameter4dvARB",
    "glVertexAttribPointerARB",
    "glEnableVertexAttribArrayARB",
    "glDisableVertexAttribArrayARB",
    "glPointParameterfARB",
    "glPointParameterfvARB",
    "glMultiDrawArraysEXT",
    "glMultiDrawElementsEXT",
    "glCombinerParameterfvNV",
    "glCombinerParameterfNV",
    "glCombinerParameterivNV",
    "glCombinerParameteriNV",
    "glCombinerInputNV",
    "glCombinerOutputNV",
    "glFinalCombinerInputNV",
    "glGetCombinerInputParameterfvNV",
    "glGetCombinerInputParameterivNV",
    "glGetCombinerOutputParameterfvNV",
    "glGetCombinerOutputParameterivNV",
    "glGetFinalCombinerInputParameterfvNV",
    "glGetFinalCombinerInputParameterivNV",
    "glCombinerStageParameterfvNV",
    "glGetCombinerStageParameterfvNV",
    "glGenProgramsNV",
    "glDeleteProgramsNV",
    "glBindProgramNV",
    "glLoadProgramNV",
    "glTrackMatrixNV",
    "glProgramParameter4fvNV",
    "glActiveStencilFaceEXT",
    "glGetProgramParameterfvNV",
    "glGetProgramParameterdvNV",
    "glBindBufferARB",
    "glDeleteBuffersARB",
    "glGenBuffersARB",
    "glIsBufferARB",
    "glBufferDataARB",
    "glBufferSubDataARB",
    "glGetBufferSubDataARB",
    "glMapBufferARB",
    "glUnmapBufferARB",
    "glGetBufferParameterivARB",
    "glGetBufferPointervARB",
    "glDrawRangeElements",
    "glDeleteObjectARB",
    "glGetHandleARB",
    "glDetachObjectARB",
    "glCreateShaderObjectARB",
    "glShaderSourceARB",
    "glCompileShaderARB",
    "glCreateProgramObjectARB",
    "glAttachObjectARB",
    "glLinkProgramARB",
    "glUseProgramObjectARB",
    "glValidateProgramARB",
    "glUniform1fvARB",
    "glUniform2fvARB",
    "glUniform3fvARB",
    "glUniform4fvARB",
    "glUniform1iARB",
    "glUniform2iARB",
    "glUniform3iARB",
    "glUniform4iARB",
    "glUniformMatrix2fvARB",
    "glUniformMatrix3fvARB",
    "glUniformMatrix4fvARB",
    "glGetInfoLogARB",
    "glGetUniformLocationARB",
    "glGetAttribLocationARB",
    "glGetObjectParameterivARB",
    "glGetActiveUniformARB",
    "glGenFragmentShadersATI",
    "glDeleteFragmentShaderATI",
    "glBindFragmentShaderATI",
    "glBeginFragmentShaderATI",
    "glEndFragmentShaderATI",
    "glPassTexCoordATI",
    "glSampleMapATI",
    "glSetFragmentShaderConstantATI",
    "glColorFragmentOp1ATI",
    "glColorFragmentOp2ATI",
    "glColorFragmentOp3ATI",
    "glAlphaFragmentOp1ATI",
    "glAlphaFragmentOp2ATI",
    "glAlphaFragmentOp3ATI",
    "glDrawBuffersARB",
    "glTexImage3DEXT",
    "glStencilFuncSeparateATI",
    "glStencilOpSeparateATI",
    "wglEnableGenlockI3D",
    "wglCreatePbufferEXT",
    "wglDestroyPbufferEXT",
    "glIsRenderBufferEXT",
    "glBindRenderbufferEXT",
    "glDeleteRenderbuffersEXT",
    "glGenRenderbuffersEXT",
    "glRenderbufferStorageEXT",
    "glGetRenderbufferParameterivEXT",
    "glIsFramebufferEXT",
    "glBindFramebufferEXT",
    "glDeleteFramebuffersEXT",
    "glGenFramebuffersEXT",
    "glCheckFramebufferStatusEXT",
    "glFramebufferTexture1DEXT",
    "glFramebufferTexture2DEXT",
    "glFramebufferTexture3DEXT",
    "glFramebufferRenderbufferEXT",
    "glGetFramebufferAttachmentParameterivEXT",
    "glGenerateMipmapEXT",
    "glBeginQueryARB",
    "glDeleteQueriesARB",
    "glEndQueryARB",
    "glGenQueriesARB",
    "glGetQueryivARB",
    "glGetQueryObjectivARB",
    "glGetQueryObjectuivARB",
    "glIsQueryARB",
};
constexpr int kEntryPointCount = static_cast<int>(std::size(kEntryPoints));
// Pins the table's length: adding or removing a name stops the build until this number is changed
// too.
static_assert(kEntryPointCount == 149, "the loaded entry points");

// Takes the slot of glActiveTextureARB when initFromFacts withdraws multitexture, so code that
// fetched the pointer can still call it. APIENTRY must stay, since callers use the driver's
// calling convention.
void APIENTRY doNothingActiveTexture(GLenum) {}

// Everything learned about the driver. The have... flags record which texts were already copied
// out of facts; the bug flags stay false unless checkAllBugs finds a reason to set them.
struct State {
    bool loadedExtensions = false;
    bool initialized = false;
    bool bugsChecked = false;
    std::unordered_set<std::string> extensionSet;
    std::string rawExtensions;
    void* entryPoints[kEntryPointCount] = {};
    GLCaps::DriverFacts facts;
    bool haveVendor = false, haveRenderer = false, haveVersion = false, haveDriverVersion = false;
    std::string vendor, renderer, version, driverVersion;
    bool bugMultiTexCoord3fv = false, bugNormalMap = false, bugRedBlue = false, bugMipmapGeneration = false,
         bugSlowVBO = false;
};

State& state() {
    // Being local, the object is built on first use, so calls made during the start-up of other
    // globals find it constructed.
    static State s;
    return s;
}

// Compares whole names, case included, in a linear search; -1 means the name is not in the table.
int entryIndex(const char* name) {
    for (int i = 0; i < kEntryPointCount; ++i)
        if (std::strcmp(kEntryPoints[i], name) == 0)
            return i;
    return -1;
}

// A text shorter than the prefix simply compares unequal, so an empty renderer or version matches
// none of the prefixes used here.
bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Looks in the unsplit extension text, which initFromFacts has to store before the probes run.
bool rawHas(const char* name) { return state().rawExtensions.find(name) != std::string::npos; }

// Words at blanks, tabs and line breaks; runs of them separate once.
void splitExtensions(const std::string& text, std::unordered_set<std::string>& out) {
    // For " GL_A  GL_B " the first word spans 1 to 5 and the second 7 to 11.
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::strchr(" \t\r\n", text[i]))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !std::strchr(" \t\r\n", text[j]))
            ++j;
        // Trailing separators leave i and j both at the end of the text; without this test an
        // empty word would enter the set.
        if (j > i)
            out.insert(text.substr(i, j - i));
        i = j;
    }
}

const char* glText(GLenum name) {
    const GLubyte* s = glGetString(name);
    // glGetString returns null on an error, and building a std::string from null is undefined,
    // hence the substitute.
    return s ? reinterpret_cast<const char*>(s) : "";
}

int glInt(GLenum name) {
    // Some names make glGetIntegerv write several values, so there is room for more than the one
    // returned. A rejected name writes nothing and gives 0.
    GLint v[32] = {};
    glGetIntegerv(name, v);
    return v[0];
}

// Needs a current GL context on the calling thread, both for the queries and for the procedure
// addresses looked up later.
GLCaps::DriverFacts factsOfCurrentContext() {
    GLCaps::DriverFacts f;
    f.vendor = glText(GL_VENDOR);
    f.renderer = glText(GL_RENDERER);
    f.version = glText(GL_VERSION);
    f.extensions = glText(GL_EXTENSIONS);
    f.procAddress = [](const char* name) { return reinterpret_cast<void*>(win::wglGetProcAddress(name)); };
    f.maxTextureUnits = glInt(GL_MAX_TEXTURE_UNITS_ARB);
    f.maxTextureCoords = glInt(GL_MAX_TEXTURE_COORDS_ARB);
    f.maxTextureImageUnits = glInt(GL_MAX_TEXTURE_IMAGE_UNITS_ARB);
    // A live context can be drawn into, which lets checkAllBugs run its two probes.
    f.canDraw = true;
    return f;
}

// The directions of the four corners of each cube face's quad.
const float kFaceCorners[6][4][3] = {
    {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}}, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
};

typedef void(APIENTRY* MultiTexCoord3fv)(GLenum, const GLfloat*);
typedef void(APIENTRY* ActiveTexture)(GLenum);

// Draws six quads textured with the six faces of a cube map whose texels
// are face * 40 and reads back one row through them. Both flags stay false
// when the drawable is too small to hold the row.
void probeCubeMap(Log* log) {
    State& s = state();
    if (!rawHas("GL_EXT_texture_cube_map"))
        return;
    auto multiTexCoord3fv = reinterpret_cast<MultiTexCoord3fv>(GLCaps::entryPoint("glMultiTexCoord3fvARB"));
    auto activeTexture = reinterpret_cast<ActiveTexture>(GLCaps::entryPoint("glActiveTextureARB"));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Six quads of 10 by 10 pixels side by side need 60 by 10. The function pointer is tested here
    // as well because the drawing loop calls it unconditionally.
    if (viewport[2] < 60 || viewport[3] < 10 || !multiTexCoord3fv) {
        if (log)
            log->printf("Skipping the cube map probe: the drawable is %dx%d, it needs 60x10\n", viewport[2],
                        viewport[3]);
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    // Saves the server attributes this probe changes, such as the enables, the texture binding,
    // the clear colour and the draw buffer; the glPopAttrib at the end brings them back.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    if (activeTexture)
        activeTexture(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glEnable(GL_TEXTURE_CUBE_MAP);
    std::vector<GLubyte> image(16 * 16 * 4);
    // The faces get the byte values 0, 40, 80, 120, 160 and 200, far enough apart to tell which
    // face was sampled. GL numbers the face targets consecutively from positive X, so f selects
    // the target directly.
    for (int f = 0; f < 6; ++f) {
        std::fill(image.begin(), image.end(), static_cast<GLubyte>(f * 40));
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, GL_RGBA, 16, 16, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.data());
    }
    // Only level 0 is uploaded. The default minification filter expects mipmaps and would leave
    // the texture incomplete, so this setting is required for the faces to be sampled.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are exchanged, so y grows downwards and one unit is one pixel. The quads
    // therefore lie along the upper edge of the viewport.
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1] + viewport[3], viewport[1], -1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    // White leaves the texel values unchanged when the texture environment multiplies them with
    // the colour.
    glColor3f(1, 1, 1);
    const float cornerXY[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // Pass 0 tests explicit texture coordinates, pass 1 coordinates generated from the normals;
    // each writes its own flag.
    bool* const passBug[2] = {&s.bugMultiTexCoord3fv, &s.bugNormalMap};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP_ARB);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP_ARB);
            glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP_ARB);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            glEnable(GL_TEXTURE_GEN_R);
        }
        glBegin(GL_QUADS);
        for (int f = 0; f < 6; ++f)
            for (int c = 0; c < 4; ++c) {
                // Both passes send the same direction as coordinate and as normal. In pass 1 the
                // enabled generation replaces the coordinate with the normal, which the identity
                // modelview matrix leaves unturned, so the expected picture is the same.
                multiTexCoord3fv(GL_TEXTURE0_ARB, kFaceCorners[f][c]);
                glNormal3fv(kFaceCorners[f][c]);
                glVertex3f(10.0f * static_cast<float>(f) + cornerXY[c][0], cornerXY[c][1], -1.0f);
            }
        glEnd();
        GLubyte row[60 * 4] = {};
        // glReadPixels counts rows from the bottom while the quads hang from the top, so this row
        // crosses their middle: with a height of 480 it is row 475. The 60 RGBA pixels take 240
        // bytes, a multiple of every pack alignment, so no padding is written past the array.
        glReadPixels(0, viewport[3] - 5, 60, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
        bool failed = false;
        // Checks the red byte of the leftmost pixel of each quad. For f = 3 that is byte 3 * 10 *
        // 4 = 120, which must hold 3 * 40 = 120. One wrong face is enough to set the flag.
        for (int f = 0; f < 6; ++f)
            if (row[f * 10 * 4] != f * 40)
                failed = true;
        *passBug[pass] = failed;
        // Wipes the quads so that the second pass cannot pass its check on pixels left by the
        // first.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The earlier texture binding returns before the probe's texture is deleted.
    glPopAttrib();
    glDeleteTextures(1, &name);
}

// Loads pure red into a texture with automatic mipmaps and reads level 0
// back: some drivers swap red and blue on that path.
void probeRedBlueMipmapSwap() {
    const bool generate = rawHas("GL_SGIS_generate_mipmap");
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Without the extension the upload and read-back still run, just without automatic mipmaps.
    if (generate)
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    std::vector<GLubyte> red(4 * 4 * 3, 0);
    // Sets bytes 0, 3, 6 and so on up to 45, the red component of each of the 16 texels.
    for (int i = 0; i < 16; ++i)
        red[static_cast<std::size_t>(i) * 3] = 255;
    // A row is 4 * 3 = 12 bytes, which an alignment of 8 would pad to 16. Alignment 1 makes GL's
    // layout match the tightly packed 48-byte vectors in both directions.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, red.data());
    std::vector<GLubyte> back(4 * 4 * 3, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back.data());
    // The first texel decides. A swap returns 0, 0, 255, but any other departure from 255, 0, 0
    // sets the flag as well.
    state().bugRedBlue = !(back[0] == 255 && back[1] == 0 && back[2] == 0);
    glDeleteTextures(1, &name);
    glPopAttrib();
}

}  // namespace

// Hands out the one shared object by reference, so a caller's changes are seen everywhere. Until
// initFromFacts has run it holds the defaults of Flags.
GLCaps::Flags& GLCaps::flags() {
    static Flags f;
    return f;
}

void GLCaps::loadExtensions() { init(Log::common()); }

void GLCaps::init(Log* log) {
    // Tested here as well as in initFromFacts so that a repeated call makes no GL queries.
    if (state().loadedExtensions)
        return;
    initFromFacts(factsOfCurrentContext(), log);
}

// Only the first call has an effect; later facts are ignored until resetForTesting.
void GLCaps::initFromFacts(const DriverFacts& facts, Log* log) {
    State& s = state();
    if (s.loadedExtensions)
        return;
    // Set before anything else because the text getters below assert on it and would cache nothing
    // while it is false.
    s.loadedExtensions = true;
    GLV3D_ASSERT(!s.initialized, "Internal error.", kSource);
    s.facts = facts;

    // The results are dropped on purpose: the calls fill the cached strings, and code further down
    // reads s.renderer and s.driverVersion directly.
    vendor();
    renderer();
    glVersion();
    driverVersion();

    // Facts without a lookup function leave every slot null, as if the driver had none of the
    // functions.
    for (int i = 0; i < kEntryPointCount; ++i)
        s.entryPoints[i] = facts.procAddress ? facts.procAddress(kEntryPoints[i]) : nullptr;

    // Both forms are kept: supports asks the set for whole names, while the probes search the raw
    // text. The flags below depend on the set being filled.
    s.rawExtensions = facts.extensions;
    splitExtensions(facts.extensions, s.extensionSet);

    Flags& f = flags();
    f.npot = supports("GL_ARB_texture_non_power_of_two");
    f.rectangle = supports("GL_EXT_texture_rectangle") || supports("GL_NV_texture_rectangle");
    f.arbVertexProgram = supports("GL_ARB_vertex_program");
    f.nvVertexProgram2 = supports("GL_NV_vertex_program2");
    f.vbo = supports("GL_ARB_vertex_buffer_object");
    f.edgeClamp = supports("GL_EXT_texture_edge_clamp");
    f.borderClamp = supports("GL_ARB_texture_border_clamp");
    f.texture3D = supports("GL_EXT_texture_3D");
    f.arbFragmentProgram = supports("GL_ARB_fragment_program");
    f.multitexture = supports("GL_ARB_multitexture");
    f.stencilWrap = supports("GL_EXT_stencil_wrap");
    f.stencilTwoSide = supports("GL_EXT_stencil_two_side");
    f.separateStencil = supports("GL_ATI_separate_stencil");
    f.s3tc = supports("GL_EXT_texture_compression_s3tc");
    f.cubeMap = supports("GL_EXT_texture_cube_map");
    f.shadow = supports("GL_ARB_shadow");
    f.shaderObjects = supports("GL_ARB_shader_objects");
    f.glsl100 = supports("GL_ARB_shading_language_100");
    f.fragmentShader = supports("GL_ARB_fragment_shader");
    f.vertexShader = supports("GL_ARB_vertex_shader");
    f.fbo = supports("GL_EXT_framebuffer_object");

    // A driver may announce the extension yet fail to deliver its functions. Either pointer
    // missing turns the feature off, and the slot of glActiveTextureARB is overwritten even if the
    // driver had supplied it.
    if (f.multitexture && (!entryPoint("glActiveTextureARB") || !entryPoint("glMultiTexCoord4fvARB"))) {
        f.multitexture = false;
        s.entryPoints[entryIndex("glActiveTextureARB")] = reinterpret_cast<void*>(&doNothingActiveTexture);
    }

    if (startsWith(s.renderer, "MOBILITY RADEON") && startsWith(s.driverVersion, "6.14.10.6"))
        Log::common()->printf(
            "WARNING: This ATI Radeon Mobility card has a known bug with cube maps.\n"
            "   Put cube map texture coordinates in the normals and use ARB_NORMAL_MAP to work around.\n\n");

    if (f.multitexture) {
        // With multitexture the three limits are capped at 8.
        f.textureUnits = std::min(facts.maxTextureUnits, 8);
        if (supports("GL_NV_fragment_program")) {
            // The separate limits are never allowed below textureUnits, even when their queries
            // gave 0. With 4 units, 8 coordinates and 16 image units, the results are textureUnits
            // 4, textureCoords 8 and textures 8.
            f.textureCoords = std::max(f.textureUnits, std::min(facts.maxTextureCoords, 8));
            f.textures = std::max(f.textureUnits, std::min(facts.maxTextureImageUnits, 8));
        } else {
            f.textureCoords = f.textures = f.textureUnits;
        }
    } else {
        if (log)
            log->printf("No GL_ARB_multitexture support: forcing number of texture units to no more than 1\n");
        f.textureUnits = f.textures = f.textureCoords = 1;
    }

    // Has to follow the loading of entry points and extensions, which the checks consult. Only
    // afterwards is initialized set, so the hasBug getters report any use before their answers are
    // final.
    checkAllBugs();
    s.initialized = true;
}

void GLCaps::resetForTesting() {
    // Assigns into the existing objects, so references handed out earlier stay valid but now show
    // the cleared values. The next init or initFromFacts then runs in full.
    state() = State();
    flags() = Flags();
}

// Matches whole extension names only, and answers false for everything before loading.
bool GLCaps::supports(const std::string& name) { return state().extensionSet.count(name) != 0; }

// Turns true at the start of initFromFacts, not at its end.
bool GLCaps::loaded() { return state().loadedExtensions; }

const std::string& GLCaps::vendor() {
    State& s = state();
    GLV3D_ASSERT(s.loadedExtensions, "Cannot call GLCaps::vendor before GLCaps::init().", kSource);
    // Called too early, the getter reports the misuse and returns the still empty string without
    // marking it as cached, so a call after loading gets the real text. renderer, glVersion and
    // driverVersion work the same way.
    if (!s.haveVendor && s.loadedExtensions) {
        s.vendor = s.facts.vendor;
        s.haveVendor = true;
    }
    return s.vendor;
}

const std::string& GLCaps::renderer() {
    State& s = state();
    GLV3D_ASSERT(s.loadedExtensions, "Cannot call GLCaps::renderer before GLCaps::init().", kSource);
    if (!s.haveRenderer && s.loadedExtensions) {
        s.renderer = s.facts.renderer;
        s.haveRenderer = true;
    }
    return s.renderer;
}

const std::string& GLCaps::glVersion() {
    State& s = state();
    GLV3D_ASSERT(s.loadedExtensions, "Cannot call GLCaps::glVersion before GLCaps::init().", kSource);
    if (!s.haveVersion && s.loadedExtensions) {
        s.version = s.facts.version;
        s.haveVersion = true;
    }
    return s.version;
}

GLCaps::Vendor GLCaps::computeVendor() {
    // The comparison is with the complete vendor text; anything unrecognised, including an empty
    // text, falls through to ARB.
    const std::string& v = vendor();
    if (v == "ATI Technologies Inc.")
        return ATI;
    if (v == "NVIDIA Corporation")
        return NVIDIA;
    // The software implementation names itself "Mesa", "Mesa/X.org" or by
    // its author.
    if (v == "Mesa" || v == "Mesa/X.org" || v == "Brian Paul")
        return MESA;
    return ARB;
}

// Works from its arguments alone and touches no shared state, so it can be called before loading.
std::string GLCaps::driverVersionFor(const std::string& vendorText, const std::string& version) {
    if (vendorText == "Mesa" || vendorText == "Mesa/X.org" || vendorText == "Brian Paul") {
        // The driver's version is the last word of the GL version text: "1.5 Mesa 6.4" has its
        // last blank at index 8, which yields "6.4". Without any blank there is no word to take.
        const std::size_t blank = version.rfind(' ');
        if (blank == std::string::npos)
            return "Unknown (bad MESA driver string)";
        return version.substr(blank + 1);
    }
    // There is no driver file to read a version from: the two vendors whose
    // file the lookup knows miss it, every other vendor is unknown.
    if (vendorText == "ATI Technologies Inc." || vendorText == "NVIDIA Corporation")
        return "Unknown (Can't find driver)";
    return "Unknown (Unknown vendor)";
}

const std::string& GLCaps::driverVersion() {
    State& s = state();
    GLV3D_ASSERT(s.loadedExtensions, "Cannot call GLCaps::driverVersion before GLCaps::init().", kSource);
    if (!s.haveDriverVersion && s.loadedExtensions) {
        // Fetches vendor and version through their getters, so it does not depend on those having
        // been called first.
        s.driverVersion = driverVersionFor(vendor(), glVersion());
        s.haveDriverVersion = true;
    }
    return s.driverVersion;
}

bool GLCaps::hasBugNormalMapTexGen() {
    // Before initialisation this reports the misuse and execution continues, returning the flag's
    // default, false. The other hasBug getters behave alike.
    GLV3D_ASSERT(state().initialized, "GLCaps has not been initialized.", kSource);
    return state().bugNormalMap;
}

bool GLCaps::hasBugRedBlueMipmapSwap() {
    GLV3D_ASSERT(state().initialized, "GLCaps has not been initialized.", kSource);
    return state().bugRedBlue;
}

bool GLCaps::hasBugMipmapGeneration() {
    GLV3D_ASSERT(state().initialized, "GLCaps has not been initialized.", kSource);
    return state().bugMipmapGeneration;
}

bool GLCaps::hasBugSlowVBO() {
    GLV3D_ASSERT(state().initialized, "GLCaps has not been initialized.", kSource);
    return state().bugSlowVBO;
}

// The array has no terminating null; walk it with entryPointCount as the bound.
const char* const* GLCaps::entryPointNames() { return kEntryPoints; }

int GLCaps::entryPointCount() { return kEntryPointCount; }

// Null covers several cases alike: a null name, a name outside the table, a function the driver
// lacks, and any request before loading. The caller must cast the result to the function's exact
// type before calling it.
void* GLCaps::entryPoint(const char* name) {
    const int i = name ? entryIndex(name) : -1;
    return i < 0 ? nullptr : state().entryPoints[i];
}

void GLCaps::checkAllBugs() {
    State& s = state();
    // The work is done once, and the mark is set before the probes start.
    if (s.bugsChecked)
        return;
    GLV3D_ASSERT(s.loadedExtensions, "Cannot check for OpenGL bugs before extensions are loaded.", kSource);
    s.bugsChecked = true;
    // Facts that do not come from a live context must leave canDraw false; the probes issue real
    // GL calls. Their flags then stay false.
    if (s.facts.canDraw) {
        probeCubeMap(Log::common());
        probeRedBlueMipmapSwap();
    }
    // Decided by the renderer's name, without drawing: the extension must be announced and the
    // name must begin with a listed prefix, so "MOBILITY RADEON 90" covers a whole series.
    s.bugMipmapGeneration =
        supports("GL_SGIS_generate_mipmap") &&
        (startsWith(s.renderer, "MOBILITY RADEON 90") || startsWith(s.renderer, "MOBILITY RADEON 57") ||
         startsWith(s.renderer, "Intel 845G") || startsWith(s.renderer, "Intel 854G"));
    // Applies only where buffer objects could be used at all, that is, with the extension
    // announced and its create, fill and delete functions present.
    s.bugSlowVBO = rawHas("GL_ARB_vertex_buffer_object") && entryPoint("glGenBuffersARB") &&
                   entryPoint("glBufferDataARB") && entryPoint("glDeleteBuffersARB") &&
                   startsWith(s.renderer, "MOBILITY RADEON 7500");
}

}  // namespace V3D
