/*
 * Finds out how much video memory the machine has and which source gave the figure. An override
 * from the graphics settings comes first; otherwise the renderer, the driver's memory-info
 * extensions and the display adapter are asked in that order until one gives a positive figure.
 * The probe runs once and its result is cached along with its source.
 */
#include "GLV3D/VideoMemory.h"

#include "core/settings/GraphicsOverrides.h"
#include "platform/gl/Wgl.h"
#include "platform/win/Display.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <climits>
#include <string>

namespace VNT {
namespace {

// Kibibytes of dedicated memory in the two memory-info extensions.
constexpr GLenum kDedicatedVidmemNvx = 0x9047;
// This query writes four integers, which is why the receiving array has four elements; only the
// first is used.
constexpr GLenum kTextureFreeMemoryAti = 0x87FC;

struct Cache {
    bool computed = false;
    std::int64_t bytes = 0;
    VideoMemorySource source = VideoMemorySource::Unknown;
};

Cache& cache() {
    static Cache c;
    return c;
}

std::int64_t memoryInfoOfCurrentContext() {
    if (!win::wglGetCurrentContext())
        return 0;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext)
        return 0;
    // The padding spaces let the searches below match whole names only, also at either end of the
    // list.
    const std::string list = std::string(" ") + ext + " ";
    GLint kib[4] = {};
    if (list.find(" GL_NVX_gpu_memory_info ") != std::string::npos)
        glGetIntegerv(kDedicatedVidmemNvx, kib);
    else if (list.find(" GL_ATI_meminfo ") != std::string::npos)
        glGetIntegerv(kTextureFreeMemoryAti, kib);
    // Widened before multiplying: 8388608 KiB times 1024 is 8589934592, too large for 32 bits.
    return kib[0] > 0 ? static_cast<std::int64_t>(kib[0]) * 1024 : 0;
}

}  // namespace

std::int64_t queryVideoMemory() {
    // The override of the diagnostics settings wins while it is set; the
    // probe's figure stays cached underneath it.
    const std::int64_t overridden = GraphicsOverrides::videoMemory();
    if (overridden >= 0)
        return overridden;
    Cache& c = cache();
    if (c.computed)
        return c.bytes;
    // Set before probing, so a result of 0 is cached too and the probes are not repeated.
    c.computed = true;
    std::int64_t bytes = win::glOpenDisplay() ? win::glxRendererVideoMemory() : 0;
    if (bytes > 0) {
        c.source = VideoMemorySource::Renderer;
    } else if ((bytes = memoryInfoOfCurrentContext()) > 0) {
        c.source = VideoMemorySource::DriverMemoryInfo;
    } else {
        const std::uint64_t adapter = win::GetTotalLocalVideoMemory();
        bytes = adapter > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(adapter);
        c.source = bytes > 0 ? VideoMemorySource::Adapter : VideoMemorySource::Unknown;
    }
    c.bytes = bytes;
    return bytes;
}

int queryVideoMemory32() {
    const std::int64_t bytes = queryVideoMemory();
    // Figures above INT_MAX saturate: 8589934592 comes back as 2147483647.
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

VideoMemorySource videoMemorySource() {
    if (GraphicsOverrides::videoMemory() >= 0)
        return VideoMemorySource::Override;
    // Called for its side effect of filling the cache, from which the source is then read.
    queryVideoMemory();
    return cache().source;
}

const char* videoMemorySourceName(VideoMemorySource source) {
    switch (source) {
    case VideoMemorySource::Override: return "override";
    case VideoMemorySource::Renderer: return "renderer";
    case VideoMemorySource::DriverMemoryInfo: return "driver memory info";
    case VideoMemorySource::Adapter: return "adapter";
    case VideoMemorySource::Unknown: break;
    }
    return "unknown";
}

void setVideoMemoryOverride(std::int64_t bytes) { GraphicsOverrides::setVideoMemory(bytes); }

}  // namespace VNT
