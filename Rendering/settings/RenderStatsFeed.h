// Feeds the game window's "Render" statistics item from the live view. The
// window ticks its own stopwatches around its parts of a frame and, after
// the view has drawn, hands the view here under the data-model lock; the
// figures are copied into a record guarded by the feed's own lock, through
// which the item reads them. So the statistics may be read on any thread,
// and an item a script still holds stays valid after the window is gone.
#pragma once

#include "V3D/Stopwatch.h"

#include <memory>

namespace VNT {
class DataModel;
class ViewBase;
namespace Profiling {
class CodeProfiler;
}
}  // namespace VNT

class RenderStatsItem;

class RenderStatsFeed {
public:
    RenderStatsFeed();
    ~RenderStatsFeed();
    RenderStatsFeed(const RenderStatsFeed&) = delete;
    RenderStatsFeed& operator=(const RenderStatsFeed&) = delete;

    // Makes the "Render" item, with a child showing the "Render" profiler,
    // and puts it under the data model's statistics service (made when
    // missing). Call under the data-model lock; an item attached before is
    // detached first.
    void attach(VNT::DataModel& dataModel);
    // Takes the item out of the statistics tree and drops it. Call under
    // the lock of the data model it was attached to.
    void detach();

    // Copies the figures of the frame the view has just drawn, with the
    // window's stopwatches and the memory figures. Call under the data-model
    // lock.
    void collect(VNT::ViewBase& view);
    // Copies the window's 2D stopwatch alone, for a back end that times its
    // 2D work after the frame was collected. Needs no data-model lock.
    void collectRender2D();

    const std::shared_ptr<RenderStatsItem>& item() const { return item_; }
    // Times the window's painting; shown under the item.
    VNT::Profiling::CodeProfiler& profiler();

    // Ticked by the window: around its 2D pass, around the view's drawing
    // and around the buffer swap. Touched on the window's thread only.
    V3D::Stopwatch render2D;
    V3D::Stopwatch cpuTotal3D;
    V3D::Stopwatch swapBuffer;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::shared_ptr<RenderStatsItem> item_;
};
