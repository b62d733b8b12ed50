/*
 * Checks the statistics items that a game window puts under its data model's StatsService, and the
 * part texture scale that making a window may lower. The fixture supplies a window and a loaded
 * place, but each test that reads statistics attaches the model itself. Items are looked up by
 * name, from the service down, and updated before their figures are read. The texture scale and
 * the video memory figure are static state, so the last test sets both back.
 */
#include "GameWindowFixture.h"

#include "Rendering/settings/RenderStatsFeed.h"
#include "Rendering/settings/RenderStatsItem.h"
#include "gamewindow/CVantorWnd.h"

#include "Rendering/builders/MeshSwitches.h"
#include "core/ServiceProvider.h"
#include "core/settings/GraphicsOverrides.h"
#include "core/stats/StatsService.h"
#include "platform/uitest/Screen.h"
#include "world/model/DataModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace VNT {
namespace {

// A null parent, a missing name or a child of another type all give null, so lookups can be nested
// and checked once at the end.
Stats::Item* child(Instance* parent, const char* name) {
    return parent ? dynamic_cast<Stats::Item*>(parent->findFirstChildByName(name)) : nullptr;
}

class RenderStats : public GameWindowFixture {
protected:
    Instance* stats() {
        DataModel::Lock lock(model);
        return ServiceProvider::find<Stats::StatsService>(model.get());
    }
};

TEST_F(RenderStats, TheRenderItemShowsTheFramesTheWindowDraws) {
    game.setDataModel(model);
    Stats::Item* render = child(stats(), "Render");
    ASSERT_TRUE(render);
    EXPECT_EQ(game.renderStats().item().get(), render);
    paint();
    paint();
    uitest::Screen::pump();

    DataModel::Lock lock(model);
    Stats::Item* total = child(render, "3D CPU Total");
    Stats::Item* triangles = child(total, "Total Triangles");
    Stats::Item* proxies = child(total, "Proxy count");
    Stats::Item* swap = child(render, "SwapBuffer");
    Stats::Item* painting = child(render, "Render");
    // A null total needs no check of its own: triangles and proxies are looked up under it and
    // would be null too.
    ASSERT_TRUE(triangles && proxies && swap && painting);
    for (Stats::Item* item : {total, triangles, proxies, swap, painting})
        item->update();
    render->update();
    EXPECT_GT(total->getValue(), 0.0) << total->getValueString();
    EXPECT_GT(triangles->getValue(), 0.0) << triangles->getValueString();
    // The baseplate and the brick.
    EXPECT_EQ("2", proxies->getValueString());
    EXPECT_GT(swap->getValue(), 0.0) << swap->getValueString();
    EXPECT_NE("0/0", child(child(render, "State Changes"), "Major")->getValueString());
    const std::string video = child(child(render, "Memory"), "Video")->getValueString();
    EXPECT_FALSE(video.empty());
}

TEST_F(RenderStats, DetachingTakesTheItemAway) {
    game.setDataModel(model);
    ASSERT_TRUE(child(stats(), "Render"));
    // Holding the item keeps it alive past the detach, so its address cannot be reused and the
    // comparison with the later item means something.
    std::shared_ptr<RenderStatsItem> kept = game.renderStats().item();
    game.setDataModel(nullptr);
    EXPECT_FALSE(child(stats(), "Render"));
    EXPECT_EQ(nullptr, kept->getParent());
    // An item still held elsewhere reads the last frame's figures safely.
    kept->update();
    // Attaching again makes a fresh one.
    game.setDataModel(model);
    EXPECT_TRUE(child(stats(), "Render"));
    EXPECT_NE(kept.get(), child(stats(), "Render"));
}

// Part textures load at half size once a window is made on a card with
// less than 28,000,000 bytes of video memory, and never at full size again.
TEST_F(RenderStats, LittleVideoMemoryHalvesThePartTextureScale) {
    const struct {
        std::int64_t before, after;
        float scale;
    } cases[] = {
        {28000000, 28000000, 1.0f},
        {27999999, 28000000, 0.5f},
        {27999999, 400000000, 0.5f},
    };
    for (const auto& c : cases) {
        // The scale outlives the windows: without this reset the third case would start from the
        // 0.5 the second one left.
        ViewNew::setPartTextureScale(1.0f);
        for (const std::int64_t bytes : {c.before, c.after}) {
            // Set before Create, since making the window is what applies the limit. With 27999999
            // and then 400000000 bytes, the first window halves the scale and the second leaves it
            // at 0.5.
            GraphicsOverrides::setVideoMemory(bytes);
            CVantorWnd other;
            ASSERT_TRUE(
                other.Create(nullptr, "other", win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 100, 100}, &frame, 3));
            other.DestroyWindow();
        }
        EXPECT_EQ(c.scale, ViewNew::partTextureScale()) << c.before << " then " << c.after;
    }
    GraphicsOverrides::setVideoMemory(-1);
    ViewNew::setPartTextureScale(1.0f);
}

}  // namespace
}  // namespace VNT
