/*
 * Checks the text shown for a named render metric, given a plain snapshot of renderer state. The
 * snapshot is filled by hand, so no view or device is needed. One test uses a snapshot without an
 * engine; the next takes a filled one from a helper, lets a row alter a few fields, and compares a
 * single metric. The last covers the recognition of software renderers by name.
 */
#include "Rendering/settings/RenderMetrics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// The scene-graph back end with a full frame-statistics ring.
RenderMetricsState withEngine() {
    // Baseline for the table below, whose rows change what they need and leave the rest. The
    // fractions matter: 200.9 and 150.2 print as v=200 and r=150, so figures are cut and not
    // rounded.
    RenderMetricsState s;
    s.mode = CRenderSettings::GraphicsMode::OpenGLExperimental;
    s.hasEngine = true;
    s.frameRateManagerEnabled = true;
    // Thirty entries count as a full ring; with 29 the FRM metric still reads Pending.
    s.frameEntries = 30;
    s.newestMilliseconds = 12.5;
    s.newestV = 200.9;
    s.newestR = 150.2;
    s.subEntities = 17;
    s.shadowsEnabled = true;
    s.shadowCasters = 42;
    // 1 reads as On, 2 as Off, and 0 gives an empty text.
    s.antialiasingState = 1;
    s.bevelsEnabled = true;
    // More than 32 bits can hold, so a size narrowed on the way would not print as 5GB.
    s.videoMemory = 5000000000LL;
    s.driver.renderer = "Radeon HD 9999 (DRM 3.49)";
    s.driver.driver = "23.1.2";
    // The source of GfxTime when the frame-rate manager is off: 0.004 s becomes 4.0ms, and 1000 /
    // 4 gives 250.0fps.
    s.cpuTotalSeconds = 0.004;
    s.hasSceneGraphAdorn = true;
    s.particles = 250;
    return s;
}

// Data left in the snapshot must not reach the text without an engine: shadows are enabled and 40
// frames are recorded, yet Shadows and GfxTime read "?". Other engine metrics read "N/A", while
// graphicsMode and videoMemory still answer. An unknown name gives an empty string.
TEST(RenderMetrics, WithoutAnEngine) {
    RenderMetricsState s;  // OpenGL stable
    s.driver = RenderDriverFacts();
    s.videoMemory = 100000000;
    s.frameEntries = 40;
    s.shadowsEnabled = true;
    s.bevelsEnabled = true;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"graphicsMode", "OpenGL"},
        {"FRM", "N/A"},
        {"antiAliasing", "N/A"},
        {"bevels", "N/A"},
        {"Particles", "N/A"},
        {"Shadows", "?"},
        {"GfxTime", "?"},
        {"videoMemory", "100MB"},
        {"Bevels", ""},  // names are case-sensitive
        {"fps", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, renderMetricText(c.name, s)) << c.name;
}

