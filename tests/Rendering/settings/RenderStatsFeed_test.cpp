/*
 * Runs the statistics feed against a real data model and view, from attachment to detachment.
 * Attaching puts a tree of items under the model's statistics service, collecting copies a frame's
 * figures out of the view and the feed's stopwatches, and updating an item turns the copied
 * figures into its value and text. A new figure therefore shows after both steps, collect first
 * and update second. The tests also cover an item that outlives its feed and a reader on a second
 * thread.
 */
#include "Rendering/settings/RenderStatsFeed.h"

#include "Rendering/settings/RenderStatsItem.h"

#include "Rendering/view/ViewV3D.h"
#include "core/Creatable.h"
#include "core/ServiceProvider.h"
#include "core/stats/StatsService.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using VNT::Stats::Item;

// Gives null when no child has the name or when the child is not an Item. The parent itself must
// not be null.
Item* child(VNT::Instance* parent, const char* name) { return dynamic_cast<Item*>(parent->findFirstChildByName(name)); }

// A data model with two parts, drawn by an OpenGL view made without a
// device (the view's proxies and counters need none).
class Feed : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so the model exists before the lock is taken
    // on it. The lock is then held while the parts are parented and the view is built.
    Feed() : game(VNT::DataModel::create(false)), lock(std::make_unique<VNT::DataModel::Lock>(game)) {
        for (int i = 0; i < 2; ++i)
            VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>()->setParent(game->getWorkspace());
        view = std::make_unique<VNT::ViewNew::ViewV3D>(game);
    }
    // The view goes while its model is still open and locked, then the lock is released, and
    // closing comes last. Without the explicit resets, close would run with the view and the lock
    // still alive, as members are destroyed after this body.
    ~Feed() override {
        view.reset();
        lock.reset();
        VNT::DataModel::close(game, true);
    }
    // The attachment test compares an item's parent with this result, so it has to yield the
    // service the feed used and not a second one.
    VNT::Stats::StatsService* stats() { return VNT::ServiceProvider::create<VNT::Stats::StatsService>(game.get()); }

    std::shared_ptr<VNT::DataModel> game;
    std::unique_ptr<VNT::DataModel::Lock> lock;
    std::unique_ptr<VNT::ViewNew::ViewV3D> view;
};

TEST_F(Feed, AttachesUnderTheStatisticsServiceAndDetaches) {
    RenderStatsFeed feed;
    feed.attach(*game);
    ASSERT_TRUE(feed.item());
    EXPECT_EQ(stats(), feed.item()->getParent());
    EXPECT_TRUE(child(feed.item().get(), "Render")) << "the profiler's item, named after it";
    // A second attachment replaces the first item.
    std::shared_ptr<RenderStatsItem> first = feed.item();
    // The copy in first keeps the replaced item alive, so its missing parent can still be read
    // after the feed has let go of it.
    feed.attach(*game);
    EXPECT_EQ(nullptr, first->getParent());
    EXPECT_EQ(stats(), feed.item()->getParent());
    feed.detach();
    EXPECT_EQ(nullptr, feed.item());
    EXPECT_EQ(nullptr, stats()->findFirstChildByName("Render"));
}

