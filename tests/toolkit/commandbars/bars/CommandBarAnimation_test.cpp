/*
 * Tests the fade a command bar runs when a control's picture changes: the blend arithmetic, the
 * steps from old to new, overlapping fades, and when a picture is cached at all. FadeBar paints a
 * bar once in its constructor, which gives a fade its old picture. check() then changes the first
 * button and asks for one redraw, and runSteps() moves the script's clock over the timer periods.
 */
#include "toolkit/commandbars/bars/CommandBarAnimation.h"

#include "platform/uitest/Screen.h"
#include "platform/window/PixelBuffer.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Controls.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace win;
using namespace VNT;

namespace {

// A bar of two captioned buttons on a site, painted once.
struct FadeBar {
    // Declared before the bar, so the screen outlives it.
    uitest::Screen screen;
    bartest::BarOnSite f;

    explicit FadeBar(BOOL animate) {
        f.bar->GetControls()->Add(stkControlButton, 301)->SetCaption("Two");
        for (int i = 0; i < f.bar->GetControlCount(); ++i)
            f.bar->GetControl(i)->SetStyle(stkButtonCaption);
        f.layout();
        f.bar->EnableAnimation(animate);
        screen.run();
    }
    CSTKCommandBarAnimation* animation() const { return f.bar->GetAnimation(); }
    std::uint32_t pixel(POINT p) const { return uitest::Screen::snapshot(f.bar->GetSafeHwnd()).pixel(p.x, p.y); }
    // Checks the first button without a redraw, then redraws its rectangle
    // with a fade.
    void check(BOOL checked, BOOL animate = TRUE) {
        CSTKControl* c = f.first();
        // The lock keeps SetChecked from redrawing on its own, and unlocking with FALSE does not
        // redraw either. The call to Redraw is then the one that decides whether there is a fade.
        f.bar->LockRedraw();
        c->SetChecked(checked);
        f.bar->UnlockRedraw(FALSE);
        f.bar->Redraw(&c->GetRect(), animate);
    }
    void runSteps(int steps) {
        // The 5 past the period makes sure the timer is due on each advance.
        for (int i = 0; i < steps; ++i)
            screen.script().advance(kAnimationPeriod + 5);
        screen.run();
    }
};

std::uint8_t channel(std::uint32_t pixel, int shift) { return static_cast<std::uint8_t>((pixel >> shift) & 0xFF); }

}  // namespace

TEST(CommandBarAnimation, FadeStepsBlendTheOldAndNewPicturesAtTheirAlphas) {
    // The alphas equal step * 255 / 6 rounded down: step 3 gives 127.5, hence 127.
    const int alphas[] = {42, 85, 127, 170, 212};
    for (int step = 1; step <= 5; ++step)
        EXPECT_EQ(CSTKCommandBarAnimation::StepAlpha(step), alphas[step - 1]) << step;
    struct Case {
        BYTE newer, older;
        int alpha;
        BYTE out;
    };
    // The results equal (newer * alpha + older * (255 - alpha)) / 256 rounded down: 200 over 100
    // at 127 is 38200 / 256, hence 149. Dividing by 256 turns two equal 255s into 254.
    const Case cases[] = {{255, 0, 42, 41}, {0, 255, 42, 212}, {200, 100, 127, 149}, {255, 255, 212, 254}};
    for (const Case& c : cases)
        EXPECT_EQ(CSTKCommandBarAnimation::BlendByte(c.newer, c.older, c.alpha), c.out) << int(c.alpha);
}

TEST(CommandBarAnimation, AChangedButtonFadesInSixStepsToItsNewPicture) {
    FadeBar b(TRUE);
    ASSERT_TRUE(b.animation()->HasCache());
    const POINT at = bartest::centreOf(b.f.first());
    // A pixel inside the button's frame, away from its text.
    const POINT probe{b.f.first()->GetRect().left + 1, at.y};
    const std::uint32_t before = b.pixel(probe);
    b.check(TRUE);
    ASSERT_EQ(b.animation()->GetAnimations().size(), 1u);
    EXPECT_TRUE(b.animation()->IsTimerRunning());
    // Read before the clock moves, so it holds step 1, which the redraw shows at once.
    const std::uint32_t first = b.pixel(probe);
    b.runSteps(6);
    EXPECT_TRUE(b.animation()->GetAnimations().empty());
    EXPECT_FALSE(b.animation()->IsTimerRunning());
    const std::uint32_t after = b.pixel(probe);
    // With equal pictures the blend check below would prove nothing about the fade.
    ASSERT_NE(before, after);
    // Step 1 showed the blend at alpha 42 of the two pictures.
    for (int shift : {0, 8, 16})
        EXPECT_EQ(channel(first, shift),
                  CSTKCommandBarAnimation::BlendByte(channel(after, shift), channel(before, shift), 42))
            << shift;
    // The same picture again starts nothing.
    b.check(TRUE);
    EXPECT_TRUE(b.animation()->GetAnimations().empty());
}

TEST(CommandBarAnimation, ANewerFadeReplacesAnOlderOneAndAPlainRedrawIsKeptOut) {
    FadeBar b(TRUE);
    b.check(TRUE);
    ASSERT_EQ(b.animation()->GetAnimations().size(), 1u);
    b.check(FALSE);
    ASSERT_EQ(b.animation()->GetAnimations().size(), 1u);
    // The count is still 1, so the older fade was dropped. Step 1 is shown as a fade starts, which
    // is why a fresh one already stands at 2.
    EXPECT_EQ(b.animation()->GetAnimations()[0]->step, 2);
    // A redraw without a fade over part of the running fade's rectangle is
    // left out of the fade's later steps.
    const RECT r = b.f.first()->GetRect();
    // The left half of the button, so the running fade is only partly covered and has to go on
    // around it.
    const RECT part{r.left, r.top, (r.left + r.right) / 2, r.bottom};
    b.f.bar->Redraw(&part, FALSE);
    ASSERT_EQ(b.animation()->GetAnimations().size(), 1u);
    ASSERT_EQ(b.animation()->GetAnimations()[0]->excluded.size(), 1u);
    EXPECT_EQ(b.animation()->GetAnimations()[0]->excluded[0], part);
    b.runSteps(6);
    EXPECT_TRUE(b.animation()->GetAnimations().empty());
}

TEST(CommandBarAnimation, WithoutAnimationOrCachedPaintNoPictureIsKept) {
    struct Case {
        const char* name;
        BOOL animate, cached;
        bool cache;
    };
    // Either option makes the bar keep a picture, but only animation makes it fade.
    const Case cases[] = {
        {"off", FALSE, FALSE, false}, {"cached paint", FALSE, TRUE, true}, {"animated", TRUE, FALSE, true}};
    for (const Case& c : cases) {
        FadeBar b(c.animate);
        b.f.bar->EnableCachedPaint(c.cached);
        b.screen.run();
        EXPECT_EQ(b.animation()->HasCache() != 0, c.cache) << c.name;
        // A fade is asked for in each case, so the bars without animation show that asking alone
        // starts none.
        b.check(TRUE);
        b.screen.run();
        EXPECT_EQ(b.animation()->GetAnimations().size(), c.animate ? 1u : 0u) << c.name;
        b.runSteps(6);
    }
}
