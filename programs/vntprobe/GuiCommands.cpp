/*
 * Loads a place, builds its game GUI at the given size, plays mouse and key steps in command-line
 * order, and can then print the rectangles and states of the GUI items and the backpack slots. The
 * options are parsed completely before anything is loaded, but the text of a mouse script or key
 * is checked only when its turn comes. A Session keeps the pointer position between steps and
 * sends the events to the data model, whose lock is held from before loading until the output is
 * done.
 */
#include "GuiCommands.h"
#include "ProbeArgs.h"
#include "ProbeDocument.h"
#include "ProbeInputEvent.h"

#include "characters/humanoid/Humanoid.h"
#include "core/Security.h"
#include "gui/backpack/LocalBackpack.h"
#include "gui/backpack/LocalBackpackItem.h"
#include "gui/items/GuiScreen.h"
#include "gui/menus/UnifiedWidget.h"
#include "gui/registerGui.h"
#include "gui/widgets/Widget.h"
#include "network/players/Player.h"
#include "network/players/Players.h"
#include "world/interfaces/UserInputEvent.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <iostream>
#include <stdexcept>

namespace VNT::Probe {

const char kGuiUsage[] = "gui PLACE --size WxH [--player NAME] [--mouse 'SCRIPT'] [--key K]... --dump";

namespace {

// Mouse scripts and keys share one list, because their order relative to each other decides what a
// key meets.
struct Action {
    enum Kind { Mouse, Key } kind;
    std::string text;
};

struct Options {
    std::string place;
    int width = 0;
    int height = 0;
    std::string player;
    std::vector<Action> actions;
    bool dump = false;
};

// Accepts the text only if it is a number to its last character: "12x" stops after two of three
// characters and is refused. Empty text and values too large for an int make stoi throw and end in
// the same message.
int number(const std::string& text, const std::string& what) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw std::invalid_argument(what + " is not a whole number: '" + text + "'");
    return value;
}

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Holds i by reference, so that optionValue can move it past the argument it hands out.
        auto value = [&]() -> const std::string& { return optionValue(args, i); };
        if (a == "--size") {
            parseSize(value(), number, o.width, o.height);
        } else if (a == "--player") {
            o.player = value();
            if (o.player.empty())
                throw std::invalid_argument("--player needs a name");
        } else if (a == "--mouse") {
            o.actions.push_back({Action::Mouse, value()});
        } else if (a == "--key") {
            o.actions.push_back({Action::Key, value()});
        } else if (a == "--dump") {
            o.dump = true;
        } else {
            takePlace(a, o.place);
        }
    }
    if (o.place.empty())
        throw std::invalid_argument("no place given");
    // A width of 0 stands for "--size was not given".
    if (o.width == 0)
        throw std::invalid_argument("no --size given");
    return o;
}

std::int32_t keyCode(const std::string& key) {
    if (const auto code = characterKey(key))
        return *code;
    throw std::invalid_argument("a key is one character: '" + key + "'");
}

// Item rectangles with the six significant digits of "%g".
std::string format(float value) { return formatFloat(value, 6); }

// Plays the actions. It holds the options by reference and the game and bar as plain pointers, so
// it must not outlive them; bar may be null.
class Session {
public:
    Session(const Options& options, DataModel* game, LocalBackpack* bar) : options(options), game(game), bar(bar) {}

    // Steps separated by ";": "move X,Y", "down X,Y", "up", "click X,Y".
    // The pointer stays where a step left it.
    void mouse(const std::string& script) {
        for (const std::string& text : split(script, ';')) {
            const std::string step = trim(text);
            // Empty steps are passed over, so a script may end with ";".
            if (step.empty())
                continue;
            if (step == "up") {
                send(UserInputEvent::LEFT_BUTTON_UP);
            } else if (step.rfind("move ", 0) == 0) {
                // The pointer is moved before the event is made, since make() reads x and y. The
                // substr skips the word and its blank: 5 characters here, 6 for "click ".
                moveTo(step.substr(5));
                send(UserInputEvent::MOUSE_MOVE);
            } else if (step.rfind("down ", 0) == 0) {
                moveTo(step.substr(5));
                send(UserInputEvent::LEFT_BUTTON_DOWN);
            } else if (step.rfind("click ", 0) == 0) {
                moveTo(step.substr(6));
                send(UserInputEvent::LEFT_BUTTON_DOWN);
                send(UserInputEvent::LEFT_BUTTON_UP);
            } else {
                throw std::invalid_argument("unknown mouse step '" + step + "'");
            }
        }
    }

    // Whether the GUI or the bar's number keys took the key, as the data
    // model's dispatch asks them.
    bool key(const std::string& name) {
        UserInputEvent event = make(UserInputEvent::KEY_DOWN);
        event.key = keyCode(name);
        bool taken = false;
        // The overlay is asked first, then the GUI root, then the bar, and the first to handle the
        // key ends the search. A null target fails the cast and is passed over.
        for (Instance* target : {game->getGuiRootOverlay(), game->getGuiRoot(), static_cast<Instance*>(bar)})
            if (auto* gui = dynamic_cast<GuiTarget*>(target))
                if (gui->processInput(event).handled) {
                    taken = true;
                    break;
                }
        // A number key counts as taken when the bar has that many slots: with three slots "3" is
        // taken and "4" is not. The refresh brings the slots up to date before they are counted.
        if (!taken && bar && event.key >= '1' && event.key <= '9') {
            bar->refresh();
            taken = static_cast<int>(bar->getSlots().size()) >= event.key - '0';
        }
        // The key goes to the game whatever the answer was, followed by its release, so it is not
        // left held for the next action.
        game->processUserInput(event);
        UserInputEvent up = make(UserInputEvent::KEY_UP);
        up.key = event.key;
        game->processUserInput(up);
        return taken;
    }

private:
    UserInputEvent make(std::int32_t type) const { return pointerEvent(type, x, y, options.width, options.height); }

