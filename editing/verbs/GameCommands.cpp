/*
 * Looks up its targets afresh on every call: the starter pack, the local player's backpack, the
 * current camera or a GUI child by name. Queries and actions share these look-ups and treat a
 * missing target as disabled or as nothing to do. Display hides the difference between a menu bar
 * and an object with a reflected bool, and StatsCommand works only through it.
 */
#include "editing/verbs/GameCommands.h"

#include "characters/backpack/Backpack.h"
#include "characters/backpack/StarterPackService.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/ServiceProvider.h"
#include "gui/menus/TopMenuBar.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "world/camera/Camera.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

namespace VNT {

namespace {

using namespace Reflection;

// Null both when there is no local player and when that player has no backpack, so callers need
// one test.
Backpack* localBackpack(const DataModel* dataModel) {
    Network::Player* player = Network::Players::findLocalPlayerOf(dataModel);
    return player ? player->findFirstChildOfType<Backpack>() : nullptr;
}

// A statistics display: the GUI root's direct child of that name, when it
// is a menu bar (the game GUI's panels) or has a bool "Visible".
struct Display {
    // Stays null unless a usable display was found. Once it is set, exactly one of bar and visible
    // is set too, and isVisible and toggle rely on that without checking.
    Instance* instance = nullptr;
    TopMenuBar* bar = nullptr;
    const PropertyDescriptor* visible = nullptr;

    Display(const DataModel* dataModel, const char* name) {
        Instance* root = dataModel->getGuiRoot();
        Instance* child = root ? root->findFirstChildByName(name) : nullptr;
        if (!child)
            return;
        // The assignment inside the condition is meant: bar stays null for any other child, and
        // that null later selects the property path.
        if ((bar = dynamic_cast<TopMenuBar*>(child))) {
            instance = child;
            return;
        }
        const auto& properties = child->getDescriptor().properties;
        auto it = properties.findDescriptor(Name::declare("Visible"));
        // Types are compared by the address of their singleton descriptor. A "Visible" of another
        // type leaves instance null, so the child counts as no display at all.
        if (it == properties.end() || &(*it)->getType() != &Type::singleton<bool>())
            return;
        instance = child;
        visible = *it;
    }
    // Test this before calling isVisible or toggle, which would otherwise use a null property
    // descriptor.
    explicit operator bool() const { return instance != nullptr; }
    bool isVisible() const {
        if (bar)
            return bar->isVisible();
        Value value;
        visible->getValue(instance, value);
        // A value that does not hold a bool reads as hidden.
        const bool* b = value.tryGet<bool>();
        return b && *b;
    }
    void toggle() const {
        if (bar)
            bar->setVisible(!bar->isVisible());
        else
            visible->setValue(instance, Value(!isVisible()));
    }
};

}  // namespace

GameCommand::GameCommand(const char* name, DataModel* dataModel) : Verb(dataModel, name), dataModel(dataModel) {}

ClearStarterpack::ClearStarterpack(DataModel* dataModel) : GameCommand("ClearStarterpack", dataModel) {}

// Uses find, not create, so that a mere query for the menu state does not add the service to the
// game.
bool ClearStarterpack::isEnabled() const {
    auto* pack = ServiceProvider::find<StarterPackService>(dataModel);
    return pack && pack->numChildren() > 0;
}

void ClearStarterpack::doIt(IDataState*) {
    checkPermissions(dataModel);
    if (auto* pack = ServiceProvider::find<StarterPackService>(dataModel))
        pack->removeAllChildren();
}

ClearBackpack::ClearBackpack(DataModel* dataModel) : GameCommand("ClearBackpack", dataModel) {}

bool ClearBackpack::isEnabled() const {
    Backpack* backpack = localBackpack(dataModel);
    return backpack && backpack->numChildren() > 0;
}

void ClearBackpack::doIt(IDataState*) {
    checkPermissions(dataModel);
    if (Backpack* backpack = localBackpack(dataModel))
        backpack->removeAllChildren();
}

FirstPersonCommand::FirstPersonCommand(DataModel* dataModel) : GameCommand("FirstPersonIndicator", dataModel) {}

bool FirstPersonCommand::isEnabled() const {
    Workspace* workspace = dataModel->getWorkspace();
    // The cast also covers a null camera, and a missing workspace, a missing camera or one of
    // another class all leave the command disabled.
    auto* camera = workspace ? dynamic_cast<Camera*>(workspace->getCamera()) : nullptr;
    return camera && camera->isFirstPerson();
}

StatsCommand::StatsCommand(DataModel* dataModel) : GameCommand("Stats", dataModel) {}

bool StatsCommand::isEnabled() const { return static_cast<bool>(Display(dataModel, "StatsHud1")); }

// Only the first display decides the check mark, as it does the enabled state.
bool StatsCommand::isChecked() const {
    const Display first(dataModel, "StatsHud1");
    return first && first.isVisible();
}

void StatsCommand::doIt(IDataState*) {
    // Each display is looked up and flipped on its own, so a missing one does not stop the other.
    for (const char* name : {"StatsHud1", "StatsHud2"})
        if (const Display display{dataModel, name})
            display.toggle();
}

EngineStatsCommand::EngineStatsCommand(DataModel* dataModel) : GameCommand("EngineStats", dataModel) {}

ForceAssertionCommand::ForceAssertionCommand(DataModel* dataModel) : GameCommand("ForceAssertion", dataModel) {}

}  // namespace VNT
