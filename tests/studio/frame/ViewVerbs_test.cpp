/*
 * Checks the view's verbs and the routing of menu commands to verbs. The first tests make the
 * verbs on a game with a fake host, look them up by name, and compare what they post and how their
 * enabled and ticked states follow the host's flags and the time. The later ones bind command ids
 * to a container's verbs and route single commands, looking at the returned route, the recorded
 * menu state and the error text.
 */
#include "gamewindow/ViewVerbs.h"

#include "studio/frame/ViewCommandBinding.h"
#include "core/Name.h"
#include "editing/verbs/StudioVerbs.h"
#include "platform/mfc/base/CCmdUI.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "V3D/System.h"

#include <gtest/gtest.h>

#include <vector>

namespace VNT {
namespace {

// The flags are what the verbs read. Posts go into two lists, so a test can tell a command sent to
// the view from one sent to the main frame.
struct FakeHost : ViewVerbHost {
    bool toolbox = false, full = false, layout = false, locked = false, offered = true;
    std::vector<unsigned> toView, toFrame;
    bool toolboxShown() const override { return toolbox; }
    bool toolboxOffered() const override { return offered; }
    bool fullScreen() const override { return full; }
    bool gameLayout() const override { return layout; }
    bool playModeLocked() const override { return locked; }
    void postToView(unsigned command) override { toView.push_back(command); }
    void postToMainFrame(unsigned command) override { toFrame.push_back(command); }
};

class ViewVerbsTest : public testing::Test {
protected:
    void TearDown() override {
        // The verbs go before the game closes, since they are registered in it by name.
        verbs.clear();
        DataModel::close(game, true);
    }
    std::shared_ptr<DataModel> game = DataModel::create(false);
    FakeHost host;
    std::vector<std::unique_ptr<Verb>> verbs;
};

TEST_F(ViewVerbsTest, VerbsAreFoundByNameAndPostTheirCommands) {
    verbs = makeViewVerbs(game.get(), host);
    const struct {
        const char* name;
        std::vector<unsigned> view, frame;
    } cases[] = {
        {"Help", {kCommandHelp}, {}},
        {"ToggleFullScreen", {}, {kCommandFullScreen}},
        {"LockPlayMode", {}, {kCommandLockPlayMode}},
        {"ToggleToolbox", {kCommandToggleToolbox}, {}},
        // Disabled during its first seconds: posts nothing.
        {"TogglePlayMode", {}, {}},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that a row sees its own posts alone.
        host.toView.clear();
        host.toFrame.clear();
        Verb* verb = game->getVerb(std::string(c.name));
        ASSERT_NE(verb, nullptr) << c.name;
        // This calls the verb without asking isEnabled first. ToggleToolbox posts even though the
        // next test finds it disabled when just made; TogglePlayMode holds back by itself.
        verb->doIt(game.get());
        EXPECT_EQ(host.toView, c.view) << c.name;
        EXPECT_EQ(host.toFrame, c.frame) << c.name;
    }
    // Destroying the verbs must also take their names out of the game, or the lookup would hand
    // out a dead pointer.
    verbs.clear();
    EXPECT_EQ(game->getVerb(std::string("Help")), nullptr);
}

TEST_F(ViewVerbsTest, ToolboxAndPlayModeWaitTenSeconds) {
    verbs = makeViewVerbs(game.get(), host);
    auto* toolbox = dynamic_cast<InsertModelFromVantorVerb*>(game->getVerb(std::string("ToggleToolbox")));
    auto* playMode = dynamic_cast<ToggleIDEModeVerb*>(game->getVerb(std::string("TogglePlayMode")));
    ASSERT_TRUE(toolbox && playMode);
    EXPECT_FALSE(toolbox->isEnabled());
    EXPECT_FALSE(playMode->isEnabled());
    // Read just after the verbs were made, and passed on so that the test need not wait. If they
    // were made at 100.0 and this reads 100.2, the checks fall at 109.2, inside the ten seconds,
    // and at 110.7, past them.
    const double now = V3D::System::getTick();
    EXPECT_FALSE(toolbox->enabledAt(now + 9.0));
    EXPECT_TRUE(toolbox->enabledAt(now + 10.5));
    EXPECT_TRUE(playMode->enabledAt(now + 10.5));
    // The lock wins even after the wait is over.
    host.locked = true;
    EXPECT_FALSE(playMode->enabledAt(now + 10.5));
    // Without a toolbox to show (no web service), Insert stays off.
    host.offered = false;
    EXPECT_FALSE(toolbox->enabledAt(now + 10.5));

    // The ticks follow the host's state.
    EXPECT_FALSE(toolbox->isChecked());
    host.toolbox = true;
    EXPECT_TRUE(toolbox->isChecked());
    // The play mode tick is the reverse of the game layout: on while gameLayout() is false, off
    // once it is true.
    EXPECT_TRUE(playMode->isChecked());
    host.layout = true;
    EXPECT_FALSE(playMode->isChecked());
}

// -1 means the router never made the call, which keeps that apart from a call that passed 0.
struct RecordingCmdUI : win::CCmdUI {
    int enabled = -1;
    int checked = -1;
    void Enable(win::BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
};

TEST_F(ViewVerbsTest, CommandsReachVerbsByName) {
    DataModel::Lock lock(game);
    Workspace* world = game->getWorkspace();
    ASSERT_NE(world, nullptr);

    // Without the camera verbs, the camera ids are not routed at all.
    Name::declare("CameraPanLeft");
    CommandBindings bindings = bindViewCommands(world);
    EXPECT_EQ(routeCommand(bindings, world, game.get(), 32807, win::CN_COMMAND, nullptr, nullptr),
              CommandRoute::NotBound);

    // Must stay alive while commands are routed below. The bindings are made again because the
    // first ones were made before these verbs existed.
    StudioCameraVerbs cameras(world);
    bindings = bindViewCommands(world);
    RecordingCmdUI ui;
    EXPECT_EQ(routeCommand(bindings, world, game.get(), 32807, win::CN_UPDATE_COMMAND_UI, &ui, nullptr),
              CommandRoute::Handled);
    // Compared with the verb's own answer, so the test does not depend on whether panning is
    // enabled here.
    EXPECT_EQ(ui.enabled, cameras.panLeft.isEnabled() ? 1 : 0);
    EXPECT_EQ(ui.checked, 0);

    // A name with no verb behind it is swallowed; ids not in the table and
    // other notification codes go on to the framework.
    Name::declare("SelectionRotate");
    bindings = bindViewCommands(world);
    std::string failed;
    EXPECT_EQ(routeCommand(bindings, world, game.get(), 32835, win::CN_COMMAND, nullptr, &failed),
              CommandRoute::Handled);
    // A swallowed command is not a failure, so no text is reported.
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(routeCommand(bindings, world, game.get(), 57600, win::CN_COMMAND, nullptr, nullptr),
              CommandRoute::NotBound);
    // The same id was handled above with CN_COMMAND, so here it is the code 5 alone that turns it
    // away.
    EXPECT_EQ(routeCommand(bindings, world, game.get(), 32835, 5, nullptr, nullptr), CommandRoute::NotBound);
}

// A verb that fails: its text reaches the caller and the command counts as
// handled.
class FailingVerb : public Verb {
public:
    explicit FailingVerb(VerbContainer* container) : Verb(container, "SelectionTilt") {}
    void doIt(IDataState*) override { throw std::runtime_error("cannot tilt"); }
};

TEST_F(ViewVerbsTest, AFailingVerbReportsItsText) {
    DataModel::Lock lock(game);
    // Made before the binding, so that its name and verb are there to be found; the lock, declared
    // earlier, is still held when it is destroyed.
    FailingVerb tilt(game.get());
    const CommandBindings bindings = bindViewCommands(game.get());
    std::string failed;
    EXPECT_EQ(routeCommand(bindings, game.get(), game.get(), 32836, win::CN_COMMAND, nullptr, &failed),
              CommandRoute::Handled);
    EXPECT_EQ(failed, "cannot tilt");
}

}  // namespace
}  // namespace VNT