    void send(std::int32_t type) { game->processUserInput(make(type)); }

    void moveTo(const std::string& where) {
        const std::vector<std::string> parts = split(where, ',');
        if (parts.size() != 2)
            throw std::invalid_argument("a point is X,Y: '" + where + "'");
        const int px = number(parts[0], "x");
        const int py = number(parts[1], "y");
        // Coordinates have to fit a signed 16-bit number. x and y are set only after both parts
        // have passed, so a refused point leaves the pointer where it was.
        if (px < -32768 || px > 32767 || py < -32768 || py > 32767)
            throw std::invalid_argument("the pointer left the view's coordinates: '" + where + "'");
        x = px;
        y = py;
    }

    const Options& options;
    DataModel* game;
    LocalBackpack* bar;
    int x = 0;
    int y = 0;
};

// Answers "-" for an item that is neither a Widget nor a UnifiedWidget.
std::string stateOf(const GuiItem& item) {
    if (auto* widget = dynamic_cast<const Widget*>(&item))
        return std::to_string(widget->getState());
    if (auto* menu = dynamic_cast<const UnifiedWidget*>(&item))
        return std::to_string(menu->getState());
    return "-";
}

void dumpItems(const Instance* node, std::ostream& out) {
    if (auto* item = dynamic_cast<const GuiItem*>(node)) {
        const V3D::Rect2D r = item->getRect();
        // Prints the left and top edges, then width and height: x0 = 10 and x1 = 110 give a width
        // of 100.
        out << "item " << item->getName() << " " << format(r.x0) << "," << format(r.y0) << " " << format(r.x1 - r.x0)
            << "x" << format(r.y1 - r.y0) << " " << stateOf(*item) << "\n";
    }
    // Goes down only through children that are GuiItems, so an item below some other kind of
    // instance is not printed. The starting node itself need not be a GuiItem.
    if (auto list = node->getChildren())
        for (const auto& child : *list)
            if (dynamic_cast<const GuiItem*>(child.get()))
                dumpItems(child.get(), out);
}

int run(const Options& options, std::ostream& out) {
    registerGui();
    ProbeDocument document;
    const std::shared_ptr<DataModel>& game = document.game();
    DataModel::Lock lock(game);
    document.load(options.place);
    // The size is set before the GUI is built, and the same numbers go into each pointer event, so
    // layout and input agree.
    GuiScreen::setSize(static_cast<float>(options.width), static_cast<float>(options.height));
    if (!options.player.empty()) {
        auto* players = ServiceProvider::create<Network::Players>(game.get());
        std::shared_ptr<Network::Player> player;
        {
            // The raised identity covers only the making and naming of the player and ends with
            // this block.
            Security::Impersonator identity(6);
            player = std::static_pointer_cast<Network::Player>(players->createLocalPlayer(1));
            player->setName(options.player);
        }
        player->rebuildBackpack();
        // A character of the player's name in the place is the player's.
        if (Humanoid* humanoid = Humanoid::modelIsCharacter(game->getWorkspace()->findFirstChildByName(options.player)))
            player->setCharacter(dynamic_cast<ModelInstance*>(humanoid->getParent()));
    }
    game->buildGameGui(nullptr);
    auto* bar = dynamic_cast<LocalBackpack*>(game->findServiceByName(Name::declare("LocalBackpack")).get());
    // The place may come without the bar, so it is checked for null here and at each later use.
    if (bar)
        bar->refresh();
    Session session(options, game.get(), bar);
    for (const Action& action : options.actions) {
        if (action.kind == Action::Mouse)
            session.mouse(action.text);
        else
            out << "key " << action.text << " taken=" << (session.key(action.text) ? 1 : 0) << "\n";
    }
    // One step of a thirtieth of a second after the last action lets the game react before the
    // state is printed. It runs without --dump too.
    game->step(1.0f / 30.0f);
    if (!options.dump)
        return 0;
    for (Instance* root : {game->getGuiRootOverlay(), game->getGuiRoot()})
        if (root)
            dumpItems(root, out);
    // The bar's items are printed only when there is a local player, while its slots below need
    // just the bar.
    if (bar && IPlayers::findLocalPlayer(game.get()))
        dumpItems(bar, out);
    if (bar) {
        int n = 0;
        for (const auto& slot : bar->getSlots()) {
            const auto item = slot->getItem();
            // Slots are numbered from 1, like the number keys. An empty slot prints "-" and
            // selected=0.
            out << "slot " << ++n << " " << (item ? item->getName() : std::string("-"))
                << " selected=" << (item && item->isEquipped() ? 1 : 0) << "\n";
        }
    }
    return 0;
}

}  // namespace

int runGui(const std::vector<std::string>& args) {
    return parseThenRun(
        "gui", kGuiUsage, 2, [&] { return parse(args); },
        [](const Options& options) { return run(options, std::cout); });
}

}  // namespace VNT::Probe
