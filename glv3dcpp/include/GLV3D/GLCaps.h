// The facts of the OpenGL implementation behind the current context: its
// texts, extension set, extension entry points, texture-unit counts and the
// driver bugs found by probing. Filled once per process after the first
// context exists; everything else of the drawing layer reads them.
#pragma once

#include <functional>
#include <string>

namespace V3D {

class Log;

class GLCaps {
public:
    enum Vendor { ATI, NVIDIA, MESA, ARB };

    // What the driver says, as init reads it. Tests fill one from strings.
    struct DriverFacts {
        std::string vendor;
        std::string renderer;
        std::string version;
        std::string extensions;
        // Entry point lookup (null: unknown).
        std::function<void*(const char*)> procAddress;
        int maxTextureUnits = 1;
        int maxTextureCoords = 1;
        int maxTextureImageUnits = 1;
        // Whether the probes that draw may run (a current GL context).
        bool canDraw = false;
    };

    // Fills everything from the current context; a second call does nothing.
    static void init(Log* log);
    // init with the common log.
    static void loadExtensions();
    // init from given facts (no context needed unless facts.canDraw).
    static void initFromFacts(const DriverFacts& facts, Log* log);
    // Forgets everything, so a test may init again.
    static void resetForTesting();

    static bool supports(const std::string& name);
    // Whether init has read a driver's facts (a context existed).
    static bool loaded();

    static bool supports_GL_ARB_texture_non_power_of_two() { return flags().npot; }
    static bool supports_texture_rectangle() { return flags().rectangle; }
    static bool supports_GL_ARB_vertex_program() { return flags().arbVertexProgram; }
    static bool supports_GL_NV_vertex_program2() { return flags().nvVertexProgram2; }
    static bool supports_GL_ARB_vertex_buffer_object() { return flags().vbo; }
    static bool supports_GL_EXT_texture_edge_clamp() { return flags().edgeClamp; }
    static bool supports_GL_ARB_texture_border_clamp() { return flags().borderClamp; }
    static bool supports_GL_EXT_texture_3D() { return flags().texture3D; }
    static bool supports_GL_ARB_fragment_program() { return flags().arbFragmentProgram; }
    static bool supports_GL_ARB_multitexture() { return flags().multitexture; }
    static bool supports_GL_EXT_stencil_wrap() { return flags().stencilWrap; }
    static bool supports_GL_EXT_stencil_two_side() { return flags().stencilTwoSide; }
    static bool supports_GL_ATI_separate_stencil() { return flags().separateStencil; }
    static bool supports_GL_EXT_texture_compression_s3tc() { return flags().s3tc; }
    static bool supports_GL_EXT_texture_cube_map() { return flags().cubeMap; }
    static bool supports_GL_ARB_shadow() { return flags().shadow; }
    static bool supports_GL_ARB_shader_objects() { return flags().shaderObjects; }
    static bool supports_GL_ARB_shading_language_100() { return flags().glsl100; }
    static bool supports_GL_ARB_fragment_shader() { return flags().fragmentShader; }
    static bool supports_GL_ARB_vertex_shader() { return flags().vertexShader; }
    static bool supports_GL_EXT_framebuffer_object() { return flags().fbo; }
    static bool supports_two_sided_stencil() { return flags().stencilTwoSide || flags().separateStencil; }

    static const std::string& vendor();
    static const std::string& renderer();
    static const std::string& glVersion();
    static const std::string& driverVersion();
    static Vendor computeVendor();

    static int numTextureUnits() { return flags().textureUnits; }
    static int numTextures() { return flags().textures; }
    static int numTextureCoords() { return flags().textureCoords; }

    static bool hasBugNormalMapTexGen();
    static bool hasBugRedBlueMipmapSwap();
    static bool hasBugMipmapGeneration();
    static bool hasBugSlowVBO();

    // The names of the entry points loaded, in load order, and their count.
    static const char* const* entryPointNames();
    static int entryPointCount();
    // The loaded entry point of a name of that list; null when the driver
    // does not offer it (or the name is not in the list).
    static void* entryPoint(const char* name);

    // The driver-version text for a vendor string and version string, as
    // computed for a vendor that is not ATI or NVIDIA (those have no driver
    // file here and answer "Unknown (Can't find driver)").
    static std::string driverVersionFor(const std::string& vendor, const std::string& version);

private:
    struct Flags {
        bool npot = false, rectangle = false, arbVertexProgram = false, nvVertexProgram2 = false, vbo = false,
             edgeClamp = false, borderClamp = false, texture3D = false, arbFragmentProgram = false,
             multitexture = false, stencilWrap = false, stencilTwoSide = false, separateStencil = false, s3tc = false,
             cubeMap = false, shadow = false, shaderObjects = false, glsl100 = false, fragmentShader = false,
             vertexShader = false, fbo = false;
        int textureUnits = 1, textures = 1, textureCoords = 1;
    };
    static Flags& flags();
    static void checkAllBugs();
};

}  // namespace V3D
