/*
 * Checks the tree of statistics items built over a frame record and a set of counter callbacks.
 * Creating the root lays out the named children; a leaf reads its field of the record when
 * updated, while the root's update rewrites aggregation, memory and state changes. The record
 * stays with the caller, so a change made after creation shows at the next update. The arithmetic
 * behind the aggregation text is a static function and is tested on its own.
 */
#include "Rendering/settings/RenderStatsItem.h"

#include "core/ServiceProvider.h"
#include "core/stats/StatsService.h"
#include "core/xml/XmlElement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace render_stats_item_test {

namespace {

using VNT::Stats::Item;

Item* child(VNT::Instance* parent, const char* name) { return dynamic_cast<Item*>(parent->findFirstChildByName(name)); }

// Keeps the children's order, so the comparisons below fix the order of the items as well as their
// names. A null child list counts as no children.
std::vector<std::string> childNames(const VNT::Instance* parent) {
    std::vector<std::string> names;
    if (auto children = parent->getChildren())
        for (const auto& c : *children)
            names.push_back(c->getName());
    return names;
}

TEST(RenderStatsItem, TheTree) {
    RenderFrameStatistics record;
    auto render = RenderStatsItem::create(record, {});
    EXPECT_EQ("Render", render->getName());
    EXPECT_EQ("StatsItem", render->getClassName().toString());
    EXPECT_EQ((std::vector<std::string>{"2D CPU Render", "3D CPU Total", "SwapBuffer", "Aggregation", "Memory",
                                        "State Changes"}),
              childNames(render.get()));
    Item* total = child(render.get(), "3D CPU Total");
    ASSERT_TRUE(total);
    EXPECT_EQ((std::vector<std::string>{"CPU Shadow", "computeProxyArrays", "Sort", "Proxy count", "Total Triangles"}),
              childNames(total));
    EXPECT_EQ((std::vector<std::string>{"Ambient + Unshadowed", "Mark Shadows", "Shadowed Light"}),
              childNames(child(total, "Total Triangles")));
    EXPECT_EQ((std::vector<std::string>{"Total Chunks", "Aggregated Chunks", "AggregateChunks"}),
              childNames(child(render.get(), "Aggregation")));
    EXPECT_EQ((std::vector<std::string>{"Tex", "VAR", "Video"}), childNames(child(render.get(), "Memory")));
    EXPECT_EQ((std::vector<std::string>{"Major", "Minor"}), childNames(child(render.get(), "State Changes")));

    // It goes under a data model's statistics service and is never saved.
    auto provider = VNT::Creatable<VNT::Instance>::createInstance<VNT::ServiceProvider>();
    VNT::Stats::StatsService* stats = provider->create<VNT::Stats::StatsService>();
    EXPECT_TRUE(stats->canAddChild(render.get()));
    render->setParent(stats);
    // A null element means the item adds nothing to the saved file, even while it has a parent.
    EXPECT_EQ(nullptr, render->writeXml());
    // The provider was declared after the item and so is destroyed first; the item is taken out of
    // its service before that happens.
    render->setParent(nullptr);
}

TEST(RenderStatsItem, LeavesReadTheRecord) {
    // Declared ahead of the item that reads it, so it is destroyed after the item. The fields are
    // filled in after creation, and a leaf that had copied them at construction would miss the
    // 1234.
    RenderFrameStatistics record;
    auto render = RenderStatsItem::create(record, {});
    Item* total = child(render.get(), "3D CPU Total");
    Item* triangles = child(total, "Total Triangles");
    record.totalTriangles = 1234;
    record.markShadows = 7;
    record.cpuTotal3D.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    record.cpuTotal3D.tock();
    triangles->update();
    EXPECT_EQ("1234", triangles->getValueString());
    // This leaf gets an update of its own; the test does not rely on its parent's update to
    // refresh it.
    Item* mark = child(triangles, "Mark Shadows");
    mark->update();
    EXPECT_EQ(7, mark->getValue());
    total->update();
    EXPECT_EQ(record.cpuTotal3D.smoothDuration(), total->getValue());
    EXPECT_NE(std::string::npos, total->getValueString().find("fps)")) << total->getValueString();
}

// The rows fit units = chunks - merged + aggregates, with value (chunks - units) / (chunks - 1)
// and second figure chunks / units. For 100, 10 and 90 that is 20 units, 80 / 99 or 81%, and 100 /
// 20 = 5. For 50, 1 and 50 it is one unit, 49 / 49 and 50. With 5, 1 and 9 the units would be -3,
// so both figures fall back to 0.
TEST(RenderStatsItem, AggregationTexts) {
    const struct {
        int chunks, aggregates, merged;
        double value;
        const char* text;
    } cases[] = {
        {0, 0, 0, 0, "n/a"},
        {0, 3, 9, 0, "n/a"},
        {10, 0, 0, 0, "0%, 1"},
        // 100 chunks, 90 of them merged into 10 aggregates: 20 draw units.
        {100, 10, 90, 80.0 / 99, "81%, 5"},
        // Everything in one aggregate.
        {50, 1, 50, 1, "100%, 50"},
        // One chunk: nothing to save, and no division by zero.
        {1, 1, 1, 0, "0%, 1"},
        // Counters that disagree show no ratio.
        {5, 1, 9, 0, "0%, 0"},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so an output left unset would fail the comparison.
        double value = -1;
        std::string text;
        RenderStatsItem::aggregation(c.chunks, c.aggregates, c.merged, value, text);
        EXPECT_DOUBLE_EQ(c.value, value) << c.chunks << " " << c.aggregates << " " << c.merged;
        EXPECT_EQ(c.text, text) << c.chunks << " " << c.aggregates << " " << c.merged;
    }
}

TEST(RenderStatsItem, UpdateRewritesAggregationMemoryAndStateChanges) {
    RenderFrameStatistics record;
    // The text puts the second count in front: 30 and 12 become "12/30", and the item's value is
    // the second, 12.
    record.majorFirst = 30;
    record.majorSecond = 12;
    record.minorFirst = 5;
    record.minorSecond = 4;
    int chunks = 0;
    RenderCounters counters;
    // Captures by reference, so the later change to 100 reaches the callback without building a
    // new tree.
    counters.totalChunks = [&] { return chunks; };
    counters.aggregateChunks = [] { return 10; };
    counters.aggregatedChunks = [] { return 90; };
    // Sizes use decimal units and drop the fraction: 999 stays 999B and 1500000 becomes 1MB, not
    // 2MB. The item's value keeps the exact byte count.
    counters.textureBytes = [] { return std::uint64_t(999); };
    counters.vertexArrayBytes = [] { return std::uint64_t(1500000); };
    counters.videoMemory = [] { return std::uint64_t(8000000000ull); };
    auto render = RenderStatsItem::create(record, counters);
    Item* aggregation = child(render.get(), "Aggregation");
    Item* memory = child(render.get(), "Memory");
    Item* changes = child(render.get(), "State Changes");

    // One call on the root must refresh the items checked below; none of them is updated by
    // itself.
    render->update();
    // No chunks means no ratio, although the other two counters already report 10 and 90.
    EXPECT_EQ("n/a", aggregation->getValueString());
    EXPECT_EQ(0, aggregation->getValue());
    const struct {
        Item* item;
        double value;
        const char* text;
    } rows[] = {
        {child(memory, "Tex"), 999, "999B"},  {child(memory, "VAR"), 1500000, "1MB"},
        {child(memory, "Video"), 8e9, "8GB"}, {child(changes, "Major"), 12, "12/30"},
        {child(changes, "Minor"), 4, "4/5"},
    };
    for (const auto& row : rows) {
        // Stops the test if a lookup by name gave null, before the pointer is used.
        ASSERT_TRUE(row.item) << row.text;
        EXPECT_EQ(row.value, row.item->getValue()) << row.text;
        EXPECT_EQ(row.text, row.item->getValueString());
    }

    chunks = 100;
    render->update();
    EXPECT_EQ("81%, 5", aggregation->getValueString());

    // Counters left empty read 0.
    auto bare = RenderStatsItem::create(record, {});
    // Without callbacks the video size is 0, which is shown as unknown and not as 0B.
    bare->update();
    EXPECT_EQ("n/a", child(bare.get(), "Aggregation")->getValueString());
    EXPECT_EQ("unknown", child(child(bare.get(), "Memory"), "Video")->getValueString());
}

}  // namespace

}  // namespace render_stats_item_test
