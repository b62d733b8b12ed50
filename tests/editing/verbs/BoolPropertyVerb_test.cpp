// The property verbs: ticked while any selected instance has the bool set,
// and flipping it on every selected instance that has it.
#include "editing/verbs/BoolPropertyVerb.h"

#include "core/IDataState.h"
#include "core/Security.h"
#include "editing/ChangeHistoryService.h"
#include "editing/EditingTestSupport.h"
#include "world/parts/ModelInstance.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace VNT;
using namespace VNT::test;

namespace {

// Runs the anchor, collide and translucency verbs on selections and checks their tick, their
// effect on the parts, the dirty flag and the waypoints. VerbGame supplies a game whose change
// history is switched on. Tests make their parts first, reset the history so that only the base
// waypoint is left, then select and run a verb. The flag and the waypoints are checked apart,
// because a run can set the flag and still record no waypoint.
class VerbGame : public EditingGame {
public:
    VerbGame() {
        // Raises the security identity for the rest of the constructor, so it is in force when the
        // history is enabled.
        Security::Impersonator trusted(4);
        history = ServiceProvider::create<ChangeHistoryService>(get());
        history->setEnabled(true);
    }
    ChangeHistoryService* history;
};

// With A anchored and B not, the verb is ticked, so running it clears both. The new value is the
// opposite of the tick, the same for all selected parts, and not a flip of each one. The second
// run finds none set and therefore sets both.
TEST(BoolPropertyVerb, ATickWhenAnyIsSetAndRunningItClearsAll) {
    VerbGame game;
    AnchorVerb anchor(game.get());
    auto a = make<PartInstance>("A", game.workspace());
    auto b = make<PartInstance>("B", game.workspace());
    a->setAnchored(true);
    game.history->resetToBase();
    EXPECT_FALSE(anchor.isEnabled()) << "nothing selected";
    game.selection()->addToSelection(a.get());
    game.selection()->addToSelection(b.get());
    EXPECT_TRUE(anchor.isEnabled());
    EXPECT_TRUE(anchor.isChecked());

    DirtyFlag state;
    anchor.doIt(&state);
    EXPECT_FALSE(a->getAnchored());
    EXPECT_FALSE(b->getAnchored());
    EXPECT_TRUE(state.dirty);
    EXPECT_EQ("Anchored", game.history->getWaypointNames().back()) << "named after the property";
    anchor.doIt(&state);
    EXPECT_TRUE(a->getAnchored());
    EXPECT_TRUE(b->getAnchored());

    CanCollideVerb canCollide(game.get());
    // Neither part had this property set by the test, so the tick comes from new parts colliding
    // by default.
    EXPECT_TRUE(canCollide.isChecked());
    canCollide.doIt(&state);
    EXPECT_FALSE(a->getCanCollide());
    EXPECT_FALSE(b->getCanCollide());
    // Constructing the verb also registers it with the data model, where it can be found by name.
    EXPECT_EQ(&canCollide, game.get()->getVerb("CanCollideVerb"));
}

// Any selection enables the anchor verb, but the model has no such bool and its child part is not
// searched. The run therefore marks the state dirty while the part and the waypoints stay as they
// were.
TEST(BoolPropertyVerb, AModelAloneIsEnabledNotTickedAndUnchanged) {
    VerbGame game;
    auto model = make<ModelInstance>("Model", game.workspace());
    auto part = make<PartInstance>("Part", model.get());
    game.history->resetToBase();
    game.selection()->addToSelection(model.get());
    AnchorVerb anchor(game.get());
    TranslucentVerb translucent(game.get());
    EXPECT_TRUE(anchor.isEnabled());
    EXPECT_FALSE(anchor.isChecked());
    DirtyFlag state;
    anchor.doIt(&state);
    EXPECT_FALSE(part->getAnchored()) << "only the selected instances themselves";
    EXPECT_TRUE(state.dirty);
    EXPECT_FALSE(translucent.isChecked()) << "no part selected";
    // A second flag is needed because the anchor verb has already set the first.
    DirtyFlag untouched;
    translucent.doIt(&untouched);
    EXPECT_FALSE(untouched.dirty) << "nothing changed";
    EXPECT_EQ(1u, game.history->getWaypointNames().size()) << "only the base";
}

TEST(BoolPropertyVerb, TranslucentSwitchesTheTransparencyOfTheSelectedParts) {
    VerbGame game;
    auto a = make<PartInstance>("A", game.workspace());
    auto b = make<PartInstance>("B", game.workspace());
    b->setTransparency(0.5f);
    game.history->resetToBase();
    game.selection()->addToSelection(a.get());
    game.selection()->addToSelection(b.get());
    TranslucentVerb translucent(game.get());
    // Unlike the bool verbs, this tick needs every selected part to be translucent, and A still
    // has transparency 0.
    EXPECT_FALSE(translucent.isChecked()) << "not all translucent";
    DirtyFlag state;
    translucent.doIt(&state);
    EXPECT_EQ(TranslucentVerb::kTranslucent, a->getTransparency());
    EXPECT_EQ(TranslucentVerb::kTranslucent, b->getTransparency());
    EXPECT_TRUE(translucent.isChecked());
    EXPECT_TRUE(state.dirty);
    EXPECT_EQ("Transparency", game.history->getWaypointNames().back());
    // The verb is ticked now, so this run goes the other way and makes both parts opaque.
    translucent.doIt(&state);
    EXPECT_EQ(0.0f, a->getTransparency());
    EXPECT_EQ(0.0f, b->getTransparency());
    // The base and one waypoint for each of the two runs.
    EXPECT_EQ(3u, game.history->getWaypointNames().size());
}

TEST(BoolPropertyVerb, ANetworkClientWithoutAServerMayNotEdit) {
    VerbGame game;
    auto part = make<PartInstance>("Part", game.workspace());
    game.history->resetToBase();
    game.selection()->addToSelection(part.get());
    // The mere presence of this service makes the game count as a network client; no server is
    // created beside it.
    ServiceProvider::findOrCreateService(game.get(), Name::declare("NetworkClient"));
    AnchorVerb anchor(game.get());
    DirtyFlag state;
    try {
        anchor.doIt(&state);
        // Reached only if no exception was thrown. Catching by hand, instead of with a throw
        // macro, lets the message be compared too.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The text must match letter for letter, so any change to the message has to be made here
        // as well.
        EXPECT_STREQ("Insufficinet permissions", e.what());
    }
    // The refusal comes before any work: the part, the flag and the history are all untouched.
    EXPECT_FALSE(part->getAnchored());
    EXPECT_FALSE(state.dirty);
    EXPECT_EQ(1u, game.history->getWaypointNames().size()) << "only the base";
}

TEST(BoolPropertyVerb, NothingSelectedTicksNothing) {
    // The selection answers a fresh empty list here; the verbs must keep it
    // alive while they look at it.
    VerbGame game;
    // An anchored part exists but is not selected, so a verb that looked at the whole workspace
    // would be ticked.
    make<PartInstance>("Part", game.workspace())->setAnchored(true);
    AnchorVerb anchor(game.get());
    TranslucentVerb translucent(game.get());
    CanCollideVerb canCollide(game.get());
    EXPECT_FALSE(anchor.isChecked());
    EXPECT_FALSE(translucent.isChecked());
    EXPECT_FALSE(canCollide.isChecked());
}

}  // namespace
