// Where the studio's dialogs open under a window manager: Settings and the
// warning box before it open centred on the frame, not at its top left over
// the menu bar.
#include "support/StudioCase.h"
#include "support/WindowList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// Its own namespace: the studio's X11 sources share unity batches.
namespace dialog_placement {
namespace {

using Shown = testing_support::ListedWindow;

class StudioDialogPlacement : public testing_support::StudioCase {};

TEST_F(StudioDialogPlacement, SettingsOpensCentredOnTheFrame) {
    ASSERT_TRUE(input.ready()) << input.problem();
    ASSERT_TRUE(startWith({VANTOR_PROGRAM, "--diagnostics"})) << err();
    const auto frame = find([](const Shown& w) { return w.parent == "0x0" && w.text.rfind("Vantor", 0) == 0; });
    ASSERT_NE(frame, nullptr) << vntui({"windows"});
    vntui({"post", frame->hwnd, "0x111", "32989", "0"});
    // The warning before Settings, a message box, is centred as well.
    const auto centred = [&](const Shown& d) {
        return std::abs((d.rect[0] + d.rect[2]) / 2 - (frame->rect[0] + frame->rect[2]) / 2) <= 2 &&
               std::abs((d.rect[1] + d.rect[3]) / 2 - (frame->rect[1] + frame->rect[3]) / 2) <= 2;
    };
    std::unique_ptr<Shown> warning;
    ASSERT_TRUE(waitUntil([&] {
        return (warning = find([](const Shown& w) { return w.cls == "#32770" && w.text == "Vantor"; })) != nullptr;
    })) << vntui({"windows"});
    EXPECT_TRUE(centred(*warning)) << warning->rect[0] << "," << warning->rect[1];
    input.keys("Return");
    std::unique_ptr<Shown> dialog;
    ASSERT_TRUE(waitUntil([&] {
        return (dialog = find([](const Shown& w) { return w.cls == "#32770" && w.text == "Settings"; })) != nullptr;
    })) << vntui({"windows"});
    EXPECT_TRUE(centred(*dialog)) << dialog->rect[0] << "," << dialog->rect[1] << " in " << frame->rect[2] << "x"
                                  << frame->rect[3];
    input.keys("Escape");
    EXPECT_TRUE(waitUntil([&] { return !dialogShows("Settings"); }));
}

}  // namespace
}  // namespace dialog_placement