TEST_F(Feed, EachFrameCopiesTheViewsFiguresAndTheWindowsStopwatches) {
    RenderStatsFeed feed;
    feed.attach(*game);
    // Raw pointers into the tree are enough here, since the feed holds the item until the end of
    // the test.
    Item* render = feed.item().get();
    Item* total = child(render, "3D CPU Total");
    Item* proxies = child(total, "Proxy count");
    Item* chunks = child(child(render, "Aggregation"), "Total Chunks");
    Item* video = child(child(render, "Memory"), "Video");
    ASSERT_TRUE(proxies && chunks && video);

    // Nothing is read before a frame has been collected.
    proxies->update();
    EXPECT_EQ("0", proxies->getValueString());

    // The pause between tick and tock gives the stopwatch a duration above zero. Collecting comes
    // after tock, so the copied figure includes it.
    feed.cpuTotal3D.tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    feed.cpuTotal3D.tock();
    feed.collect(*view);
    proxies->update();
    EXPECT_EQ("2", proxies->getValueString());
    total->update();
    EXPECT_GT(total->getValue(), 0.0);
    // Exact equality is right: the stopwatch does not run between collect and update, so the
    // copied duration and the feed's own are the same number.
    EXPECT_EQ(feed.cpuTotal3D.smoothDuration(), total->getValue());
    chunks->update();
    EXPECT_GE(chunks->getValue(), 2.0) << "the two parts' chunks are live";
    // Updating the root item is what refreshes the video leaf, which is not updated on its own
    // here.
    render->update();
    // A size, or "unknown" where no driver reports one.
    EXPECT_TRUE(std::regex_match(video->getValueString(), std::regex("[0-9]+[KMG]?B|unknown")))
        << video->getValueString();

    // A part added later shows at the next frame only.
    VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>()->setParent(game->getWorkspace());
    proxies->update();
    EXPECT_EQ("2", proxies->getValueString());
    feed.collect(*view);
    proxies->update();
    EXPECT_EQ("3", proxies->getValueString());
}

// The figures must not live in the feed's own memory: after its scope ends, the last collected
// count of 2 is still readable, and updating the item and its Render child still works.
TEST_F(Feed, AnItemHeldElsewhereOutlivesTheFeed) {
    std::shared_ptr<RenderStatsItem> kept;
    {
        RenderStatsFeed feed;
        feed.attach(*game);
        feed.collect(*view);
        kept = feed.item();
    }
    EXPECT_EQ(nullptr, kept->getParent());
    Item* proxies = child(child(kept.get(), "3D CPU Total"), "Proxy count");
    proxies->update();
    EXPECT_EQ("2", proxies->getValueString());
    kept->update();
    child(kept.get(), "Render")->update();
}

TEST_F(Feed, ReadsOnAnotherThreadWhileFramesAreCollected) {
    RenderStatsFeed feed;
    feed.attach(*game);
    // A shared copy of the item keeps the tree alive for the reader, and the leaf is looked up
    // once before the thread starts.
    std::shared_ptr<RenderStatsItem> item = feed.item();
    Item* proxies = child(child(item.get(), "3D CPU Total"), "Proxy count");
    ASSERT_TRUE(proxies);
    // The reader sees each figure as some frame wrote it: none before the
    // first frame, then the proxy counts of the frames, never decreasing.
    std::atomic<bool> done{false};
    // Filled by the reader alone and read here after join, so it needs no lock. The flag is atomic
    // because both threads use it at the same time.
    std::vector<std::string> seen;
    std::thread reader([&] {
        while (!done.load()) {
            proxies->update();
            seen.push_back(proxies->getValueString());
            item->update();
            child(item.get(), "2D CPU Render")->update();
        }
    });
    const int frames = 50;
    for (int i = 0; i < frames; ++i) {
        VNT::Creatable<VNT::Instance>::createInstance<VNT::PartInstance>()->setParent(game->getWorkspace());
        feed.render2D.tick();
        feed.render2D.tock();
        feed.collect(*view);
    }
    // Has to come before join, as the reader loops until it sees the flag.
    done = true;
    reader.join();
    int last = 0;
    for (const std::string& text : seen) {
        const int value = std::stoi(text);
        // A part is added ahead of each collect, so the first frame already counts 2 + 1 = 3 and
        // the fiftieth 2 + 50 = 52. A reading of 1 or 2 would match no collected frame.
        EXPECT_TRUE(value == 0 || (value >= 3 && value <= 2 + frames)) << text;
        EXPECT_GE(value, last) << text;
        last = value;
    }
    // With the reader stopped, one more update must show the last frame, whichever frames the
    // reader happened to catch.
    proxies->update();
    EXPECT_EQ(std::to_string(2 + frames), proxies->getValueString());
}

}  // namespace
