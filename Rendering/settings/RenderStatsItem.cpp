/*
 * Builds the "Render" tree and keeps its figures current in two ways. Typed leaves call a getter
 * for their value, while the items kept as members hold text that update() rewrites from the
 * counters and one copy of the record. Objects have to come from create(): the constructor makes
 * no children, and update() dereferences them without a check.
 */
#include "Rendering/settings/RenderStatsItem.h"

#include "core/stats/TypedStatsItem.h"
#include "core/TextFormat.h"

#include <cstdio>
#include <utility>

namespace {

using VNT::Stats::Item;
using VNT::Stats::TypedStatsItem;

template <class T>
std::shared_ptr<Item> addTyped(Item* parent, const char* name, std::function<T()> getter) {
    std::shared_ptr<Item> item = VNT::Creatable<VNT::Instance>::createInstance<TypedStatsItem<T>>(std::move(getter));
    item->setName(name);
    item->setParent(parent);
    return item;
}

// Calling an empty std::function throws, so a counter that was not supplied gives T(), which is 0
// for the number types used here.
template <class T>
T read(const std::function<T()>& counter) {
    return counter ? counter() : T();
}

}  // namespace

RenderStatsItem::RenderStatsItem(RenderRecordSource source, RenderCounters counters)
    : source(std::move(source)), counters(std::move(counters)) {
    setName("Render");
}

std::shared_ptr<RenderStatsItem> RenderStatsItem::create(RenderRecordSource source, RenderCounters counters) {
    std::shared_ptr<RenderStatsItem> item =
        VNT::Creatable<VNT::Instance>::createInstance<RenderStatsItem>(std::move(source), std::move(counters));
    item->createChildren();
    return item;
}

std::shared_ptr<RenderStatsItem> RenderStatsItem::create(const RenderFrameStatistics& record, RenderCounters counters) {
    // Only the address is captured and the record is copied at each call, so later changes to it
    // show up in the item.
    const RenderFrameStatistics* r = &record;
    return create(RenderRecordSource([r] { return *r; }), std::move(counters));
}

void RenderStatsItem::createChildren() {
    // Each leaf reads one field of a fresh copy of the record.
    const RenderRecordSource s = source;
    typedef std::function<V3D::Stopwatch()> Watch;
    typedef std::function<int()> Count;
    addTyped<V3D::Stopwatch>(this, "2D CPU Render", Watch([s] { return s().render2D; }));
    std::shared_ptr<Item> cpuTotal =
        addTyped<V3D::Stopwatch>(this, "3D CPU Total", Watch([s] { return s().cpuTotal3D; }));
    addTyped<V3D::Stopwatch>(cpuTotal.get(), "CPU Shadow", Watch([s] { return s().cpuShadow; }));
    addTyped<V3D::Stopwatch>(cpuTotal.get(), "computeProxyArrays", Watch([s] { return s().computeProxyArrays; }));
    addTyped<V3D::Stopwatch>(cpuTotal.get(), "Sort", Watch([s] { return s().sort; }));
    addTyped<int>(cpuTotal.get(), "Proxy count", Count([s] { return s().proxyCount; }));
    // Kept in a local because the three per-pass counts below hang under it.
    std::shared_ptr<Item> triangles =
        addTyped<int>(cpuTotal.get(), "Total Triangles", Count([s] { return s().totalTriangles; }));
    addTyped<int>(triangles.get(), "Ambient + Unshadowed", Count([s] { return s().ambientUnshadowed; }));
    addTyped<int>(triangles.get(), "Mark Shadows", Count([s] { return s().markShadows; }));
    addTyped<int>(triangles.get(), "Shadowed Light", Count([s] { return s().shadowedLight; }));
    addTyped<V3D::Stopwatch>(this, "SwapBuffer", Watch([s] { return s().swapBuffer; }));

    // From here on, the items that update() writes are kept as members; the "Memory" and "State
    // Changes" groups only serve as parents and carry no figure of their own.
    aggregationItem = createChildItem("Aggregation");
    const RenderCounters* c = &counters;
    addTyped<int>(aggregationItem.get(), "Total Chunks", Count([c] { return read(c->totalChunks); }));
    addTyped<int>(aggregationItem.get(), "Aggregated Chunks", Count([c] { return read(c->aggregatedChunks); }));
    addTyped<int>(aggregationItem.get(), "AggregateChunks", Count([c] { return read(c->aggregateChunks); }));

    std::shared_ptr<Item> memory = createChildItem("Memory");
    tex = memory->createChildItem("Tex");
    var = memory->createChildItem("VAR");
    video = memory->createChildItem("Video");

    std::shared_ptr<Item> stateChanges = createChildItem("State Changes");
    major = stateChanges->createChildItem("Major");
    minor = stateChanges->createChildItem("Minor");
}

void RenderStatsItem::aggregation(int chunks, int aggregates, int merged, double& value, std::string& text) {
    char buffer[64];
    if (chunks == 0) {
        value = 0;
        text = "n/a";
        return;
    }
    // Without aggregates each chunk is its own draw unit: nothing saved, ratio 1, shown as "0%,
    // 1".
    if (aggregates == 0) {
        value = 0;
        std::snprintf(buffer, sizeof buffer, "%.0f%%, %.2g", 0.0, 1.0);
        text = buffer;
        return;
    }
    // Draw units after aggregation, and the share of chunks saved. With a
    // single chunk nothing can be saved (and the share would divide by 0);
    // counters that leave no draw unit disagree and show nothing saved and
    // no ratio, rather than a share above 100% or a division by 0.
    const double c = chunks;
    // For example, 100 chunks with 80 of them merged into 5 aggregates leave 5 - 80 + 100 = 25
    // draw units. The share is 75 / 99 and the ratio 100 / 25, shown as "76%, 4". Dividing by c -
    // 1 makes a single remaining draw unit count as 100%. The cast comes first so that the whole
    // sum is done in double and cannot overflow an int.
    const double d = static_cast<double>(aggregates) - merged + chunks;
    value = chunks > 1 && d > 0 ? (c - d) / (c - 1) : 0.0;
    std::snprintf(buffer, sizeof buffer, "%.0f%%, %.2g", 100 * value, d > 0 ? c / d : 0.0);
    text = buffer;
}

void RenderStatsItem::update() {
    double value = 0;
    std::string text;
    // The three counters are read one after another and may change in between, so they need not
    // agree; aggregation() allows for that.
    aggregation(read(counters.totalChunks), read(counters.aggregateChunks), read(counters.aggregatedChunks), value,
                text);
    // The text contains a percent sign, so it is passed as an argument and not as the format.
    aggregationItem->formatValue(value, "%s", text.c_str());
    // One copy serves both lines below, so the two numbers of each pair belong to the same frame.
    const RenderFrameStatistics record = source();
    // The second counter is the item's value and is printed first: a first counter of 40 and a
    // second of 12 give "12/40".
    major->formatValue(record.majorSecond, "%d/%d", record.majorSecond, record.majorFirst);
    minor->formatValue(record.minorSecond, "%d/%d", record.minorSecond, record.minorFirst);
    const std::pair<Item*, std::uint64_t> memories[] = {
        {tex.get(), read(counters.textureBytes)},
        {var.get(), read(counters.vertexArrayBytes)},
        {video.get(), read(counters.videoMemory)},
    };
    for (const auto& m : memories)
        m.first->formatValue(static_cast<double>(m.second), "%s", VNT::formatMemorySize64(m.second).c_str());
    // A driver that reports no video memory leaves the figure unknown, not
    // zero.
    if (read(counters.videoMemory) == 0)
        video->formatValue(0.0, "%s", "unknown");
}
