/*
 * Moves each frame's figures from the window and its view to the statistics tree through one block
 * of shared state. attach() builds an item whose getters hold that block, collect() refills it
 * after a frame, and detach() removes the item, as the destructor also does. Since the getters own
 * a share of the block and do not point at the feed, they keep working on the last figures once
 * the feed is destroyed.
 */
#include "Rendering/settings/RenderStatsFeed.h"

#include "Rendering/settings/RenderMemory.h"
#include "Rendering/settings/RenderStatsItem.h"

#include "Rendering/chunks/AggregateChunk.h"
#include "Rendering/view/ViewV3D.h"
#include "core/KeepDirtyFlag.h"
#include "core/ServiceProvider.h"
#include "core/profiling/Profiler.h"
#include "core/stats/StatsService.h"
#include "world/model/DataModel.h"

#include "GLV3D/VideoMemory.h"

#include <cstdint>
#include <mutex>

struct RenderStatsFeed::Shared {
    // Guards the record and the three byte counts; profiler() hands out the profiler without
    // taking it.
    std::mutex mutex;
    RenderFrameStatistics record;
    std::uint64_t textureBytes = 0;
    std::uint64_t vertexArrayBytes = 0;
    std::uint64_t videoMemory = 0;
    // Held here, so that it lives as long as the item that shows it.
    VNT::Profiling::CodeProfiler profiler{"Render"};

    template <class T>
    T read(T Shared::*field) {
        std::lock_guard<std::mutex> lock(mutex);
        // The result is copied before the guard unlocks, so a reader gets figures from one whole
        // collect(), not a record that is half overwritten.
        return this->*field;
    }
};

namespace {

// A negative figure becomes 0; cast directly, -1 would turn into 18446744073709551615.
std::uint64_t nonNegative(std::int64_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

}  // namespace

RenderStatsFeed::RenderStatsFeed() : shared(std::make_shared<Shared>()) {}

RenderStatsFeed::~RenderStatsFeed() { detach(); }

VNT::Profiling::CodeProfiler& RenderStatsFeed::profiler() { return shared->profiler; }

void RenderStatsFeed::attach(VNT::DataModel& dataModel) {
    detach();
    // The getters capture this pointer by value instead of the feed itself, which is what lets
    // them outlive it.
    const std::shared_ptr<Shared> s = shared;
    RenderCounters counters;
    // The aggregation counters are the process's own, kept atomically.
    counters.totalChunks = [] { return VNT::RenderBase::AggregationCounters::totalChunks(); };
    counters.aggregateChunks = [] { return VNT::RenderBase::AggregationCounters::aggregateChunks(); };
    counters.aggregatedChunks = [] { return VNT::RenderBase::AggregationCounters::aggregatedChunks(); };
    counters.textureBytes = [s] { return s->read(&Shared::textureBytes); };
    counters.vertexArrayBytes = [s] { return s->read(&Shared::vertexArrayBytes); };
    counters.videoMemory = [s] { return s->read(&Shared::videoMemory); };
    std::shared_ptr<RenderStatsItem> item =
        RenderStatsItem::create(RenderRecordSource([s] { return s->read(&Shared::record); }), std::move(counters));
    item->createProfilingItem(s->profiler);
    VNT::KeepDirtyFlag unchanged(&dataModel);
    item->setParent(VNT::ServiceProvider::create<VNT::Stats::StatsService>(&dataModel));
    item_ = std::move(item);
}

void RenderStatsFeed::detach() {
    if (!item_)
        return;
    // The lookup starts from the item, so it has to come before the item loses its parent. The
    // guard then stays in scope across the change of parent.
    VNT::KeepDirtyFlag unchanged(
        dynamic_cast<VNT::IDataState*>(VNT::ServiceProvider::findServiceProvider(item_.get())));
    item_->setParent(nullptr);
    item_.reset();
}

void RenderStatsFeed::collect(VNT::ViewBase& view) {
    RenderFrameStatistics record;
    record.render2D = render2D;
    record.cpuTotal3D = cpuTotal3D;
    record.swapBuffer = swapBuffer;
    const VNT::RenderBase::RenderSceneBase& timers = view.getFrameTimers();
    record.sort = timers.sortStopwatch;
    record.cpuShadow = timers.shadowStopwatch;
    // Gathering the visible chunks into the frame's draw lists.
    record.computeProxyArrays = timers.cullStopwatch;
    // Each back end counts the triangles it drew; the render proxies are
    // the scene's list, where each aggregate stands in for its members.
    record.totalTriangles = view.lastFrameTriangles();
    record.proxyCount = static_cast<int>(timers.chunks.size());
    const VNT::ViewBase::PassTriangles passes = view.lastFramePassTriangles();
    record.ambientUnshadowed = passes.basePass;
    record.markShadows = passes.shadowVolumes;
    record.shadowedLight = passes.lightPasses;
    // Only this view supplies state changes; for another one the fresh record leaves all four at
    // 0.
    if (auto* openGL = dynamic_cast<VNT::ViewNew::ViewV3D*>(&view)) {
        const VNT::Render::RenderScene::FrameStats& frame = openGL->scene().stats();
        record.majorFirst = frame.majorStateChanges;
        record.majorSecond = frame.majorGLStateChanges;
        record.minorFirst = frame.minorStateChanges;
        record.minorSecond = frame.minorGLStateChanges;
    }
    // The memory figures are queried before the lock is taken, so readers on other threads wait
    // only for the copies below.
    const std::uint64_t textureBytes = renderedTextureBytes();
    const std::uint64_t vertexArrayBytes = renderedVertexBytes();
    const std::uint64_t videoMemory = nonNegative(VNT::queryVideoMemory());
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->record = record;
    shared->textureBytes = textureBytes;
    shared->vertexArrayBytes = vertexArrayBytes;
    shared->videoMemory = videoMemory;
}

void RenderStatsFeed::collectRender2D() {
    std::lock_guard<std::mutex> lock(shared->mutex);
    // The rest of the record stays as the last collect() left it.
    shared->record.render2D = render2D;
}
