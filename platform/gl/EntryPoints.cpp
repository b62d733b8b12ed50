/*
 * Maps the name of a GL function to the extension that must be listed before the function may be
 * handed out. The names sit in a static list grouped by extension, which the first lookup turns
 * into a hash map. A name found there gets its extension; other names are sorted by their form
 * into refused ones (null) and core functions. wglGetProcAddress in Wgl.cpp acts on these three
 * kinds of answer.
 */
#include "platform/gl/EntryPoints.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace win {
namespace {

struct Group {
    const char* extension;
    // Adjacent string literals join without a separator, so each piece that another piece follows
    // must end with a blank; without it two names would merge into one key and neither would be
    // found.
    const char* names;  // blank-separated
};

// One line per extension; a function listed under two extensions is in the
// first one's line.
const Group kGroups[] = {
    {"GL_ARB_multitexture",
     "glMultiTexCoord2fARB glMultiTexCoord1fARB glMultiTexCoord2fvARB glMultiTexCoord3fvARB glMultiTexCoord4fvARB "
     "glMultiTexCoord1dARB glMultiTexCoord2dvARB glMultiTexCoord3dvARB glMultiTexCoord4dvARB glActiveTextureARB "
     "glClientActiveTextureARB"},
    {"GL_EXT_blend_minmax", "glBlendEquationEXT"},
    {"GL_NV_vertex_array_range", "glVertexArrayRangeNV glFlushVertexArrayRangeNV"},
    {"GL_ARB_texture_compression", "glCompressedTexImage2DARB glGetCompressedTexImageARB"},
    {"GL_NV_fence", "glGenFencesNV glDeleteFencesNV glSetFenceNV glFinishFenceNV"},
    {"GL_ARB_vertex_program",
     "glGenProgramsARB glBindProgramARB glDeleteProgramsARB glProgramStringARB glProgramEnvParameter4fARB "
     "glProgramLocalParameter4fARB glProgramLocalParameter4fvARB glProgramEnvParameter4dvARB "
     "glProgramLocalParameter4dvARB glVertexAttribPointerARB glEnableVertexAttribArrayARB "
     "glDisableVertexAttribArrayARB"},
    {"GL_ARB_point_parameters", "glPointParameterfARB glPointParameterfvARB"},
    {"GL_EXT_multi_draw_arrays", "glMultiDrawArraysEXT glMultiDrawElementsEXT"},
    {"GL_NV_register_combiners",
     "glCombinerParameterfvNV glCombinerParameterfNV glCombinerParameterivNV glCombinerParameteriNV "
     "glCombinerInputNV glCombinerOutputNV glFinalCombinerInputNV glGetCombinerInputParameterfvNV "
     "glGetCombinerInputParameterivNV glGetCombinerOutputParameterfvNV glGetCombinerOutputParameterivNV "
     "glGetFinalCombinerInputParameterfvNV glGetFinalCombinerInputParameterivNV"},
    {"GL_NV_register_combiners2", "glCombinerStageParameterfvNV glGetCombinerStageParameterfvNV"},
    {"GL_NV_vertex_program",
     "glGenProgramsNV glDeleteProgramsNV glBindProgramNV glLoadProgramNV glTrackMatrixNV glProgramParameter4fvNV "
     "glGetProgramParameterfvNV glGetProgramParameterdvNV"},
    {"GL_EXT_stencil_two_side", "glActiveStencilFaceEXT"},
    {"GL_ARB_vertex_buffer_object",
     "glBindBufferARB glDeleteBuffersARB glGenBuffersARB glIsBufferARB glBufferDataARB glBufferSubDataARB "
     "glGetBufferSubDataARB glMapBufferARB glUnmapBufferARB glGetBufferParameterivARB glGetBufferPointervARB"},
    {"GL_ARB_shader_objects",
     "glDeleteObjectARB glGetHandleARB glDetachObjectARB glCreateShaderObjectARB glShaderSourceARB "
     "glCompileShaderARB glCreateProgramObjectARB glAttachObjectARB glLinkProgramARB glUseProgramObjectARB "
     "glValidateProgramARB glUniform1fvARB glUniform2fvARB glUniform3fvARB glUniform4fvARB glUniform1iARB "
     "glUniform2iARB glUniform3iARB glUniform4iARB glUniformMatrix2fvARB glUniformMatrix3fvARB "
     "glUniformMatrix4fvARB glGetInfoLogARB glGetUniformLocationARB glGetObjectParameterivARB "
     "glGetActiveUniformARB"},
    {"GL_ARB_vertex_shader", "glGetAttribLocationARB"},
    {"GL_ATI_fragment_shader",
     "glGenFragmentShadersATI glDeleteFragmentShaderATI glBindFragmentShaderATI glBeginFragmentShaderATI "
     "glEndFragmentShaderATI glPassTexCoordATI glSampleMapATI glSetFragmentShaderConstantATI "
     "glColorFragmentOp1ATI glColorFragmentOp2ATI glColorFragmentOp3ATI glAlphaFragmentOp1ATI "
     "glAlphaFragmentOp2ATI glAlphaFragmentOp3ATI"},
    {"GL_ARB_draw_buffers", "glDrawBuffersARB"},
    {"GL_EXT_texture3D", "glTexImage3DEXT"},
    {"GL_ATI_separate_stencil", "glStencilFuncSeparateATI glStencilOpSeparateATI"},
    {"GL_EXT_framebuffer_object",
     "glIsRenderbufferEXT glBindRenderbufferEXT glDeleteRenderbuffersEXT "
     "glGenRenderbuffersEXT glRenderbufferStorageEXT glGetRenderbufferParameterivEXT glIsFramebufferEXT "
     "glBindFramebufferEXT glDeleteFramebuffersEXT glGenFramebuffersEXT glCheckFramebufferStatusEXT "
     "glFramebufferTexture1DEXT glFramebufferTexture2DEXT glFramebufferTexture3DEXT "
     "glFramebufferRenderbufferEXT glGetFramebufferAttachmentParameterivEXT glGenerateMipmapEXT"},
    {"GL_ARB_occlusion_query",
     "glBeginQueryARB glDeleteQueriesARB glEndQueryARB glGenQueriesARB glGetQueryivARB glGetQueryObjectivARB "
     "glGetQueryObjectuivARB glIsQueryARB"},
};

// A name outside the table that ends in one of these is refused. A vendor suffix missing from this
// list would make its functions count as core, and they would then be handed out without an
// extension check.
const char* const kSuffixes[] = {"ARB", "EXT", "NV", "ATI", "SGIS", "MESA", "I3D", "APPLE", "AMD", "INTEL"};

// The map is a function-local static, built once on first use, and C++ makes that initialization
// thread-safe. Its values point at string literals, so the pointers handed out stay valid for the
// whole run.
const std::unordered_map<std::string, const char*>& table() {
    static const std::unordered_map<std::string, const char*> map = [] {
        std::unordered_map<std::string, const char*> m;
        for (const Group& g : kGroups) {
            const char* p = g.names;
            while (*p) {
                const char* end = std::strchr(p, ' ');
                // The last name of a group has no blank after it, so strchr gives null and the
                // length runs to the end of the string.
                const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
                // emplace keeps an entry that is already there, so for a name listed twice the
                // earlier group in kGroups wins.
                m.emplace(std::string(p, n), g.extension);
                p += n;
                while (*p == ' ')
                    ++p;
            }
        }
        return m;
    }();
    return map;
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    // The name must be longer than the suffix, which also keeps the subtraction from wrapping
    // below zero. For "glFenceSyncAPPLE" the comparison starts at 16 - 5 = 11.
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

const char* extensionOfEntryPoint(const char* name) {
    if (!name)
        return nullptr;
    const std::string s(name);
    // The table comes before the suffix test because most of its names carry a vendor suffix
    // themselves: glBindBufferARB has to be found here, or the loop below would refuse it.
    const auto it = table().find(s);
    if (it != table().end())
        return it->second;
    // The window-system functions have no GLX counterpart here, except the
    // swap interval, which has its own lookup.
    if (s.compare(0, 3, "wgl") == 0)
        return nullptr;
    for (const char* suffix : kSuffixes)
        if (endsWith(s, suffix))
            return nullptr;
    // What is left has no known suffix and counts as core, such as glDrawArrays. The name is not
    // checked against a list of core functions, so a misspelt one ends here too.
    return "";
}

}  // namespace win