// With r=150 and v=200, the 25% in FRM agrees with (200 - 150) / 200; at v=0 it reads 0%, with no
// division by zero. The rate in GfxTime is 1000 / ms, so 12.5 ms gives 80.0fps, but 0.5 ms gives
// 1000.0 and not 2000.0: times under 1 ms count as 1 ms for the rate.
TEST(RenderMetrics, WithAnEngine) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and work on the
        // snapshot they are handed.
        void (*change)(RenderMetricsState&);
        const char* metric;
        const char* text;
    } cases[] = {
        {"scene-graph engine", [](RenderMetricsState&) {}, "graphicsMode", "Scene graph engine (OpenGL)"},
        {"the engine whichever mode chose it",
         [](RenderMetricsState& s) { s.mode = CRenderSettings::GraphicsMode::Direct3DExperimental; }, "graphicsMode",
         "Scene graph engine (OpenGL)"},
        {"OpenGL view",
         [](RenderMetricsState& s) {
             // Setting the mode is not enough, since a present engine decides the text, as the
             // Direct3D row shows. The engine has to be cleared as well before the mode's own name
             // appears.
             s.mode = CRenderSettings::GraphicsMode::OpenGLStable;
             s.hasEngine = false;
         },
         "graphicsMode", "OpenGL"},
        {"the driver's renderer", [](RenderMetricsState&) {}, "renderer", "Radeon HD 9999 (DRM 3.49)"},
        {"the driver's version", [](RenderMetricsState&) {}, "driver", "23.1.2"},
        {"no renderer known", [](RenderMetricsState& s) { s.driver = RenderDriverFacts(); }, "renderer", "unknown"},
        {"no driver known", [](RenderMetricsState& s) { s.driver = RenderDriverFacts(); }, "driver", "unknown"},
        {"no graphics",
         [](RenderMetricsState& s) {
             s.mode = CRenderSettings::GraphicsMode::NoGraphics;
             s.hasEngine = false;
         },
         "graphicsMode", "No Graphics"},
        {"full ring", [](RenderMetricsState&) {}, "FRM", "On  25% r=150 v=200 w=17"},
        {"ring not yet full", [](RenderMetricsState& s) { s.frameEntries = 29; }, "FRM", "Pending"},
        {"manager off", [](RenderMetricsState& s) { s.frameRateManagerEnabled = false; }, "FRM", "Off"},
        {"no visible figure", [](RenderMetricsState& s) { s.newestV = 0; }, "FRM", "On   0% r=150 v=0 w=17"},
        {"figures out of range",
         [](RenderMetricsState& s) {
             // Converting NaN or a double outside the range of int is undefined in C++, so the
             // figures must be bounded first: 1e300 shows as 2147483647 and NaN as 0, which makes
             // the share 100%.
             s.newestV = 1e300;
             s.newestR = std::numeric_limits<double>::quiet_NaN();
         },
         "FRM", "On  100% r=0 v=2147483647 w=17"},
        {"shadows on", [](RenderMetricsState&) {}, "Shadows", "On  #casters=42"},
        {"shadows off", [](RenderMetricsState& s) { s.shadowsEnabled = false; }, "Shadows", "Off"},
        {"antialiasing on", [](RenderMetricsState&) {}, "antiAliasing", "On"},
        {"antialiasing off", [](RenderMetricsState& s) { s.antialiasingState = 2; }, "antiAliasing", "Off"},
        {"antialiasing unknown", [](RenderMetricsState& s) { s.antialiasingState = 0; }, "antiAliasing", ""},
        {"bevels on", [](RenderMetricsState&) {}, "bevels", "On"},
        {"bevels off", [](RenderMetricsState& s) { s.bevelsEnabled = false; }, "bevels", "Off"},
        {"memory beyond 32 bits", [](RenderMetricsState&) {}, "videoMemory", "5GB"},
        {"no memory reported", [](RenderMetricsState& s) { s.videoMemory = 0; }, "videoMemory", "unknown"},
        {"software renderer",
         [](RenderMetricsState& s) {
             s.driver.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
             s.driver.systemMemory = true;
             s.videoMemory = 25000000000LL;
         },
         "videoMemory", "25GB (system memory)"},
        {"frame time", [](RenderMetricsState&) {}, "GfxTime", "12.5ms (80.0fps)"},
        {"frame time below 1 ms", [](RenderMetricsState& s) { s.newestMilliseconds = 0.5; }, "GfxTime",
         "0.5ms (1000.0fps)"},
        {"empty ring", [](RenderMetricsState& s) { s.frameEntries = 0; }, "GfxTime", "??"},
        {"stopwatch without the manager", [](RenderMetricsState& s) { s.frameRateManagerEnabled = false; }, "GfxTime",
         "4.0ms (250.0fps)"},
        {"particles", [](RenderMetricsState&) {}, "Particles", "250"},
        {"no adorn", [](RenderMetricsState& s) { s.hasSceneGraphAdorn = false; }, "Particles", "N/A"},
    };
    for (const auto& c : cases) {
        // Built anew for each row, so one row's change cannot carry over into the next.
        RenderMetricsState s = withEngine();
        c.change(s);
        EXPECT_EQ(c.text, renderMetricText(c.metric, s)) << c.name;
    }
}

// The word LLVM must not decide the answer: the Radeon string also mentions LLVM 15.0.6 and has to
// stay hardware. An empty name is not taken for a software renderer.
TEST(RenderMetrics, MesasSoftwareRenderersAreKnownByName) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderDriverFacts::isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
