// The statistics item "Render" of the game window: the view's frame
// stopwatches and counters, the aggregation of chunks, memory figures and
// state changes, as a tree under the data model's statistics service.
#pragma once

#include "core/stats/StatsItem.h"

#include "V3D/Stopwatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The view's record of one frame, filled by the window and its renderer.
struct RenderFrameStatistics {
    V3D::Stopwatch render2D;            // "2D CPU Render"
    V3D::Stopwatch swapBuffer;          // "SwapBuffer"
    V3D::Stopwatch sort;                // "Sort"
    V3D::Stopwatch cpuTotal3D;          // "3D CPU Total"
    V3D::Stopwatch cpuShadow;           // "CPU Shadow"
    V3D::Stopwatch computeProxyArrays;  // "computeProxyArrays"
    // State changes: the first and the second counter of each pair.
    int majorFirst = 0, majorSecond = 0;
    int minorFirst = 0, minorSecond = 0;
    int proxyCount = 0;
    int totalTriangles = 0;
    int markShadows = 0;
    int shadowedLight = 0;
    int ambientUnshadowed = 0;
};

// Figures the item reads at each update besides the record.
struct RenderCounters {
    std::function<int()> totalChunks;       // chunks of the scene manager
    std::function<int()> aggregateChunks;   // aggregates made of them
    std::function<int()> aggregatedChunks;  // chunks merged into aggregates
    std::function<std::uint64_t()> textureBytes;
    std::function<std::uint64_t()> vertexArrayBytes;
    std::function<std::uint64_t()> videoMemory;
};

// Gives a copy of the record as it is now; the item reads the record only
// through it, so a source that copies under its own lock lets the record be
// filled on another thread.
using RenderRecordSource = std::function<RenderFrameStatistics()>;

class RenderStatsItem : public VNT::Stats::Item {
public:
    // The item named "Render" with its tree of children, reading the record
    // through the source. A counter left empty reads 0.
    static std::shared_ptr<RenderStatsItem> create(RenderRecordSource source, RenderCounters counters);
    // The same over a record that outlives the item and that no other
    // thread writes.
    static std::shared_ptr<RenderStatsItem> create(const RenderFrameStatistics& record, RenderCounters counters);

    RenderStatsItem(RenderRecordSource source, RenderCounters counters);

    // Rewrites "Aggregation", "Tex", "VAR", "Video", "Major" and "Minor".
    void update() override;

    // The aggregation figure and text of c chunks, a aggregates and e
    // chunks merged into them.
    static void aggregation(int chunks, int aggregates, int merged, double& value, std::string& text);

private:
    void createChildren();

    RenderRecordSource source;
    RenderCounters counters;
    std::shared_ptr<VNT::Stats::Item> aggregationItem, tex, var, video, major, minor;
};
